#include "utilities/CommandTable.h"
#include "utilities/TclGuard.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include <tcl.h>

namespace {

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
    bool run(std::vector<const char*> words)
    {
        words.insert(words.begin(), "cmd");
        Tcl_ResetResult(interp);
        code = -100;
        return table().run(owner, static_cast<int>(words.size()), words.data(), 1, interp, code);
    }
    std::string result() { return Tcl_GetStringResult(interp); }

    Tcl_Interp* interp = nullptr;
    Owner owner;
    int code = 0;
};

TEST_F(Table, CountsUsagePassingOnAndUnknownWords)
{
    struct Case {
        std::vector<const char*> words;
        bool taken;
        int code;
        std::string answer;
    };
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
        const std::string name = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(run(c.words), c.taken) << name;
        EXPECT_EQ(code, c.code) << name;
        EXPECT_EQ(result(), c.answer) << name;
    }
    owner.ready = false;
    EXPECT_FALSE(run({"ready"})) << "a handler may pass its word on";
    EXPECT_EQ(table().list().rfind("exact judged single ready count ", 0), 0u);
}

TEST_F(Table, GetOrSetReadsStoresAndAnswers)
{
    struct Case {
        std::vector<const char*> words;
        std::string answer;
    };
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
    EXPECT_EQ(owner.changes, 3) << "changed() runs for every value set, never for a read";
    EXPECT_EQ(owner.flag, 1);
}

TEST_F(Table, ExceptionsBecomeTclErrorsWithTheirMessage)
{
    EXPECT_EQ(guardTcl(interp, [] { return TCL_OK; }), TCL_OK);
    EXPECT_EQ(guardTcl(interp, []() -> int { throw kyrx::Exception("cannot read grid.tarn"); }), TCL_ERROR);
    EXPECT_EQ(result(), "cannot read grid.tarn");
    EXPECT_EQ(guardTcl(interp, []() -> int { throw std::bad_alloc(); }), TCL_ERROR);
    EXPECT_EQ(result(), "std::bad_alloc");
}

} // namespace
