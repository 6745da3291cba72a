// Speed of a button press in the running program, its picking round
// included: the median and 95th percentile time of the window's "mouse"
// subcommand for a button-1 press, and for the press and its release (the
// click, whose picking round draws every object registered for clicks),
// with 1, 100 and 1,000 small terrain grids loaded, with the on-screen
// widgets shown and hidden. Presses land away from the widgets, at two
// places taken in turn, so that no two make a double click. Prints a
// Markdown table.
//
//     widgets_bench [--presses n] [--small]
//
// --small: 10 presses with 1 and 10 grids, to check that it runs.
//
// Needs an X display (Xvfb is fine) for the program.

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "testsupport/ProgramRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t at = static_cast<std::size_t>(std::ceil(p * v.size()));
    return v[std::min(v.size() - 1, at > 0 ? at - 1 : 0)];
}

std::vector<double> numbers(const std::string& text)
{
    std::vector<double> out;
    std::istringstream in(text);
    double v;
    while (in >> v)
        out.push_back(v / 1000.0);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const bool small = bench::smallSize(argc, argv);
    int presses = small ? 10 : 200;
    bench::Options()
        .value("--presses", "n", "presses of each row (at least 10)",
               [&](const char* v) { presses = std::max(10, std::atoi(v)); })
        .take(argc, argv);
    if (!ProgramRun::available()) {
        std::fprintf(stderr, "widgets_bench: %s\n", ProgramRun::missing().c_str());
        return 1;
    }
    std::printf("| pickable objects | widgets | press median (ms) | press p95 (ms) | click median (ms) | click p95 (ms) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int objects : small ? std::vector<int>{1, 10} : std::vector<int>{1, 100, 1000}) {
        ProgramRun run;
        run.write("work/grid.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\n"
                                    "LOCAL_ORIGIN 0 0 0\n0 10 20\n0 10 20\n0 10 20\n");
        run.write("kyronax/KyronaX.conf", std::string("set ioPort 0\n") + whenReadyScript(300) + viewDrivingScript() + R"(
whenReady {
    set w $toglPath(main)
    for {set i 0} {$i < )" +
                      std::to_string(objects) +
                      R"(} {incr i} { ky loadobject [file join [pwd] grid.tarn] }
    idles $w 3
    set y [expr {[winfo height $w] - 40}]
    foreach mode {on off} {
        ky widgets $mode
        idles $w 3
        set press {}
        set click {}
        for {set i 0} {$i < )" +
                      std::to_string(presses) +
                      R"(} {incr i} {
            set x [expr {40 + ($i % 2) * 100}]
            set t0 [clock microseconds]
            $w mouse $x $y 0 1 0
            set t1 [clock microseconds]
            $w mouse $x $y 0 1 1
            set t2 [clock microseconds]
            lappend press [expr {$t1 - $t0}]
            lappend click [expr {$t2 - $t0}]
        }
        puts "press-$mode=$press"
        puts "click-$mode=$click"
    }
    ky exit
    $w idleCallBack
}
)");
        if (run.run({}, 600) != 0) {
            std::fprintf(stderr, "widgets_bench: the run with %d objects failed\n%s%s", objects, run.out.c_str(),
                         run.err.c_str());
            return 1;
        }
        auto lines = namedLines(run.out, '=');
        for (const char* mode : {"on", "off"}) {
            const auto press = numbers(lines[std::string("press-") + mode]);
            const auto click = numbers(lines[std::string("click-") + mode]);
            if (static_cast<int>(press.size()) != presses || static_cast<int>(click.size()) != presses)
                bench::sideFailed(std::string("widgets_bench: the run with the widgets ") + mode + " timed " +
                                  std::to_string(press.size()) + " presses of " + std::to_string(presses));
            std::printf("| %d | %s | %.3f | %.3f | %.3f | %.3f |\n", objects, mode, percentile(press, 0.5),
                        percentile(press, 0.95), percentile(click, 0.5), percentile(click, 0.95));
        }
        std::fflush(stdout);
    }
    return bench::exitStatus();
}
