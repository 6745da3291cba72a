// The pace of the running program's idle cycle, in three parts:
//
// - idle: the program's own CPU time while nothing happens, with no scene,
//   a chart cell of 100,000 features, 10,000 AIS targets and 100,000 texts
//   (charts_bench's cell, feeds_bench's ships and mass_bench's texts);
// - moving: the view turning (Shift and Left held, through the window's
//   keyboard subcommand) over the example harbour: `ky ping` round trips
//   from one client, beside the minimal Tcl server of console_bench asked
//   as long while the view still turns (the two taking turns at going
//   first), and the frames the view draws a second with and without the
//   round trips;
// - newobject: 1,000 and 10,000 `ky newobject` calls over the console, one
//   round trip each, in a scene of 10,000 texts: the time a call.
//
//     idle_bench [--parts idle,moving,newobject] [--runs n] [--seconds s]
//                [--chart n] [--ships n] [--texts n] [--calls 1000,10000]
//                [--call-limit s] [--program path] [--before path] [--small]
//
// --small: one run of each part on a chart cell of 300 features, 20 ships,
// 300 texts and 20 and 200 calls in a scene of 100 texts, half a second a
// figure: a check that it runs to its end, whose figures mean nothing.
//
// With --before, a second build is run beside this one, the two taking
// turns run by run. Prints Markdown tables (medians of the runs) and the
// machine's load. Needs an X display (Xvfb is fine).

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ConsoleClient.h"
#include "ProgramBench.h"
#include "SceneFiles.h"
#include "testsupport/ProgramRun.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using bench::median;
using bench::now;

// The configuration of every run: frames counted as the idle loop draws
// them, and a wait until the view has drawn and refined what it shows.
const char* const configuration = R"(
set ::frames 0
proc countFrames {} {
    if {[info exists ::toglPath(main)] && [winfo exists $::toglPath(main)] &&
        [llength [info commands kyIdle]] && ![llength [info commands kyIdleCycle]]} {
        rename kyIdle kyIdleCycle
        proc kyIdle {} {
            kyIdleCycle
            if {$::drewLowRes} { incr ::frames }
        }
    } else {
        after 50 countFrames
    }
}
countFrames
proc pause {ms} {
    set ::paused 0
    after $ms {set ::paused 1}
    vwait ::paused
}
proc settle {} {
    set quiet 0
    set last -1
    for {set i 0} {$i < 480 && $quiet < 6} {incr i} {
        pause 250
        if {$::highResMutexHolder == 0 && $::frames == $last} { incr quiet } else { set quiet 0 }
        set last $::frames
    }
}
proc turn {up} {
    set w $::toglPath(main)
    $w keyboard 20 20 0 {} $up 65505
    $w keyboard 20 20 1 {} $up 65361
}
)";

// One run of a build, with its console, until finish.
class Program {
public:
    Program(const std::string& binary, const std::vector<std::string>& files)
    {
        run.console = true;
        if (!binary.empty()) run.binary = binary;
        port = freeLoopbackPort();
        run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + configuration);
        thread = std::thread([this, files] { status = run.run(files, 1800); });
        try {
            client = bench::connectTo(port);
            if (!client) throw std::runtime_error("the program's console did not answer");
            // A large scene takes its time to load and to settle.
            client->socket.SetOption(kyrx::Socket::ReceiveTimeout, 600);
            pid = std::atol(ask("pid").c_str());
            // The interface is up and its loop counts frames.
            ask("while {![llength [info commands kyIdleCycle]]} { pause 50 }");
        } catch (...) {
            // No destructor runs for a half-made run: end the program here.
            stop();
            throw;
        }
    }
    ~Program() { stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Asks the program to end and waits for it.
    void stop()
    {
        try {
            if (client) client->socket.Send(std::string("ky exit\n"));
        } catch (const std::exception&) {
        }
        if (thread.joinable()) thread.join();
    }

    /// The result of a command; a failing one throws.
    std::string ask(const std::string& command)
    {
        client->socket.Send(command + "\n");
        const std::string code = client->readLine();
        std::string result = client->readLine();
        result.pop_back();
        if (code != "0\n") throw std::runtime_error(command + ": " + result);
        return result;
    }

    ProgramRun run;
    int port = 0;
    int status = -1;
    long pid = 0;
    std::thread thread;
    std::unique_ptr<bench::Client> client;
};

// A build, and its figures.
struct Side {
    std::string name;
    std::string binary;
};

// Round trips of `ky ping` for the seconds: the rate, the median and the
// 99th percentile.
struct Trips {
    double rate = 0, middle = 0, slow = 0;
};

Trips pingFor(bench::Client& client, double seconds)
{
    const std::string ping = "ky ping\n", pong = "0\npong\n";
    std::vector<double> each;
    const double start = now();
    while (now() - start < seconds) {
        const double t = now();
        client.socket.Send(ping);
        if (client.read(pong.size()) != pong) throw std::runtime_error("wrong answer");
        each.push_back(now() - t);
    }
    Trips trips;
    trips.rate = each.size() / (now() - start);
    std::sort(each.begin(), each.end());
    trips.middle = each[each.size() / 2];
    trips.slow = each[each.size() * 99 / 100];
    return trips;
}

struct Scene {
    std::string name;
    std::vector<std::string> files;
};

void idlePart(const std::vector<Side>& sides, const std::vector<Scene>& scenes, int runs, double seconds)
{
    std::printf("The program's CPU time while nothing happens, %g s a run, once the view has drawn and refined "
                "what it shows; load before: %s\n\n",
                seconds, bench::loadAverages().c_str());
    std::printf("| scene |");
    for (const Side& side : sides) std::printf(" %s |", side.name.c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < sides.size(); ++i) std::printf("---|");
    std::printf("\n");
    for (const Scene& scene : scenes) {
        std::vector<std::vector<double>> shares(sides.size());
        for (int r = 0; r < runs; ++r)
            for (std::size_t k = 0; k < sides.size(); ++k) {
                // The sides take turns at going first.
                const std::size_t s = (k + r) % sides.size();
                try {
                    Program program(sides[s].binary, {});
                    for (const std::string& file : scene.files) program.ask("ky loadobject {" + file + "}");
                    program.ask("settle");
                    shares[s].push_back(bench::coreShare(program.pid, seconds));
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "idle_bench: %s, %s: %s\n", sides[s].name.c_str(), scene.name.c_str(), e.what());
                }
            }
        std::printf("| %s |", scene.name.c_str());
        for (const auto& s : shares)
            if (s.empty())
                std::printf(" did not run |");
            else
                std::printf(" %.1f%% |", 100 * median(s));
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\nmedians of %d runs; load after: %s\n\n", runs, bench::loadAverages().c_str());
}

void movingPart(const std::vector<Side>& sides, const std::string& harbour, int runs, double seconds)
{
    std::printf("The view turning over the harbour, %g s of round trips a run beside the minimal Tcl server; load "
                "before: %s\n\n",
                seconds, bench::loadAverages().c_str());
    const int tclPort = freeLoopbackPort();
    const pid_t tcl = bench::startMinimalServer(tclPort);
    std::unique_ptr<bench::Client> toTcl = bench::connectTo(tclPort);
    if (!toTcl) {
        std::fprintf(stderr, "idle_bench: the minimal server did not answer\n");
        bench::stopMinimalServer(tcl);
        return;
    }
    struct Figures {
        std::vector<double> rate, middle, slow, alone, loaded;
    };
    std::vector<Figures> figures(sides.size());
    Figures minimal;
    for (int r = 0; r < runs; ++r)
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t s = (k + r) % sides.size();
            try {
                Program program(sides[s].binary, {harbour});
                program.ask("settle");
                program.ask("turn 0");
                program.ask("pause 1000");
                Figures& f = figures[s];
                // Frames a second while only the view moves.
                double t = now();
                long before = std::atol(program.ask("set ::frames").c_str());
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                f.alone.push_back((std::atol(program.ask("set ::frames").c_str()) - before) / (now() - t));
                // And while a client asks as fast as it is answered; the
                // minimal server is asked as long while the view still
                // moves, the two taking turns at going first.
                auto theirs = [&] {
                    const Trips trips = pingFor(*toTcl, seconds);
                    minimal.rate.push_back(trips.rate);
                    minimal.middle.push_back(trips.middle);
                    minimal.slow.push_back(trips.slow);
                };
                if (r % 2) theirs();
                t = now();
                before = std::atol(program.ask("set ::frames").c_str());
                const Trips trips = pingFor(*program.client, seconds);
                f.loaded.push_back((std::atol(program.ask("set ::frames").c_str()) - before) / (now() - t));
                f.rate.push_back(trips.rate);
                f.middle.push_back(trips.middle);
                f.slow.push_back(trips.slow);
                if (r % 2 == 0) theirs();
                program.ask("turn 1");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "idle_bench: %s, moving: %s\n", sides[s].name.c_str(), e.what());
            }
        }
    bench::stopMinimalServer(tcl);
    if (minimal.rate.empty()) return;
    const double reference = median(minimal.rate);
    std::printf("| server | round trips/s | median round trip | 99th percentile | p99 / minimal's | rate / minimal | "
                "frames/s, view alone | frames/s, with the round trips |\n|---|---|---|---|---|---|---|---|\n");
    for (std::size_t s = 0; s < sides.size(); ++s) {
        const Figures& f = figures[s];
        if (f.rate.empty()) continue;
        std::printf("| KyronaX console, %s | %.0f | %.0f µs | %.0f µs | %.1f× | %.0f%% | %.1f | %.1f |\n",
                    sides[s].name.c_str(), median(f.rate), median(f.middle) * 1e6, median(f.slow) * 1e6,
                    median(f.slow) / median(minimal.slow), 100 * median(f.rate) / reference, median(f.alone),
                    median(f.loaded));
    }
    std::printf("| minimal Tcl server | %.0f | %.0f µs | %.0f µs | 1.0× | 100%% | | |\n", reference,
                median(minimal.middle) * 1e6, median(minimal.slow) * 1e6);
    std::printf("\nmedians of %d runs (the 99th percentile is each run's); load after: %s\n\n", runs,
                bench::loadAverages().c_str());
}

void newobjectPart(const std::vector<Side>& sides, const std::string& texts, int count, const std::vector<int>& calls,
                   int runs, double limit)
{
    std::printf("`ky newobject Text` over the console, one round trip a call, in a scene of %d texts (at most %g s "
                "a run); load before: %s\n\n",
                count, limit, bench::loadAverages().c_str());
    std::printf("| calls |");
    for (const Side& side : sides) std::printf(" %s: a call | %s: calls made |", side.name.c_str(), side.name.c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < sides.size(); ++i) std::printf("---|---|");
    std::printf("\n");
    for (int n : calls) {
        std::vector<std::vector<double>> each(sides.size()), made(sides.size());
        for (int r = 0; r < runs; ++r)
            for (std::size_t k = 0; k < sides.size(); ++k) {
                const std::size_t s = (k + r) % sides.size();
                try {
                    Program program(sides[s].binary, {texts});
                    program.ask("settle");
                    const double start = now();
                    int i = 0;
                    for (; i < n && now() - start < limit; ++i) program.ask("ky newobject Text n" + std::to_string(i));
                    each[s].push_back((now() - start) / i);
                    made[s].push_back(i);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "idle_bench: %s, newobject: %s\n", sides[s].name.c_str(), e.what());
                }
            }
        std::printf("| %d |", n);
        for (std::size_t s = 0; s < sides.size(); ++s)
            if (each[s].empty())
                std::printf(" did not run | |");
            else
                std::printf(" %.2f ms | %.0f |", median(each[s]) * 1e3, median(made[s]));
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\nmedians of %d runs; load after: %s\n\n", runs, bench::loadAverages().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string parts = "idle,moving,newobject", program, before;
    int runs = 3, chart = 100000, ships = 10000, texts = 100000, sceneTexts = 10000;
    double seconds = 5, limit = 120;
    std::vector<int> calls = {1000, 10000};
    if (bench::smallSize(argc, argv)) {
        runs = 1, chart = 300, ships = 20, texts = 300, sceneTexts = 100;
        seconds = 0.5, limit = 30;
        calls = {20, 200};
    }
    bench::Options()
        .value("--parts", "idle,moving,newobject", "the parts run", [&](const char* v) { parts = v; })
        .value("--runs", "n", "runs of each part", [&](const char* v) { runs = std::atoi(v); })
        .value("--seconds", "s", "seconds of each figure", [&](const char* v) { seconds = std::atof(v); })
        .value("--chart", "n", "features of the chart cell", [&](const char* v) { chart = std::atoi(v); })
        .value("--ships", "n", "AIS targets", [&](const char* v) { ships = std::atoi(v); })
        .value("--texts", "n", "texts of the idle scene", [&](const char* v) { texts = std::atoi(v); })
        .value("--calls", "n,...", "`ky newobject` calls of each row", [&](const char* v) { calls = bench::numbers<int>(v); })
        .value("--call-limit", "s", "seconds the calls of a row may take", [&](const char* v) { limit = std::atof(v); })
        .value("--program", "path", "the program run (this build's by default)", [&](const char* v) { program = v; })
        .value("--before", "path", "an earlier build's program, run in turn with this one",
               [&](const char* v) { before = v; })
        .take(argc, argv);
    if (!ProgramRun::available()) {
        std::fprintf(stderr, "idle_bench needs an X display and the built program\n");
        return 1;
    }
    std::vector<Side> sides{{"this build", program.empty() ? std::string() : fs::absolute(program).string()}};
    if (!before.empty()) sides.insert(sides.begin(), Side{"before", fs::absolute(before).string()});
    if (!bench::givenProgramsStart({before, program})) return 1;
    auto wanted = [&](const char* part) { return ("," + parts + ",").find(std::string(",") + part + ",") != std::string::npos; };

    const fs::path dir = fs::temp_directory_path() / fs::unique_path("kyronax-idle-bench-%%%%");
    fs::create_directories(dir);
    const std::string harbour = (fs::path(KYRONAX_EXAMPLES_DIR) / "harbour.tarn").string();
    if (wanted("idle")) {
        const fs::path cell = dir / "HARBOUR1.000";
        bench::writeHarbourCell(cell, chart);
        bench::writeShipsLog(dir / "ships.txt", ships, 5);
        std::ofstream(dir / "ships.kyx") << bench::preloadedVesselScene("ais", "ships.txt");
        bench::writeTextScene(dir / "texts.kyx", fs::path(), texts);
        const std::vector<Scene> scenes = {
            {"no scene", {}},
            {"chart cell, " + std::to_string(chart) + " features", {cell.string()}},
            {std::to_string(ships) + " AIS targets", {(dir / "ships.kyx").string()}},
            {std::to_string(texts) + " texts", {(dir / "texts.kyx").string()}},
        };
        idlePart(sides, scenes, runs, seconds);
    }
    if (wanted("moving")) movingPart(sides, harbour, runs, seconds);
    if (wanted("newobject")) {
        bench::writeTextScene(dir / "scene-texts.kyx", fs::path(), sceneTexts);
        newobjectPart(sides, (dir / "scene-texts.kyx").string(), sceneTexts, calls, runs, limit);
    }
    fs::remove_all(dir);
    return 0;
}
