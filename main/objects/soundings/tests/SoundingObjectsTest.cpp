// The sounding objects one by one: the stream's paced reading and its Tcl
// words, the fish school's target file, time window and words, the
// echo-sounder targets and zones, the swath stream and the Reson points.
#include "engine/model/ProgressiveWork.h"
#include "engine/scene/Scene3D.h"
#include "objects/soundings/EK500.h"
#include "objects/soundings/FishSchool.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/soundings/Reson.h"
#include "objects/soundings/SwathBuffer.h"
#include "objects/soundings/SwathStream.h"
#include "objects/soundings/TarnTree.h"
#include "objects/soundings/XYZStream.h"
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SoundingObjects : public ObjectFixture {
protected:
    // Runs a tell-subcommand; answers the code and keeps the result.
    int tell(Object& o, std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        const int code = o.perform(static_cast<int>(words.size()), words.data(), interp);
        result = Tcl_GetStringResult(interp);
        return code;
    }
    std::string result;

    // The stream of work/g.sss, which reads the points of work/g.xyz (the
    // text given) as they come; answers g.xyz.
    boost::filesystem::path growingStream(XYZStream& stream, const std::string& points)
    {
        const boost::filesystem::path data = write("g.xyz", points);
        stream.SetFilename(write("g.sss", "BEGIN SOUNDING_STREAM\nFNAME g.xyz\nFTYPE utmxyz\nRESOLUTION 1\nHANDLER sa\n"));
        return data;
    }
    // Writes the text at the end of the file, as its writer would.
    static void append(const boost::filesystem::path& file, const std::string& text)
    {
        std::FILE* f = std::fopen(file.string().c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
};

// A position that is none is reported once per stream, so that each
// stream with such soundings says so.
TEST_F(SoundingObjects, EachStreamReportsItsBadPositionsOnce)
{
    ReportCatcher messages;
    XYZStream first, second;
    first.SetLabel("first");
    second.SetLabel("second");
    const kyrx::Point<float> none(0, 0, 0);
    for (XYZStream* stream : {&first, &first, &second})
        stream->AddPoint(NAN, 10, none, 0, NAN, -1);
    first.AddPoint(95, 10, none, 0, NAN, -1);
    EXPECT_EQ(messages.count("Sounding at latitude"), 2) << messages.all();
}

TEST_F(SoundingObjects, StreamReadsAHundredLinesPerCycleAndPausesOnRequest)
{
    std::string data = "100 200 5\n";
    for (int i = 1; i < 250; ++i) data += std::to_string(100 + i % 20) + " " + std::to_string(200 + i / 20) + " 3\n";
    data.insert(data.find('\n', 50) + 1, "1 2\n7 oops 9\n");
    write("s.xyz", data);
    const boost::filesystem::path keywords =
        write("s.sss", "BEGIN SOUNDING_STREAM\nFNAME s.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\nPOSITIVE_DEPTH 1\n");
    XYZStream stream;
    stream.SetFilename(keywords);
    ReportCatcher messages;
    ASSERT_EQ(stream.Load(), 0);
    ASSERT_NE(stream.getTree(), nullptr);
    EXPECT_EQ(stream.getTree()->GetLabel(), "Tree");
    EXPECT_DOUBLE_EQ(stream.getRadius(), 2);
    EXPECT_DOUBLE_EQ(stream.GetPosition(2), -5);
    // Two bad lines count toward the first cycle's hundred.
    stream.Idle(0);
    EXPECT_EQ(stream.getSoundingCount(), 98);
    EXPECT_EQ(messages.count("skipped: not three numbers"), 2) << messages.all();
    tell(stream, {"pause"});
    stream.Idle(1);
    EXPECT_EQ(stream.getSoundingCount(), 98);
    tell(stream, {"unpause"});
    stream.Idle(2);
    stream.Idle(3);
    EXPECT_EQ(stream.getSoundingCount(), 250);
    stream.Idle(4);
    EXPECT_EQ(stream.getSoundingCount(), 250);
    EXPECT_TRUE(stream.isReading());

    // A BEGIN line with a version after the type does not match: the file
    // sets nothing up, and its load fails.
    const boost::filesystem::path versioned = write("v.sss", "BEGIN SOUNDING_STREAM 1.0\nFNAME s.xyz\nHANDLER sa\n");
    XYZStream none;
    none.SetFilename(versioned);
    messages.clear();
    EXPECT_EQ(none.Load(), 1);
    EXPECT_EQ(none.getTree(), nullptr);
    EXPECT_EQ(messages.count("No BEGIN SOUNDING_STREAM line"), 1) << messages.all();
}

// In the time a cycle has to spare a stream reads on, a cycle's hundred
// lines a call, and a Reson file a run a call; neither announces the
// soundings then: their next idle cycle does, once.
TEST_F(SoundingObjects, SpareTimeReadsOnInCallsOfACyclesWorkAnnouncedByTheNextCycle)
{
    std::string data;
    for (int i = 0; i < 450; ++i) data += std::to_string(100 + i % 20) + " " + std::to_string(200 + i / 20) + " -3\n";
    write("s.xyz", data);
    XYZStream stream;
    stream.SetFilename(write("s.sss", "BEGIN SOUNDING_STREAM\nFNAME s.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\n"));
    ASSERT_EQ(stream.Load(), 0);
    Reson r;
    r.SetFilename(write("survey.pts", "SOL E: 500000 N: 5000000\n500010 5000020 -30 7\n500011 5000020 -31 7\n"
                                      "SOL E: 500100 N: 5000100\n500013 5000020 -33 1\njunk line\n500014 5000020 -34 1\n"));
    ASSERT_EQ(r.Load(), 0);
    // The clock is read before every round and every call: a deadline of
    // four readings leaves time for two calls, the stream's and Reson's.
    double ticks = 0;
    const auto clock = [&ticks] { return ticks++; };
    EXPECT_TRUE(ProgressiveWork::runUntil(4, clock));
    EXPECT_EQ(stream.getSoundingCount(), 100);
    EXPECT_EQ(r.getPointCount(), 2);
    tell(stream, {"pause"});
    ticks = 0;
    EXPECT_TRUE(ProgressiveWork::runUntil(4, clock));
    EXPECT_EQ(stream.getSoundingCount(), 100) << "paused";
    EXPECT_EQ(r.getPointCount(), 3);
    tell(stream, {"unpause"});
    // The grid stands, its tile made: what follows changes only cells.
    ASSERT_TRUE(globalInputMediator);
    EventRecorder changes(globalInputMediator);
    const unsigned changed = Scene3D::objectChangedEvent();
    EXPECT_TRUE(ProgressiveWork::runUntil(1e9, clock));
    EXPECT_EQ(stream.getSoundingCount(), 450);
    EXPECT_EQ(r.getPointCount(), 4);
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(changes.count(changed), 0);
    stream.Idle(0);
    EXPECT_EQ(changes.count(changed), 1);
    r.Idle(0);
    EXPECT_EQ(changes.count(changed), 2);
    stream.Idle(1);
    r.Idle(1);
    EXPECT_EQ(changes.count(changed), 2) << "nothing new to announce";
    EXPECT_FALSE(ProgressiveWork::runUntil(1e9, clock));
}

// A point file still being written, read while it grows: a last line
// without its end waits for its end, so that half of it is never taken
// for a sounding (nor its rest for another). A file that has not changed
// for a minute is done, and its last line is read without its end, though
// its writer has moved it away from its name.
TEST_F(SoundingObjects, AGrowingFilesHalfWrittenLineWaitsForItsEnd)
{
    XYZStream stream;
    const boost::filesystem::path data = growingStream(stream, "100 200 5\n101 2");
    ReportCatcher messages;
    ASSERT_EQ(stream.Load(), 0) << messages.all();
    stream.Idle(0);
    EXPECT_EQ(stream.getSoundingCount(), 1);
    append(data, "00 5.25");
    stream.Idle(1);
    EXPECT_EQ(stream.getSoundingCount(), 1);
    append(data, "\r\n102 200 5\n103 20");
    stream.Idle(2);
    EXPECT_EQ(stream.getSoundingCount(), 3);
    EXPECT_EQ(messages.count("skipped"), 0) << messages.all();
    // The writer is done: the file last changed two minutes ago, and it
    // has been moved aside.
    append(data, "0 5");
    boost::filesystem::last_write_time(data, std::time(nullptr) - 120);
    boost::filesystem::rename(data, data.string() + ".done");
    stream.Idle(3);
    EXPECT_EQ(stream.getSoundingCount(), 4);
    stream.Idle(4);
    EXPECT_EQ(stream.getSoundingCount(), 4);
    EXPECT_EQ(messages.count("skipped"), 0) << messages.all();
}

// The writer of a growing point file may put a line's CR and its LF in two
// writes: the line is whole at its CR, and the LF that comes later is its
// end, no line of its own, so that the lines after it keep their numbers.
TEST_F(SoundingObjects, ALineEndWrittenInTwoPartsIsOneLineEnd)
{
    XYZStream stream;
    const boost::filesystem::path data = growingStream(stream, "100 200 5\r");
    ReportCatcher messages;
    ASSERT_EQ(stream.Load(), 0) << messages.all();
    stream.Idle(0);
    EXPECT_EQ(stream.getSoundingCount(), 1);
    stream.Idle(1);
    append(data, "\n101 200 x\r");
    stream.Idle(2);
    EXPECT_EQ(messages.count("Line 2 of"), 1) << messages.all();
    EXPECT_EQ(stream.getSoundingCount(), 1);
}

// Point files as other programs write them (GMT's tab-separated columns,
// padded columns, Windows line ends, a header, "#" comment lines) give every
// sounding; a line that fits with LF fits with CR LF too.
TEST_F(SoundingObjects, PointFilesOfOtherProgramsGiveEverySounding)
{
    struct Case {
        const char* name;
        const char* format; // of x, y, z
        const char* header;
        int skipped;
    } cases[] = {
        {"tabs", "%d\t%d\t%d\n", "", 0},
        {"crlf", "%d\t%d\t%d\r\n", "", 0},
        {"cr", "%d\t%d\t%d\r", "", 0},
        {"blanks", "%d %d %d   \n", "", 0},
        {"padded", "%-199s\n", "", 0},
        {"paddedcrlf", "%-199s\r\n", "", 0},
        // Comment lines say nothing; a line of column names is skipped with
        // a message.
        {"header", "%d %d %d\r\n", "# x y z\r\nx\ty\tz\r\n", 1},
        {"comments", "%d %d %d\n", "# made by gmt grd2xyz\n#\n#x\ty\tz\n", 0},
        {"bom", "%d %d %d\r\n", "\xEF\xBB\xBF", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = c.header;
        for (int i = 0; i < 50; ++i) {
            char line[256];
            if (std::strstr(c.format, "%-199s")) {
                const std::string xyz = std::to_string(100 + i % 10) + " " + std::to_string(200 + i / 10) + " 3";
                std::snprintf(line, sizeof line, c.format, xyz.c_str());
            } else {
                std::snprintf(line, sizeof line, c.format, 100 + i % 10, 200 + i / 10, 3);
            }
            data += line;
        }
        write(std::string(c.name) + ".xyz", data);
        XYZStream stream;
        // A file saved "UTF-8 with BOM" (Notepad, Excel): its keyword file too.
        const std::string start = std::string(c.name) == "bom" ? c.header : "";
        stream.SetFilename(write(std::string(c.name) + ".sss", start + "BEGIN SOUNDING_STREAM\nFNAME " + c.name + ".xyz\nFTYPE utmxyz\nRESOLUTION 1\nHANDLER sa\n"));
        ReportCatcher messages;
        ASSERT_EQ(stream.Load(), 0) << messages.all();
        stream.Idle(0);
        EXPECT_EQ(stream.getSoundingCount(), 50) << messages.all();
        EXPECT_EQ(messages.count("skipped"), c.skipped) << messages.all();
    }
}

// A stream whose data file cannot be read into a grid has not loaded; one
// that names no data file loads empty, for soundings from Tcl or packets.
TEST_F(SoundingObjects, StreamsWhoseDataCannotBeGriddedFailToLoad)
{
    write("d.xyz", "100 200 5\n101 200 5\n");
    struct Case {
        const char* keywords;
        int result;
        const char* message;
    } cases[] = {
        {"FNAME nowhere.xyz\nFTYPE utmxyz\nRESOLUTION 1\nHANDLER sa\n", 1, "Error opening file: "},
        {"FNAME d.xyz\nFTYPE utmxyz\nRESOLUTION 0\nHANDLER sa\n", 1, "Invalid sounding stream resolution 0"},
        {"FNAME d.xyz\nFTYPE utmxyz\nRESOLUTION -2\nHANDLER sa\n", 1, "Invalid sounding stream resolution -2"},
        {"FNAME d.xyz\nFTYPE utmxyz\nRESOLUTION 1\nHANDLER sa\n", 0, ""},
        {"FTYPE utmxyz\nRESOLUTION 0\nHANDLER sa\n", 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        XYZStream stream;
        stream.SetFilename(write("c" + std::to_string(n++) + ".sss", std::string("BEGIN SOUNDING_STREAM\n") + c.keywords));
        ReportCatcher caught;
        EXPECT_EQ(stream.Load(), c.result) << c.keywords << caught.errors;
        EXPECT_NE(caught.errors.find(c.message), std::string::npos) << c.keywords << caught.errors;
        EXPECT_EQ(stream.getTree() != nullptr, c.result == 0 && std::string(c.keywords).find("FNAME") == 0) << c.keywords;
    }
}

// A save without a path (of an edited stream, or of one in a scene being
// built) leaves the keyword file alone: the stream has no writer for it.
TEST_F(SoundingObjects, AStreamSavedInPlaceLeavesItsKeywordFileAlone)
{
    write("d.xyz", "100 200 5\n101 200 5\n");
    const std::string keywords = "BEGIN SOUNDING_STREAM\nFNAME d.xyz\nFTYPE utmxyz\nRESOLUTION 1\nHANDLER sa\n";
    const boost::filesystem::path file = write("kept.sss", keywords);
    XYZStream stream;
    stream.SetFilename(file);
    ReportCatcher caught;
    ASSERT_EQ(stream.Load(), 0) << caught.errors;
    stream.setEdited(1);
    EXPECT_NE(stream.save(""), 0);
    EXPECT_EQ(read(file), keywords);
    EXPECT_NE(caught.errors.find("cannot be saved over its keyword file"), std::string::npos) << caught.errors;
    EXPECT_TRUE(stream.wasEdited());
    // Its grid is still saved under a name of its own.
    EXPECT_EQ(stream.SaveAs(dir / "grid.tarn"), 0);
    EXPECT_EQ(read(dir / "grid.tarn").compare(0, 10, "BEGIN TARN"), 0);
    EXPECT_EQ(read(file), keywords);
}

TEST_F(SoundingObjects, StreamWordsInitializeAndAddSoundings)
{
    XYZStream s;
    EXPECT_EQ(tell(s, {"addPoint", "1", "2", "3", "4"}), TCL_ERROR);
    EXPECT_NE(result.find("has no grid"), std::string::npos) << result;
    EXPECT_EQ(tell(s, {"initialize"}), TCL_ERROR);
    EXPECT_EQ(result, "Usage: initialize resolution [type [radius]]");
    EXPECT_EQ(tell(s, {"initialize", "2", "sa", "5", "9"}), TCL_OK);
    EXPECT_EQ(s.getTree()->getMethod(), "sa");
    EXPECT_DOUBLE_EQ(s.getRadius(), 2);
    EXPECT_EQ(tell(s, {"addPoint", "1", "2", "3"}), TCL_ERROR);
    EXPECT_EQ(result, "Usage: addPoint x y z time\n       addPoint lat lon x y z time value [radius]");
    EXPECT_EQ(tell(s, {"addPoint", "10", "20", "-3", "0"}), TCL_OK);
    EXPECT_EQ(s.getSoundingCount(), 1);
    EXPECT_EQ(tell(s, {"degradation", "300"}), TCL_OK);
    EXPECT_EQ(s.degradation, 44);
    EXPECT_EQ(tell(s, {"initialize", "0"}), TCL_OK) << "a later zero keeps the grid it has";
    tell(s, {"list"});
    EXPECT_EQ(result.rfind("showquad hidequad pause unpause ", 0), 0u) << result;
}

// The stream's grid deleted on its own (told "delete", then swept) leaves
// the stream without a grid, as before its first initialize.
TEST_F(SoundingObjects, AStreamWhoseGridIsDeletedHasNoGridUntilInitialized)
{
    XYZStream s;
    s.SetLabel("live");
    ASSERT_EQ(tell(s, {"initialize", "2"}), TCL_OK);
    ASSERT_NE(s.getTree(), nullptr);
    EXPECT_EQ(tell(*s.getTree(), {"delete"}), TCL_OK);
    s.RemoveObject(nullptr);
    EXPECT_EQ(s.getTree(), nullptr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(tell(s, {"addPoint", "10", "20", "-3", "0"}), TCL_ERROR);
    EXPECT_EQ(result, "The sounding stream live has no grid yet: initialize it first");
    EXPECT_EQ(tell(s, {"initialize", "2"}), TCL_OK);
    ASSERT_NE(s.getTree(), nullptr);
    EXPECT_EQ(tell(s, {"addPoint", "10", "20", "-3", "0"}), TCL_OK);
    EXPECT_EQ(s.getSoundingCount(), 1);
}

// A target file written with ncgen (its base time with the units given).
boost::filesystem::path targetFile(const boost::filesystem::path& dir, const std::string& name, int targetSize,
                                   const std::vector<float>& times, const std::string& baseUnits = "")
{
    std::string bytes;
    for (float t : times) {
        unsigned char r[20] = {};
        const float f[4] = {1, 2, -3, t};
        std::memcpy(r, f, 16);
        r[16] = 10, r[17] = 20, r[18] = 30, r[19] = 40;
        for (int i = 0; i < targetSize; ++i)
            bytes += (bytes.empty() ? "" : ", ") + std::to_string(static_cast<signed char>(i < 20 ? r[i] : 0));
    }
    const std::string cdl = "netcdf f {\ndimensions: count = " + std::to_string(times.size()) +
        " ; target = " + std::to_string(targetSize) +
        " ; time = 1 ; position = 3 ;\nvariables: byte targets(count, target) ; double baseTime ; int baseUtmZone ;"
        " double baseUtmEasting ; double baseUtmNorthing ;\n" +
        (baseUnits.empty() ? std::string() : "baseTime:units = \"" + baseUnits + "\" ;\n") + "data: targets = " +
        bytes + " ; baseTime = 1000 ; baseUtmZone = 20 ; baseUtmEasting = 500 ; baseUtmNorthing = 700 ;\n}\n";
    const boost::filesystem::path c = dir / (name + ".cdl"), nc = dir / name;
    std::ofstream(c.string()) << cdl;
    EXPECT_EQ(std::system(("ncgen -o '" + nc.string() + "' '" + c.string() + "'").c_str()), 0);
    return nc;
}

TEST_F(SoundingObjects, FishSchoolReadsItsTargetsAndShowsItsTimeWindow)
{
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    FishSchool school(targetFile(dir, "fish.nc", 20, {0, 10, 20, 30}));
    ASSERT_EQ(school.GetFishCount(), 4);
    EXPECT_DOUBLE_EQ(school.GetBaseTime(), 1000);
    EXPECT_DOUBLE_EQ(school.GetPosition(0), 500);
    EXPECT_FLOAT_EQ(school[2].time, 20);
    EXPECT_EQ(school[1].value, 40);
    // Window 10 at base + 25: the targets from 15 to 25, the one at 20.
    school.timeWindow = 10;
    school.Idle(1025);
    EXPECT_EQ(school.getFirstIndex(), 2u);
    EXPECT_EQ(school.getLastIndex(), 3u);
    school.Idle(1030);
    EXPECT_EQ(school.getFirstIndex(), 2u);
    EXPECT_EQ(school.getLastIndex(), 4u);
    school.Idle(500);
    EXPECT_EQ(school.getFirstIndex(), school.getLastIndex()) << "before the base time nothing shows";

    ReportCatcher messages;
    FishSchool wrongSize(targetFile(dir, "bad.nc", 16, {0}));
    EXPECT_EQ(wrongSize.GetFishCount(), 0);
    EXPECT_NE(messages.all().find("Target dimension (16) does not match size of fish (20)."), std::string::npos)
        << messages.all();
    std::ofstream((dir / "junk.nc").string()) << "not netcdf";
    FishSchool junk(dir / "junk.nc");
    EXPECT_NE(messages.all().find("Error opening netcdf file"), std::string::npos);
    // A base time whose units name another unit and date counts in them.
    FishSchool counted(targetFile(dir, "hours.nc", 20, {0, 10}, "hours since 2026-01-01 00:00:00"));
    EXPECT_DOUBLE_EQ(counted.GetBaseTime(), 1767225600.0 + 1000 * 3600.0);
    FishSchool unreadable(targetFile(dir, "fortnights.nc", 20, {0}, "fortnights since 2026-01-01"));
    EXPECT_EQ(unreadable.GetFishCount(), 0) << "units that cannot be read load no targets";
    boost::filesystem::copy_file(dir / "fish.nc", dir / "fish.NC");
    FishSchool capitals(dir / "fish.NC");
    EXPECT_EQ(capitals.GetFishCount(), 0);
}

TEST_F(SoundingObjects, FishSchoolWordsAndPage)
{
    FishSchool s;
    const std::vector<std::pair<const char*, const char*>> fresh = {
        {"timewindow", "1.79769e+308"}, {"extraFormat", "color"}, {"usePoly", "0"}, {"lighting", "1"}, {"baseSize", "1"}};
    for (const auto& [word, answer] : fresh) {
        EXPECT_EQ(tell(s, {word}), TCL_OK);
        EXPECT_EQ(result, answer) << word;
    }
    EXPECT_EQ(tell(s, {"add", "1", "2", "3", "4", "5", "6"}), TCL_ERROR);
    EXPECT_EQ(result, "usage: add lat long x y z time value");
    EXPECT_EQ(tell(s, {"add", "1", "2", "3", "x", "5", "6", "7"}), TCL_ERROR);
    tell(s, {"extraFormat", "sideways"});
    EXPECT_EQ(s.extraFormat, 0);
    tell(s, {"extraFormat", "normal"});
    EXPECT_EQ(s.extraFormat, 1);
    tell(s, {"lighting", "off"});
    // Targets in scene coordinates: the first fixes the base; a late one
    // takes its place in time.
    s.AddFish(500.0, 700.0, -3.0f, 100.0, 1, 2, 3, 4);
    s.AddFish(510.0, 690.0, -4.0f, 120.0, 1, 2, 3, 4);
    s.AddFish(505.0, 695.0, -5.0f, 110.0, 1, 2, 3, 4);
    ASSERT_EQ(s.GetFishCount(), 3);
    EXPECT_FLOAT_EQ(s[0].x, 0);
    EXPECT_FLOAT_EQ(s[1].time, 10);
    EXPECT_FLOAT_EQ(s[2].x, 10);
    tell(s, {"timewindow", "0"});
    s.Idle(110);
    EXPECT_EQ(s.getLastIndex() - s.getFirstIndex(), 1u) << "window 0 shows the target at now";
    std::stringstream page;
    s.getHtmlInfo(page, 2);
    const std::string html = page.str();
    EXPECT_EQ(html.rfind("<h2>FishSchool</h2>Lightin is off, turn <a href=\"/command/ky/tellObject/" +
                             std::to_string(s.GetId()) + "/lighting/on\">on</a><br>",
                         0),
              0u)
        << html;
    EXPECT_NE(html.find("/timewindow/tValue\">Time window:<input type=\"text\" name=\"tValue\" value=\"0\"/>"),
              std::string::npos)
        << html;
}

TEST_F(SoundingObjects, EchoSounderTargetsShowByTheirZones)
{
    EK500 e;
    EXPECT_EQ(tell(e, {}), TCL_ERROR);
    EXPECT_EQ(result, "Valid commands:\n\taddTarget\t-Add a target");
    EXPECT_EQ(tell(e, {"addTarget", "1", "2", "3", "4"}), TCL_ERROR);
    EXPECT_EQ(result, "usage: addTarget time x y z value");
    tell(e, {"addTarget", "1000", "500", "700", "-20", "1"});
    tell(e, {"addTarget", "1010", "510", "690", "-25", "1"});
    ASSERT_EQ(e.targets.size(), 2u);
    EXPECT_DOUBLE_EQ(e.GetPosition(0), 500);
    EXPECT_FLOAT_EQ(e.targets[1].time, 10);
    EXPECT_FLOAT_EQ(e.targets[1].y, -10);
    e.Idle(1010);
    EXPECT_EQ(e.shownTargets().size(), 2u);
    e.Idle(1000 + 3610);
    EXPECT_EQ(e.shownTargets().size(), 1u) << "the default zone shows a target for an hour";
    e.Idle(1000 + 3611);
    EXPECT_EQ(e.shownTargets().size(), 0u);
    e.Idle(1000 - 30);
    EXPECT_EQ(e.shownTargets().size(), 0u);
    tell(e, {"zone", "0", "startTime", "-60"});
    e.Idle(1000 - 55);
    EXPECT_EQ(e.shownTargets().size(), 1u) << "a start of -60 shows targets a minute early";

    EXPECT_EQ(tell(e, {"zone", "add"}), TCL_OK);
    EXPECT_EQ(result, "1");
    tell(e, {"zone", "1", "endTime", "600"});
    EXPECT_EQ(result, "600");
    struct Bad {
        std::vector<const char*> words;
        const char* message;
    };
    for (const Bad& b : {Bad{{"zone", "5", "startTime"}, "Invalid zone number"},
                         Bad{{"zone", "0", "colour"}, "Invalid zone number"},
                         Bad{{"zone", "0", "startColor", "1", "0", "0"}, "usage: startColor [r g b a]"},
                         Bad{{"zone"}, "zone add | id [startTime|endTime|startColor|endColor|startSize|endSize]"}}) {
        EXPECT_EQ(tell(e, b.words), TCL_ERROR);
        EXPECT_EQ(result, b.message);
    }
    tell(e, {"zone", "1", "startColor", "1", "0", "0.5", "1"});
    EXPECT_EQ(result, "1 0 0.5 1");
    std::stringstream page;
    e.getHtmlInfo(page, 3);
    const std::string id = std::to_string(e.GetId());
    EXPECT_NE(page.str().find("<h3>EK500 Channel:</h3>Target count: 2<br><table><tr><th>Zone</th>"), std::string::npos);
    EXPECT_NE(page.str().find("<form action=\"/command/ky/tellObject/" + id +
                              "/zone/1/endTime/eTime\">Time<input type=\"text\" name=\"eTime\" value=\"600\"/>"
                              "<input type=\"submit\" value=\"Set\"/></form>"),
              std::string::npos)
        << page.str();
    EXPECT_NE(page.str().find("/zone/1/startColor/sRed/sGreen/sBlue/sAlpha\">Color r<input type=\"text\" "
                              "name=\"sRed\" value=\"1\"/>"),
              std::string::npos)
        << page.str();
}

TEST_F(SoundingObjects, SwathsGridIntoTheSharedQuadtreeAndBadRecordsAreSkipped)
{
    write("survey.swath", "Pos: (easting northing) 1000 2000\nAttitude: (roll pitch heading heave) 1 2 90 0.5\n"
                          "Soundings: 3\n1000 2001 -10\n1001 2001 -11\n1002 2001 -12\n"
                          "Pos: (easting northing) 1001 2000\nAttitude: (roll pitch heading heave) 1 2 91 0.5\n"
                          "Soundings: 0\n"
                          "Pos: (easting northing) 1002 oops\nAttitude: (roll pitch heading heave) 1 2 92 0.5\n"
                          "Soundings: 1\n1 1 1\n"
                          "Pos: (easting northing) 1003 2000\nAttitude: (roll pitch heading heave) 3 4 93 0.7\n"
                          "Soundings: 2\n1003 2003 -13\n");
    const boost::filesystem::path keywords = write(
        "a.sws", "BEGIN SWATH_STREAM\nFNAME " + (dir / "survey.swath").string() + "\nFTYPE ascii\nHANDLER sa\nRESOLUTION 1\n");
    SwathStream first;
    first.SetFilename(keywords);
    ReportCatcher messages;
    ASSERT_EQ(first.Load(), 0);
    EXPECT_DOUBLE_EQ(first.GetPosition(0), 1000);
    QPN_Quadtree* tree = SwathStream::sharedQuadtree();
    ASSERT_NE(tree, nullptr);
    first.Idle(0);
    EXPECT_EQ(first.soundingCount, 3);
    EXPECT_EQ(first.swathCount, 1);
    EXPECT_DOUBLE_EQ(first.heading, 90);
    first.Idle(1);
    EXPECT_EQ(first.swathCount, 2) << "a swath of no soundings still counts";
    for (int i = 0; i < 4; ++i) first.Idle(2 + i);
    EXPECT_EQ(first.swathCount, 3);
    EXPECT_EQ(first.soundingCount, 4);
    EXPECT_DOUBLE_EQ(first.heading, 93);
    EXPECT_NE(messages.all().find("the record is damaged"), std::string::npos) << messages.all();
    ASSERT_NE(tree->GetData(1001, 2001), nullptr);
    EXPECT_NEAR(tree->GetData(1001, 2001)->value, -11, 1e-5);
    ASSERT_NE(tree->GetData(1003, 2003), nullptr);

    // A later stream's resolution and method change nothing shared.
    const boost::filesystem::path other = write(
        "b.sws", "BEGIN SWATH_STREAM\nFNAME " + (dir / "survey.swath").string() + "\nFTYPE ascii\nHANDLER swa\nRESOLUTION 9\n");
    SwathStream second;
    second.SetFilename(other);
    EXPECT_EQ(second.Load(), 0) << messages.errors;
    EXPECT_EQ(SwathStream::sharedQuadtree(), tree);
    EXPECT_EQ(SwathStream::sharedMethod(), "sa");
    EXPECT_EQ(second.master, 0);

    // The ring: four swaths in a ring of three go to slots 1, 2, 0, 1.
    SwathBuffer ring(kyrx::Point<double>(0, 0, 0), 3);
    for (int i = 1; i <= 4; ++i) {
        SwathType s;
        s.soundings.assign(static_cast<std::size_t>(i), kyrx::Point<float>(1, 2, 3));
        s.pointCount = static_cast<short>(i);
        ring.Add(s);
    }
    EXPECT_EQ(ring.getCurrent(), 1);
    EXPECT_EQ(ring.getWrapped(), 1);
    EXPECT_EQ(ring.slot(1).pointCount, 4);
    EXPECT_EQ(ring.slot(0).pointCount, 3);
}

// A swath file may be a named pipe: wherever its writer's pieces end (in a
// word, in a number, between a CR and its LF), each swath comes whole, as
// from a regular file, and none is taken for damaged.
TEST_F(SoundingObjects, SwathsComeThroughAPipeWhereverTheWritersPiecesEnd)
{
    const std::string text = "Pos: (easting northing) 1000 2000\r\nAttitude: (roll pitch heading heave) 1 2 90 0.5\n"
                             "Soundings: 3\n1000 2001 -10.25\n1001 2001 -11\n1002 2001 -12\n"
                             "Pos: (easting northing) 1003 2000\nAttitude: (roll pitch heading heave) 3 4 93 0.7\n"
                             "Soundings: 2\n1003 2003 -13\n1004 2003 -1.5e1\n";
    for (std::size_t piece : {1u, 2u, 5u, 13u, 1000u}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        const boost::filesystem::path pipe = dir / ("live" + std::to_string(piece) + ".swath");
        ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
        SwathStream live;
        live.SetFilename(
            write("live.sws", "BEGIN SWATH_STREAM\nFNAME " + pipe.string() + "\nFTYPE ascii\nHANDLER sa\nRESOLUTION 1\n"));
        ReportCatcher messages;
        ASSERT_EQ(live.Load(), 0) << "no writer yet";
        live.Idle(0);
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            const std::string part = text.substr(at, piece);
            ASSERT_EQ(static_cast<ssize_t>(part.size()), ::write(writer, part.data(), part.size()));
            live.Idle(0);
            if (at + piece < 141) {
                EXPECT_EQ(live.swathCount, 0);
            }
        }
        for (int i = 0; i < 3; ++i) live.Idle(0);
        EXPECT_EQ(live.swathCount, 2);
        EXPECT_EQ(live.soundingCount, 5);
        EXPECT_DOUBLE_EQ(live.heading, 93);
        ::close(writer);
        live.Idle(0);
        EXPECT_TRUE(live.swathFile) << "a pipe is read on for its next writer";
        EXPECT_EQ(messages.all().find("damaged"), std::string::npos) << messages.all();
    }
    QPN_Quadtree* tree = SwathStream::sharedQuadtree();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->GetData(1000, 2001), nullptr);
    EXPECT_NEAR(tree->GetData(1000, 2001)->value, -10.25, 1e-5);
    ASSERT_NE(tree->GetData(1004, 2003), nullptr);
    EXPECT_NEAR(tree->GetData(1004, 2003)->value, -15, 1e-5);
}

// A stream whose load fails fixes nothing shared and hands the master mark
// on: the next stream that loads draws the shared quadtree, with its own
// method and resolution.
TEST_F(SoundingObjects, AFailedSwathStreamHandsTheMasterMarkOn)
{
    write("survey.swath", "Pos: (easting northing) 10 20\nAttitude: (roll pitch heading heave) 0 0 0 0\nSoundings: 0\n");
    ReportCatcher messages;
    {
        SwathStream lost;
        ASSERT_EQ(lost.master, 1);
        lost.SetFilename(write("lost.sws", "BEGIN SWATH_STREAM\nFNAME gone.swath\nFTYPE ascii\nHANDLER swa\nRESOLUTION 9\n"));
        EXPECT_EQ(lost.Load(), 1);
        EXPECT_EQ(lost.master, 0);
        EXPECT_NE(messages.errors.find("cannot open the swath file gone.swath"), std::string::npos) << messages.errors;
        EXPECT_EQ(SwathStream::sharedQuadtree(), nullptr);
    }
    SwathStream missingKeywords;
    missingKeywords.SetFilename(dir / "no such.sws");
    EXPECT_EQ(missingKeywords.Load(), 1);
    EXPECT_EQ(missingKeywords.master, 0) << "a keyword file that does not open fails the same way";

    SwathStream found;
    EXPECT_EQ(found.master, 1);
    found.SetFilename(
        write("found.sws", "BEGIN SWATH_STREAM\nFNAME " + (dir / "survey.swath").string() + "\nFTYPE ascii\nHANDLER sa\n"));
    ASSERT_EQ(found.Load(), 0) << messages.errors;
    EXPECT_EQ(found.master, 1);
    EXPECT_EQ(SwathStream::sharedMethod(), "sa");
    EXPECT_DOUBLE_EQ(found.GetPosition(0), 10);
}

TEST_F(SoundingObjects, ResonPointsLoadOneRunPerCycleRelativeToTheFirstHeader)
{
    const boost::filesystem::path file =
        write("survey.pts", "SOL E: 500000 N: 5000000\n500010 5000020 -30 7\n500011 5000020 -31 7\n500012 5000020 -32\n"
                            "SOL E: 500100 N: 5000100\n500013 5000020 -33 1\njunk line\n500014 5000020 -34 1\n"
                            "500015 5000020 -35 1\n500016 5000020 -36 1\nSOL E: 1 N: 2\n");
    Reson r;
    r.SetFilename(file);
    ASSERT_EQ(r.Load(), 0);
    EXPECT_DOUBLE_EQ(r.GetPosition(0), 500000);
    EXPECT_DOUBLE_EQ(r.GetPosition(1), 5000000);
    r.Idle(0);
    EXPECT_EQ(r.getPointCount(), 3);
    ASSERT_NE(r.getQuadtree().GetData(10, 20), nullptr);
    EXPECT_NEAR(r.getQuadtree().GetData(10, 20)->value, -30, 1e-5);
    r.Idle(1);
    EXPECT_EQ(r.getPointCount(), 4);
    r.Idle(2);
    EXPECT_EQ(r.getPointCount(), 7);
    EXPECT_EQ(r.done, 0);
    r.Idle(3);
    EXPECT_EQ(r.done, 1);
    EXPECT_EQ(r.getPointCount(), 7);

    Reson missing;
    missing.SetFilename(dir / "nothing.pts");
    ReportCatcher messages;
    EXPECT_EQ(missing.Load(), 1);
    EXPECT_NE(messages.all().find("Cannot open"), std::string::npos);
}

// A point file may come through a named pipe, read as its lines come and
// never read again from its start: the load does not wait for the header,
// a point line cut by a writer's pause waits for its end, and the pipe is
// read on after its writer has gone, for the next writer's points. A file
// whose first survey line with points lies past any header's length is
// refused, by name.
TEST_F(SoundingObjects, ResonPointsComeThroughAPipeAndLongHeadersAreRefused)
{
    const boost::filesystem::path pipe = dir / "live.pts";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    Reson live;
    live.SetFilename(pipe);
    ASSERT_EQ(live.Load(), 0) << "no writer yet";
    live.Idle(0);
    EXPECT_EQ(live.getPointCount(), 0);
    const auto send = [](int fd, const std::string& text) {
        ASSERT_EQ(static_cast<ssize_t>(text.size()), ::write(fd, text.data(), text.size()));
    };
    int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    send(writer, "SOL E: 10 N: 20\n11 21 -5 1\n12 21 -6 1\n13 2");
    live.Idle(1);
    EXPECT_DOUBLE_EQ(live.GetPosition(0), 10);
    EXPECT_DOUBLE_EQ(live.GetPosition(1), 20);
    EXPECT_EQ(live.getPointCount(), 2);
    live.Idle(2);
    EXPECT_EQ(live.getPointCount(), 2) << "the third line has not ended";
    send(writer, "1 -7 1\n");
    ::close(writer);
    live.Idle(3);
    live.Idle(4);
    EXPECT_EQ(live.getPointCount(), 3);
    ASSERT_NE(live.getQuadtree().GetData(3, 1), nullptr);
    EXPECT_NEAR(live.getQuadtree().GetData(3, 1)->value, -7, 1e-5);
    EXPECT_EQ(live.done, 0) << "read on for the next writer";
    writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    send(writer, "14 21 -8 1\n");
    ::close(writer);
    live.Idle(5);
    EXPECT_EQ(live.getPointCount(), 4);

    std::string header;
    while (header.size() <= (1u << 20)) header += "a line of a header that goes on and on\n";
    Reson longer;
    longer.SetFilename(write("long.pts", header + "SOL E: 10 N: 20\n11 21 -5 1\n"));
    ReportCatcher messages;
    EXPECT_EQ(longer.Load(), 1);
    EXPECT_NE(messages.errors.find("Reson point file " + (dir / "long.pts").string() +
                                   " holds no survey line with points in its first 1048576 bytes"),
              std::string::npos)
        << messages.errors;
}

} // namespace
