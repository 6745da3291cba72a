// A scene of many small objects: a scene file of 10,000 texts loaded with
// `ky loadobject` in the running program (the object list filled), its
// memory per object, its frames and its deletion with `ky clearScene`,
// beside the same count of Tk canvas text items made, drawn and deleted
// by a plain Tcl loop in the same program. Prints a Markdown table, then
// a second one of single operations in the loaded scene, each the mean
// of a run of them: an object told something by its index and by its
// address, hidden and shown again, added with `ky newobject`, and deleted
// one by one with `ky deleteobject` (and swept in one idle cycle); then,
// in a third table and a program of its own, an idle cycle with nothing
// to do and the deletion of event handlers, as many as texts, pushed on
// one chain.
//
//     mass_bench [--objects n] [--runs n] [--frames n] [--program path]
//
// Needs an X display (Xvfb is fine).

#include "BenchTiming.h"
#include "ProgramBench.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// The texts of the scene, on a square of 1000 by 1000 units, and the same
// places on the canvas.
void writeScene(const fs::path& path, const fs::path& places, int n)
{
    std::ofstream scene(path.string()), canvas(places.string());
    std::mt19937 random(3);
    std::uniform_real_distribution<double> along(0.0, 1000.0);
    scene << "<KY>\n";
    for (int i = 0; i < n; ++i) {
        const double x = along(random), y = along(random);
        char line[256];
        std::snprintf(line, sizeof line,
                      "<Object type=\"Text\" label=\"t%d\" color=\"1 1 0\" local_origin=\"%.1f %.1f 0\" "
                      "scale=\"2\">T%d</Object>\n",
                      i, x, y, i);
        scene << line;
        canvas << x * 1.024 << ' ' << 768 - y * 0.768 << " T" << i << '\n';
    }
    scene << "</KY>\n";
}

// One run: the scene's load, frames and deletion, or the canvas's, each in
// a program of its own, so that neither takes memory the other freed; each
// figure as "name value" (microseconds, bytes).
// The kinds of run: the scene's, the canvas's, and the single operations
// in the loaded scene.
enum class Run { Scene, Canvas, Operations, MoreOperations };

std::string script(const fs::path& scene, const fs::path& places, int n, int frames, Run run)
{
    std::ostringstream s;
    s << bench::readyScript() << "set n " << n << "\nset frames " << frames << "\nset canvas "
      << (run == Run::Canvas) << "\nset operations "
      << (run == Run::Operations || run == Run::MoreOperations) << "\nset more " << (run == Run::MoreOperations) << "\n"
      << "set scene {" << scene.string() << "}\nset places {" << places.string() << "}\n"
      << R"tcl(
proc since {t} { return [expr {[clock microseconds] - $t}] }
proc median {l} { return [lindex [lsort -integer $l] [expr {[llength $l] / 2}]] }
proc measure {} {
    global n frames scene places canvas operations more
    set out [open figures.txt w]
    set w $::toglPath(main)
    update
    if {$canvas} {
        canvasSide $out
        close $out
        ky exit
    }
    if {$operations} {
        ky loadobject $scene
        update idletasks
        if {$more} { moreOperations $out } else { operations $out }
        close $out
        ky exit
    }
    # The program: load (the object list filled), frames, deletion.
    set m0 [mem]
    set t [clock microseconds]
    ky loadobject $scene
    update idletasks
    puts $out "load [since $t]"
    puts $out "memory [expr {[mem] - $m0}]"
    set t [clock microseconds]
    $w render
    puts $out "first [since $t]"
    set l {}
    for {set i 0} {$i < $frames} {incr i} {
        set t [clock microseconds]
        $w render
        lappend l [since $t]
    }
    puts $out "frame [median $l]"
    set t [clock microseconds]
    ky clearScene
    $w idleCallBack
    update idletasks
    puts $out "delete [since $t]"
    puts $out "left [llength [$::objframe.objects.listframe.objTree children {}]]"
    close $out
    ky exit
}
# Each operation a run of times over the last texts of the scene; the mean
# in microseconds.
proc operations {out} {
    global n
    set w $::toglPath(main)
    set ids {}
    foreach item [$::objframe.objects.listframe.objTree children {}] { lappend ids [string range $item 3 end] }
    set count 200
    set last [lrange $ids end-[expr {$count - 1}] end]
    set t [clock microseconds]
    foreach id $last { ky tellObject $id transparencyLevel }
    puts $out "tellIndex [expr {[since $t] / double($count)}]"
    set t [clock microseconds]
    for {set i [expr {$n - $count}]} {$i < $n} {incr i} { ky tellObject .Posable.Object.t$i transparencyLevel }
    puts $out "tellAddress [expr {[since $t] / double($count)}]"
    set t [clock microseconds]
    foreach id $last { ky hideobject $id; ky showobject $id }
    puts $out "hideShow [expr {[since $t] / double($count)}]"
    set t [clock microseconds]
    for {set i 0} {$i < $count} {incr i} { ky newobject Text extra$i 0 0 0 }
    puts $out "newobject [expr {[since $t] / double($count)}]"
    update idletasks
    $w idleCallBack
    set t [clock microseconds]
    foreach id $last { ky deleteobject $id }
    $w idleCallBack
    update idletasks
    puts $out "deleteEach [expr {[since $t] / double($count)}]"
}
# In a program of its own, once the loaded scene is drawn: an idle cycle
# that finds nothing to do, and then event handlers, as many as texts,
# each pushed on the chain of the internal events and the oldest (deepest
# in the chain) deleted.
proc moreOperations {out} {
    global n
    set w $::toglPath(main)
    set count 200
    $w idleCallBack
    $w idleCallBack
    update
    set t [clock microseconds]
    for {set i 0} {$i < $count} {incr i} { $w idleCallBack }
    puts $out "idleNothing [expr {[since $t] / double($count)}]"
    for {set i 0} {$i < $n} {incr i} {
        ky tellObject .EventMediator.internal push [ky event handler create listener$i for sceneChanged {return 0}]
    }
    set t [clock microseconds]
    for {set i 0} {$i < $count} {incr i} { ky event handler delete listener$i }
    puts $out "handlerDelete [expr {[since $t] / double($count)}]"
}
# The canvas: the same texts as items made by a loop.
proc canvasSide {out} {
    global n frames places
    toplevel .bench
    canvas .bench.c -width 1024 -height 768 -background black
    pack .bench.c
    update
    set f [open $places]
    set rows [split [string trim [read $f]] \n]
    close $f
    set m0 [mem]
    set t [clock microseconds]
    foreach row $rows {
        lassign $row x y text
        .bench.c create text $x $y -text $text -fill yellow
    }
    update idletasks
    puts $out "canvasLoad [since $t]"
    puts $out "canvasMemory [expr {[mem] - $m0}]"
    set l {}
    for {set i 0} {$i <= $frames} {incr i} {
        .bench.c configure -background [expr {$i % 2 ? "black" : "#000001"}]
        set t [clock microseconds]
        update idletasks
        lappend l [since $t]
    }
    puts $out "canvasFirst [lindex $l 0]"
    puts $out "canvasFrame [median [lrange $l 1 end]]"
    set t [clock microseconds]
    .bench.c delete all
    update idletasks
    puts $out "canvasDelete [since $t]"
}
whenReady measure
)tcl";
    return s.str();
}

std::map<std::string, double> parse(const std::string& text)
{
    std::map<std::string, double> figures;
    std::istringstream in(text);
    std::string name;
    double value;
    while (in >> name >> value) figures[name] = value;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    int objects = 10000, runs = 3, frames = 5;
    std::string program;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--objects") objects = std::max(10, std::atoi(argv[i + 1]));
        if (key == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (key == "--frames") frames = std::max(1, std::atoi(argv[i + 1]));
        if (key == "--program") program = argv[i + 1];
    }
    if (program.empty())
        program = (fs::absolute(argv[0]).parent_path().parent_path() / "bin" / "kyronax").string();
    program = fs::absolute(program).string();
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("mass-bench-%%%%");
    fs::create_directories(dir);
    const fs::path scene = dir / "texts.kyx", places = dir / "places.txt";
    writeScene(scene, places, objects);

    const std::string before = bench::loadAverages();
    std::map<std::string, std::vector<double>> all;
    for (int i = 0; i < runs; ++i)
        for (Run run : {Run::Scene, Run::Canvas, Run::Operations, Run::MoreOperations})
            for (const auto& f :
                 parse(bench::runProgram(program, script(scene, places, objects, frames, run), "figures.txt")))
                all[f.first].push_back(f.second);
    fs::remove_all(dir);
    if (all["load"].empty()) {
        std::fprintf(stderr, "The program %s did not run (it needs an X display)\n", program.c_str());
        return 1;
    }
    auto m = [&](const char* name) { return all[name].empty() ? 0.0 : bench::median(all[name]); };
    std::printf("| %d texts | load | memory per object | first frame | frame | delete |\n|---|---|---|---|---|---|\n",
                objects);
    std::printf("| scene file, `ky loadobject` | %.0f ms (%.1f µs each) | %.0f B | %.0f ms | %.0f ms | %.0f ms |\n",
                m("load") / 1e3, m("load") / objects, m("memory") / objects, m("first") / 1e3, m("frame") / 1e3,
                m("delete") / 1e3);
    std::printf("| Tk canvas items, plain Tcl loop | %.0f ms (%.1f µs each) | %.0f B | %.0f ms | %.0f ms | %.0f ms |\n",
                m("canvasLoad") / 1e3, m("canvasLoad") / objects, m("canvasMemory") / objects,
                m("canvasFirst") / 1e3, m("canvasFrame") / 1e3, m("canvasDelete") / 1e3);
    std::printf("\nmedians of %d runs, %d frames each; objects left in the list after the deletion: %.0f; "
                "load average %s before, %s after\n",
                runs, frames, m("left"), before.c_str(), bench::loadAverages().c_str());
    std::printf("\n| %d texts, one operation | tellObject by index | tellObject by address | hideobject + showobject "
                "| newobject | deleteobject, swept |\n|---|---|---|---|---|---|\n",
                objects);
    std::printf("| mean of 200, `ky` in the program | %.1f µs | %.1f µs | %.1f µs | %.1f µs | %.1f µs |\n",
                m("tellIndex"), m("tellAddress"), m("hideShow"), m("newobject"), m("deleteEach"));
    std::printf("\n| %d texts, one more operation | idle cycle, nothing to do | event handler delete, %d pushed "
                "|\n|---|---|---|\n",
                objects, objects);
    std::printf("| mean of 200, in the program | %.1f µs | %.1f µs |\n", m("idleNothing"), m("handlerDelete"));
    return 0;
}
