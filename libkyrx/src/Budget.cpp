/*
 * Keeps loads within limits on bytes and vertices. A load installs an account as its thread's
 * current one; shares taken meanwhile add their bytes to that account and to a process-wide total,
 * and give them back when released. Vertices are only added up, per load. A request that does not
 * fit changes no count and throws BudgetRefusal, and the account keeps the message. One mutex
 * covers the counts, and since it is not recursive, the helpers expect it locked already.
 */
#include "kyrx/Budget.h"

#include "kyrx/PhysicalMemory.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace kyrx {

struct Budget::Account {
    std::string name;
    std::uint64_t bytes = 0;
    std::uint64_t vertices = 0;
    std::string refusal;
};

namespace {

// Guards what the shares hold and every account's counts.
std::mutex& guard()
{
    static std::mutex m;
    return m;
}

std::uint64_t& held()
{
    static std::uint64_t bytes = 0;
    return bytes;
}

// Both are per thread: a second thread draws on a load only once the Load constructor that takes
// an account has run there.
thread_local std::shared_ptr<Budget::Account> current;
thread_local std::string lastRefusal;

std::uint64_t HalfOfPhysicalMemory()
{
    const std::uint64_t memory = PhysicalMemory();
    // The largest value is no usable memory size, so the limit becomes 2 GiB instead of half of
    // it.
    if (memory == std::numeric_limits<std::uint64_t>::max()) return std::uint64_t(2) << 30;
    return memory / 2;
}

// Whether `more` fits beside `used` within `limit`, without overflow.
bool fits(std::uint64_t used, std::uint64_t more, std::uint64_t limit)
{
    // The first test keeps limit - used from wrapping when more is held than the limit allows.
    // With 6 used of 8, 4 more fail because 4 > 2.
    return used <= limit && more <= limit - used;
}

// "<load>: 10 bytes for <what> do not fit in the 4 left of the 8 bytes that
// one load may take (loadBudget)". The load's file is named unless `what`
// names it already.
std::string over(Budget::Account const* account, std::string const& what, std::uint64_t amount, char const* unit,
                 std::uint64_t used, std::uint64_t limit, char const* bound, char const* setting)
{
    std::string text;
    if (account && !account->name.empty()) {
        // For the load "/data/a.grid" the leaf is "a.grid"; a `what` that contains it gets no
        // prefix. A name ending in a slash has an empty leaf, which would be found in any text, so
        // it is tested apart.
        const std::string::size_type slash = account->name.find_last_of('/');
        const std::string leaf = slash == std::string::npos ? account->name : account->name.substr(slash + 1);
        if (leaf.empty() || what.find(leaf) == std::string::npos) text = account->name + ": ";
    }
    text += std::to_string(amount) + " " + unit + " for " + what + " do not fit in the ";
    if (used > 0)
        text += std::to_string(used < limit ? limit - used : 0) + " left of the ";
    text += std::to_string(limit) + " " + unit + " " + bound + " (" + setting + ")";
    return text;
}

// The message for bytes that do not fit beside what the account and the
// process hold already; empty when they fit. The guard is held.
std::string refusalOf(Budget::Account const* account, std::uint64_t accountBytes, std::uint64_t bytes,
                      std::string const& what)
{
    // The load's own limit is tested first, so its message is the one given when both limits are
    // exceeded.
    const std::uint64_t load = Budget::LoadBytes().Get();
    if (!fits(accountBytes, bytes, load))
        return over(account, what, bytes, "bytes", accountBytes, load, "that one load may take", "loadBudget");
    const std::uint64_t process = Budget::ProcessBytes().Get();
    if (!fits(held(), bytes, process))
        return over(account, what, bytes, "bytes", held(), process, "that all loaded data may hold", "dataBudget");
    return std::string();
}

[[noreturn]] void refuse(Budget::Account* account, std::string const& message)
{
    // The first refusal is kept, even if the loader catches the exception and runs into others.
    // Callers hold the guard, which unwinding releases.
    if (account && account->refusal.empty()) account->refusal = message;
    throw BudgetRefusal(message);
}

} // namespace

SizeLimit& Budget::ProcessBytes()
{
    static SizeLimit limit(HalfOfPhysicalMemory());
    return limit;
}

SizeLimit& Budget::LoadBytes()
{
    static SizeLimit limit(QuarterOfPhysicalMemory());
    return limit;
}

SizeLimit& Budget::LoadVertices()
{
    static SizeLimit limit(SizeLimit::kExpansionDefault * kVerticesPerPiece);
    return limit;
}

std::uint64_t Budget::Held()
{
    std::lock_guard<std::mutex> lock(guard());
    return held();
}

std::shared_ptr<Budget::Account> Budget::NewAccount(std::string const& name)
{
    auto account = std::make_shared<Account>();
    account->name = name;
    return account;
}

Budget::Load::Load(std::string const& name)
{
    // A named load inside another installs nothing, so nested files count against the outer load's
    // account.
    if (current) return;
    previous_ = current;
    current = NewAccount(name);
    installed_ = outermost_ = true;
    lastRefusal.clear();
}

// Installs the given account even over a current one, and leaves outermost_ unset, so its end does
// not touch lastRefusal.
Budget::Load::Load(std::shared_ptr<Account> const& account) : previous_(current), installed_(true)
{
    current = account;
}

Budget::Load::~Load()
{
    if (!installed_) return;
    // The message is copied before the account is let go, since this may be its last owner.
    if (outermost_ && current) {
        std::lock_guard<std::mutex> lock(guard());
        lastRefusal = current->refusal;
    }
    current = std::move(previous_);
}

Budget::Share::~Share() { Release(); }

Budget::Share::Share(Share&& other) noexcept : account_(std::move(other.account_)), bytes_(other.bytes_)
{
    // The source must hold nothing afterwards, or its destructor would give the same bytes back a
    // second time.
    other.bytes_ = 0;
}

Budget::Share& Budget::Share::operator=(Share&& other) noexcept
{
    // What this share held is given back before it takes over the other's bytes. Moving onto
    // itself would lose its own count, hence the test.
    if (this != &other) {
        Release();
        account_ = std::move(other.account_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
    }
    return *this;
}

void Budget::Share::Grow(std::uint64_t bytes, std::string const& what)
{
    if (bytes == 0) return;
    std::lock_guard<std::mutex> lock(guard());
    // A share that holds nothing yet draws from the load under way.
    if (bytes_ == 0) account_ = current;
    std::shared_ptr<Account> account = account_.lock();
    // A share whose load has ended grows as an item of its own.
    const std::uint64_t accountBytes = account ? account->bytes : bytes_;
    // Checked before any count changes, so a refused share keeps what it had. With its load ended,
    // a share of 100 bytes under a load limit of 120 cannot grow by 30, as only 20 are left.
    const std::string refusal = refusalOf(account.get(), accountBytes, bytes, what);
    if (!refusal.empty()) refuse(account.get(), refusal);
    held() += bytes;
    if (account) account->bytes += bytes;
    bytes_ += bytes;
}

void Budget::Share::Release()
{
    if (bytes_ == 0) return;
    std::lock_guard<std::mutex> lock(guard());
    // The minimum keeps the unsigned counts from wrapping below zero. If the load's account is
    // gone, only the process total is reduced.
    held() -= std::min(bytes_, held());
    if (std::shared_ptr<Account> account = account_.lock()) account->bytes -= std::min(bytes_, account->bytes);
    bytes_ = 0;
}

Budget::Share Budget::Take(std::uint64_t bytes, std::string const& what)
{
    Share share;
    // Grow locks the guard itself, so it must not be held here. If it throws, the share is still
    // empty and gives nothing back.
    share.Grow(bytes, what);
    return share;
}

// Only asks: nothing is reserved or recorded in the account, and another thread may take the room
// before a later Take.
std::string Budget::Refusal(std::uint64_t bytes, std::string const& what)
{
    std::lock_guard<std::mutex> lock(guard());
    return refusalOf(current.get(), current ? current->bytes : 0, bytes, what);
}

void Budget::Draw(std::uint64_t vertices, std::string const& what)
{
    std::lock_guard<std::mutex> lock(guard());
    // Without a load under way nothing accumulates, and each call is measured alone against the
    // whole limit.
    const std::uint64_t used = current ? current->vertices : 0;
    const std::uint64_t limit = LoadVertices().Get();
    if (!fits(used, vertices, limit))
        refuse(current.get(),
               over(current.get(), what, vertices, "vertices", used, limit, "that one load may draw", "loadVertexBudget"));
    if (current) current->vertices += vertices;
}

std::string Budget::Refused()
{
    std::lock_guard<std::mutex> lock(guard());
    return current ? current->refusal : std::string();
}

// Needs no lock, being the calling thread's own string. The reference shows later changes: the
// next outermost load on this thread clears it.
std::string const& Budget::LastRefusal() { return lastRefusal; }

std::string Budget::RefusalOf(Account const& account)
{
    std::lock_guard<std::mutex> lock(guard());
    return account.refusal;
}

} // namespace kyrx
