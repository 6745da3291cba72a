// Sounding streams through the real program: a keyword file and its data
// read a little per idle cycle, saved as a grid that loads back; a scene
// element with Depth soundings and a netCDF fish-school target file; Tcl
// soundings; and bottom-detection packets over UDP on loopback, good and
// bad.
#include "testsupport/ProgramRun.h"

#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string helpers = objectInfoScript() + R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
proc soundings {id} {
    if {[regexp {Sounding count: (\d+)} [objectInfo $id] -> n]} {return $n}
    return -1
}
proc waitFor {condition script {tries 300}} {
    if {$tries == 0} {puts "gave up waiting for $condition"}
    if {[uplevel #0 [list expr $condition]] || $tries == 0} {
        uplevel #0 $script
    } else {
        after 50 [list waitFor $condition $script [expr {$tries - 1}]]
    }
}
)";

template <class T>
void put(std::string& b, std::size_t at, T v)
{
    std::memcpy(&b[at], &v, sizeof v);
}

// A sonar channel bottom detection at (lat, lon) with offsets, variances
// and samples; claimed > 0 claims that many samples whatever it holds.
std::string bottomDetection(double lat, double lon, float z, float v0, float v1, int samples, int claimed = -1)
{
    std::string b(78 + 4 * samples, '\0');
    std::memcpy(&b[0], "kyrx", 4);
    put(b, 6, static_cast<std::uint32_t>(b.size()));
    put(b, 14, 1.0e9);
    b[22] = 3, b[23] = 1, b[24] = 1;
    put(b, 32, lat);
    put(b, 40, lon);
    put(b, 52, 1.5f);
    put(b, 56, -2.5f);
    put(b, 60, z);
    put(b, 64, v0);
    put(b, 68, v1);
    put(b, 76, static_cast<std::uint16_t>(claimed >= 0 ? claimed : samples));
    for (int i = 0; i < samples; ++i) put(b, 78 + 4 * i, 10.0f + i);
    return b;
}

// Three targets (the second at z 0) as the 60 signed bytes of a CDL list.
std::string targetBytes()
{
    const float f[3][4] = {{1, 2, -10, 0}, {3, 4, 0, 5}, {5, 6, -12, 10}};
    const unsigned char tail[3][4] = {{1, 2, 3, 7}, {0, 0, 0, 9}, {4, 5, 6, 200}};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        unsigned char record[20];
        std::memcpy(record, f[i], 16);
        std::memcpy(record + 16, tail[i], 4);
        for (unsigned char c : record) text += (text.empty() ? "" : ", ") + std::to_string(static_cast<signed char>(c));
    }
    return text;
}

TEST(SoundingProgram, StreamsGrowTheirGridFromFilesSceneTclAndPackets)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v ncgen > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs ncgen (netcdf-bin)";
    ProgramRun run;
    std::string data = "1000 2000 5\r\n";
    for (int i = 1; i < 250; ++i) data += std::to_string(1000 + i % 25) + " " + std::to_string(2000 + i / 25) + " 7\n";
    run.write("work/survey.xyz", data);
    run.write("work/survey.sss", "A comment line\nBEGIN SOUNDING_STREAM\r\nFNAME survey.xyz\nFTYPE utmxyz\n"
                                 "RESOLUTION 1\nHANDLER sa\nPOSITIVE_DEPTH 1\n");
    run.write("work/fish.cdl", "netcdf fish {\ndimensions: count = 3 ; target = 20 ; time = 1 ; position = 3 ;\n"
                               "variables: byte targets(count, target) ; double baseTime ; int baseUtmZone ;\n"
                               "  double baseUtmEasting ; double baseUtmNorthing ;\n"
                               "data:\n targets = " +
                  targetBytes() + " ;\n baseTime = 1000 ; baseUtmZone = 20 ; baseUtmEasting = 5000 ; baseUtmNorthing = 7000 ;\n}\n");
    ASSERT_EQ(std::system(("ncgen -o '" + run.path("work/fish.nc") + "' '" + run.path("work/fish.cdl") + "'").c_str()), 0);
    run.write("work/scene.kyx", "<KY>\n<Object type=\"XYZStream\" label=\"live\" handler=\"sa\" resolution=\"2\">\n"
                                "  <Depth position=\"5010 7010 -5\"/>\n  <Depth position=\"5010 oops\"/>\n"
                                "  <Input type=\"netcdf\" filename=\"fish.nc\"/>\n</Object>\n</KY>\n");
    run.write("work/missing.sss", "BEGIN SOUNDING_STREAM\nFNAME nowhere.xyz\nFTYPE utmxyz\nRESOLUTION 1\nHANDLER sa\n");
    run.write("work/flat.sss", "BEGIN SOUNDING_STREAM\nFNAME survey.xyz\nFTYPE utmxyz\nRESOLUTION 0\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    foreach f {missing.sss flat.sss} { puts "$f [catch {ky loadobject $f} m] $m" }
    ky loadobject survey.sss
    set ::file [lastId]
    puts "after load [soundings $::file]"
    waitFor {[soundings $::file] >= 250} {
        puts "file [soundings $::file]"
        ky saveobject $::file saved.tarn
        ky loadobject saved.tarn
        puts "reloaded [expr {[lastId] ne $::file}]"
        ky loadobject scene.kyx
        set ::live [lastId]
        puts "scene [soundings $::live]"
        puts "short [catch {ky tellObject $::live addPoint 1 2 3} m] $m"
        ky tellObject $::live addPoint 5020 7020 -6 0
        puts "tcl [soundings $::live]"
        set port [ky tellObject $::live connect]
        set f [open port w]; puts $f $port; close $f
        waitFor {[soundings $::live] >= 6} {
            puts "packets [soundings $::live]"
            ky exit
        }
    }
}
)");
    // The sender repeats its round until the program ends: a good packet
    // counts once per round, so the test waits for the first one only.
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        kyrx::UDPSocket socket;
        bool sent = false;
        while (!stop) {
            std::ifstream in(run.path("work/port"));
            int port = 0;
            if (!sent && in >> port && port > 0) {
                auto send = [&](const std::string& d) {
                    socket.SendTo(d, kyrx::IPSocket::Address("LOOPBACK", port));
                };
                send("garbage that is no packet");
                send(bottomDetection(45.0, -63.0, -20, 0.4f, 0.8f, 3, 9)); // claims more samples than it holds
                send(bottomDetection(45.0, -63.0, -20, 0.4f, 0.8f, 3));
                sent = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const int status = run.run({});
    stop = true;
    sender.join();
    ASSERT_EQ(status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("file 250\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("missing.sss 1 Problem loading missing.sss: Error opening file: nowhere.xyz\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("flat.sss 1 Problem loading flat.sss: Invalid sounding stream resolution 0: it must be a number above 0\n"), std::string::npos) << run.out << run.err;
    // Read a hundred lines per idle cycle: not all at once.
    EXPECT_EQ(run.out.find("after load 250\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("reloaded 1\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("scene 3\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("short 1 Usage: addPoint x y z time\n       addPoint lat lon x y z time value [radius]"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("tcl 4\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("packets 5\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("Depth element skipped"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("packets that are not kyrx packets are dropped (the first had 25 bytes)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("bottom detections shorter than their samples claim are skipped (the first had 90 bytes)"),
              std::string::npos)
        << run.err;
    const std::string saved = run.read("work/saved.tarn");
    EXPECT_EQ(saved.rfind("BEGIN TARN 1.0\nCOLS_ROWS 101 101\nCELLSIZE 1.000000\nSHAPE FULLGRID\n"
                          "LOCAL_ORIGIN 950.000000 1950.000000 -8.000000\n",
                          0),
              0u)
        << saved.substr(0, 300);
}

// A save right after the idle cycle that completes the count holds every
// sounding counted, the last batch too; soundings the grid skips (a depth
// that is no number, a radius past every count) are not counted.
TEST(SoundingProgram, ASaveHoldsEverySoundingCounted)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    // 150 lines: the first and the last in one cell (depths 5 and 7), the
    // others each in a cell of its own at depth 3 (a radius under half a
    // cell reaches one cell).
    std::string data = "1000 2000 5\n";
    for (int i = 1; i < 149; ++i) data += std::to_string(1000 + i % 25) + " " + std::to_string(2000 + i / 25) + " 3\n";
    data += "1000 2000 7\n";
    run.write("work/survey.xyz", data);
    run.write("work/survey.sss", "BEGIN SOUNDING_STREAM\nFNAME survey.xyz\nFTYPE utmxyz\nRESOLUTION 1\nRADIUS 0.4\n"
                                 "HANDLER sa\nPOSITIVE_DEPTH 1\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + viewDrivingScript() + helpers + R"(
whenReady {
    idles $::toglPath(main) 0
    ky loadobject survey.sss
    set s [lastId]
    idles $::toglPath(main) 2
    puts "count [soundings $s]"
    ky saveobject $s saved.tarn
    ky tellObject $s addPoint 1010 2001 inf 0
    ky tellObject $s addPoint 45 -63 0 0 -5 0 0 1e9
    puts "after [soundings $s]"
    ky exit
    $::toglPath(main) idleCallBack
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("count 150\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("after 150\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find("not a position"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("reaches more than"), std::string::npos) << run.err;
    const std::string saved = run.read("work/saved.tarn");
    // The shared cell holds the mean of its two depths, -6: the lowest
    // value, one above the origin.
    const std::string origin = "LOCAL_ORIGIN 950.000000 1950.000000 -7.000000\n";
    const std::size_t at = saved.find(origin);
    ASSERT_NE(at, std::string::npos) << saved.substr(0, 300);
    std::istringstream cells(saved.substr(at + origin.size()));
    int filled = 0, ones = 0;
    for (double v; cells >> v;) {
        filled += v != 0;
        ones += v == 1;
    }
    EXPECT_EQ(filled, 149);
    EXPECT_EQ(ones, 1);
}

} // namespace

namespace {

// Swath and Reson files load through ky loadobject and grid into their
// quadtrees over idle cycles; a fish school of Tcl targets draws in the view.
TEST(SoundingProgram, SwathAndResonFilesLoadAndDraw)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    std::string swaths;
    for (int s = 0; s < 40; ++s) {
        swaths += "Pos: (easting northing) " + std::to_string(1000 + s) + " 2000\n"
                                                                          "Attitude: (roll pitch heading heave) 1 2 90 0\nSoundings: 21\n";
        for (int k = -10; k <= 10; ++k)
            swaths += std::to_string(1000 + s) + " " + std::to_string(2000 + k) + " " +
                std::to_string(-20 - 0.1 * s - 0.2 * k) + "\n";
    }
    run.write("work/survey.swath", swaths);
    run.write("work/survey.sws", "BEGIN SWATH_STREAM\nFNAME survey.swath\nFTYPE ascii\nRESOLUTION 1\nHANDLER sa\n");
    std::string points = "SOL E: 1000 N: 2000\n";
    for (int i = 0; i < 30; ++i) points += std::to_string(1000 + i * 0.5) + " 2030 -25 1\n";
    run.write("work/survey.pts", points + "SOL E: 1 N: 1\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
proc photo {file} {
    update
    image create photo shot
    $::toglPath(main) takephoto shot
    shot write $file -format png
    image delete shot
}
whenReady {
    ky loadobject survey.sws
    set ::swath [lastId]
    ky loadobject survey.pts
    set ::reson [lastId]
    waitFor {[regexp {Swath count: 40} [objectInfo $::swath]]} {
        puts "swaths [string map [list \n |] [objectInfo $::swath]]"
        after 500 {
            ky tellObject $::swath goto
            after 1000 {
                photo view.png
                ky exit
            }
        }
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("swaths Sounding count: 840|Swath count: 40|--- Generic Info:---|"), std::string::npos)
        << run.out << run.err;
}

// Files that load nothing are refused by ky loadobject with an error, the
// reason written to the error stream, and no object is added; a swath stream
// loaded after a refused one still loads.
TEST(SoundingProgram, FilesThatLoadNothingAnswerAnError)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/empty.sws", "");
    run.write("work/header.sws", "BEGIN SWATH_STREAM\nRESOLUTION 1\n");
    run.write("work/lost.sws", "BEGIN SWATH_STREAM\nFNAME lost.swath\nFTYPE ascii\nRESOLUTION 1\nHANDLER sa\n");
    run.write("work/empty.pts", "");
    run.write("work/header.pts", "SOL E: 1000 N: 2000\n");
    run.write("work/empty.current", "");
    run.write("work/header.flow", "LOCAL_ORIGIN 1 2 3\n");
    run.write("work/survey.swath", "Pos: (easting northing) 1000 2000\nAttitude: (roll pitch heading heave) 1 2 90 0\n"
                                   "Soundings: 1\n1000 2000 -20\n");
    run.write("work/survey.sws", "BEGIN SWATH_STREAM\nFNAME survey.swath\nFTYPE ascii\nRESOLUTION 1\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    foreach f {empty.sws header.sws lost.sws empty.pts header.pts empty.current header.flow} {
        set before [lastId]
        set code [catch {ky loadobject $f} message]
        puts "file $f code=$code added=[expr {[lastId] ne $before}] $message"
    }
    ky loadobject survey.sws
    set ::swath [lastId]
    waitFor {[regexp {Swath count: 1} [objectInfo $::swath]]} {
        puts "swaths [string map [list \n |] [objectInfo $::swath]]"
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    for (const char* file : {"empty.sws", "header.sws", "lost.sws", "empty.pts", "header.pts", "empty.current", "header.flow"})
        EXPECT_NE(run.out.find(std::string("file ") + file + " code=1 added=0 "), std::string::npos)
            << file << "\n" << run.out << run.err;
    for (const char* reason : {"no swath file is named", "cannot open the swath file lost.swath", "holds no point lines",
                               "holds no current model", "has no drogue data"})
        EXPECT_NE(run.err.find(reason), std::string::npos) << reason << "\n" << run.err;
    EXPECT_NE(run.out.find("swaths Sounding count: 1|Swath count: 1|"), std::string::npos) << run.out << run.err;
}

} // namespace

namespace {

// A track written by GMT with longitudes counted 0 to 360 eastward lies on
// the same meridians as one counted -180 to 180: the first stream of the
// scene picks the UTM zone of those meridians and places its soundings
// where GMT's own projection puts them.
TEST(SoundingProgram, LongitudesFrom0To360LieOnTheirMeridians)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v gmt > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs gmt (GMT)";
    ProgramRun run;
    // GMT keeps a history file in its working folder: the run's own.
    const std::string command = "cd '" + run.path("work") +
        "' && gmt project -C296.5/44.6 -E296.6/44.7 -G0.5 -Q --FORMAT_GEO_OUT=+D > track.xyz"
        " && gmt mapproject track.xyz -Ju20/1:1 -F -C > track.utm";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream projected(run.path("work/track.utm"));
    double east = 0, north = 0;
    ASSERT_TRUE(projected >> east >> north);
    ASSERT_NE(run.read("work/track.xyz").find("296.5"), std::string::npos) << run.read("work/track.xyz");
    run.write("work/track.sss", "BEGIN SOUNDING_STREAM\nFNAME track.xyz\nFTYPE llxyz\nRESOLUTION 50\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    ky loadobject track.sss
    set ::track [lastId]
    waitFor {[soundings $::track] >= 29} {
        regexp {Base Position:\t([^,]+), ([^,]+),} [objectInfo $::track] -> x y
        puts [format "position %.1f %.1f" $x $y]
        puts "soundings [soundings $::track]"
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.out.find("soundings 29\n"), std::string::npos) << run.out << run.err;
    double x = 0, y = 0;
    const std::size_t at = run.out.find("position ");
    ASSERT_NE(at, std::string::npos) << run.out << run.err;
    std::istringstream(run.out.substr(at + 9)) >> x >> y;
    // The information panel shows the position to six digits.
    EXPECT_NEAR(x, east, 1.0) << run.out;
    EXPECT_NEAR(y, north, 10.0) << run.out;
}

} // namespace

namespace {

// A geographic file as GMT writes it with its header line, and one that is
// still empty when the stream opens it: each stream stands at the first
// sounding and grids every one.
TEST(SoundingProgram, GeographicFilesPlaceTheirStreamAtTheFirstSoundingPastAHeader)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::ifstream in(std::string(KYRX_TESTDATA) + "/xyz/header-ll.xyz", std::ios::binary);
    std::stringstream gmt;
    gmt << in.rdbuf();
    ASSERT_EQ(gmt.str().compare(0, 2, "# "), 0) << gmt.str();
    run.write("work/header.xyz", gmt.str());
    run.write("work/header.sss", "BEGIN SOUNDING_STREAM\nFNAME header.xyz\nFTYPE llxyz\nRESOLUTION 50\nHANDLER sa\n");
    run.write("work/live.xyz", "");
    run.write("work/live.sss", "BEGIN SOUNDING_STREAM\nFNAME live.xyz\nFTYPE llxyz\nRESOLUTION 50\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
proc position {id} {
    regexp {Base Position:\t([^,]+), ([^,]+),} [objectInfo $id] -> x y
    return "$x $y"
}
whenReady {
    ky loadobject header.sss
    set ::header [lastId]
    puts "header at [position $::header]"
    waitFor {[soundings $::header] >= 9} {
        puts "header soundings [soundings $::header]"
        ky loadobject live.sss
        set ::live [lastId]
        set f [open live.xyz a]
        puts $f "# written while the stream reads\n-63.29 44.61 -18.68\n-63.3 44.6 -18.7"
        close $f
        waitFor {[soundings $::live] >= 2} {
            puts "live soundings [soundings $::live]"
            puts "live at [position $::live]"
            ky exit
        }
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=20: the first
    // sounding, -63.3 44.62, at 476199.644 4940782.393; -63.29 44.61 at
    // 476989.040 4939668.726 (the panel shows six digits).
    EXPECT_NE(run.out.find("header at 476200 4.94078e+06\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("header soundings 9\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("live soundings 2\n"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find("live at 476989 4.93967e+06\n"), std::string::npos) << run.out << run.err;
    EXPECT_EQ(run.err.find("cannot be projected"), std::string::npos) << run.err;
}

} // namespace

namespace {

// Soundings over a square of the given side from (1000.3, 2000.7), a few
// per 2 m cell, as "x y z" lines from a fixed sequence. Six decimals keep
// every sounding off the cells' edges, where GMT and the tiles may give a
// point to different sides.
std::string surveyLines(int count, double side)
{
    std::string text;
    unsigned v = 12345;
    auto next = [&v]() {
        v = v * 1103515245u + 12345u;
        return v / 4294967296.0;
    };
    char line[80];
    for (int i = 0; i < count; ++i) {
        const double x = 1000.3 + side * next(), y = 2000.7 + side * next();
        std::snprintf(line, sizeof line, "%.6f %.6f %.3f\n", x, y, -20 - 5 * std::sin(x / 7) - 3 * std::cos(y / 5) - next());
        text += line;
    }
    return text;
}

// A sounding file is read on in the time each idle cycle has to spare, in
// far fewer cycles than its lines in hundreds, and every one of those
// cycles still draws its frame; a swath stream, which replays in time,
// still takes one swath per cycle.
TEST(SoundingProgram, AFileIsGriddedInFewCyclesWhileFramesComeAndSwathsKeepTheirPace)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const int soundings = 20000;
    run.write("work/survey.xyz", surveyLines(soundings, 300));
    run.write("work/survey.sss", "BEGIN SOUNDING_STREAM\nFNAME survey.xyz\nFTYPE utmxyz\nRESOLUTION 2\nHANDLER sa\n");
    std::string swaths;
    for (int s = 0; s < 40; ++s) {
        swaths += "Pos: (easting northing) " + std::to_string(1000 + s) +
            " 2000\nAttitude: (roll pitch heading heave) 1 2 90 0\nSoundings: 3\n";
        for (int k = -1; k <= 1; ++k) swaths += std::to_string(1000 + s) + " " + std::to_string(2000 + k) + " -20\n";
    }
    run.write("work/survey.swath", swaths);
    run.write("work/survey.sws", "BEGIN SWATH_STREAM\nFNAME survey.swath\nFTYPE ascii\nRESOLUTION 1\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", drivenProgramScript(300) + helpers + R"(
proc swathCount {id} {
    if {[regexp {Swath count: (\d+)} [objectInfo $id] -> n]} {return $n}
    return -1
}
whenReady {
    set w $::toglPath(main)
    idles $w 0
    ky loadobject survey.sss
    set s [lastId]
    set cycles 0
    set frames 0
    while {[soundings $s] < 20000 && $cycles < 400} {
        $w idleCallBack
        incr cycles
        incr frames $::drewLowRes
    }
    puts "soundings [soundings $s] cycles $cycles frames $frames"
    ky loadobject survey.sws
    set sw [lastId]
    set counts {}
    for {set i 0} {$i < 10} {incr i} {
        $w idleCallBack
        lappend counts [swathCount $sw]
    }
    puts "swaths $counts"
    ky exit
    $w idleCallBack
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    const std::size_t at = run.out.find("soundings ");
    ASSERT_NE(at, std::string::npos) << run.out << run.err;
    int read = 0, cycles = 0, frames = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "soundings %d cycles %d frames %d", &read, &cycles, &frames), 3)
        << run.out;
    EXPECT_EQ(read, soundings) << run.out;
    // A hundred lines a cycle would take 200 cycles.
    EXPECT_LE(cycles, soundings / 100 / 4) << run.out;
    EXPECT_GE(frames, cycles - 1) << run.out;
    EXPECT_NE(run.out.find("swaths 1 2 3 4 5 6 7 8 9 10\n"), std::string::npos) << run.out << run.err;
}

// The grid the program makes of a sounding file, saved by ky saveobject
// once the count is complete, holds in every cell the mean that GMT's
// blockmean gives for the same soundings and cells. A sounding reaches the
// cell of its position less the radius: blockmean's blocks start that much
// beyond the grid's corner.
TEST(SoundingProgram, TheGridOfAFileIsBlockmeansCellForCell)
{
    REQUIRE_PROGRAM();
    if (std::system("command -v gmt > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs gmt (GMT)";
    ProgramRun run;
    const int soundings = 6000;
    const double g = 2, r = 0.8;
    run.write("work/survey.xyz", surveyLines(soundings, 300));
    run.write("work/survey.sss", "BEGIN SOUNDING_STREAM\nFNAME survey.xyz\nFTYPE utmxyz\nRESOLUTION 2\nRADIUS 0.8\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    ky loadobject survey.sss
    set ::s [lastId]
    waitFor {[soundings $::s] >= 6000} {
        puts "soundings [soundings $::s]"
        ky saveobject $::s grid.tarn
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    ASSERT_NE(run.out.find("soundings 6000\n"), std::string::npos) << run.out << run.err;
    std::istringstream grid(run.read("work/grid.tarn"));
    std::string word;
    int cols = 0, rows = 0;
    double cell = 0, west = 0, south = 0, low = 0;
    while (grid >> word && word != "LOCAL_ORIGIN") {
        if (word == "COLS_ROWS") grid >> cols >> rows;
        if (word == "CELLSIZE") grid >> cell;
    }
    ASSERT_TRUE(grid >> west >> south >> low) << run.read("work/grid.tarn").substr(0, 300);
    ASSERT_DOUBLE_EQ(cell, g);
    ASSERT_GT(cols, 150);
    ASSERT_GT(rows, 150);
    std::vector<double> values(static_cast<std::size_t>(cols) * rows);
    for (double& v : values) ASSERT_TRUE(grid >> v);
    long filled = 0;
    for (double v : values) filled += v != 0;

    char region[200];
    std::snprintf(region, sizeof region, "-R%.6f/%.6f/%.6f/%.6f -I%g -r -C", west + r, west + r + cols * g, south + r,
                  south + r + rows * g, g);
    const std::string command = "cd '" + run.path("work") + "' && gmt blockmean survey.xyz " + region;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    long blocks = 0, same = 0;
    double x, y, z;
    while (std::fscanf(pipe, "%lf %lf %lf", &x, &y, &z) == 3) {
        ++blocks;
        const long c = std::lround((x - west - r) / g - 0.5), row = std::lround((y - south - r) / g - 0.5);
        ASSERT_TRUE(c >= 0 && c < cols && row >= 0 && row < rows) << x << " " << y;
        const double v = values[static_cast<std::size_t>(row * cols + c)];
        // Heights pass through single precision.
        if (v != 0 && std::fabs(low + v - z) < 2e-3)
            ++same;
        else
            ADD_FAILURE() << "cell " << c << " " << row << ": " << (v != 0 ? low + v : 0) << ", blockmean " << z;
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    EXPECT_GT(blocks, 5000);
    EXPECT_EQ(same, blocks);
    EXPECT_EQ(filled, blocks) << "cells with a value that blockmean has no block for";
}

} // namespace
