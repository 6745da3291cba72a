#ifndef KYRX_UTILITIES_COMMANDTABLE_H
#define KYRX_UTILITIES_COMMANDTABLE_H

#include "utilities/CommandTables.h"
#include "utilities/CommandWords.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

/// What a row answers when its argument count is off, when that is not
/// its usage: passOn hands the word on to the owner's base class, as an
/// unknown word; ownCount lets the handler judge the count itself.
inline constexpr char passOn[] = "(passed on)";
inline constexpr char ownCount[] = "(judged by the handler)";

/// One Tcl word of an owner: the word, how many arguments it takes, its
/// usage text and the handler.
template <class Owner>
struct CommandEntry {
    const char* word;
    /// The fewest and the most arguments after the word; most < 0: no limit.
    int least;
    int most;
    /// Answered with TCL_ERROR, as it is, when the count is off (in a table
    /// with a usage heading, the table's usage is answered instead). Rows
    /// made before every row had a usage may leave it empty or null, which
    /// lets the handler judge the count, or give passOn.
    const char* usage;
    int (*handler)(Owner& owner, const CommandWords& words);
    /// When set, what the row answers when the count is off instead: a text
    /// of its own (answered with TCL_ERROR), passOn or ownCount.
    const char* offCount = nullptr;
    /// Whether the owner's help shows the word.
    bool listed = true;
};

/// What a handler answers to pass its word on to the owner's base class
/// after all (run answers false), e.g. when the owner lacks the part the
/// word needs. No Tcl completion code is negative.
inline constexpr int passOnWord = -1;

/// The Tcl words of one owner (an object type, a window, the ky command),
/// in the order in which they are listed. Lookups compare words exactly.
/// Families may add words to a table after it is made (add).
template <class Owner>
class CommandTable {
public:
    using Entry = CommandEntry<Owner>;

    CommandTable(std::initializer_list<Entry> list) : entries(list) {}
    /// A table of forms that share one usage text: the heading followed by
    /// every row's usage, each on a line of its own (a line that the row
    /// before showed already is shown once). That text is what a count that
    /// is off answers.
    CommandTable(const char* heading, std::initializer_list<Entry> list) : heading(heading), entries(list) {}
    /// What a count that is off answers, made from the words and the row's
    /// usage (e.g. with the path of the widget that argv[0] names).
    using Composer = std::string (*)(const CommandWords& words, const char* usage);
    CommandTable(Composer compose, std::initializer_list<Entry> list) : compose(compose), entries(list) {}

    /// Adds or replaces the word's entry.
    void add(const Entry& entry)
    {
        for (Entry& e : entries)
            if (std::string(e.word) == entry.word) {
                e = entry;
                return;
            }
        entries.push_back(entry);
    }

    const Entry* find(const char* word) const
    {
        if (!word) return nullptr;
        for (const Entry& e : entries)
            if (std::string(e.word) == word) return &e;
        return nullptr;
    }

    /// Runs the handler of the word at argv[first]. Answers false when the
    /// table has no such word (the caller passes it on); otherwise code
    /// holds the handler's completion code, or TCL_ERROR with the usage text
    /// when the argument count is off.
    bool run(Owner& owner, int argc, const char** argv, int first, Tcl_Interp* interp, int& code) const
    {
        if (first >= argc) return false;
        const Entry* e = find(argv[first]);
        if (!e) return false;
        CommandWords words{argc, argv, first, interp};
        const int n = words.count();
        if (n < e->least || (e->most >= 0 && n > e->most)) {
            const char* off = e->offCount ? e->offCount : e->usage;
            if (off == passOn) return false;
            if (off != ownCount) {
                if (e->offCount) {
                    code = words.error(off);
                    return true;
                }
                if (heading) {
                    code = words.error(usage());
                    return true;
                }
                if (compose) {
                    code = words.error(compose(words, e->usage ? e->usage : ""));
                    return true;
                }
                if (e->usage && *e->usage) {
                    code = words.error(e->usage);
                    return true;
                }
            }
        }
        const int answer = e->handler(owner, words);
        if (answer == passOnWord) return false;
        code = answer;
        return true;
    }

    /// The words, each followed by one blank.
    std::string list() const
    {
        std::string text;
        for (const Entry& e : entries) text += std::string(e.word) + " ";
        return text;
    }

    const std::vector<Entry>& all() const { return entries; }

    /// The usage of a table with a heading: the heading, then each row's
    /// usage and a newline. Empty without a heading.
    std::string usage() const
    {
        if (!heading) return std::string();
        std::string text = heading;
        const char* last = "";
        for (const Entry& e : entries) {
            const char* line = e.usage ? e.usage : "";
            if (std::string(line) != last) text += std::string(line) + "\n";
            last = line;
        }
        return text;
    }

    /// The rows as a listing shows them.
    std::vector<CommandRow> rows() const
    {
        std::vector<CommandRow> listed;
        for (const Entry& e : entries) {
            CommandRow row;
            row.word = e.word;
            row.least = e.least;
            row.most = e.most;
            const bool passed = e.usage == passOn || e.offCount == passOn;
            if (e.usage && e.usage != passOn) row.usage = e.usage;
            if (passed)
                row.offCount = CommandRow::OffCount::passOn;
            else if (e.offCount == ownCount || (!e.offCount && row.usage.empty()))
                row.offCount = CommandRow::OffCount::handler;
            else if (e.offCount)
                row.offCount = CommandRow::OffCount::text;
            row.listed = e.listed;
            listed.push_back(row);
        }
        return listed;
    }

    /// The words with the separator between them, for usage texts.
    std::string joined(const char* separator) const
    {
        std::string text;
        for (const Entry& e : entries) text += (text.empty() ? "" : separator) + std::string(e.word);
        return text;
    }

private:
    const char* heading = nullptr;
    Composer compose = nullptr;
    std::vector<Entry> entries;
};

/// Enrols the table that the accessor answers under the owner's name (see
/// CommandTables); answers true.
template <class Accessor>
bool enrolWords(const std::string& owner, Accessor table)
{
    return CommandTables::enrol(owner, [table] { return table().rows(); });
}

/// The usage of a widget's subcommand: "usage: <path> <usage>", the path
/// being argv[0].
std::string usageAfterPath(const CommandWords& words, const char* usage);

/// Answers the whole number in the format.
int answerInt(const CommandWords& words, const char* format, int value);

/// The get-or-set word of a number: with an argument the value is read (as
/// atoi or atof reads it), stored and changed() called; the answer is the
/// value in the format. Whole numbers of any width are stored as they fit
/// their type and answered as an int.
template <class Whole, class = std::enable_if_t<std::is_integral_v<Whole>>>
int getOrSetInt(const CommandWords& words, Whole& value, const char* format = "%d",
                const std::function<void()>& changed = {})
{
    if (words.count() >= 1) {
        value = static_cast<Whole>(words.integer(1));
        if (changed) changed();
    }
    return answerInt(words, format, static_cast<int>(value));
}
/// The same for a flag, read as a true or false word (1 or 0).
template <class Whole, class = std::enable_if_t<std::is_integral_v<Whole>>>
int getOrSetFlag(const CommandWords& words, Whole& value, const char* format = "%d",
                 const std::function<void()>& changed = {})
{
    if (words.count() >= 1) {
        value = words.flag(1) ? 1 : 0;
        if (changed) changed();
    }
    return answerInt(words, format, static_cast<int>(value));
}
int getOrSetReal(const CommandWords& words, double& value, const char* format = "%f",
                 const std::function<void()>& changed = {});
int getOrSetFloat(const CommandWords& words, float& value, const char* format = "%f",
                  const std::function<void()>& changed = {});

/// The answer of a word whose feature the program does not have: an error
/// that says what is missing ("<word>: <what> are not available."), never
/// a silent success.
int notAvailable(const CommandWords& words, const std::string& what);

#endif
