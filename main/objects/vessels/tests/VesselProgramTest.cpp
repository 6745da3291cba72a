// Vessels in the real program: telemetry, GPS, AIS, rudder and sounder
// feeds from loopback senders and replay files, answered through ky and
// photographed; and feeds that flood, send garbage or close, while the
// program goes on serving.
#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"
#include "utilities/CLocale.h"

#include "kyrx/geo/Projection.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"
#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Sends datagrams to loopback ports from a thread of its own while the
// program runs: the program starts at its own pace, so the sender repeats
// its round until it is told to stop.
class Sender {
public:
    typedef std::function<void(kyrx::UDPSocket&, int round)> Round;

    explicit Sender(Round round, int pauseMs = 40)
        : thread([this, round, pauseMs] {
              kyrx::UDPSocket socket;
              for (int i = 0; !stop; ++i) {
                  round(socket, i);
                  std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
              }
          })
    {
    }
    ~Sender()
    {
        stop = true;
        thread.join();
    }
    static void send(kyrx::UDPSocket& socket, int port, const std::string& datagram)
    {
        socket.SendTo(datagram, kyrx::IPSocket::Address("LOOPBACK", port));
    }

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

// The bytes of a file of the repository's test data.
std::string testData(const std::string& relative)
{
    std::ifstream in((boost::filesystem::path(KYRX_TESTDATA) / relative).string(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A flat black floor of 1000 x 750 m whose south-west corner is at (x, y):
// the first object of a scene, it sets the view.
std::string floor(double x, double y)
{
    std::string grid = "BEGIN TARN 1.1\nCOLS_ROWS 200 150\nCELLSIZE 5\nSHAPE FULLGRID\nLOCAL_ORIGIN " +
        std::to_string(x) + " " + std::to_string(y) + " -50\n";
    for (int r = 0; r < 150; ++r)
        for (int c = 0; c < 200; ++c) grid += std::string("1") + (c % 20 ? " " : "\n");
    return grid;
}
const char* const blackTable = "clut2.0\n-1000 0 0 0 255\n1000 0 0 0 255\ndone\n";

// The Tcl procedures of the runs: objectInfo answers the information text of an
// object, photo saves the main view.
const std::string helpers = objectInfoScript() + R"(
proc photo {file} {
    update
    image create photo shot
    $::toglPath(main) takephoto shot
    shot write $file -format png
    image delete shot
}
proc waitFor {condition script {tries 200}} {
    if {$tries == 0} {puts "gave up waiting for $condition"}
    if {[uplevel #0 [list expr $condition]] || $tries == 0} {
        uplevel #0 $script
    } else {
        after 50 [list waitFor $condition $script [expr {$tries - 1}]]
    }
}
)";

// Counts the pixels of a picture close to a colour, and their extent.
struct Patch {
    long pixels = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Patch find(const kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>>& shot, std::function<bool(int, int, int)> match)
{
    const auto& raster = shot.GetRaster();
    const unsigned char* p = static_cast<const unsigned char*>(raster.raw());
    Patch patch;
    for (unsigned row = 0; row < raster.GetRows(); ++row)
        for (unsigned col = 0; col < raster.GetColumns(); ++col, p += 3)
            if (match(p[0], p[1], p[2])) {
                ++patch.pixels;
                patch.left = std::min<int>(patch.left, col);
                patch.right = std::max<int>(patch.right, col);
                patch.top = std::min<int>(patch.top, row);
                patch.bottom = std::max<int>(patch.bottom, row);
            }
    return patch;
}

TEST(VesselProgram, AVesselFollowsItsTelemetryAndIsDrawnWithItsWake)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    const int port = freeLoopbackUdpPorts(1)[0];
    run.write("work/floor.tarn", floor(-500, -400));
    run.write("work/default.clut", blackTable);
    run.write("work/scene.kyx", "<KY><Object type=\"BasicVessel\" label=\"ship\" telemetryPort=\"" + std::to_string(port) + "\" draw_tail=\"yes\" draw_cmg=\"1\"/></KY>");
    run.write("work/good.bvessel", "BEGIN BASICVESSEL 1.0\nHULL_SIZE 20 60 10\nLOCAL_ORIGIN 5 6 0\n");
    run.write("work/bad.bvessel", "BEGIN BASICVESSEL 1.0\nGPS_PORT 5\n");
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + helpers + R"(
whenReady {
    ky loadobject floor.tarn
    ky loadobject scene.kyx
    ky loadobject good.bvessel
    catch {ky loadobject bad.bvessel} message
    puts "bad: $message"
    kytime set 1000
    kytime stop
    waitFor {[string match "*Last Pos:10.000000, 20.000000*" [objectInfo ship]]} {
        puts [objectInfo ship]
        puts [objectInfo good_bvessel]
        ky tellObject good_bvessel hide
        # Along the track eastwards: the wake builds behind the ship.
        set ::t 1000
        proc step {} {
            if {$::t < 1060} {
                incr ::t 2
                kytime set $::t
                after 60 step
            } else {
                after 300 {
                    puts [objectInfo ship]
                    photo shot.png
                    ky exit
                }
            }
        }
        step
    }
}
)");
    // The datagram of the task, a track on from it, and bad datagrams.
    Sender sender([port](kyrx::UDPSocket& s, int round) {
        Sender::send(s, port, "<Position position=\"10 20 0\" time=\"1000\" orientation=\"5 2 90\"/>");
        if (round % 3 == 0) Sender::send(s, port, std::string(1600, ' '));
        if (round % 3 == 1) Sender::send(s, port, "<Position position='1 2");
        std::string track;
        for (int t = 1002 + 2 * (round % 30); t <= 1060 && track.size() < 1000; t += 2)
            track += "<Position position=\"" + std::to_string(10 + 5 * (t - 1000)) + " 20 0\" time=\"" +
                std::to_string(t) + "\" orientation=\"0 0 90\"/>";
        Sender::send(s, port, track);
    });
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Type:\tBasicVessel\nName:\tship\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Last Pos:10.000000, 20.000000, 0.000000")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Name:\tgood_bvessel")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Last Pos:5.000000, 6.000000, 0.000000")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Last Pos:310.000000, 20.000000")) << "the end of the track" << run.out;
    EXPECT_NE(std::string::npos, run.err.find("Invalid keyword GPS_PORT in bad.bvessel!")) << run.err;
    EXPECT_EQ(1, count(run.err, "longer than 1500 bytes are dropped")) << run.err;
    EXPECT_EQ(1, count(run.err, "not well-formed XML")) << run.err;

    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    // The hull, grey-blue, lies east-west: heading 90.
    Patch hull = find(shot, [](int r, int g, int b) {
        return r > 40 && g - r >= 5 && g - r <= 15 && b - g >= 5 && b - g <= 15;
    });
    EXPECT_GT(hull.pixels, 200);
    EXPECT_GT(hull.right - hull.left, 2 * (hull.bottom - hull.top)) << hull.left << " " << hull.right << " " << hull.top
                                                                    << " " << hull.bottom;
    // The wake, in bands from pale yellow to blue, trails to the west.
    Patch wake = find(shot, [](int r, int g, int b) {
        return r > 60 && std::abs(r - g) <= 3 && (r - b >= 3 || b - r >= 30);
    });
    EXPECT_GT(wake.pixels, 50);
    EXPECT_LT(wake.left, hull.left);
}

TEST(VesselProgram, TelemetryForTheTimeOfAStoppedClockMovesTheVesselAtOnce)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const int port = freeLoopbackUdpPorts(1)[0];
    // A described track from 900 to 1100 s, at rest at the origin, gives
    // the clock a span to stand in.
    const std::string track = "<Position position=\"0 0 0\" time=\"900\"/><Position position=\"0 0 0\" time=\"1100\"/>";
    run.write("work/scene.kyx", "<KY><Object type=\"BasicVessel\" label=\"ship\" telemetryPort=\"" + std::to_string(port) + "\">" + track + "</Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    ky loadobject scene.kyx
    # Stopped first, so that the clock stands at 1000 exactly: between a set
    # and a stop it would run on for a moment.
    kytime stop
    kytime set 1000
    # Idle cycles pass with the clock standing before the telemetry comes.
    after 500 {
        puts "before: [objectInfo ship]"
        close [open ready w]
        waitFor {[string match "*Last Pos:10.000000, 20.000000*" [objectInfo ship]]} {
            puts [objectInfo ship]
            puts "clock: [expr {round([kytime get])}]"
            ky exit
        }
    }
}
)");
    const std::string ready = run.path("work/ready");
    Sender sender([port, ready](kyrx::UDPSocket& s, int) {
        if (boost::filesystem::exists(ready))
            Sender::send(s, port, "<Position position=\"10 20 0\" time=\"1000\" orientation=\"0 0 90\"/>");
    });
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Last Pos:0.000000, 0.000000, 0.000000")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Last Pos:10.000000, 20.000000, 0.000000")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("clock: 1000\n")) << "the clock stood" << run.out;
}

TEST(VesselProgram, ALiveVesselFollowsItsGpsAisRudderAndSounderFeeds)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.ownDisplay = true;
    const std::vector<int> ports = freeLoopbackUdpPorts(4);
    // Near Seattle, in UTM zone 10; the floor around the first fix.
    const kyrx::Point<double> fix = kyrx::geo::UTMProjection(10, true)(47.58, -122.35, 0);
    run.write("work/floor.tarn", floor(fix[0] - 500, fix[1] - 375));
    run.write("work/default.clut", blackTable);
    run.write("work/scene.kyx",
              "<KY><Object type=\"Vessel\" label=\"boat\" draw_cmg=\"1\">"
              "<Source type=\"gps\" udp=\"1\" port=\"" +
                  std::to_string(ports[0]) +
                  "\"/>"
                  "<Source type=\"ais\" udp=\"1\" port=\"" +
                  std::to_string(ports[1]) +
                  "\"/>"
                  "<Source type=\"rudder\" udp=\"1\" port=\"" +
                  std::to_string(ports[2]) +
                  "\"/>"
                  "<Source type=\"sounder\" udp=\"1\" offset=\"0 30 0\" port=\"" +
                  std::to_string(ports[3]) + "\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(500) + helpers + R"(
whenReady {
    # The widgets would take the presses (and cover pixels) this test counts.
    ky widgets off
    ky loadobject floor.tarn
    ky loadobject scene.kyx
    ky tellObject boat dumplog dump.txt
    waitFor {![catch {objectInfo AIS_Targets.477553000} text] && [string match "*COG:\t51.000000*" $text]} {
        puts "ais: [objectInfo AIS_Targets.477553000]"
        close [open seen w]
        puts "vdo: [catch {objectInfo AIS_Targets.111000111} message] $message"
        waitFor {[string match "*COG:\t90.000000*" [objectInfo AIS_Targets.477553000]]} {
            puts "moved: [objectInfo AIS_Targets.477553000]"
            waitFor {[ky tellObject boat getGPSinfo latitude] >= 47.58} {
                puts "latitude: [ky tellObject boat getGPSinfo latitude dms]"
                puts "sog: [ky tellObject boat getGPSinfo sog]"
                puts "boat: [objectInfo boat]"
                puts "clock: [expr {round([kytime get])}]"
                after 1500 {
                    ky tellObject boat dumplog -
                    photo shot.png
                    ky exit
                }
            }
        }
    }
}
)");
    const std::string first = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n";
    const std::string moved = nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(477553000, -122.34, 47.59, 50, 900, 95) + ",0");
    const std::string vdo = nmeaSentence("!AIVDO,1,1,,A," + aisPositionReport(111000111, -122.34, 47.59, 50, 900, 95) + ",0");
    const std::string seen = run.path("work/seen");
    Sender sender([&](kyrx::UDPSocket& s, int round) {
        // A fix a round, northwards at 3 knots, 0.2 s apart in GPS time.
        char time[32], lat[32];
        std::snprintf(time, sizeof time, "12%02d%02d.%d", round / 300, round / 5 % 60, round % 5 * 2);
        std::snprintf(lat, sizeof lat, "%09.4f", 4734.8 + round * 0.0005);
        Sender::send(s, ports[0],
                     nmeaSentence("$GPZDA,120000,04,07,2010,00,00") + nmeaSentence("$GPVTG,0.0,T,,M,3.0,N,,K") +
                         nmeaSentence(std::string("$GPGGA,") + time + "," + lat + ",N,12221.000,W,1,08,0.9,5.0,M,,M,,"));
        Sender::send(s, ports[1], boost::filesystem::exists(seen) ? moved : first);
        Sender::send(s, ports[1], vdo);
        Sender::send(s, ports[2], nmeaSentence("$RARSA,25.0,A,,V"));
        Sender::send(s, ports[3], nmeaSentence("$SDDBS,65.6,f,20.0,M,10.9,F"));
    });
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // The target of the sentence, where the sentence says, in zone 10.
    const kyrx::Point<double> target = kyrx::geo::UTMProjection(10, true)(47.582833333, -122.345833333, 0);
    const std::size_t ais = run.out.find("ais: ");
    ASSERT_NE(std::string::npos, ais) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Name:\t477553000\n", ais)) << run.out;
    double x = 0, y = 0;
    ASSERT_EQ(2, std::sscanf(run.out.c_str() + run.out.find("Last Pos:", ais), "Last Pos:%lf, %lf", &x, &y));
    EXPECT_NEAR(target[0], x, 0.5);
    EXPECT_NEAR(target[1], y, 0.5);
    EXPECT_NE(std::string::npos, run.out.find("vdo: 1 ")) << "this station's own reports make no target" << run.out;
    const std::size_t movedAt = run.out.find("moved: ");
    ASSERT_NE(std::string::npos, movedAt) << run.out;
    // The target's speed in knots as its reports give it (0, then 5), and
    // the vessel's own, 3 knots from its GPS.
    auto shownSpeed = [&run](std::size_t from) {
        const std::size_t at = run.out.find("SOG:\t", from);
        return at == std::string::npos ? NAN : std::atof(run.out.c_str() + at + 5);
    };
    EXPECT_DOUBLE_EQ(0, shownSpeed(ais)) << run.out;
    EXPECT_DOUBLE_EQ(5, shownSpeed(movedAt)) << run.out;
    const std::size_t boat = run.out.find("boat: ");
    ASSERT_NE(std::string::npos, boat) << run.out;
    EXPECT_NEAR(3, shownSpeed(boat), 1e-5) << run.out;
    // The GPS: the fix read back, the speed in knots, the scene clock on
    // GPS time (4 July 2010, 12:00 and some seconds).
    EXPECT_NE(std::string::npos, run.out.find("latitude: 47\xC2\xB0")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("sog: 3.00")) << run.out;
    const std::size_t clock = run.out.find("clock: ");
    ASSERT_NE(std::string::npos, clock);
    const long seconds = std::atol(run.out.c_str() + clock + 7);
    EXPECT_GE(seconds, 1278244800L);
    EXPECT_LT(seconds, 1278244800L + 3600);
    // The dump log has the rudder's angle of every snapshot.
    const std::string dump = run.read("work/dump.txt");
    EXPECT_EQ(0u, dump.find("time          cog       sog"));
    EXPECT_GT(count(dump, "   25.00 "), 3) << dump;

    kyrx::TypedImage<kyrx::Pixel<kyrx::RGB8>> shot;
    ASSERT_NO_THROW(shot.Load(run.path("work/shot.png")));
    // The hull (pale green), the sounder's beam (ochre) below it and the
    // predicted track (pale yellow) ahead.
    Patch hull = find(shot, [](int r, int g, int b) { return g > 120 && g > r + 20 && g > b + 40; });
    EXPECT_GT(hull.pixels, 100);
    Patch beam = find(shot, [](int r, int g, int b) { return r > 180 && g > 150 && g < 225 && b < 110; });
    EXPECT_GT(beam.pixels, 8);
}

// Receivers send a cycle's course and speed (VTG, or RMC where they send no
// VTG) before or after its fix (GGA): each recorded fix carries the course
// and speed of its own cycle, whatever the order, each sentence in a
// datagram of its own. Vessels, each fed in one of the orders, write their
// dump logs; the course of cycle k is 10 k degrees, the speed k knots.
TEST(VesselProgram, EachFixIsRecordedWithTheCourseAndSpeedOfItsCycle)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    struct Order {
        const char* label;
        std::vector<std::string> sentences;
    } orders[] = {{"vtgAfter", {"GGA", "GSA", "VTG"}},
                  {"vtgBefore", {"RMC", "VTG", "GGA", "GSA"}},
                  {"rmcAfter", {"GGA", "GSA", "RMC"}},
                  {"rmcBefore", {"RMC", "GGA", "GSA"}}};
    const int cycles = 6;
    const int vessels = sizeof orders / sizeof orders[0];
    const std::vector<int> ports = freeLoopbackUdpPorts(vessels);
    std::string scene = "<KY>";
    for (int i = 0; i < vessels; ++i)
        scene += std::string("<Object type=\"Vessel\" label=\"") + orders[i].label + "\"><Source type=\"gps\" udp=\"1\" port=\"" +
            std::to_string(ports[i]) + "\"/></Object>";
    run.write("work/scene.kyx", scene + "</KY>");
    std::string labels;
    for (const Order& order : orders) labels += std::string(" ") + order.label;
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + "set labels {" + labels + "}\n" + R"(
proc done {} {
    foreach v $::labels {
        if {[catch {ky tellObject $v getGPSinfo cog} c] || $c != 60.0} { return 0 }
    }
    return 1
}
whenReady {
    ky loadobject scene.kyx
    foreach v $labels { ky tellObject $v dumplog $v.txt }
    close [open ready w]
    waitFor {[done]} {
        foreach v $labels { ky tellObject $v dumplog - }
        ky exit
    }
}
)");
    std::thread sender([&] {
        for (int i = 0; i < 400 && !boost::filesystem::exists(run.path("work/ready")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kyrx::UDPSocket s;
        for (int i = 0; i < vessels; ++i) {
            Sender::send(s, ports[i], nmeaSentence("$GPZDA,120000,04,07,2010,00,00"));
            for (int k = 1; k <= cycles; ++k) {
                char time[16], lat[16], course[16], speed[16];
                std::snprintf(time, sizeof time, "1200%02d", k);
                std::snprintf(lat, sizeof lat, "%09.4f", 4807.0 + k * 0.001);
                std::snprintf(course, sizeof course, "%.1f", 10.0 * k);
                std::snprintf(speed, sizeof speed, "%.1f", 1.0 * k);
                for (const std::string& kind : orders[i].sentences) {
                    std::string body;
                    if (kind == "GGA") body = std::string("$GPGGA,") + time + "," + lat + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
                    if (kind == "GSA") body = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1";
                    if (kind == "VTG") body = std::string("$GPVTG,") + course + ",T,,M," + speed + ",N,,K";
                    if (kind == "RMC") body = std::string("$GPRMC,") + time + ",A," + lat + ",N,01131.000,E," + speed + "," + course + ",040710,,";
                    Sender::send(s, ports[i], nmeaSentence(body));
                }
            }
        }
    });
    const int status = run.run({});
    sender.join();
    ASSERT_EQ(status, 0) << run.out << run.err;
    for (const Order& order : orders) {
        SCOPED_TRACE(order.label);
        const std::string dump = run.read(std::string("work/") + order.label + ".txt");
        // A snapshot is written when the next fix completes it: all but
        // the last, 12:00:01 to 12:00:05 on 4 July 2010.
        for (int k = 1; k < cycles; ++k)
            EXPECT_NE(std::string::npos, dump.find(formatC("%13.2f %7.3f %7.3f ", 1278244800.0 + k, 10.0 * k,
                                                           k * 0.5144444)))
                << k << "\n"
                << dump;
        EXPECT_EQ(cycles, count(dump, "\n")) << dump;
    }
}

// A ship near Munich makes the scene's projection UTM zone 32; a report at
// Singapore, which that projection cannot place, moves no target and makes
// none; when the replay ends one message says how many reports could not
// be placed, in place of GDAL's message for each.
TEST(VesselProgram, AisReportsTheScenesProjectionCannotPlaceMoveNothing)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    auto report = [](unsigned mmsi, double longitude, double latitude, unsigned course) {
        return nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(mmsi, longitude, latitude, 50, course, 95) + ",0");
    };
    run.write("work/ais.log", report(211000001, 11.5, 48.1, 900) + report(563000001, 103.8, 1.3, 900) +
                                  report(211000001, 103.8, 1.3, 1800) + report(211000002, 11.6, 48.2, 900));
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"ais\" filename=\"ais.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    ky loadobject scene.kyx
    foreach ship {211000001 563000001 211000002} {
        set known [expr {![catch {objectInfo AIS_Targets.$ship} text]}]
        puts "$ship: $known [lindex [regexp -inline {Last Pos:[^\n]*} $text] 0]"
        if {$known} { puts "$ship [lindex [regexp -inline {COG:[^\n]*} $text] 0]" }
    }
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("563000001: 0 \n")) << run.out;
    const kyrx::geo::Projection zone32 = kyrx::geo::UTMProjection(32, true);
    for (auto ship : {std::make_pair(211000001, zone32(48.1, 11.5, 0)), std::make_pair(211000002, zone32(48.2, 11.6, 0))}) {
        const std::size_t at = run.out.find(std::to_string(ship.first) + ": 1 Last Pos:");
        ASSERT_NE(std::string::npos, at) << run.out;
        double x = 0, y = 0;
        ASSERT_EQ(2, std::sscanf(run.out.c_str() + run.out.find("Last Pos:", at), "Last Pos:%lf, %lf", &x, &y));
        EXPECT_NEAR(ship.second[0], x, 0.5) << ship.first;
        EXPECT_NEAR(ship.second[1], y, 0.5) << ship.first;
        EXPECT_NE(std::string::npos, run.out.find(std::to_string(ship.first) + " COG:\t90.000000\n")) << run.out;
    }
    EXPECT_EQ(1, count(run.err, "ais.log: 2 AIS position reports lie where the scene's projection cannot place them; "
                                "they moved no target and made none"))
        << run.err;
    EXPECT_EQ(0, count(run.err, "Point outside of projection domain")) << run.err;
}

// AIS reports heard live are stamped with the scene time of their arrival:
// the scene clock runs on past the newest of them, never back to the
// start of the time range they make.
TEST(VesselProgram, LiveAisReportsLeaveTheSceneClockRunningOn)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::vector<int> ports = freeLoopbackUdpPorts(1);
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\"><Source type=\"ais\" udp=\"1\" port=\"" +
                                    std::to_string(ports[0]) + "\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
proc sample {n last backwards} {
    set t [kytime get]
    if {$t < $last} {incr backwards}
    if {$n == 0} {
        puts "targets: [llength [ky posable list Object.AIS_Targets]]"
        puts "backwards: $backwards"
        ky exit
        return
    }
    after 100 [list sample [expr {$n - 1}] $t $backwards]
}
whenReady {
    ky loadobject scene.kyx
    waitFor {![catch {objectInfo AIS_Targets.401}]} {sample 30 0 0}
}
)");
    // A report of a ship under way every 0.3 s.
    Sender sender(
        [&](kyrx::UDPSocket& s, int round) {
            Sender::send(s, ports[0],
                         nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(401, -70 + round * 1e-4, 43, 50, 900, 90) + ",0"));
        },
        300);
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("targets: 1\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("backwards: 0\n")) << run.out;
}

// An aggregated AIS feed whose two stations number their static reports
// alike, interleaved, logged by the vessel's source: the log keeps the
// tag blocks, and replayed in another run names each ship as the live
// feed did.
TEST(VesselProgram, AnAisFeedsLogReplaysItsStationsMessagesAsTheyCame)
{
    REQUIRE_PROGRAM();
    auto from = [](const std::string& station, const std::string& sentence) {
        return nmeaSentence("\\s:" + station + ",c:1700000000", false) + "\\" + nmeaSentence(sentence);
    };
    const std::string feed =
        from("r1", "!AIVDM,1,1,,A," + aisPositionReport(271010059, -70, 43, 100, 900, 45) + ",0") +
        from("r2", "!AIVDM,1,1,,A," + aisPositionReport(351759000, -70.01, 43, 100, 900, 45) + ",0") +
        from("r1", "!AIVDM,2,1,3,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht50000000000,0") +
        from("r2", "!AIVDM,2,1,3,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0") +
        from("r1", "!AIVDM,2,2,3,A,00000000000,2") + from("r2", "!AIVDM,2,2,3,A,88888888880,2");
    const char* const names = R"(
    puts "health: [objectInfo AIS_Targets.271010059]"
    puts "diadem: [objectInfo AIS_Targets.351759000]"
    ky exit
)";
    auto named = [](const std::string& out) {
        return out.find("health: Type:\tBasicVessel\nAIS Nam:HEALTH CONTROL 13\n") != std::string::npos &&
            out.find("diadem: Type:\tBasicVessel\nAIS Nam:EVER DIADEM\n") != std::string::npos;
    };
    std::string log;
    {
        ProgramRun live;
        const std::vector<int> ports = freeLoopbackUdpPorts(1);
        live.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\"><Source type=\"ais\" udp=\"1\" port=\"" +
                                         std::to_string(ports[0]) + "\" logfile=\"ais.log\"/></Object></KY>");
        live.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    ky loadobject scene.kyx
    waitFor {![catch {objectInfo AIS_Targets.351759000} text] && [string match "*EVER DIADEM*" $text]} {)" +
                                               std::string(names) + "    }\n}\n");
        Sender sender([&](kyrx::UDPSocket& s, int) { Sender::send(s, ports[0], feed); });
        ASSERT_EQ(live.run({}), 0) << live.out << live.err;
        EXPECT_TRUE(named(live.out)) << live.out;
        log = live.read("work/ais.log");
    }
    EXPECT_GE(count(log, "\n\\s:r2,c:1700000000*"), 3) << log;
    ProgramRun replay;
    replay.write("work/ais.log", log);
    replay.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                   "<Source type=\"ais\" filename=\"ais.log\" preload=\"1\"/></Object></KY>");
    replay.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + "whenReady {\n    ky loadobject scene.kyx\n" + names + "}\n");
    ASSERT_EQ(replay.run({}), 0) << replay.out << replay.err;
    EXPECT_TRUE(named(replay.out)) << replay.out;
    EXPECT_EQ(std::string::npos, replay.err.find("never all arrived")) << replay.err;
}

TEST(VesselProgram, FeedsThatFloodSendGarbageOrCloseLeaveTheProgramServing)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::vector<int> ports = freeLoopbackUdpPorts(2);
    const int tcpPort = freeLoopbackPort();
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"gps\" udp=\"1\" port=\"" +
                  std::to_string(ports[0]) + "\"/>"
                                             "<Source type=\"ais\" udp=\"1\" port=\"" +
                  std::to_string(ports[1]) + "\"/>"
                                             "<Source type=\"sounder\" address=\"127.0.0.1\" port=\"" +
                  std::to_string(tcpPort) + "\"/></Object></KY>");
    // The sounder's peer is a Tcl server of the run: it sends two depths
    // in pieces and closes; the vessel connects again later.
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + "set tcpPort " + std::to_string(tcpPort) + R"(
set ::served 0
proc serve {channel host port} {
    incr ::served
    fconfigure $channel -translation binary -buffering none
    puts -nonewline $channel "\$SDDBS,65.6,f,20.0,"
    after 100 [list finish $channel]
}
proc finish {channel} {
    puts -nonewline $channel "M,10.9,F\r\n"
    after 100 [list close $channel]
}
socket -server serve -myaddr 127.0.0.1 $tcpPort
whenReady {
    ky loadobject scene.kyx
    set out [open ready w]; close $out
    waitFor {![catch {ky tellObject boat getGPSinfo latitude} l] && $l > 10.0 && $::served >= 2} {
        puts "latitude: [ky tellObject boat getGPSinfo latitude]"
        puts "served: $::served"
        puts "ping: [ky ping]"
        ky exit
    } 500
}
)");
    // Once the program is up: a flood of 100000 datagrams, garbage, empty
    // and oversized ones, bad checksums; then the fix that ends the run.
    std::atomic<bool> flooded{false};
    std::thread flood([&] {
        for (int i = 0; i < 400 && !boost::filesystem::exists(run.path("work/ready")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kyrx::UDPSocket s;
        const std::string gga = nmeaSentence("$GPGGA,120000,0130.000,N,00130.000,E,1,08,0.9,5.0,M,,M,,");
        std::string garbage(200, '\0');
        for (int i = 0; i < 100000; ++i) {
            const int port = ports[i % 2];
            switch (i % 5) {
            case 0:
                for (std::size_t k = 0; k < garbage.size(); ++k) garbage[k] = static_cast<char>((i * 31 + k * 7) & 0xff);
                Sender::send(s, port, garbage);
                break;
            case 1:
                Sender::send(s, port, "");
                break;
            case 2:
                Sender::send(s, port, std::string(2000, '$'));
                break;
            case 3:
                Sender::send(s, port, "$GPGGA,120000,0130.000,N,00130.000,E,1,08,0.9,5.0,M,,M,,*00\r\n");
                break;
            default:
                Sender::send(s, port, nmeaSentence("!AIVDM,1,1,,B,x77KQJ5000G?tO`K>RA1wUbN0TKH,0"));
            }
        }
        flooded = true;
        for (int i = 0; i < 400 && !boost::filesystem::exists(run.path("work/done")); ++i) {
            Sender::send(s, ports[0], nmeaSentence("$GPGGA,120001,4807.038,N,01131.000,E,1,08,0.9,5.0,M,,M,,"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const int status = run.run({}, 90);
    run.write("work/done", "");
    flood.join();
    ASSERT_EQ(status, 0) << run.out << run.err;
    EXPECT_TRUE(flooded);
    EXPECT_NE(std::string::npos, run.out.find("latitude: 48.12")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("ping: pong")) << run.out;
    // A message for each kind of fault of a source, not for each datagram.
    for (const char* kind : {"datagrams longer than 1024 bytes are dropped", "empty datagrams are ignored",
                             "checksum does not match"})
        EXPECT_EQ(2, count(run.err, kind)) << kind << "\n"
                                           << run.err.substr(0, 3000);
    for (const char* kind : {"Invalid AIS byte 120", "the peer closed the connection"})
        EXPECT_EQ(1, count(run.err, kind)) << kind << "\n"
                                           << run.err.substr(0, 3000);
    EXPECT_LT(count(run.err, "\n"), 40) << run.err.substr(0, 3000);
}

// A vessel cleared from the scene, or deleted, lets go of its ports at once:
// the same scene loaded again straight after, in the same script, opens
// them and follows its feed.
TEST(VesselProgram, AVesselLoadedAgainStraightAfterItsClearingFollowsItsFeed)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    const std::vector<int> ports = freeLoopbackUdpPorts(2);
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"gps\" udp=\"1\" port=\"" +
                  std::to_string(ports[0]) + "\"/><Source type=\"ais\" udp=\"1\" port=\"" + std::to_string(ports[1]) + "\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
proc latitude {} {
    if {[catch {ky tellObject boat getGPSinfo latitude} l]} { return 0 }
    return $l
}
proc again {how next} {
    set before [::kyObjectTree children {}]
    if {$how eq "clear"} { ky clearScene } else { ky tellObject boat delete }
    ky loadobject scene.kyx
    # Once the vessel let go of is gone, the one loaded again answers.
    waitFor "\[llength \[::kyObjectTree children {}\]\] == 1 && \[::kyObjectTree children {}\] ne {$before} && \[latitude\] > 10.0" \
        "puts \"$how: \[latitude\]\"; $next"
}
whenReady {
    ky loadobject scene.kyx
    waitFor {[latitude] > 10.0} {
        puts "first: [latitude]"
        again clear {again delete {ky exit}}
    }
}
)");
    Sender sender([&](kyrx::UDPSocket& s, int) {
        Sender::send(s, ports[0], nmeaSentence("$GPGGA,120001,4807.038,N,01131.000,E,1,08,0.9,5.0,M,,M,,"));
    });
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    for (const char* seen : {"first: 48.1", "clear: 48.1", "delete: 48.1"})
        EXPECT_NE(std::string::npos, run.out.find(seen)) << seen << "\n"
                                                         << run.out << run.err;
    EXPECT_EQ(std::string::npos, run.out.find("gave up")) << run.out << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("cannot open UDP port")) << run.out << run.err;
}

TEST(VesselProgram, AGpsReplayDrivesTheSceneClockAndReadsOut)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::string log = nmeaSentence("$GPZDA,123518,04,07,2010,00,00") +
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n" +
        nmeaSentence("$GPGGA,123520,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,");
    run.write("work/gps.nmea", log);
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"gps\" filename=\"gps.nmea\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    ky loadobject scene.kyx
    after 500 {
        puts "latitude: [ky tellObject boat getGPSinfo latitude]"
        puts "dms: [ky tellObject boat getGPSinfo latitude dms]"
        puts "clock: [expr {round([kytime get])}]"
        ky exit
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("latitude: 48.12\n")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("dms: 48\xC2\xB0"
                                              "07'02\"\n"))
        << run.out;
    // 4 July 2010, 12:35:20 UTC: the receiver's time, also of the sentence
    // without a fix (which moved nothing).
    EXPECT_NE(std::string::npos, run.out.find("clock: 1278246920\n")) << run.out;
    EXPECT_EQ(1, count(run.err, "received invalid GPS fix")) << run.err;
}

} // namespace

namespace {

// A run whose vessel "boat" replays the GPS receiver log of the
// repository: once the program is ready it loads the vessel, then runs
// the script. Without ZDA the log's ZDA sentences are left out, as most
// receivers send none; the lines first come before the log's.
void replayTheReceiverLog(ProgramRun& run, const std::string& script, bool withoutZda = false,
                          const std::string& first = "")
{
    std::string log = first + testData("nmea/gp-320fw-2019-03-28.log");
    if (withoutZda) {
        std::istringstream lines(log);
        std::string line;
        log.clear();
        while (std::getline(lines, line))
            if (line.find("ZDA,") == std::string::npos) log += line + "\n";
    }
    run.write("work/receiver.log", log);
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"gps\" filename=\"receiver.log\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + "whenReady {\n    ky loadobject scene.kyx\n" + script);
}

TEST(VesselProgram, AReceiverLogOfTheRepositoryReplaysToItsLastFix)
{
    REQUIRE_PROGRAM();
    // The log as it is, without ZDA, and after the date a receiver gives
    // at its cold start, which does not date the log.
    const std::string coldStart = nmeaSentence("$GPZDA,000012.00,06,01,1980,,");
    for (int variant : {0, 1, 2}) {
        const bool withoutZda = variant == 1;
        SCOPED_TRACE(variant == 0 ? "as it is" : variant == 1 ? "without ZDA" : "after a cold start");
        ProgramRun run;
        replayTheReceiverLog(run, R"(
    # The scene clock runs on the log's time: 28 March 2019, to its end.
    waitFor {round([kytime get]) >= 1553791537 && [kytime get] < 1600000000} {
        puts "clock: [expr {round([kytime get])}]"
        puts "latitude: [ky tellObject boat getGPSinfo latitude dd]"
        puts "longitude: [ky tellObject boat getGPSinfo longitude dd]"
        puts "sog: [ky tellObject boat getGPSinfo sog]"
        ky exit
    }
}
)",
                             withoutZda, variant == 2 ? coldStart : "");
        ASSERT_EQ(run.run({}), 0) << run.out << run.err;
        // The reference decoder's last fix: 16:45:36.99, 48.149976667 N,
        // 11.584786667 E, at rest.
        EXPECT_NE(std::string::npos, run.out.find("clock: 1553791537\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("latitude: 48.149977\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("longitude: 11.584787\n")) << run.out;
        EXPECT_NE(std::string::npos, run.out.find("sog: 0.00\n")) << run.out;
    }
}

} // namespace

namespace {

// The targets a preloaded log makes reach the object list in the order
// they were made, under "AIS_Targets": more than two hundred of them are
// listed closed, and opening the row lists every target, each by its
// MMSI, the one first heard in the log's second round last.
TEST(VesselProgram, ThePreloadedTargetsOfManyShipsAreListedInTheOrderTheyCame)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    std::string log;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 250 + round; ++i)
            log += nmeaSentence("!AIVDM,1,1,,A," +
                                aisPositionReport(230000000 + i, 10.0 + 0.01 * (i % 20) + 0.001 * round,
                                                  54.0 + 0.01 * (i / 20), 80, 900, 90) +
                                ",0");
    run.write("work/ships.log", log);
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"ais\" filename=\"ships.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + R"(
whenReady {
    ky loadobject scene.kyx
    kyObjectListUpdate
    set tree $objframe.objects.listframe.objTree
    set item {}
    foreach row [::kyObjectTree children {}] {
        if {[::kyObjectTree item $row -text] eq "AIS_Targets"} { set item $row }
    }
    puts "closed [::kyObjectTree item $item -open]"
    $tree item $item -open 1
    set rows [::kyObjectTree children $item]
    set inOrder 1
    set i 0
    foreach row $rows {
        if {[::kyObjectTree item $row -text] != 230000000 + $i} { set inOrder 0 }
        incr i
    }
    puts "opened [llength $rows] $inOrder [::kyObjectTree item [lindex $rows end] -text] [llength [ky posable list Object.AIS_Targets]]"
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("closed 0\n")) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("opened 251 1 230000250 251\n")) << run.out << run.err;
}

TEST(VesselProgram, AnAisReceiverLogOfTheRepositoryNamesItsShipsAndSaysWhatItLacks)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    run.write("work/receiver.log", testData("ais/ais-nmea.log"));
    run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">"
                                "<Source type=\"ais\" filename=\"receiver.log\" preload=\"1\"/></Object></KY>");
    run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
whenReady {
    ky loadobject scene.kyx
    puts "targets: [llength [ky posable list Object.AIS_Targets]]"
    puts [objectInfo AIS_Targets.371255000]
    puts [objectInfo AIS_Targets.211129800]
    ky exit
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    // The reference decoder: 24 ships send position reports, one of them
    // (244060797) without a position.
    EXPECT_NE(std::string::npos, run.out.find("targets: 23\n")) << run.out;
    EXPECT_EQ(1, count(run.err, "AIS position reports without a position (longitude 181, latitude 91) are skipped"))
        << run.err;
    // The log's comment lines are no sentences: the one shown is its first
    // sentence that is not an AIS message.
    EXPECT_NE(std::string::npos,
              run.err.find("ignores sentences other than AIS messages, such as $GPGSA,A,3,11,32,14,28,22,03,10,08,"
                           "17,,,,2.02,1.03,1.74\n"))
        << run.err;
    // SEA ENTERPRISE sends its static report first, its position a hundred
    // messages later.
    EXPECT_NE(std::string::npos, run.out.find("AIS Nam:SEA ENTERPRISE\nMMSI:\t371255000\nCallsgn:HP6683\n"
                                              "Dest.:\tLEMMER\n"))
        << run.out;
    // 211129800 reports course 3600: not available.
    const std::size_t other = run.out.find("Name:\t211129800");
    ASSERT_NE(std::string::npos, other) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("COG:\tnot available\n", other)) << run.out;
}

} // namespace

namespace {

// One vessel replays a GPS receiver's log, which drives the scene clock,
// another an AIS receiver's log, whose reports carry no time of their own
// and take scene time. Before the GPS log's first fix the clock holds and
// the AIS log waits: the time range, of the GPS track and of the AIS
// targets, lies within the GPS log's time, whether the AIS log is
// preloaded or replayed, and whether the GPS log's first fix comes among
// the lines read at load or only many lines later.
TEST(VesselProgram, AisTargetsOfAReplayTakeTheTimeOfTheGpsReplayThatDrivesTheClock)
{
    REQUIRE_PROGRAM();
    const std::string gpsLog = testData("nmea/gp-320fw-2019-03-28.log");
    std::string noFixYet;
    for (int i = 0; i < 80; ++i) noFixYet += "$GPGSA,A,1,,,,,,,,,,,,,,,*1E\n";
    const struct {
        const char* name;
        std::string gps;
        const char* preload;
    } cases[] = {
        {"replayed", gpsLog, "0"},
        {"preloaded", gpsLog, "1"},
        {"replayed, late first fix", noFixYet + gpsLog, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.write("work/gps.log", c.gps);
        run.write("work/ais.log", testData("ais/ais-nmea.log"));
        run.write("work/scene.kyx", std::string("<KY><Object type=\"Vessel\" label=\"boat\">"
                                                "<Source type=\"gps\" filename=\"gps.log\"/></Object>"
                                                "<Object type=\"Vessel\" label=\"receiver\">"
                                                "<Source type=\"ais\" filename=\"ais.log\" preload=\"") +
                      c.preload + "\"/></Object></KY>");
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + helpers + R"(
proc watchClock {lowest} {
    set t [kytime get]
    if {$t < $lowest} {set lowest $t}
    # The targets' collection is made with the first target.
    set targets [expr {[catch {ky posable list Object.AIS_Targets} list] ? 0 : [llength $list]}]
    if {$targets < 10 || $t < 1553791530 || $t > 1600000000} {
        after 20 [list watchClock $lowest]
        return
    }
    puts "lowest: [expr {round($lowest)}]"
    kytime stop
    kytime timescale 0
    puts "start: [expr {round([kytime get])}]"
    kytime timescale 1
    puts "end: [expr {round([kytime get])}]"
    ky exit
}
whenReady {
    ky loadobject scene.kyx
    watchClock [kytime get]
}
)");
        ASSERT_EQ(run.run({}), 0) << run.out << run.err;
        long lowest = 0, start = 0, end = 0;
        ASSERT_EQ(3, std::sscanf(run.out.c_str() + run.out.find("lowest:"), "lowest: %ld\nstart: %ld\nend: %ld", &lowest,
                                 &start, &end))
            << run.out;
        // The log's fixes: 28 March 2019, 16:45:17.99 to 16:45:36.99.
        EXPECT_GE(start, 1553791517) << run.out;
        EXPECT_LE(end, 1553791537) << run.out;
        // Waiting for the first fix the clock held; it never read 1970.
        EXPECT_GT(lowest, 1500000000) << run.out;
    }
}

} // namespace

namespace {

// kytime set takes the clock from the GPS replay that drives it: scene
// time is the time set, and runs on from there on the system clock.
TEST(VesselProgram, KytimeSetTakesTheClockFromAGpsReplay)
{
    REQUIRE_PROGRAM();
    ProgramRun run;
    replayTheReceiverLog(run, R"(
    waitFor {[kytime get] > 1553791528 && [kytime get] < 1600000000} {
        puts "set: [catch {kytime set 1553791525.5} message] {$message}"
        puts "at once: [kytime get]"
        after 500 {
            puts "later: [kytime get]"
            ky exit
        }
    }
}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(std::string::npos, run.out.find("set: 0 {}\n")) << run.out;
    double atOnce = 0, later = 0;
    ASSERT_EQ(1, std::sscanf(run.out.c_str() + run.out.find("at once:"), "at once: %lf", &atOnce)) << run.out;
    ASSERT_EQ(1, std::sscanf(run.out.c_str() + run.out.find("later:"), "later: %lf", &later)) << run.out;
    EXPECT_NEAR(1553791525.5, atOnce, 0.05) << run.out;
    EXPECT_GT(later, 1553791525.8) << run.out;
    EXPECT_LT(later, 1553791527.5) << run.out;
}

} // namespace
