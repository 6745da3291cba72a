// Speed of the TCP command console: round trips of "ky ping" from one client
// to the running program, which shows a scene (the example harbour unless
// --scene names another file, or none with --scene "") and in which nothing
// moves, beside a minimal Tcl server (tclsh, socket -server and fileevent)
// that answers the same commands in the same format, in the same run, the
// runs of the two taken in turn. Also the time for a client that sends a
// batch of commands in one write to get all answers. Prints a Markdown
// table of medians over the runs (the 99th percentile is that of each
// run's round trips), with the machine's load. Then the program's own CPU
// time while nothing happens, with only the one client connected and with
// many idle clients connected besides, the two taken in turn.
//
//     console_bench [--trips n] [--runs n] [--batch n] [--scene file]
//                   [--idle n] [--idle-seconds s] [--small]
//
// --small: 50 round trips, one run, a batch of 200 and 20 idle clients for
// 0.3 s, to check that it runs.
//
// Needs an X display (Xvfb is fine) for the program.

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ConsoleClient.h"
#include "kyrx/io/TCPSocket.h"
#include "testsupport/ProgramRun.h"

#include <boost/filesystem.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using kyrx::IPSocket;
using kyrx::Socket;

namespace {

using bench::median;
using bench::now;

using bench::Client;
using bench::connectTo;
using bench::coreShare;
using bench::startMinimalServer;

struct Figures {
    std::vector<double> rates, roundTrips, slowest, batches;
};

void warmUp(Client& client)
{
    for (int i = 0; i < 200; ++i) {
        client.socket.Send(std::string("ky ping\n"));
        client.read(7);
    }
}

// One run: round trips one after the other, then one batch of commands in
// a single write.
void measure(Client& client, int trips, int batch, Figures& figures)
{
    const std::string ping = "ky ping\n", pong = "0\npong\n";
    std::vector<double> each;
    each.reserve(trips);
    const double start = now();
    for (int i = 0; i < trips; ++i) {
        const double t = now();
        client.socket.Send(ping);
        if (client.read(pong.size()) != pong)
            throw std::runtime_error("wrong answer");
        each.push_back(now() - t);
    }
    figures.rates.push_back(trips / (now() - start));
    std::sort(each.begin(), each.end());
    figures.roundTrips.push_back(each[each.size() / 2]);
    figures.slowest.push_back(each[each.size() * 99 / 100]);
    std::string all;
    for (int i = 0; i < batch; ++i) all += ping;
    const double t = now();
    client.socket.Send(all);
    client.read(pong.size() * batch);
    figures.batches.push_back(now() - t);
}

void printRow(const char* name, const Figures& f, double reference, int batch)
{
    const double rate = median(f.rates);
    std::printf("| %s | %.0f | %.0f µs | %.0f µs | %.1f ms (%.0f /s) | %.0f%% |\n", name, rate,
                median(f.roundTrips) * 1e6, median(f.slowest) * 1e6, median(f.batches) * 1e3,
                batch / median(f.batches), 100 * rate / reference);
}

} // namespace

int main(int argc, char** argv)
{
    const bool small = bench::smallSize(argc, argv);
    int trips = small ? 50 : 1500, runs = small ? 1 : 9, batch = small ? 200 : 10000, idle = small ? 20 : 900;
    double idleSeconds = small ? 0.3 : 3;
    std::string scene = KYRONAX_EXAMPLES_DIR "/harbour.tarn";
    bench::Options()
        .value("--trips", "n", "round trips a run", [&](const char* v) { trips = std::atoi(v); })
        .value("--runs", "n", "runs of each server", [&](const char* v) { runs = std::atoi(v); })
        .value("--batch", "n", "commands sent in one write", [&](const char* v) { batch = std::atoi(v); })
        .value("--scene", "file", "the scene the program shows (\"\" for none)", [&](const char* v) { scene = v; })
        .value("--idle", "n", "idle clients connected besides the one", [&](const char* v) { idle = std::atoi(v); })
        .value("--idle-seconds", "s", "seconds of each idle CPU figure", [&](const char* v) { idleSeconds = std::atof(v); })
        .take(argc, argv);
    if (!scene.empty() && ::access(scene.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "console_bench: cannot read the scene %s\n", scene.c_str());
        return 1;
    }
    if (!ProgramRun::available()) {
        std::fprintf(stderr, "console_bench needs an X display and the built program\n");
        return 1;
    }

    ProgramRun run;
    run.console = true;
    const int programPort = freeLoopbackPort();
    run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(programPort) + "\n");
    int status = -1;
    std::vector<std::string> files;
    if (!scene.empty())
        files.push_back(scene);
    std::thread program([&] { status = run.run(files, 600); });
    const int tclPort = freeLoopbackPort();
    const pid_t tcl = startMinimalServer(tclPort);

    Figures kyronax, minimal;
    std::vector<double> alone, withIdle;
    try {
        std::unique_ptr<Client> toProgram = connectTo(programPort);
        std::unique_ptr<Client> toTcl = connectTo(tclPort);
        if (!toProgram || !toTcl)
            throw std::runtime_error("a server did not answer");
        if (!scene.empty()) {
            // The scene is shown, and its first frames are drawn, before
            // anything is timed.
            const std::string name = boost::filesystem::path(scene).stem().string();
            toProgram->socket.Send("while {[string first " + name +
                                   " [ky address list .Posable.Object]] < 0} { update; after 50 }; "
                                   "after 2000 {set ::shown 1}; vwait ::shown\n");
            toProgram->read(3);
        }
        warmUp(*toTcl);
        warmUp(*toProgram);
        // Runs of the two alternate, so that both see the same machine.
        for (int r = 0; r < runs; ++r) {
            measure(*toTcl, trips, batch, minimal);
            measure(*toProgram, trips, batch, kyronax);
        }
        toProgram->socket.Send(std::string("pid\n"));
        toProgram->readLine();
        const long pid = std::atol(toProgram->readLine().c_str());
        // The program with one idle client, then with many, in turn.
        for (int r = 0; r < 3 && idle > 0; ++r) {
            alone.push_back(coreShare(pid, idleSeconds));
            std::vector<std::unique_ptr<Client>> idlers;
            for (int i = 0; i < idle; ++i) idlers.emplace_back(new Client(programPort));
            // Every one of them is in, and answered, before the time runs.
            toProgram->socket.Send(std::string("ky ping\n"));
            toProgram->read(7);
            withIdle.push_back(coreShare(pid, idleSeconds));
        }
        toProgram->socket.Send(std::string("ky exit\n"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console_bench: %s\n%s", e.what(), run.err.c_str());
    }
    bench::stopMinimalServer(tcl);
    program.join();
    if (kyronax.rates.empty() || minimal.rates.empty())
        return 1;

    std::printf("%d round trips a run, %d runs; scene: %s; load average at the end: %s\n\n", trips, runs,
                scene.empty() ? "none" : scene.c_str(), bench::loadAverages().c_str());
    std::printf("| server | round trips/s | median round trip | 99th percentile | %d commands in one write | rate / minimal |\n",
                batch);
    std::printf("|---|---|---|---|---|---|\n");
    const double reference = median(minimal.rates);
    printRow("KyronaX console", kyronax, reference, batch);
    printRow("minimal Tcl server", minimal, reference, batch);
    if (!alone.empty()) {
        std::printf("\nThe program's CPU time while nothing happens, %.0f s each, 3 runs in turn:\n\n", idleSeconds);
        std::printf("| clients connected | share of a core |\n|---|---|\n");
        std::printf("| 1 | %.1f%% |\n", 100 * median(alone));
        std::printf("| %d | %.1f%% |\n", idle + 1, 100 * median(withIdle));
    }
    return status == 0 ? 0 : 1;
}
