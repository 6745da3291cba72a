/*
 * Checks how a CommandTable finds a word's row, judges its argument count and hands it to a
 * handler, and how the outcome reaches Tcl as a code and a result. Two tables serve the tests: one
 * whose rows stand alone, and one whose rows share a heading and a joint usage text. The fixture's
 * run tells words to either table as a subcommand would, with a fresh interpreter and Owner for
 * each test. Other tests cover the registry of enrolled tables and the turning of exceptions into
 * Tcl errors.
 */
#include "utilities/CommandTable.h"
#include "utilities/TclGuard.h"

#include "kyrx/Exception.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include <tcl.h>

namespace {

// The state the handlers work on. The numeric members differ in type so that storing through each
// type is exercised; changes counts callbacks, and ready lets a handler decline its word.
struct Owner {
    int count = 0;
    unsigned char flag = 0;
    short level = 0;
    double real = 0;
    int changes = 0;
    bool ready = true;
};

const CommandTable<Owner>& table()
{
    // A row gives the word, the least and most arguments after it (-1 for no upper limit), what to
    // answer when the count is off, and the handler. The table is built once and shared by the
    // tests, so anything that changes lives in Owner.
    static const CommandTable<Owner> words{
        {"exact", 2, 2, "usage: exact a b", [](Owner& o, const CommandWords& w) { return w.answer(w[1] + std::string(w[2])); }},
        {"judged", 1, 1, nullptr, [](Owner&, const CommandWords& w) { return w.answer(std::to_string(w.count())); }},
        {"single", 1, 1, passOn, [](Owner&, const CommandWords& w) { return w.answer(w[1]); }},
        {"ready", 0, -1, nullptr,
         [](Owner& o, const CommandWords& w) { return o.ready ? w.answer("ready") : passOnWord; }},
        {"count", 0, -1, nullptr, [](Owner& o, const CommandWords& w) { return getOrSetInt(w, o.count); }},
        {"flag", 0, -1, nullptr,
         [](Owner& o, const CommandWords& w) { return getOrSetFlag(w, o.flag, "%d", [&o] { ++o.changes; }); }},
        {"level", 0, -1, nullptr, [](Owner& o, const CommandWords& w) { return getOrSetInt(w, o.level, "<%d>"); }},
        {"real", 0, -1, nullptr, [](Owner& o, const CommandWords& w) { return getOrSetReal(w, o.real, "%.2f"); }},
        {"missing", 0, -1, nullptr, [](Owner&, const CommandWords& w) { return notAvailable(w, "Missing parts"); }},
    };
    return words;
}

class Table : public testing::Test {
protected:
    void SetUp() override { interp = Tcl_CreateInterp(); }
    void TearDown() override { Tcl_DeleteInterp(interp); }

    // Runs the words after a leading command word, as a subcommand; answers
    // whether the table took the word, with code and result.
    bool run(std::vector<const char*> words, const CommandTable<Owner>& among = table())
    {
        // Puts a command word in front; the 1 passed to run below makes the table look for its
        // word after it. The vector is a copy, so the caller's case stays as it was.
        words.insert(words.begin(), "cmd");
        // Clears the last answer, so an empty result shows that the table wrote none.
        Tcl_ResetResult(interp);
        // No row here answers -100, so finding it afterwards proves that the code was left
        // untouched.
        code = -100;
        return among.run(owner, static_cast<int>(words.size()), words.data(), 1, interp, code);
    }
    std::string result() { return Tcl_GetStringResult(interp); }

    Tcl_Interp* interp = nullptr;
    Owner owner;
    int code = 0;
};

// Words told to a table, and whether it took them, with what code and answer.
struct Case {
    std::vector<const char*> words;
    bool taken;
    int code;
    std::string answer;
};

// A word the table does not take must leave code and result alone, so that a caller can try
// elsewhere.
TEST_F(Table, CountsUsagePassingOnAndUnknownWords)
{
    const Case cases[] = {
        {{"exact", "a", "b"}, true, TCL_OK, "ab"},
        {{"exact", "a"}, true, TCL_ERROR, "usage: exact a b"},
        {{"exact", "a", "b", "c"}, true, TCL_ERROR, "usage: exact a b"},
        {{"judged", "x", "y"}, true, TCL_OK, "2"}, // no usage: the handler judges the count
        {{"single", "x"}, true, TCL_OK, "x"},
        {{"single"}, false, -100, ""}, // passed on with another count
        {{"single", "x", "y"}, false, -100, ""},
        {{"ready"}, true, TCL_OK, "ready"},
        {{"Exact", "a", "b"}, false, -100, ""}, // words compare exactly
        {{"nothing"}, false, -100, ""},
        {{}, false, -100, ""},
        {{"missing", "1"}, true, TCL_ERROR, "missing: Missing parts are not available."},
    };
    for (const Case& c : cases) {
        // The case without words has no first word to name it by.
        const std::string name = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(run(c.words), c.taken) << name;
        EXPECT_EQ(code, c.code) << name;
        EXPECT_EQ(result(), c.answer) << name;
    }
    owner.ready = false;
    // The count fits here; it is the handler's passOnWord that makes run answer false.
    EXPECT_FALSE(run({"ready"})) << "a handler may pass its word on";
    // rfind from position 0 tests for a prefix: the words come in row order with blanks between
    // them. "ready" is listed although the owner is not ready, since list knows no owner.
    EXPECT_EQ(table().list().rfind("exact judged single ready count ", 0), 0u);
}

// Forms that share one usage text, and rows that answer something else
// than their usage when the count is off.
const CommandTable<Owner>& forms()
{
    // The heading opens the shared usage text. After the handler a row may say what an off count
    // gets instead: a text of its own, ownCount to let the handler judge, or passOn. The final
    // false keeps "pass" unlisted.
    static const CommandTable<Owner> words{
        "Incorrect use of cmd.  Usage options:\n",
        {
            {"create", 2, -1, "cmd create <parent> <name>", [](Owner&, const CommandWords& w) { return w.answer("made"); }},
            {"delete", 1, 1, "cmd {create | delete} <name>", [](Owner&, const CommandWords& w) { return w.answer("gone"); }},
            {"remove", 1, 1, "cmd {create | delete} <name>", [](Owner&, const CommandWords& w) { return w.answer("gone"); }},
            {"own", 1, 1, "cmd own <name>", [](Owner&, const CommandWords& w) { return w.answer("own"); }, "Invalid name: "},
            {"empty", 2, 2, "cmd empty <a> <b>", [](Owner&, const CommandWords& w) { return w.answer("ok"); }, ""},
            {"judge", 1, 1, "cmd judge <a>", [](Owner&, const CommandWords& w) { return w.answer(std::to_string(w.count())); },
             ownCount},
            {"pass", 1, 1, "cmd pass <a>", [](Owner&, const CommandWords& w) { return w.answer("passed"); }, passOn, false},
        }};
    return words;
}

// The initializer enrols the table before main runs, so the registry test finds it whatever the
// order of tests; the variable itself is not read.
[[maybe_unused]] const bool formsListed = enrolWords("cmd forms", &forms);

TEST_F(Table, FormsShareTheTablesUsageAndRowsMayAnswerTheirOwn)
{
    // Seven rows give six lines below the heading: "delete" and "remove" have the same usage text,
    // which appears once. The unlisted "pass" is included.
    const std::string usage = "Incorrect use of cmd.  Usage options:\n"
                              "cmd create <parent> <name>\n"
                              "cmd {create | delete} <name>\n"
                              "cmd own <name>\n"
                              "cmd empty <a> <b>\n"
                              "cmd judge <a>\n"
                              "cmd pass <a>\n";
    EXPECT_EQ(forms().usage(), usage);
    EXPECT_EQ(table().usage(), "") << "a table without a heading has no usage of its own";
    // An off count gets the whole table's usage unless the row says otherwise. An empty text of
    // its own still counts as an answer: "empty" is taken and fails with an empty result.
    const Case cases[] = {
        {{"create", "a", "b"}, true, TCL_OK, "made"},
        {{"create", "a"}, true, TCL_ERROR, usage},
        {{"delete"}, true, TCL_ERROR, usage},
        {{"own", "a", "b"}, true, TCL_ERROR, "Invalid name: "},
        {{"empty", "a"}, true, TCL_ERROR, ""},
        {{"judge", "a", "b", "c"}, true, TCL_OK, "3"},
        {{"pass"}, false, -100, ""},
        {{"pass", "a"}, true, TCL_OK, "passed"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.words, forms()), c.taken) << c.words[0];
        EXPECT_EQ(code, c.code) << c.words[0];
        EXPECT_EQ(result(), c.answer) << c.words[0];
    }
}

TEST(CommandTables, ListEveryEnrolledOwnersRowsWithTheirCountRules)
{
    const std::vector<CommandRow> rows = CommandTables::of("cmd forms");
    // Rows are not merged as usage lines are, so "delete" and "remove" count separately. ASSERT
    // stops the test before the indexing below could run past the end.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].word, "create");
    EXPECT_EQ(rows[0].least, 2);
    EXPECT_EQ(rows[0].most, -1);
    EXPECT_EQ(rows[0].usage, "cmd create <parent> <name>");
    EXPECT_EQ(rows[0].offCount, CommandRow::OffCount::usage);
    // Rows 3, 5 and 6 are "own", "judge" and "pass", one for each way of departing from the shared
    // usage.
    EXPECT_EQ(rows[3].offCount, CommandRow::OffCount::text);
    EXPECT_EQ(rows[5].offCount, CommandRow::OffCount::handler);
    EXPECT_EQ(rows[6].offCount, CommandRow::OffCount::passOn);
    EXPECT_FALSE(rows[6].listed);
    EXPECT_TRUE(rows[0].listed);
    // Other tables may be enrolled in the same program, so this looks for the one name and not for
    // a total.
    EXPECT_TRUE(CommandTables::all().count("cmd forms"));
    EXPECT_TRUE(CommandTables::of("no such owner").empty());
}

TEST_F(Table, GetOrSetReadsStoresAndAnswers)
{
    struct Case {
        std::vector<const char*> words;
        std::string answer;
    };
    // The order matters, because the owner keeps its values from case to case: the last "real"
    // reads what the one before it stored. Text is read as far as it is a number, so "12abc" gives
    // 12 and "x" gives 0. 70000 does not fit a 16-bit short and becomes 70000 - 65536 = 4464.
    const Case cases[] = {
        {{"count"}, "0"},
        {{"count", "12abc"}, "12"},
        {{"count", "x"}, "0"},
        {{"flag", "yes"}, "1"},
        {{"flag", "off"}, "0"},
        {{"flag", "on"}, "1"},
        {{"level", "70000"}, "<4464>"}, // stored as its type holds it
        {{"real", "2.345"}, "2.35"},
        {{"real"}, "2.35"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(c.words));
        EXPECT_EQ(code, TCL_OK);
        EXPECT_EQ(result(), c.answer) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    }
    // The three "flag" cases each set a value; the other words pass no callback.
    EXPECT_EQ(owner.changes, 3) << "changed() runs for every value set, never for a read";
    EXPECT_EQ(owner.flag, 1);
}

TEST_F(Table, ExceptionsBecomeTclErrorsWithTheirMessage)
{
    // A code returned normally comes through unchanged.
    EXPECT_EQ(guardTcl(interp, [] { return TCL_OK; }), TCL_OK);
    // The return type is spelled out because a body that only throws would be deduced as void.
    EXPECT_EQ(guardTcl(interp, []() -> int { throw kyrx::Exception("cannot read grid.tarn"); }), TCL_ERROR);
    EXPECT_EQ(result(), "cannot read grid.tarn");
    EXPECT_EQ(guardTcl(interp, []() -> int { throw std::bad_alloc(); }), TCL_ERROR);
    // The result is not reset in between, so this also shows the new message replacing the former
    // one. The text is what the standard library's what() gives for bad_alloc.
    EXPECT_EQ(result(), "std::bad_alloc");
}

} // namespace
