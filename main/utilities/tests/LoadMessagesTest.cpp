/*
 * Checks how the messages of nested loads are held back, thinned out and passed on. Reports go
 * through the global report functions while a LoadMessages object lives, and how that object ends
 * decides which lines survive. An inner load hands its outcome to the load around it, so the error
 * stream fills when the outermost one ends, or earlier when a warning forces it. A ReportCatcher
 * stands outside the loads to collect the stream, and in the nested tests a FirstReportedError
 * beside it keeps the first error told. The expected texts are compared whole, so order and line
 * ends count too.
 */
#include "utilities/FirstReportedError.h"
#include "utilities/LoadMessages.h"
#include "utilities/Report.h"

#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What one load reports, how it ends, and what the error stream then holds.
TEST(LoadMessages, AFailedLoadSaysOneLineAndAGoodOneAllItSaid)
{
    const auto succeeded = [](LoadMessages& m) { m.succeeded(); };
    // The one-argument form gives a fallback line, used when the load reported no error of its
    // own.
    const auto failed = [](LoadMessages& m) { m.failed("No object loaded!"); };
    // The second text wins over a reported error: the "missing" case reports "Load error, can't
    // open file: a.tarn" but expects "No such file: a.tarn".
    const auto missing = [](LoadMessages& m) { m.failed("No object loaded!", "No such file: a.tarn"); };
    const struct {
        const char* name;
        std::function<void()> report;
        std::function<void(LoadMessages&)> end;
        // The whole error stream once the load object is gone, not just what the ending adds.
        std::string errors;
    } cases[] = {
        {"good", [] { report(Severity::Info, "a.tarn"); reportError("Bad colour in a.tarn"); }, succeeded,
         "a.tarn\nBad colour in a.tarn\n"},
        {"the first error", [] {
             report(Severity::Info, "a.png");
             report(Severity::Info, "Loading a.png");
             // The first of two errors is kept, as it names the file and the cause; the vaguer one
             // after it and the two Info lines are dropped.
             reportError("Error loading image a.png: Read Error");
             reportError("Error loading image");
         }, failed, "Error loading image a.png: Read Error\n"},
        {"nothing said", [] { report(Severity::Info, "a.xyz"); }, failed, "No object loaded!\n"},
        {"missing", [] { report(Severity::Info, "a.tarn"); reportError("Load error, can't open file: a.tarn"); },
         missing, "No such file: a.tarn\n"},
        // A warning goes out at once, after what came before it.
        {"warned", [] {
             // This line is held until the warning comes and then goes out ahead of it, so the
             // reader sees them in the order reported.
             report(Severity::Info, "a.dxf");
             reportWarning("DXF file a.dxf: 2 entities left out");
             reportError("DXF file a.dxf is not loaded");
         }, failed, "a.dxf\nDXF file a.dxf: 2 entities left out\nDXF file a.dxf is not loaded\n"},
        {"told before a warning", [] {
             // The warning takes this error out with it. The load has then told its first error,
             // so the failure at the end adds no line for the later one.
             reportError("Bad colour in a.tarn");
             reportWarning("a.tarn ends early");
             reportError("Problem loading a.tarn");
         }, failed, "Bad colour in a.tarn\na.tarn ends early\n"},
        // Notices go to standard output as they come.
        {"notices", [] { reportNotice("Loading a.tarn ..."); reportError("Problem loading a.tarn"); }, failed,
         "Problem loading a.tarn\n"},
    };
    for (const auto& c : cases) {
        ReportCatcher caught;
        {
            // The inner scope destroys the load before the final comparison, so whatever its
            // destructor writes is compared as well.
            LoadMessages messages;
            c.report();
            // Only what a warning took out has gone.
            const bool warned = caught.errors.find("DXF file a.dxf: 2") != std::string::npos ||
                                       caught.errors.find("ends early") != std::string::npos;
            // Before the ending, the stream may hold text only in the two cases that warn; in the
            // others a line here would mean that holding back failed.
            EXPECT_TRUE(warned || caught.errors.empty()) << c.name << ": " << caught.errors;
            c.end(messages);
        }
        EXPECT_EQ(caught.errors, c.errors) << c.name;
    }
}

TEST(LoadMessages, AnInnerLoadsLineTakesItsPlaceInTheLoadAroundIt)
{
    ReportCatcher caught;
    FirstReportedError first;
    {
        LoadMessages scene;
        report(Severity::Info, "scene.kyx");
        {
            // Ends with neither succeeded() nor failed() called, and its line still reaches the
            // scene, just as for a load that went well.
            LoadMessages good;
            report(Severity::Info, "a.tarn");
        }
        {
            LoadMessages bad;
            report(Severity::Info, "b.tarn");
            reportError("Load error, can't open file: b.tarn");
            // The line that failed() chose is also its result, so a caller can pass it on.
            EXPECT_EQ(bad.failed("Problem loading b.tarn", "No such file: b.tarn"), "No such file: b.tarn");
        }
        // Both inner loads have ended, yet their lines wait in the scene, whose own ending is
        // still open.
        EXPECT_EQ(caught.errors, "");
        scene.succeeded();
    }
    EXPECT_EQ(caught.errors, "scene.kyx\na.tarn\nNo such file: b.tarn\n");
    // The raw "can't open file" error came earlier, but the line that replaced it is what counts
    // as the first error.
    EXPECT_EQ(first.text(), "No such file: b.tarn");

    // A scene whose one object failed fails with that object's line.
    caught.clear();
    {
        LoadMessages scene;
        report(Severity::Info, "scene.kyx");
        {
            LoadMessages bad;
            reportError("Problem loading b.tarn");
            bad.failed("Problem loading b.tarn");
        }
        // Comes second: the inner load's line already stands as the scene's first error, so
        // neither this one nor the fallback of failed() is told.
        reportError("No object loaded!");
        scene.failed("No object loaded!");
    }
    EXPECT_EQ(caught.errors, "Problem loading b.tarn\n");
}

// The parts of a file's load (a scene's elements) each tell their failure,
// whichever way the file's load ends; of its own errors the file's load
// tells the first, as any load does.
TEST(LoadMessages, EachPartOfAFailedLoadTellsItsOwnFailure)
{
    ReportCatcher caught;
    FirstReportedError first;
    {
        LoadMessages scene;
        report(Severity::Info, "scene.kyx");
        {
            // Marked as a Part, the load keeps its failure line apart from the scene's own errors,
            // so the line outlives the scene's failure without using up the scene's single line.
            LoadMessages chart(LoadMessages::Warnings::Told, LoadMessages::Kind::Part);
            reportError("Chart::LoadXML - picture load error: a.png: Read Error");
            reportError("Error loading image");
            // An empty fallback is enough here, since an error was reported; the first of the two
            // is told.
            chart.failed(std::string());
        }
        {
            LoadMessages animator(LoadMessages::Warnings::Told, LoadMessages::Kind::Part);
            // This part ends without a call to failed(), and its error is told all the same.
            reportError("Invalid Animator type Foo in XML file. (line 3 of scene.kyx)");
        }
        {
            LoadMessages object(LoadMessages::Warnings::Told, LoadMessages::Kind::Part);
            {
                LoadMessages file;
                report(Severity::Info, "b.tarn");
                file.failed("Problem loading b.tarn", "No such file: b.tarn");
            }
            // The part reported nothing itself; the line of the file load inside it serves as its
            // failure.
            object.failed(std::string());
        }
        // The scene's own first error, although three parts failed before it. The next one is its
        // second and is left out.
        reportError("Scene file scene.kyx stops here");
        reportError("and says more");
        EXPECT_EQ(caught.errors, "");
        scene.failed("No object loaded!");
    }
    EXPECT_EQ(caught.errors, "Chart::LoadXML - picture load error: a.png: Read Error\n"
                             "Invalid Animator type Foo in XML file. (line 3 of scene.kyx)\n"
                             "No such file: b.tarn\n"
                             "Scene file scene.kyx stops here\n");
    EXPECT_EQ(first.text(), "Chart::LoadXML - picture load error: a.png: Read Error");
}

// A reader that words a library's failure itself tells one line of its own.
TEST(LoadMessages, WhatTheCallerTellsItselfIsNotTold)
{
    ReportCatcher caught;
    FirstReportedError first;
    {
        LoadMessages load;
        {
            LoadMessages opening(LoadMessages::Warnings::Held);
            // Held keeps this warning from going out at once, which would put it in the stream
            // before the caller has worded its own line.
            reportWarning("Warning 4: Failed to open a.000: Permission denied.");
            reportError("ERROR 3: Header record is short");
            // An error is preferred to a warning that came before it; the next block shows the
            // warning being returned when there is no error.
            EXPECT_EQ(opening.toldByCaller(), "ERROR 3: Header record is short");
        }
        {
            LoadMessages opening(LoadMessages::Warnings::Held);
            reportWarning("Warning 4: Failed to open a.000: Permission denied.");
            EXPECT_EQ(opening.toldByCaller(), "Warning 4: Failed to open a.000: Permission denied.");
        }
        // The texts taken by toldByCaller() were not passed to the outer load, so this is its
        // first error and the one line told.
        reportError("Error opening: a.000 (ERROR 3: Header record is short)");
        load.failed("Problem loading a.000");
    }
    EXPECT_EQ(caught.errors, "Error opening: a.000 (ERROR 3: Header record is short)\n");
    EXPECT_EQ(first.text(), "Error opening: a.000 (ERROR 3: Header record is short)");
}

} // namespace
