#ifndef KYRX_UTILITIES_COMMANDTABLE_H
#define KYRX_UTILITIES_COMMANDTABLE_H

#include "utilities/CommandWords.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

/// One Tcl word of an owner: the word, how many arguments it takes, the
/// usage text answered when the count is off, and the handler.
template <class Owner>
struct CommandEntry {
    const char* word;
    /// The fewest and the most arguments after the word; most < 0: no limit.
    int least;
    int most;
    /// Answered with TCL_ERROR, as it is, when the count is off; empty or
    /// null lets the handler judge the count itself.
    const char* usage;
    int (*handler)(Owner& owner, const CommandWords& words);
};

/// The Tcl words of one owner (an object type, a window, the ky command),
/// in the order in which they are listed. Lookups compare words exactly.
/// Families may add words to a table after it is made (add).
template <class Owner>
class CommandTable {
public:
    using Entry = CommandEntry<Owner>;

    CommandTable(std::initializer_list<Entry> list) : entries(list) {}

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
        if (e->usage && *e->usage && (n < e->least || (e->most >= 0 && n > e->most))) {
            code = words.error(e->usage);
            return true;
        }
        code = e->handler(owner, words);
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

private:
    std::vector<Entry> entries;
};

/// The get-or-set word of a number: with an argument the value is read (as
/// atoi or atof reads it), stored and changed() called; the answer is the
/// value in the format.
int getOrSetInt(const CommandWords& words, int& value, const char* format = "%d",
                const std::function<void()>& changed = {});
int getOrSetReal(const CommandWords& words, double& value, const char* format = "%f",
                 const std::function<void()>& changed = {});
int getOrSetFloat(const CommandWords& words, float& value, const char* format = "%f",
                  const std::function<void()>& changed = {});

/// The answer of a word whose feature the program does not have: an error
/// that says what is missing ("<word>: <what> are not available."), never
/// a silent success.
int notAvailable(const CommandWords& words, const std::string& what);

#endif
