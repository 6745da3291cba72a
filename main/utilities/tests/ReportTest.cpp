/*
 * Sends messages into the report channel from C++, the kyrx library, GDAL and Tcl, and compares
 * what arrives with exact strings. The first test captures stdout and stderr; the others that
 * report put a ReportCatcher in front and read its collected text. The tail of the file scans the
 * source tree instead: streamWrites searches C++ after codeOnly has blanked comments and literals,
 * while scriptWrites searches raw text for Tcl puts. A test with known lines checks both searches
 * before the last test relies on them to list offending lines as path and number.
 */
#include "utilities/Contract.h"
#include "utilities/FirstReportedError.h"
#include "utilities/Report.h"
#include "utilities/ReportCommand.h"

#include "testsupport/ReportCatcher.h"

#include <boost/filesystem.hpp>
#include <cpl_error.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The channel's own sink writes to the streams: these tests read them; every
// other test reads a catcher.
TEST(Report, TheStreamsGetEachMessageWordForWordOnTheStreamOfItsSeverity)
{
    // Capturing has to start before the first report. The two texts are compared separately, so a
    // message sent to the wrong stream fails both comparisons.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    report(Severity::Notice, "Connection from here");
    // A piece gets no line end, so the following "Done." finishes the same line. The error below
    // already ends in a newline and gets no second one.
    reportPiece(Severity::Notice, "Calculating normals...");
    report(Severity::Notice, "Done.");
    report(Severity::Error, "Error finding original file!\n");
    ReportLine(Severity::Warning) << "IO port: " << 5 << " at " << 0.5;
    report(Severity::Debug, "hidden while debug messages are off");
    // The switch stays as set until the next call, and another test counts on debug messages being
    // off, so it is turned back right after the one message that should show.
    setReportDebug(true);
    reportDebug("shown");
    setReportDebug(false);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "Connection from here\nCalculating normals...Done.\n");
    EXPECT_EQ(err, "Error finding original file!\nIO port: 5 at 0.5\nshown\n");
}

// Nothing is connected here: messages from kyrx::Report and CPLError must reach the catcher
// without a setup call in the test. The "Warning 1: " in front is GDAL's own prefix, with the
// number of CPLE_AppDefined.
TEST(Report, TheLibrarysMessagesJoinTheChannel)
{
    ReportCatcher caught;
    kyrx::Report(Severity::Warning, "X3D ProtoDeclare element not implemented at this time.");
    kyrx::Report(Severity::Notice, "listed");
    kyrx::Report(Severity::Debug, "not while debug messages are off");
    CPLError(CE_Warning, CPLE_AppDefined, "GDAL's from the start");
    EXPECT_EQ(caught.errors, "X3D ProtoDeclare element not implemented at this time.\nWarning 1: GDAL's from the start\n");
    EXPECT_EQ(caught.output, "listed\n");
}

TEST(Report, ACatcherKeepsTheStreamsBytesAndPassesThemOnToTheSinkBeforeIt)
{
    std::vector<std::pair<std::string, std::string>> outer;
    // The sink in force is returned and put back below. The lambda refers to the local vector, so
    // it must not stay installed once the test returns.
    ReportSink previous = setReportSink([&](Severity, const std::string& text) { outer.emplace_back("outer", text); });
    {
        ReportCatcher caught;
        // Three reports make three entries in lines but one line of output, "Resetting.Done\n".
        // The empty error is kept as "" in lines, yet adds a bare newline to errors, because whole
        // messages are closed with a line end.
        reportPiece(Severity::Notice, "Resetting");
        reportPiece(Severity::Notice, ".");
        report(Severity::Notice, "Done\n");
        report(Severity::Error, "");
        EXPECT_EQ(caught.output, "Resetting.Done\n");
        EXPECT_EQ(caught.errors, "\n");
        EXPECT_EQ(caught.lines, (std::vector<std::string>{"Resetting", ".", "Done\n", ""}));
    }
    // The catcher is gone by now, so this piece reaching the outer sink shows that its destructor
    // put the earlier sink back.
    reportPiece(Severity::Notice, "piece");
    setReportSink(previous);
    EXPECT_EQ(outer, (std::vector<std::pair<std::string, std::string>>{
                         {"outer", "Resetting"}, {"outer", "."}, {"outer", "Done\n"}, {"outer", ""}, {"outer", "piece"}}));
}

// A failure's reason is the first error reported while the failing work
// ran: warnings, notices and pieces of lines are not reasons, nor is what
// another thread reports; an inner scope hands its reason on to the outer.
TEST(Report, TheFirstErrorReportedInAScopeIsItsReason)
{
    ReportCatcher caught;
    FirstReportedError outer;
    report(Severity::Warning, "IO port: 1974");
    reportPiece(Severity::Error, "loading...");
    // Joining at once makes sure the other thread has finished reporting before outer is checked.
    // Its error must not count, as reasons are kept per thread.
    std::thread([] { reportError("another thread's error"); }).join();
    EXPECT_EQ(outer.text(), "");
    {
        FirstReportedError inner;
        // The reason drops the message's closing newline, and the later error does not replace it.
        kyrx::Report(Severity::Error, "Error reading image data: cut.tif: Read error on strip 3\n");
        reportError("a later error");
        EXPECT_EQ(inner.text(), "Error reading image data: cut.tif: Read error on strip 3");
        // The outer scope learns of the reason when the inner one ends, not while it is still
        // open.
        EXPECT_EQ(outer.text(), "");
    }
    EXPECT_EQ(outer.text(), "Error reading image data: cut.tif: Read error on strip 3");
    {
        // A scope that saw no error must not wipe the outer reason with its own empty text.
        FirstReportedError quiet;
    }
    EXPECT_EQ(outer.text(), "Error reading image data: cut.tif: Read error on strip 3");
    // Every message still reaches the channel.
    EXPECT_NE(caught.errors.find("a later error"), std::string::npos);
    EXPECT_NE(caught.errors.find("another thread's error"), std::string::npos);
}

TEST(Report, ScriptsReportThroughTheChannelWithASeverityByName)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    registerReportCommand(interp);
    ReportCatcher caught;
    struct Case {
        const char* script;
        int code;
        const char* result;
    } const cases[] = {
        {"::ky::report notice {KyronaX.conf found in working directory }", TCL_OK, ""},
        {"::ky::report warning \"two\nlines\"", TCL_OK, ""},
        {"::ky::report error {Error: broken}", TCL_OK, ""},
        {"::ky::report loud x", TCL_ERROR, "bad severity \"loud\": must be notice, warning, or error"},
        {"::ky::report notice", TCL_ERROR, "wrong # args: should be \"::ky::report severity text\""},
    };
    // One interpreter serves all cases, so the result is read straight after each evaluation,
    // before the next one replaces it. The two failing calls must leave nothing in the catcher,
    // which is checked after the loop.
    for (const Case& c : cases) {
        EXPECT_EQ(Tcl_Eval(interp, c.script), c.code) << c.script;
        EXPECT_STREQ(Tcl_GetStringResult(interp), c.result) << c.script;
    }
    EXPECT_EQ(caught.output, "KyronaX.conf found in working directory \n");
    EXPECT_EQ(caught.errors, "two\nlines\nError: broken\n");
    Tcl_DeleteInterp(interp);
}

// EXPECT_DEATH runs the statement in a child process and matches that child's real error stream,
// not the catcher's text. The pattern leaves the line number open so that edits above do not break
// it. GoogleTest runs suites whose names end in DeathTest ahead of the others, before another test
// here starts a thread.
TEST(ReportDeathTest, ABrokenContractReachesTheErrorStreamPastAnySink)
{
    ReportCatcher caught;
    EXPECT_DEATH(KY_CONTRACT(1 + 1 == 3), "ReportTest.cpp:[0-9]+: Assertion `1 \\+ 1 == 3' failed.");
}

namespace {

/// The text with comments, string and character literals blanked out (line
/// ends kept), so that only code is searched.
std::string codeOnly(const std::string& text)
{
    // Characters are replaced in a copy and none are removed, so a position or line number in the
    // result is the same in the source.
    std::string code = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/') state = Line;
            else if (c == '/' && next == '*') state = Block, code[i + 1] = ' ', ++i;
            else if (c == '"') state = String;
            else if (c == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(code[i - 1])))) state = Char;
            else continue;
            code[i] = ' ';
            break;
        case Line:
            if (c == '\n') state = Code;
            else code[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') state = Code, code[i + 1] = ' ', ++i;
            if (c != '\n') code[i] = ' ';
            break;
        case String:
        case Char:
            if (c == '\\' && next != '\n') code[i + 1] = ' ', ++i;
            else if (c == (state == String ? '"' : '\'')) state = Code;
            if (c != '\n') code[i] = ' ';
            break;
        }
    }
    return code;
}

/// The lines (from 1) of the text whose code writes to the streams itself:
/// the standard streams by name (std::cout, stderr, ...) or the functions
/// that only write to them (printf, puts, perror, ...).
std::vector<int> streamWrites(const std::string& text)
{
    // The functions must not follow a word character, a dot or ">", which lets out.puts(x),
    // p->puts(x) and snprintf pass. A call such as fprintf or fputs is found through the stdout or
    // stderr among its arguments.
    static const std::regex direct(
        R"((\bstd\s*::\s*(w?cout|w?cerr|w?clog)\b)|(\b(stdout|stderr|STDOUT_FILENO|STDERR_FILENO)\b)|)"
        R"((^|[^\w.>])(std\s*::\s*)?(printf|vprintf|puts|putchar|perror)\s*\()");
    std::vector<int> lines;
    std::istringstream in(codeOnly(text));
    std::string line;
    // A cheap test that spares most lines the slow regular expression. Each name in the expression
    // must contain one of these words ("std" covers stderr, "printf" covers vprintf); a name added
    // there but not here could go unfound.
    auto mayWrite = [](const std::string& l) {
        for (const char* word : {"cout", "cerr", "clog", "std", "STD", "printf", "puts", "putchar", "perror"})
            if (l.find(word) != std::string::npos) return true;
        return false;
    };
    for (int n = 1; std::getline(in, line); ++n)
        if (mayWrite(line) && std::regex_search(line, direct)) lines.push_back(n);
    return lines;
}

/// The lines (from 1) of Tcl, in a script or in the text of a program, that
/// write to the streams: puts to stdout or stderr by name, or puts of a
/// quoted or braced text alone (standard output).
std::vector<int> scriptWrites(const std::string& text)
{
    // The optional backslash before the quote finds Tcl held in a C++ string literal, where quotes
    // are escaped. For the same reason the text is not passed through codeOnly, which would blank
    // it.
    static const std::regex direct(R"(\bputs\s+(-nonewline\s+)?(stdout\b|stderr\b|\\?"|\{))");
    std::vector<int> lines;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find("puts") != std::string::npos && std::regex_search(line, direct)) lines.push_back(n);
    return lines;
}

} // namespace

TEST(ReportScan, TheScanFindsWritesToTheStreamsInCodeOnly)
{
    const std::string text = "std::cout << 1;\n"                        // 1
                             "std::fprintf(stderr, \"%d\", 2);\n"       // 2
                             "printf(\"x\");\n"                         // 3
                             "std::fputs(text, stdout);\n"              // 4
                             "std::snprintf(b, 9, \"std::cerr\");\n"    // 5: in a string
                             "std::fprintf(file, \"%d\\n\", 3); // cout\n" // 6: a file
                             "/* std::cerr << 4;\n"                     // 7
                             "   puts(x); */ std::perror(\"y\");\n"     // 8
                             "char q = '\"'; std::clog << q;\n"         // 9
                             "out.puts(x); formatC(\"%d\", 5);\n";      // 10
    EXPECT_EQ(streamWrites(text), (std::vector<int>{1, 2, 3, 4, 8, 9}));

    const std::string script = "puts stderr \"Error: $message\"\n"                 // 1
                               "puts \"$configfilename found in $configfilepath \"\n" // 2
                               "puts -nonewline stdout .; flush stdout\n"          // 3
                               "puts -nonewline $out $body\n"                      // 4: a file
                               "    \"  puts \\\"$a found\\\"\\n\"\n"              // 5: in a program's text
                               "::ky::report notice \"found\"\n"                   // 6
                               "if {$x} { puts {done} }\n"                         // 7
                               "set out [open $f w]; set puts 1\n";                // 8
    EXPECT_EQ(scriptWrites(script), (std::vector<int>{1, 2, 3, 5, 7}));
}

// Every message goes through the channel: nothing in the program or the
// library writes to the streams except the channel's own sinks.
TEST(ReportScan, OnlyTheChannelsSinksWriteToTheStreams)
{
    namespace fs = boost::filesystem;
    const fs::path root = fs::path(KYRX_TEST_SOURCE_DIR) / ".." / ".." / "..";
    // Canonical paths compare equal despite the ".." steps in root. The call throws for a file
    // that does not exist, so moving a sink makes the test fail until this set is updated.
    const std::set<fs::path> sinks = {fs::canonical(root / "main" / "utilities" / "Report.cpp"),
                                      fs::canonical(root / "libkyrx" / "src" / "Reporting.cpp")};
    std::string found;
    int files = 0;
    for (const char* top : {"main", "libkyrx/src", "scripts"}) {
        for (fs::recursive_directory_iterator i(root / top), end; i != end; ++i) {
            // The iterator would enter the folder on the next increment, so no_push has to come
            // before continue.
            if (fs::is_directory(i->path()) && i->path().filename() == "tests") {
                i.no_push();
                continue;
            }
            const std::string ext = i->path().extension().string();
            const bool script = ext == ".tcl";
            if (!fs::is_regular_file(i->path()) || (!script && ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
            if (sinks.count(fs::canonical(i->path()))) continue;
            std::ifstream in(i->path().string());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++files;
            // The scripts of test support are the tests' own.
            const bool testScript = fs::canonical(i->path()).parent_path() == fs::canonical(root / "main" / "testsupport");
            // Files directly in main/testsupport skip the Tcl search only; C++ files there still
            // go through streamWrites below.
            std::vector<int> lines = testScript ? std::vector<int>() : scriptWrites(text);
            if (!script) {
                const std::vector<int> code = streamWrites(text);
                lines.insert(lines.end(), code.begin(), code.end());
            }
            // A C++ line can be found by both searches; the set lists it once and puts the numbers
            // in order.
            for (int line : std::set<int>(lines.begin(), lines.end()))
                found += fs::relative(i->path(), fs::canonical(root)).string() + ":" + std::to_string(line) + "\n";
        }
    }
    // An empty list of findings proves nothing if hardly a file was read, so the count is checked
    // too.
    EXPECT_GT(files, 100) << "the sources were not found under " << root;
    EXPECT_EQ(found, "") << "write these through report (utilities/Report.h), kyrx::Report (Reporting.h) or, in "
                            "scripts, ::ky::report";
}
