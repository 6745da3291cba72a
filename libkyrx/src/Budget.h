#ifndef KYRX_BUDGET_H
#define KYRX_BUDGET_H

#include "kyrx/Exception.h"
#include "kyrx/SizeLimit.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kyrx {

/// A load or an object asked for more than its budget has left.
class BudgetRefusal : public Exception {
public:
    using Exception::Exception;
};

/// What data read from files may make the program hold and draw. The sizes
/// that files declare are untrusted, and each bound on one item (a grid, a
/// picture, a model) still lets many such items add up; so every reader
/// asks here before it allocates, and every item draws from two budgets:
///
/// - the process's: the bytes that all loaded data may hold together;
///   what an object holds (its Share) is given back when the object goes;
/// - its load's: the bytes one load may take, and the vertices it may make
///   every frame draw. A load is the reading of one file, a scene file with
///   every file it includes; a load opened while another is under way on
///   the same thread is part of that one. An item taken outside any load
///   is a load of its own.
///
/// The limits are settings of the whole program that any thread may change.
/// Past a limit the reader is refused with a message naming the load's file
/// and what did not fit; the load under way is marked refused, so that a
/// scene file reads nothing more.
class Budget {
public:
    /// Drawing a node or an entity costs as much as this many vertices,
    /// whatever it holds: its state changes and its call.
    static constexpr std::uint64_t kVerticesPerPiece = 100;

    /// The bytes all loaded data may hold; by default half of the memory.
    static SizeLimit& ProcessBytes();
    /// The bytes one load may take; by default a quarter of the memory.
    static SizeLimit& LoadBytes();
    /// The vertices one load may draw; by default SizeLimit's expansion
    /// bound of pieces, kVerticesPerPiece each (20 million).
    static SizeLimit& LoadVertices();

    /// The bytes that shares hold now.
    static std::uint64_t Held();

    /// One load's reckoning: what it has taken and drawn, and why it was
    /// refused. An object that goes on loading after its load has ended (a
    /// stream) keeps one of its own.
    struct Account;
    static std::shared_ptr<Account> NewAccount(std::string const& name);

    /// Makes a load current on this thread for as long as it lives.
    class Load {
    public:
        /// Opens a load of the named file unless one is under way.
        explicit Load(std::string const& name);
        /// Draws from the account until it ends, whatever load is under way.
        explicit Load(std::shared_ptr<Account> const& account);
        ~Load();
        Load(Load const&) = delete;
        Load& operator=(Load const&) = delete;

    private:
        std::shared_ptr<Account> previous_;
        bool installed_ = false;
        bool outermost_ = false;
    };

    /// Bytes held from the budgets by an object for as long as it keeps
    /// them; given back when it goes (or is released or replaced).
    class Share {
    public:
        Share() noexcept = default;
        ~Share();
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(Share const&) = delete;
        Share& operator=(Share const&) = delete;

        std::uint64_t Bytes() const { return bytes_; }
        /// Takes more for the same holder, from the load it was taken in
        /// (from the load under way when it holds nothing); throws
        /// BudgetRefusal when it does not fit, leaving the share unchanged.
        void Grow(std::uint64_t bytes, std::string const& what);
        void Release();

    private:
        friend class Budget;
        std::weak_ptr<Account> account_;
        std::uint64_t bytes_ = 0;
    };

    /// Takes bytes for `what` ("the picture a.png of 10 x 10 pixels"), or
    /// throws BudgetRefusal with the message.
    static Share Take(std::uint64_t bytes, std::string const& what);
    /// The message Take would throw; empty when the bytes fit now.
    static std::string Refusal(std::uint64_t bytes, std::string const& what);
    /// Counts vertices that the load's data will draw at every frame, or
    /// throws BudgetRefusal.
    static void Draw(std::uint64_t vertices, std::string const& what);

    /// Why the load under way was refused; empty while it was not.
    static std::string Refused();
    /// Why the last load ended on this thread was refused; empty when it
    /// was not.
    static std::string const& LastRefusal();
    /// Why the account was refused; empty while it was not.
    static std::string RefusalOf(Account const& account);
};

} // namespace kyrx

#endif
