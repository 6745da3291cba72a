// Speed of sounding gridding: soundings per second into the tree of
// terrain tiles (each method, radius 0) and into the sounding quadtree
// (the gridding core alone: parsed numbers handed over in memory, without
// a ratio to blockmean, whose run also reads and writes files), and the
// path of a sounding stream in this process (its keyword file, the data file
// read and parsed a hundred lines a call, each sounding gridded into the
// tiles; then with the tiles' refresh of every idle cycle too), beside
// GMT's blockmean on the same soundings at the same cell size in the same
// run (from a text file and from binary doubles). Then the running
// program, as its user meets it: `ky loadobject` of a stream's keyword
// file to the count complete and its tiles drawn, beside blockmean reading
// the same text file into the same cells, the runs of the two alternating,
// at each of the program counts; and the interface while a file of the
// largest count is read, beside the same scene once it is read: frames a
// second and the view's motion with a navigation key held, and the round
// trips of the command console. Prints Markdown tables and the machine's
// load. The program needs an X display (it runs on an Xvfb of its own).
//
//     soundings_bench [--count n] [--cell g] [--idle-count n]
//                     [--program-counts n,n,...] [--runs n] [--program path] [--program-only]
//                     [--small]
//
// --small: 20,000 soundings (5,000 in idle cycles), the program on 5,000,
// one run, to check that it runs.

#include "objects/ObjectTypes.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/soundings/TarnTree.h"
#include "objects/soundings/XYZStream.h"
#include "objects/terrain/XYZPoint.h"
#include "objects/terrain/XYZPointAvg.h"

#include "testsupport/ProgramRun.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ProgramBench.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::median;
using bench::now;

struct Sounding {
    double x, y, z;
};

// A survey of parallel lines over a 2 km square, soundings in the order a
// boat records them.
std::vector<Sounding> survey(long n)
{
    std::vector<Sounding> s;
    s.reserve(static_cast<std::size_t>(n));
    unsigned v = 7;
    auto next = [&v]() {
        v = v * 1103515245u + 12345u;
        return v / 4294967296.0;
    };
    const long perLine = static_cast<long>(std::sqrt(static_cast<double>(n)));
    for (long i = 0; i < n; ++i) {
        const long line = i / perLine, along = i % perLine;
        const double x = 500000 + 2000.0 * along / perLine + next();
        const double y = 4000000 + 2000.0 * line / perLine + next();
        s.push_back({x, y, -30 - 10 * std::sin(x / 300) - 5 * std::cos(y / 200) - next()});
    }
    return s;
}

// Runs f with the error stream going nowhere (the tiles' messages).
template <class F>
void quietly(F f)
{
    bench::quietly(f, {2});
}

double tilesRate(const std::vector<Sounding>& s, const char* method, double g, double radius, double& cellsOut)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        TarnTree tree(false);
        tree.Initialize(method, g);
        double t0 = 0, t1 = 0;
        quietly([&] {
            t0 = now();
            for (const Sounding& p : s) tree.AddPoint(&p.x, radius, NAN, NAN);
            t1 = now();
        });
        cellsOut = static_cast<double>(tree.handlerCount());
        times.push_back(t1 - t0);
    }
    return static_cast<double>(s.size()) / median(times);
}

template <class Sample>
double quadtreeRate(const std::vector<Sounding>& s, double g, double& nodesOut)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        QPN_Quadtree tree(g);
        const double t0 = now();
        for (const Sounding& p : s) {
            Sample sample(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), NAN);
            tree.AddNode(sample, p.x, p.y);
        }
        times.push_back(now() - t0);
        nodesOut = static_cast<double>(tree.nodeCount());
    }
    return static_cast<double>(s.size()) / median(times);
}

// The whole path of a stream of the text file: the keyword file loaded,
// then the data read a hundred lines a call until every line is gridded;
// with idle, each call is the stream's idle cycle, in which its tiles take
// their cells from the aggregators first.
double streamRate(const std::string& dir, const std::string& data, long n, double g, bool idle)
{
    const std::string keywords = dir + "/s.sss";
    // A radius under half a cell reaches one cell, as blockmean's blocks.
    std::FILE* k = std::fopen(keywords.c_str(), "w");
    std::fprintf(k, "BEGIN SOUNDING_STREAM\nFNAME %s\nFTYPE utmxyz\nRESOLUTION %g\nRADIUS %g\nHANDLER sa\n",
                 data.c_str(), g, 0.4 * g);
    std::fclose(k);
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        XYZStream stream;
        stream.SetFilename(keywords);
        double t0 = 0, t1 = 0;
        long got = 0;
        quietly([&] {
            t0 = now();
            stream.Load();
            for (long before = -1; stream.getSoundingCount() < n && stream.getSoundingCount() != before;) {
                before = stream.getSoundingCount();
                if (idle)
                    stream.Idle(0);
                else
                    stream.LoadNext();
            }
            t1 = now();
            got = stream.getSoundingCount();
        });
        if (got != n)
            bench::sideFailed("the stream gridded " + std::to_string(got) + " of " + std::to_string(n) + " soundings");
        times.push_back(t1 - t0);
    }
    return static_cast<double>(n) / median(times);
}

void writeText(const std::vector<Sounding>& s, const std::string& text)
{
    std::FILE* t = std::fopen(text.c_str(), "w");
    for (const Sounding& p : s) std::fprintf(t, "%.3f %.3f %.3f\n", p.x, p.y, p.z);
    std::fclose(t);
}

void writeFiles(const std::vector<Sounding>& s, const std::string& text, const std::string& binary)
{
    writeText(s, text);
    std::FILE* b = std::fopen(binary.c_str(), "wb");
    std::fwrite(s.data(), sizeof(Sounding), s.size(), b);
    std::fclose(b);
}

double gmtRate(const std::string& command, std::size_t n)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        const double t0 = now();
        if (std::system(command.c_str()) != 0) return 0;
        times.push_back(now() - t0);
    }
    return static_cast<double>(n) / median(times);
}

// ---------------------------------------------------------------- the program

// The configuration's start: the ready procedure, and a guard that lets a
// slow load (an earlier build's million soundings) run for 15 minutes.
std::string readyScript()
{
    std::string script = bench::readyScript();
    const std::string guard = "after 120000 {exit 3}";
    const std::size_t at = script.find(guard);
    if (at != std::string::npos) script.replace(at, guard.size(), "after 900000 {exit 3}");
    return script;
}

// The Tcl of a program run: lastId and soundings as the tests have them,
// and the idle loop replaced by one that looks after each cycle at the
// stream's count and whether the cycle drew a frame. A frame drawn by a
// cycle that started with the count complete shows every sounding; so
// does one drawn by the cycle that completed it, when the cycle after it
// draws none (the last soundings were read before that frame was drawn,
// else the next cycle would draw them).
const char* const programProcs = R"(
proc lastId {} {
    set items [$::objframe.objects.listframe.objTree children {}]
    return [string range [lindex $items end] 3 end]
}
# The count is read from the stream's information, kept in a variable
# rather than laid out in the panel: the panel's text widget measures its
# text through the X server, a cost of the measurement, not of the load.
proc quietInfo {} {
    proc ::clearObjectInfo {} {set ::infoText ""}
    proc ::appendObjectInfo {text} {append ::infoText $text}
}
proc soundings {id} {
    set ::infoText ""
    ky tellObject $id info
    if {[regexp {Sounding count: (\d+)} $::infoText -> n]} {return $n}
    return -1
}
set ::cycles 0
set ::frames 0
set ::before 0
set ::candidate 0
set ::drawnAt 0
proc watchCycle {total} {
    incr ::cycles
    incr ::frames $::drewLowRes
    set t [clock microseconds]
    if {$::candidate} {
        set ::drawnAt [expr {$::drewLowRes ? $t : $::candidate}]
        set ::candidate 0
    }
    set n [soundings $::id]
    if {!$::drawnAt && $::drewLowRes} {
        if {$::before >= $total} {
            set ::drawnAt $t
        } elseif {$n >= $total} {
            set ::candidate $t
        }
    }
    set ::before $n
    return $::drawnAt
}
)";

// One run of the program: `ky loadobject` of the keyword file to the count
// complete and the tiles drawn, in seconds (0 when the run failed), and
// the idle cycles and frames it took.
double programLoad(const std::string& program, const std::string& data, long n, double g, long& cycles, long& frames)
{
    ProgramRun run;
    if (!program.empty()) run.binary = program;
    run.write("work/s.sss", "BEGIN SOUNDING_STREAM\nFNAME " + data + "\nFTYPE utmxyz\nRESOLUTION " + std::to_string(g) +
                                "\nRADIUS " + std::to_string(0.4 * g) + "\nHANDLER sa\n");
    run.write("kyronax/KyronaX.conf", readyScript() + programProcs + R"(
proc measure {} {
    proc ::kyIdle {} {
        $::toglPath(main) idleCallBack
        if {[watchCycle )" + std::to_string(n) + R"(]} {
            set f [open result.txt w]
            puts $f "[expr {$::drawnAt - $::t0}] $::cycles $::frames"
            close $f
            ky exit
        }
        after 5 [list after idle kyIdle]
    }
    quietInfo
    set ::t0 [clock microseconds]
    ky loadobject s.sss
    set ::id [lastId]
}
whenReady measure
)");
    if (run.run({}, 900) != 0) return 0;
    std::istringstream result(run.read("work/result.txt"));
    double us = 0;
    if (!(result >> us >> cycles >> frames)) return 0;
    return us / 1e6;
}

double blockmeanSeconds(const std::string& dir, const std::string& file, const char* region)
{
    const double t0 = now();
    if (std::system(("cd " + dir + " && gmt blockmean " + file + " " + region + " > /dev/null").c_str()) != 0) return 0;
    return now() - t0;
}

// A client of the command console on loopback.
class ConsoleClient {
public:
    explicit ConsoleClient(int port)
    {
        for (int i = 0; i < 600 && fd < 0; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                fd = s;
            } else {
                ::close(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (fd < 0) return;
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        timeval wait{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        line();
    }
    ~ConsoleClient()
    {
        if (fd >= 0) ::close(fd);
    }
    bool ok() const { return fd >= 0; }
    // Sends the command and answers its result line ("" when none came).
    std::string ask(const std::string& command)
    {
        const std::string text = command + "\n";
        if (::send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) return "";
        if (line().empty()) return "";
        return line();
    }

private:
    std::string line()
    {
        std::string l;
        for (;;) {
            const std::size_t end = pending.find('\n');
            if (end != std::string::npos) {
                l = pending.substr(0, end);
                pending.erase(0, end + 1);
                return l.empty() ? " " : l;
            }
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) return "";
            pending.append(buffer, static_cast<std::size_t>(got));
        }
    }
    int fd = -1;
    std::string pending;
};

// What one phase of the interface run shows: frames a second with the key
// held, the frames' intervals (median and 99th percentile), the view's
// steps per frame (their coefficient of variation) and speed, and the
// console's round trips (median and 99th percentile).
struct Phase {
    double fps = 0, interval = 0, interval99 = 0, stepSpread = 0, speed = 0, trip = 0, trip99 = 0;
    long frames = 0, trips = 0;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// One run of the program: the file is loaded with the right arrow key
// held, from the view the program takes for the stream, until the count is
// complete; then, from the same view and for as long, with the file read
// ("idle"). Each cycle's time, frame and the view's x are logged; a client
// pings the console all along, each answer telling the phase.
std::map<std::string, Phase> interfaceRun(const std::string& program, const std::string& data, long n, double g)
{
    ProgramRun run;
    run.console = true;
    if (!program.empty()) run.binary = program;
    const int port = freeLoopbackPort();
    run.write("work/s.sss", "BEGIN SOUNDING_STREAM\nFNAME " + data + "\nFTYPE utmxyz\nRESOLUTION " + std::to_string(g) +
                                "\nRADIUS " + std::to_string(0.4 * g) + "\nHANDLER sa\n");
    std::string conf = readyScript() + programProcs;
    conf.replace(conf.find("set ioPort 0"), 12, "set ioPort " + std::to_string(port));
    run.write("kyronax/KyronaX.conf", conf + R"(
set ::phase starting
set ::log {}
proc hold {on} {
    $::toglPath(main) keyboard 200 200 0 {} [expr {!$on}] 65363
}
proc phaseEnds {} {
    hold 0
    if {$::phase eq "reading"} {
        set ::phase settling
        set ::span [expr {[clock microseconds] - $::t0}]
        if {$::span < 2000000} {set ::span 2000000}
        after 1000 {
            ky posable set Window.main xyzphrs {*}$::view
            set ::phase idle
            set ::t0 [clock microseconds]
            hold 1
        }
    } else {
        set ::phase done
        set f [open log.txt w]
        puts $f [join $::log \n]
        close $f
        after 500 {ky exit}
    }
}
proc measure {} {
    proc ::kyIdle {} {
        $::toglPath(main) idleCallBack
        set t [clock microseconds]
        if {$::phase in {reading idle}} {
            lappend ::log "$::phase $t $::drewLowRes [lindex [ky posable get Window.main xyz] 0]"
        }
        if {$::phase eq "reading" && [incr ::k] % 5 == 0 && [soundings $::id] >= )" +
                                            std::to_string(n) + R"(} phaseEnds
        if {$::phase eq "idle" && $t - $::t0 >= $::span} phaseEnds
        after 5 [list after idle kyIdle]
    }
    quietInfo
    ky loadobject s.sss
    set ::id [lastId]
    set ::k 0
    # The view the stream gives the scene, taken in the cycles after the
    # load while the stream waits.
    ky tellObject $::id pause
    after 300 {
        set ::view [ky posable get Window.main xyzphrs]
        set ::phase reading
        set ::t0 [clock microseconds]
        ky tellObject $::id unpause
        hold 1
    }
}
whenReady measure
)");
    std::map<std::string, std::vector<double>> trips;
    std::thread client([&] {
        ConsoleClient console(port);
        if (!console.ok()) return;
        for (;;) {
            const double t0 = now();
            const std::string phase = console.ask("set ::phase");
            if (phase.empty() || phase == "done") break;
            trips[phase].push_back(now() - t0);
        }
    });
    const int status = run.run({}, 900);
    client.join();
    std::map<std::string, Phase> phases;
    if (status != 0) return phases;
    std::istringstream log(run.read("work/log.txt"));
    std::map<std::string, std::vector<std::pair<double, double>>> drawn;
    std::map<std::string, std::pair<double, double>> span;
    std::string name;
    double t = 0, x = 0;
    int drew = 0;
    while (log >> name >> t >> drew >> x) {
        auto& s = span.emplace(name, std::make_pair(t, t)).first->second;
        s.second = t;
        if (drew) drawn[name].push_back({t / 1e6, x});
    }
    for (const auto& [phaseName, frames] : drawn) {
        Phase p;
        std::vector<double> intervals, steps;
        for (std::size_t i = 1; i < frames.size(); ++i) {
            intervals.push_back(frames[i].first - frames[i - 1].first);
            steps.push_back(frames[i].second - frames[i - 1].second);
        }
        const double seconds = (span[phaseName].second - span[phaseName].first) / 1e6;
        p.frames = static_cast<long>(frames.size());
        p.fps = seconds > 0 ? (p.frames - 1) / seconds : 0;
        p.interval = percentile(intervals, 0.5);
        p.interval99 = percentile(intervals, 0.99);
        double mean = 0, square = 0;
        for (double d : steps) mean += d;
        mean /= std::max<std::size_t>(1, steps.size());
        for (double d : steps) square += (d - mean) * (d - mean);
        p.stepSpread = mean != 0 ? std::sqrt(square / std::max<std::size_t>(1, steps.size())) / std::fabs(mean) : 0;
        p.speed = seconds > 0 ? (frames.back().second - frames.front().second) / seconds : 0;
        p.trip = percentile(trips[phaseName], 0.5);
        p.trip99 = percentile(trips[phaseName], 0.99);
        p.trips = static_cast<long>(trips[phaseName].size());
        phases[phaseName] = p;
    }
    return phases;
}

// The gridding core alone: the tiles, the quadtree and the stream's calls
// made one after the other in this process, beside blockmean.
void coreRows(const std::string& dir, long count, long idleCount, double g, const char* region, bool haveGmt)
{
    const std::vector<Sounding> s = survey(count);
    const std::string text = dir + "/s.xyz", binary = dir + "/s.bin";
    writeFiles(s, text, binary);

    // The core's rows hand parsed numbers straight to the grid in memory:
    // no file read, nothing written, so no ratio stands beside blockmean,
    // which starts a process, parses its text and writes its grid.
    std::printf("| gridding | soundings | cells or nodes | soundings/s | rate / blockmean's (text) |\n"
                "|---|---|---|---|---|\n");
    const double blockText =
        haveGmt ? gmtRate("cd " + dir + " && gmt blockmean " + text + " " + region + " > /dev/null", s.size()) : 0;
    const double blockBinary =
        haveGmt ? gmtRate("cd " + dir + " && gmt blockmean -bi3d " + binary + " " + region + " > /dev/null", s.size()) : 0;
    auto row = [&](const std::string& what, double cells, double rate, long n = 0, double versus = 0) {
        const std::string made = cells > 0 ? std::to_string(static_cast<long>(cells)) : "-";
        const double base = n ? versus : blockText;
        std::printf("| %s | %ld | %s | %.3f M/s | %s |\n", what.c_str(), n ? n : count, made.c_str(), rate / 1e6,
                    base > 0 ? (std::to_string(rate / base).substr(0, 4) + "×").c_str() : "-");
    };
    auto coreRow = [&](const std::string& what, double cells, double rate) {
        std::printf("| the gridding core alone: %s | %ld | %.0f | %.3f M/s | - |\n", what.c_str(), count, cells,
                    rate / 1e6);
    };
    double cells = 0;
    for (const char* method : {"sa", "min", "s"}) {
        const double rate = tilesRate(s, method, g, 0, cells);
        coreRow(std::string("tiles \"") + method + "\", radius 0", cells, rate);
    }
    // A footprint of one cell reaches the nine cells round a sounding.
    const double weighted = tilesRate(s, "swa", g, g, cells);
    coreRow("tiles \"swa\", radius = cell", cells, weighted);
    double nodes = 0;
    double rate = quadtreeRate<XYZPointAvg>(s, g, nodes);
    coreRow("quadtree \"sa\"", nodes, rate);
    rate = quadtreeRate<XYZPoint>(s, g, nodes);
    coreRow("quadtree \"s\"", nodes, rate);
    rate = streamRate(dir, "s.xyz", count, g, false);
    row("stream \"sa\": file read, parsed, gridded", 0, rate);
    if (haveGmt && (blockText <= 0 || blockBinary <= 0)) bench::sideFailed("gmt blockmean failed");
    if (haveGmt) {
        row("gmt blockmean, text file", 0, blockText);
        row("gmt blockmean, binary doubles", 0, blockBinary);
    }
    // Each idle cycle also refreshes every tile so far: a smaller file of
    // the same survey's first soundings, beside blockmean on that file.
    idleCount = std::min(idleCount, count);
    const std::vector<Sounding> first(s.begin(), s.begin() + idleCount);
    const std::string smallText = dir + "/first.xyz", smallBinary = dir + "/first.bin";
    writeFiles(first, smallText, smallBinary);
    const double smallBlock =
        haveGmt ? gmtRate("cd " + dir + " && gmt blockmean " + smallText + " " + region + " > /dev/null", first.size()) : 0;
    rate = streamRate(dir, "first.xyz", idleCount, g, true);
    row("stream \"sa\" in idle cycles, tiles refreshed", 0, rate, idleCount, smallBlock);
    if (haveGmt) row("gmt blockmean, text file", 0, smallBlock, idleCount, smallBlock);
}

// The running program beside blockmean at each count, then the interface
// while the largest file is read and once it is read.
void programRows(const std::string& dir, const std::vector<long>& counts, int runs, double g, const char* region,
                 bool haveGmt, const std::string& program)
{
    if (!ProgramRun::available()) {
        bench::sideFailed("The program cannot run here: " + ProgramRun::missing());
        return;
    }
    std::printf("\nThe program: `ky loadobject` of the stream's keyword file (\"sa\", a radius of 0.4 cells) to the "
                "count complete and the tiles drawn, beside blockmean reading the same text file into the same cells; "
                "medians of %d runs, the two taking turns at going first.\n\n",
                runs);
    std::printf("| soundings | program: load to tiles drawn | idle cycles | frames | gmt blockmean, text file | program / blockmean |\n"
                "|---|---|---|---|---|---|\n");
    for (long n : counts) {
        const std::string file = dir + "/program" + std::to_string(n) + ".xyz";
        writeText(survey(n), file);
        std::vector<double> ours, theirs, cycles, frames;
        for (int run = 0; run < runs; ++run) {
            auto oursOnce = [&] {
                long c = 0, f = 0;
                const double seconds = programLoad(program, file, n, g, c, f);
                if (seconds > 0) {
                    ours.push_back(seconds);
                    cycles.push_back(static_cast<double>(c));
                    frames.push_back(static_cast<double>(f));
                }
            };
            auto theirsOnce = [&] {
                if (haveGmt) theirs.push_back(blockmeanSeconds(dir, file, region));
            };
            if (run % 2) {
                oursOnce();
                theirsOnce();
            } else {
                theirsOnce();
                oursOnce();
            }
        }
        if (ours.empty()) {
            std::printf("| %ld | the program did not finish | - | - | - | - |\n", n);
            bench::sideFailed("the program did not finish the load of " + std::to_string(n) + " soundings");
            continue;
        }
        const double a = median(ours), b = theirs.empty() ? 0 : median(theirs);
        char blockmean[32] = "-", ratio[32] = "-";
        if (b > 0) {
            std::snprintf(blockmean, sizeof blockmean, "%.3f s", b);
            std::snprintf(ratio, sizeof ratio, "%.2f×", a / b);
        }
        std::printf("| %ld | %.3f s | %.0f | %.0f | %s | %s |\n", n, a, median(cycles), median(frames), blockmean, ratio);
    }

    const long n = *std::max_element(counts.begin(), counts.end());
    const std::string file = dir + "/program" + std::to_string(n) + ".xyz";
    std::map<std::string, std::vector<Phase>> all;
    for (int run = 0; run < runs; ++run)
        for (const auto& [name, phase] : interfaceRun(program, file, n, g)) all[name].push_back(phase);
    std::printf("\nThe interface with the right arrow key held, while the file of %ld soundings is read and then, from "
                "the same view for as long (at least 2 s), with the file read; the console pinged all along; medians of "
                "%d runs.\n\n",
                n, runs);
    std::printf("| scene | frames/s | frame interval | 99th percentile | spread of the view's steps | view speed (units/s) | console "
                "round trip | 99th percentile | round trips |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const char* name : {"reading", "idle"}) {
        const auto found = all.find(name);
        if (found == all.end()) {
            bench::sideFailed(std::string("the interface run gave no figures of the phase ") + name);
            continue;
        }
        auto med = [&](double Phase::*field) {
            std::vector<double> v;
            for (const Phase& p : found->second) v.push_back(p.*field);
            return median(v);
        };
        std::vector<double> tripCounts;
        for (const Phase& p : found->second) tripCounts.push_back(static_cast<double>(p.trips));
        std::printf("| %s | %.1f | %.1f ms | %.1f ms | %.1f %% | %.3g | %.1f ms | %.1f ms | %.0f |\n",
                    std::string(name) == "reading" ? "file being read" : "file read", med(&Phase::fps),
                    1e3 * med(&Phase::interval), 1e3 * med(&Phase::interval99), 100 * med(&Phase::stepSpread),
                    med(&Phase::speed), 1e3 * med(&Phase::trip), 1e3 * med(&Phase::trip99), median(tripCounts));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The objects register for picking, as in the program: the test
    // support installs the input layer before main.
    const bool small = bench::smallSize(argc, argv);
    long count = small ? 20000 : 1000000, idleCount = small ? 5000 : 100000;
    double g = 2.0;
    std::vector<long> programCounts = small ? std::vector<long>{5000} : std::vector<long>{10000, 100000, 1000000};
    int runs = small ? 1 : 3;
    std::string program;
    bool programOnly = false;
    bench::Options()
        .value("--count", "n", "soundings gridded in this process", [&](const char* v) { count = std::atol(v); })
        .value("--cell", "g", "the cell size", [&](const char* v) { g = std::atof(v); })
        .value("--idle-count", "n", "soundings gridded in idle cycles", [&](const char* v) { idleCount = std::atol(v); })
        .value("--program-counts", "n,...", "soundings of the program's files",
               [&](const char* v) { programCounts = bench::numbers<long>(v); })
        .value("--runs", "n", "runs of the program's rows", [&](const char* v) { runs = std::max(1, std::atoi(v)); })
        // The runs start it from a folder of their own.
        .value("--program", "path", "the program run (this build's by default)",
               [&](const char* v) { program = boost::filesystem::absolute(v).string(); })
        .flag("--program-only", "only the program's rows", [&] { programOnly = true; })
        .take(argc, argv);
    installObjectTypes();
    const std::string dir = "/tmp/soundings_bench_" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    char region[160];
    std::snprintf(region, sizeof region, "-R499900/502100/3999900/4002100 -I%g -r", g);
    const bool haveGmt = std::system("command -v gmt > /dev/null 2>&1") == 0;
    if (!haveGmt) bench::sideFailed("gmt is not installed: no blockmean rows");
    if (!programOnly) coreRows(dir, count, idleCount, g, region, haveGmt);
    if (bench::givenProgramsStart({program}))
        programRows(dir, programCounts, runs, g, region, haveGmt, program);
    std::printf("\n%s\n", bench::loadAverage().c_str());
    std::system(("rm -rf " + dir).c_str());
    return bench::exitStatus();
}


