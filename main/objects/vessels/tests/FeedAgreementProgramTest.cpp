// The same sentences given to the real program three ways (preloaded
// from a file, replayed from it, and live over a loopback UDP port) show
// the same vessel, and the same AIS targets, at the same scene times:
// their poses, headings, courses and speeds.
#include "testsupport/NmeaSentence.h"
#include "testsupport/ProgramRun.h"

#include "kyrx/geo/Projection.h"
#include "kyrx/io/IPSocket.h"
#include "kyrx/io/UDPSocket.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum Mode { preloaded, replayed, live };
const char* const modeNames[] = {"preloaded", "replayed", "live"};

// What the program shows of a vessel: its position, its heading, and the
// course and speed of its course made good (the pose's heading and scale).
struct Shown {
    double x = NAN, y = NAN, heading = NAN, course = NAN, speed = NAN;
};

bool same(double a, double b, double tolerance)
{
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) <= tolerance;
}

bool sameAngle(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d) <= 1e-4;
}

std::string describe(const Shown& s)
{
    char text[160];
    std::snprintf(text, sizeof text, "(%.3f, %.3f) heading %.3f course %.3f speed %.3f", s.x, s.y, s.heading, s.course,
                  s.speed);
    return text;
}

// Where two shown states differ, or empty when they agree.
std::string differences(const Shown& a, const Shown& b)
{
    std::string d;
    if (!same(a.x, b.x, 1e-6) || !same(a.y, b.y, 1e-6)) d += " position";
    if (!sameAngle(a.heading, b.heading)) d += " heading";
    if (!sameAngle(a.course, b.course)) d += " course";
    if (!same(a.speed, b.speed, 1e-4)) d += " speed";
    return d.empty() ? d : d + ": " + describe(a) + " against " + describe(b);
}

// The lines "<key> <time or name> x y heading course speed" of a run, the
// last of each time or name.
std::map<std::string, Shown> shownLines(const std::string& out, const std::string& key)
{
    std::map<std::string, Shown> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, at;
        Shown s;
        std::string v[5];
        if (!(words >> first >> at >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]) || first != key) continue;
        double* to[5] = {&s.x, &s.y, &s.heading, &s.course, &s.speed};
        for (int i = 0; i < 5; ++i) *to[i] = std::strtod(v[i].c_str(), nullptr);
        found[at] = s;
    }
    return found;
}

std::string testData(const std::string& relative)
{
    std::ifstream in((boost::filesystem::path(KYRX_TESTDATA) / relative).string(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The Tcl of the runs: the idle loop stopped, so that each cycle is run
// by hand; shown answers what the program shows of a vessel.
const std::string drivenScript = R"(
proc shown {name} {
    set cmg $name.courseMadeGood
    return "[ky posable get $name xy] [ky posable get $name h] [ky posable get $cmg h] [ky posable get $cmg s]"
}
proc cycle {} { $::toglPath(main) idleCallBack }
# Tells the sender how many cycles have run.
proc counted {n} {
    set f [open cycles.tmp w]
    puts $f $n
    close $f
    file rename -force cycles.tmp cycles
}
proc finish {} {
    ky exit
    cycle
}
)";

// The script of a run that loads the scene: preloaded, it sets the
// clock to each time and shows the vessel there; replayed, it runs the
// cycles and shows the vessel after each; live, it says it is ready, and
// runs cycles until the sender has sent everything, and some more.
std::string runScript(Mode mode, const std::string& show, int cycles, const std::vector<std::string>& times = {})
{
    std::string script = "whenReady {\n    proc ::kyIdle {} {}\n    ky loadobject scene.kyx\n";
    if (mode == preloaded) {
        script += "    kytime stop\n    foreach t {";
        for (const std::string& t : times) script += t + " ";
        script += "} {\n        kytime set $t\n        cycle\n        cycle\n        " + show + "\n    }\n";
    } else if (mode == replayed) {
        script += "    for {set i 0} {$i < " + std::to_string(cycles) + "} {incr i} {\n        cycle\n        " + show +
            "\n    }\n";
    } else {
        script += "    for {set i 0} {$i < 20000 && ![file exists sent]} {incr i} {\n        cycle\n        " + show +
            "\n        counted $i\n    }\n    for {set i 0} {$i < " + std::to_string(cycles) +
            "} {incr i} {\n        cycle\n        " + show + "\n    }\n";
    }
    return script + "    finish\n}\n";
}

// The count of cycles the program has run, as it last said (-1 before).
int cyclesRun(const ProgramRun& run)
{
    std::ifstream in(run.path("work/cycles"));
    int n = -1;
    return in >> n ? n : -1;
}

// Runs the program; live, a thread of the test sends each datagram to its
// port once the program has run a whole cycle since the one before, so
// that each comes in a cycle of its own and none waits for long.
void runMode(ProgramRun& run, Mode mode, int port, const std::vector<std::string>& datagrams)
{
    std::thread sender;
    if (mode == live)
        sender = std::thread([&run, port, &datagrams] {
            kyrx::UDPSocket socket;
            const kyrx::IPSocket::Address to("LOOPBACK", port);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            int after = 0;
            for (const std::string& d : datagrams) {
                while (cyclesRun(run) < after + 2 && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                socket.SendTo(d, to);
                after = cyclesRun(run);
            }
            run.write("work/sent", "");
        });
    const int status = run.run({}, 90);
    if (sender.joinable()) sender.join();
    ASSERT_EQ(0, status) << run.out.substr(0, 2000) << run.err.substr(0, 2000);
}

std::string sourceElement(const std::string& type, Mode mode, int port, const std::string& file)
{
    if (mode == live) return "<Source type=\"" + type + "\" udp=\"1\" port=\"" + std::to_string(port) + "\"/>";
    return "<Source type=\"" + type + "\" filename=\"" + file + "\" preload=\"" + (mode == preloaded ? "1" : "0") +
        "\"/>";
}

// ---------------------------------------------------------------------------
// GPS logs

// 4 July 2010, 00:00 UTC.
const double logDay = 1278201600;

std::string timeOfDay(double t)
{
    const double s = t - logDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%05.2f", static_cast<int>(s / 3600), static_cast<int>(s / 60) % 60,
                  std::fmod(s, 60.0));
    return text;
}

std::string degreesMinutes(double degrees, int width, char positive, char negative)
{
    const double a = std::fabs(degrees);
    const int whole = static_cast<int>(a);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%08.5f,%c", width, whole, (a - whole) * 60.0, degrees < 0 ? negative : positive);
    return text;
}

std::string gga(double t, double lat, double lon)
{
    return nmeaSentence("$GPGGA," + timeOfDay(t) + "," + degreesMinutes(lat, 2, 'N', 'S') + "," +
                            degreesMinutes(lon, 3, 'E', 'W') + ",1,08,0.9,10.0,M,46.9,M,,",
                        false);
}

std::string gll(double t, double lat, double lon)
{
    return nmeaSentence("$GPGLL," + degreesMinutes(lat, 2, 'N', 'S') + "," + degreesMinutes(lon, 3, 'E', 'W') + "," +
                            timeOfDay(t) + ",A,A",
                        false);
}

std::string zda(double t) { return nmeaSentence("$GPZDA," + timeOfDay(t) + ",04,07,2010,00,00", false); }

std::string vtg(double course, double knots)
{
    char text[64];
    std::snprintf(text, sizeof text, "$GPVTG,%.1f,T,,M,%.2f,N,,K,A", course, knots);
    return nmeaSentence(text, false);
}

std::string hdt(double heading)
{
    char text[32];
    std::snprintf(text, sizeof text, "$GPHDT,%.1f,T", heading);
    return nmeaSentence(text, false);
}

std::string timeKey(double t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", t);
    return text;
}

// A GPS log: the sentences that come together (a datagram each when sent
// live, a line each in the file after the file's comment lines), the
// times of its fixes, and what the vessel shows at each (where the log
// says it: the position of the time's last fix, and its heading, course
// and speed once known).
struct GpsLog {
    GpsLog(const std::string& name, const std::string& comments = "") : name(name), comments(comments) {}
    std::string name;
    std::string comments;
    std::vector<std::vector<std::string>> together;
    std::vector<double> times;
    int utmZone = 32;
    std::map<std::string, std::pair<double, double>> position;
    std::map<std::string, Shown> motion;
    /// A log of one fix has no time range the clock can be set within.
    bool preloadable = true;
};

std::string sixtyComments()
{
    std::string text;
    for (int i = 0; i < 60; ++i) text += "# recorded on board, line " + std::to_string(i) + "\n";
    return text;
}

std::vector<GpsLog> gpsLogs()
{
    std::vector<GpsLog> logs;
    const double start = logDay + 12 * 3600 + 35 * 60;
    {
        // Each second a ZDA, a GLL and a GGA, the vessel going north.
        GpsLog log{"ZdaGllGgaEachSecond", sixtyComments()};
        for (int i = 0; i < 11; ++i) {
            const double t = start + i, lat = 48.1 + 0.0001 * i, lon = 11.5;
            log.together.push_back({zda(t), gll(t, lat, lon), gga(t, lat, lon)});
            log.times.push_back(t);
            log.position[timeKey(t)] = {lat, lon};
        }
        logs.push_back(log);
    }
    {
        // A fix a second at 10 knots on a course of 30 degrees, heading 40
        // and turning a degree a second: a GGA, then the VTG and HDT of its
        // second.
        GpsLog log{"AFixASecondAtTenKnots", sixtyComments()};
        log.together.push_back({zda(start - 1)});
        const double metres = 10 * 0.5144444;
        for (int i = 0; i < 12; ++i) {
            const double t = start + i;
            const double lat = 48.1 + i * metres * std::cos(M_PI / 6) / 111200.0;
            const double lon = 11.5 + i * metres * std::sin(M_PI / 6) / (111200.0 * std::cos(48.1 * M_PI / 180));
            log.together.push_back({gga(t, lat, lon), vtg(30, 10), hdt(40 + i)});
            log.times.push_back(t);
            log.position[timeKey(t)] = {lat, lon};
            // The heading a fix is recorded with is the one known at its
            // fix: that of the HDT before it.
            if (i > 0) log.motion[timeKey(t)] = Shown{NAN, NAN, 40.0 + i - 1, 30, 10 * metres};
        }
        logs.push_back(log);
    }
    {
        // Two fixes a second at the same time, 50 m apart: the second is
        // where the vessel is at that time.
        GpsLog log{"TwoFixesAtOneTime", sixtyComments()};
        for (int i = 0; i < 8; ++i) {
            const double t = start + i, lat = 48.1 + 0.0001 * i, lon = 11.5;
            const double east = lon + 50 / (111200.0 * std::cos(48.1 * M_PI / 180));
            log.together.push_back({zda(t), gga(t, lat, lon), gga(t, lat, east)});
            log.times.push_back(t);
            log.position[timeKey(t)] = {lat, east};
        }
        logs.push_back(log);
    }
    {
        // One fix alone after the comment lines.
        GpsLog log{"OneFix", sixtyComments()};
        log.together.push_back({zda(start), nmeaSentence("$GPGSA,A,1,,,,,,,,,,,,,,,", false), gga(start, 48.1, 11.5)});
        log.times.push_back(start);
        log.position[timeKey(start)] = {48.1, 11.5};
        log.preloadable = false;
        logs.push_back(log);
    }
    {
        // The public log of a receiver standing, then moving in a car
        // 1.9 km away at an earlier time of the day: the time runs back,
        // and the fixes of the second recording come at the time of the
        // first's last, where the last of them is the vessel's place.
        GpsLog log{"APublicLogOfTwoRecordings"};
        std::string lastFix;
        for (const std::string& line : linesOf(testData("nmea/bt451.log"))) {
            if (line.empty() || line[0] == '#') {
                log.comments += line + "\n";
                continue;
            }
            log.together.push_back({line});
            if (line.compare(0, 6, "$GPGGA") == 0) lastFix = line;
        }
        // 9 December 2009, 15:25:05 to 15:25:08.5 UTC, a fix each half
        // second.
        for (int i = 0; i < 8; ++i) log.times.push_back(1260372305.0 + 0.5 * i);
        log.utmZone = 34;
        // $GPGGA,143308.00,5546.81975,N,02334.70604,E,...
        const double lat = 55 + std::atof(lastFix.substr(19, 8).c_str()) / 60;
        const double lon = 23 + std::atof(lastFix.substr(33, 8).c_str()) / 60;
        log.position[timeKey(log.times.back())] = {lat, lon};
        logs.push_back(log);
    }
    return logs;
}

void PrintTo(const GpsLog& log, std::ostream* out) { *out << log.name; }

class GpsFeeds : public ::testing::TestWithParam<GpsLog> {};

// At every time of its fixes, the vessel stands at its history's pose for
// that time, with the heading, course and speed of the history there,
// whether the log is preloaded, replayed or heard live: where two fixes
// share a time, at the second.
TEST_P(GpsFeeds, ShowTheVesselTheSameWayAtEveryTimeOfItsFixes)
{
    REQUIRE_PROGRAM();
    const GpsLog& log = GetParam();
    std::string file = log.comments;
    std::vector<std::string> datagrams;
    int lines = 0;
    for (const std::vector<std::string>& group : log.together) {
        std::string datagram;
        for (const std::string& sentence : group) {
            file += sentence + "\r\n";
            datagram += sentence + "\r\n";
            ++lines;
        }
        datagrams.push_back(datagram);
    }
    std::vector<std::string> times;
    for (double t : log.times) times.push_back(timeKey(t));
    const std::string show = "puts \"at [format %.3f [kytime get]] [shown Object.boat]\"";
    std::map<std::string, Shown> seen[3];
    for (Mode mode : {preloaded, replayed, live}) {
        if (mode == preloaded && !log.preloadable) continue;
        SCOPED_TRACE(modeNames[mode]);
        ProgramRun run;
        const int port = freeLoopbackUdpPorts(1)[0];
        run.write("work/gps.nmea", file);
        run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"boat\">" +
                                        sourceElement("gps", mode, port, "gps.nmea") + "</Object></KY>");
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + drivenScript +
                                              runScript(mode, show, mode == live ? 30 : lines + 80, times));
        runMode(run, mode, port, datagrams);
        seen[mode] = shownLines(run.out, "at");
    }
    const kyrx::geo::Projection utm = kyrx::geo::UTMProjection(log.utmZone, true);
    for (const std::string& t : times) {
        SCOPED_TRACE("at " + t);
        const Shown* reference = nullptr;
        for (Mode mode : {preloaded, replayed, live}) {
            if (mode == preloaded && !log.preloadable) continue;
            auto at = seen[mode].find(t);
            if (at == seen[mode].end()) {
                ADD_FAILURE() << modeNames[mode] << " never showed the time";
                continue;
            }
            const Shown& s = at->second;
            auto fix = log.position.find(t);
            if (fix != log.position.end()) {
                const kyrx::Point<double> p = utm(fix->second.first, fix->second.second, 0);
                EXPECT_NEAR(p[0], s.x, 0.6) << modeNames[mode];
                EXPECT_NEAR(p[1], s.y, 0.6) << modeNames[mode];
            }
            auto motion = log.motion.find(t);
            if (motion != log.motion.end()) {
                EXPECT_TRUE(sameAngle(motion->second.heading, s.heading)) << modeNames[mode] << " " << describe(s);
                EXPECT_TRUE(sameAngle(motion->second.course, s.course)) << modeNames[mode] << " " << describe(s);
                EXPECT_NEAR(motion->second.speed, s.speed, 0.01) << modeNames[mode] << " " << describe(s);
            }
            if (!reference)
                reference = &s;
            else
                EXPECT_EQ("", differences(s, *reference)) << modeNames[mode];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Logs, GpsFeeds, ::testing::ValuesIn(gpsLogs()),
                         [](const ::testing::TestParamInfo<GpsLog>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// AIS logs

struct AisLog {
    std::string name;
    std::string file;
};

std::string report(unsigned mmsi, double lon, double lat, unsigned speed, unsigned course, unsigned heading)
{
    return nmeaSentence("!AIVDM,1,1,,A," + aisPositionReport(mmsi, lon, lat, speed, course, heading) + ",0", false);
}

std::vector<AisLog> aisLogs()
{
    // Ships whose heading and course differ, one reported twice 55 m
    // apart, one without a heading (its course stands in), one without a
    // course or a speed; comment lines between the reports.
    std::string made = sixtyComments();
    const std::string gap = "#\n#\n#\n#\n#\n";
    made += report(211000001, 10.0, 54.0, 100, 2000, 20) + "\n" + gap;
    made += report(211000002, 10.01, 54.0, 50, 900, 511) + "\n" + gap;
    made += report(211000001, 10.0, 54.0005, 100, 2010, 21) + "\n" + gap;
    made += report(211000003, 10.02, 54.0, 1023, 3600, 511) + "\n" + gap;
    made += report(211000004, 10.03, 54.0, 123, 2065, 351) + "\n" + gap;
    return {{"ShipsOfAllKinds", made}, {"APublicReceiverLog", testData("ais/ais-nmea.log")},
            {"ThePublicSampleLog", testData("ais/sample.aivdm")}};
}

void PrintTo(const AisLog& log, std::ostream* out) { *out << log.name; }

class AisFeeds : public ::testing::TestWithParam<AisLog> {};

// Every target shows its last report: its position, its true heading (the
// course where it has none), and the course and speed it reported, the
// same whether the log is preloaded, replayed or heard live. Replayed, the
// scene clock runs on with the system clock through the reports, never
// back.
TEST_P(AisFeeds, ShowTheSameTargetsWithTheirLastReports)
{
    REQUIRE_PROGRAM();
    const AisLog& log = GetParam();
    const std::vector<std::string> lines = linesOf(log.file);
    std::vector<std::string> datagrams;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] == '!') datagrams.push_back(line + "\r\n");
    const std::string targets = R"(
proc targets {} {
    foreach t [ky posable list Object.AIS_Targets] {
        set mmsi [lindex [split $t .] end]
        puts "target $mmsi [shown Object.AIS_Targets.$mmsi]"
    }
})";
    const std::string clock = "puts \"clock [format %.3f [kytime get]] [clock milliseconds]\"";
    std::map<std::string, Shown> seen[3];
    std::string replayOut, errors[3];
    for (Mode mode : {preloaded, replayed, live}) {
        SCOPED_TRACE(modeNames[mode]);
        ProgramRun run;
        const int port = freeLoopbackUdpPorts(1)[0];
        run.write("work/ais.log", log.file);
        run.write("work/scene.kyx", "<KY><Object type=\"Vessel\" label=\"receiver\">" +
                                        sourceElement("ais", mode, port, "ais.log") + "</Object></KY>");
        std::string script = runScript(mode, clock, mode == live ? 30 : static_cast<int>(lines.size()) + 30, {"0"});
        if (mode == preloaded) script = "whenReady {\n    proc ::kyIdle {} {}\n    ky loadobject scene.kyx\n    cycle\n    finish\n}\n";
        script.replace(script.rfind("    finish"), 10, "    targets\n    finish");
        run.write("kyronax/KyronaX.conf", whenReadyScript(300) + drivenScript + targets + "\n" + script);
        runMode(run, mode, port, datagrams);
        seen[mode] = shownLines(run.out, "target");
        errors[mode] = run.err.substr(0, 3000);
        if (mode == replayed) replayOut = run.out;
    }
    ASSERT_FALSE(seen[preloaded].empty());
    for (Mode mode : {replayed, live}) {
        SCOPED_TRACE(modeNames[mode]);
        EXPECT_EQ(seen[preloaded].size(), seen[mode].size());
        int agree = 0;
        for (const auto& target : seen[preloaded]) {
            auto other = seen[mode].find(target.first);
            if (other == seen[mode].end()) {
                ADD_FAILURE() << target.first << " is missing\n" << errors[mode];
                continue;
            }
            const std::string d = differences(other->second, target.second);
            EXPECT_EQ("", d) << target.first;
            if (d.empty()) ++agree;
        }
        EXPECT_EQ(static_cast<int>(seen[preloaded].size()), agree);
    }
    // The replay's clock: from cycle to cycle it goes on as the system
    // clock does.
    std::istringstream out(replayOut);
    double firstTime = NAN, lastTime = NAN, firstWall = NAN, lastWall = NAN;
    int backwards = 0;
    for (std::string line; std::getline(out, line);) {
        double t, wall;
        if (std::sscanf(line.c_str(), "clock %lf %lf", &t, &wall) != 2) continue;
        if (std::isnan(firstTime)) {
            firstTime = t;
            firstWall = wall;
        } else if (t < lastTime) {
            ++backwards;
        }
        lastTime = t;
        lastWall = wall;
    }
    ASSERT_FALSE(std::isnan(firstTime)) << replayOut.substr(0, 2000);
    EXPECT_EQ(0, backwards);
    EXPECT_GT(lastTime - firstTime, 0.8 * (lastWall - firstWall) / 1000.0)
        << "the clock went " << lastTime - firstTime << " s in " << (lastWall - firstWall) / 1000.0 << " s";
}

INSTANTIATE_TEST_SUITE_P(Logs, AisFeeds, ::testing::ValuesIn(aisLogs()),
                         [](const ::testing::TestParamInfo<AisLog>& info) { return info.param.name; });

} // namespace
