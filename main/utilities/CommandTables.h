#ifndef KYRX_UTILITIES_COMMANDTABLES_H
#define KYRX_UTILITIES_COMMANDTABLES_H

#include <functional>
#include <map>
#include <string>
#include <vector>

/// One word of a table as a listing shows it.
struct CommandRow {
    std::string word;
    /// The fewest and the most arguments after the word; most < 0: no limit.
    int least = 0;
    int most = -1;
    std::string usage;
    /// What a count outside least..most does: answers the usage (or the
    /// table's usage, or a text of its own), hands the word on, or lets the
    /// handler judge it.
    enum class OffCount { usage, text, passOn, handler } offCount = OffCount::usage;
    /// Whether the owner's help shows the word.
    bool listed = true;
};

/// Every owner's table of Tcl words (the ky command and its subcommands,
/// kytime, kynotes, the windows, every object type, the poses, animators
/// and events), by the owner's name, so that help texts and checks can
/// walk them all. Tables enrol when the program starts, each from the file
/// that holds it; the rows are read when they are listed, so words that
/// families add later are there too.
class CommandTables {
public:
    using Rows = std::function<std::vector<CommandRow>()>;

    /// Enrols the owner's table; answers true, so that a file can enrol its
    /// tables in the initialiser of a flag of its own.
    static bool enrol(const std::string& owner, Rows rows);

    /// The rows of every enrolled owner, by name.
    static std::map<std::string, std::vector<CommandRow>> all();
    /// The owner's rows; none for an owner that did not enrol.
    static std::vector<CommandRow> of(const std::string& owner);

private:
    static std::map<std::string, Rows>& owners();
};

#endif
