// A scene of many small objects: a scene file of 10,000 texts loaded with
// `ky loadobject` in the running program (the object list filled), its
// memory per object, its frames and its deletion with `ky clearScene`,
// beside the same count of Tk canvas text items made, drawn and deleted
// by a plain Tcl loop in the same program. Both sides stop the load's
// clock before anything is drawn and time the first frame after it, and
// both take their memory at the same two points: loaded, and shown once.
// Prints a Markdown table, then
// a second one of single operations in the loaded scene, each the mean
// of a run of them: an object told something by its index and by its
// address, hidden and shown again, added with `ky newobject`, and deleted
// one by one with `ky deleteobject` (and swept in one idle cycle); then,
// in a third table and a program of its own, an idle cycle with nothing
// to do and the deletion of event handlers, as many as texts, pushed on
// one chain.
//
// With --types, the same load, memory, frames and deletion (and 20 idle
// cycles after the frames: the refinement passes they draw, and an idle
// cycle that has nothing left to refine, and the resident memory the
// deletion gave back, per object) for scenes of each object type
// instead of the tables above, one row per type: 10,000 of each cheap type (1,000 of the big ones),
// each element of the type's own kind in the scene file (a keyword file,
// a picture or a sound beside it where the type reads one).
//
//     mass_bench [--objects n] [--runs n] [--frames n] [--program path]
//                [--types all|name,name... [--before path]] [--small]
//
// --small: 300 texts, one run of one frame, to check that it runs.
//
// With --before, an earlier build's program runs each type's scene too,
// beside this one's in each run, the two taking turns at going first.
//
// Needs an X display (Xvfb is fine).

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ProgramBench.h"
#include "SceneFiles.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

template <class... Values>
std::string format(const char* pattern, Values... values)
{
    char line[1024];
    std::snprintf(line, sizeof line, pattern, values...);
    return line;
}

// A scene of one object type for --types: its name in the table, how
// many of it, the files it reads beside the scene (name, text), the
// element of object i at (x, y), and Tcl run before the measurement (in
// the scene's folder, as $dir); a file of another kind than a scene file
// has its own first and last lines and the Tcl that loads it ($scene).
struct TypeScene {
    std::string name;
    int count;
    std::vector<std::pair<std::string, std::string>> files;
    std::function<std::string(int i, double x, double y)> element;
    std::string setup;
    std::string head = "<KY>", tail = "</KY>", load = "ky loadobject $scene";
};

// A type read from a keyword file: each element names the one file.
TypeScene keywordFiles(const std::string& name, int count, const std::string& file, const std::string& text)
{
    return {name, count, {{file, text}}, [file](int i, double x, double y) {
                return format("<Object filename=\"%s\" label=\"k%d\" local_origin=\"%.1f %.1f 0\"/>", file.c_str(), i,
                              x, y);
            }, ""};
}


// A sound of a tenth of a second, 8 kHz mono 16-bit silence.
std::string silentWave()
{
    const int samples = 800, bytes = samples * 2;
    std::string w = "RIFF";
    auto word = [&](unsigned v, int n) {
        for (int k = 0; k < n; ++k) w += static_cast<char>((v >> (8 * k)) & 0xff);
    };
    word(36 + bytes, 4);
    w += "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(1, 2);
    word(8000, 4);
    word(16000, 4);
    word(2, 2);
    word(16, 2);
    w += "data";
    word(bytes, 4);
    w += std::string(bytes, '\0');
    return w;
}

const std::vector<TypeScene>& typeScenes()
{
    static const std::vector<TypeScene> scenes{
        {"Text", 10000, {}, [](int i, double x, double y) {
             return format("<Object type=\"Text\" label=\"t%d\" color=\"1 1 0\" local_origin=\"%.1f %.1f 0\" "
                           "scale=\"2\">T</Object>", i, x, y);
         }, ""},
        keywordFiles("Label", 10000, "mark.label", "BEGIN LABEL 1.0\nTEXT \"L\"\nCOLOR 1 1 0\nLOCAL_ORIGIN 0 0 0\n"),
        keywordFiles("Caption", 10000, "mark.cap", "BEGIN CAPTION 1.0\nTEXT \"C\"\nCOLOR 1 1 0\nLOCAL_ORIGIN 0 0 0\n"),
        keywordFiles("Points", 10000, "mark.point",
                     "BEGIN POINTS 1.0\nN 3\nXYZDC\nORIGIN 0 0 0\n0 0 0 2 R\n4 0 0 2 G\n8 0 0 2 B\n"),
        {"Line", 10000, {}, [](int i, double x, double y) {
             return format("<Object type=\"Line\" label=\"l%d\" color=\"1 0 0\"><Node>%.1f %.1f 0</Node>"
                           "<Node>%.1f %.1f 0</Node></Object>", i, x, y, x + 5, y + 5);
         }, ""},
        {"Line of 10 segments", 1000, {}, [](int i, double x, double y) {
             std::string e = format("<Object type=\"Line\" label=\"l%d\" color=\"1 0 0\">", i);
             for (int k = 0; k <= 10; ++k) e += format("<Node>%.1f %.1f 0</Node>", x + k, y + (k % 2) * 3);
             return e + "</Object>";
         }, ""},
        {"Reference", 10000, {}, [](int i, double x, double y) {
             if (i == 0)
                 return format("<Object type=\"Text\" label=\"target\" color=\"1 1 0\" local_origin=\"%.1f %.1f 0\""
                               ">T</Object>", x, y);
             return format("<Object type=\"Reference\" label=\"r%d\" reference=\"target\" "
                           "local_origin=\"%.1f %.1f 0\"/>", i, x, y);
         }, ""},
        {"RulerPost", 10000, {}, [](int i, double x, double y) {
             return format("<Object type=\"RulerPost\" label=\"r%d\" local_origin=\"%.1f %.1f 0\"/>", i, x, y);
         }, ""},
        {"BasicVessel", 10000, {}, [](int i, double x, double y) {
             return format("<Object type=\"BasicVessel\" label=\"v%d\" local_origin=\"%.1f %.1f 0\"/>", i, x, y);
         }, ""},
        {"Vessel", 10000, {}, [](int i, double x, double y) {
             return format("<Object type=\"Vessel\" label=\"v%d\" local_origin=\"%.1f %.1f 0\"/>", i, x, y);
         }, ""},
        {"Sound", 10000, {{"tick.wav", silentWave()}}, [](int i, double x, double y) {
             return format("<Object type=\"Sound\" label=\"s%d\" wavfile=\"tick.wav\" local_origin=\"%.1f %.1f 0\"/>",
                           i, x, y);
         }, ""},
        {"TextureScreen", 1000, {}, [](int i, double x, double y) {
             return format("<Object type=\"TextureScreen\" label=\"s%d\" texturefile=\"pic.png\" load=\"true\" "
                           "local_origin=\"%.1f %.1f 0\" screen_width=\"10\" screen_height=\"10\"/>", i, x, y);
         },
         "set p [image create photo -width 16 -height 16]\n$p put #c08040 -to 0 0 16 16\n"
         "$p write [file join $dir pic.png] -format png\nimage delete $p\n"},
        keywordFiles("CoordinateGrid", 1000, "grid.cga",
                     "BEGIN COORD 1.0\nDIMENSIONS XYZ 10 10 5\nREFERENCE LOCAL\nLINECOLOR 1 1 0\n"
                     "LOCAL_ORIGIN 0 0 0\nLINES X MIN_MAX MIN_MAX\nLINES Y MIN_MAX MIN_MAX\n"),
        // Notes, from a notes file opened with kynotes (ky clearScene
        // leaves them).
        {"Notes", 2000, {}, [](int i, double x, double y) {
             return format("<Note label=\"n%d\" x=\"%.1f\" y=\"%.1f\" z=\"0\" time=\"0\">note %d</Note>", i, x, y, i);
         }, "", "<?xml version=\"1.0\"?>\n<Notes>", "</Notes>", "kynotes open $scene"},
    };
    return scenes;
}

void writeTypeScene(const TypeScene& type, const fs::path& dir, const fs::path& path)
{
    for (const auto& f : type.files) std::ofstream((dir / f.first).string(), std::ios::binary) << f.second;
    std::ofstream scene(path.string());
    std::mt19937 random(3);
    std::uniform_real_distribution<double> along(0.0, 1000.0);
    scene << type.head << '\n';
    for (int i = 0; i < type.count; ++i) {
        const double x = along(random), y = along(random);
        scene << type.element(i, x, y) << '\n';
    }
    scene << type.tail << '\n';
}

// One run: the scene's load, frames and deletion, or the canvas's, each in
// a program of its own, so that neither takes memory the other freed; each
// figure as "name value" (microseconds, bytes).
// The kinds of run: the scene's, the canvas's, and the single operations
// in the loaded scene.
enum class Run { Scene, Canvas, Operations, MoreOperations, Type };

std::string script(const fs::path& scene, const fs::path& places, int n, int frames, Run run,
                   const std::string& setup = "", const std::string& load = "ky loadobject $scene")
{
    std::ostringstream s;
    s << bench::readyScript() << "set typeRun " << (run == Run::Type) << "\nset dir {"
      << scene.parent_path().string() << "}\nproc setup {} {\n    global dir\n" << setup
      << "}\nproc loadScene {scene} {\n    " << load << "\n}\nset n " << n << "\nset frames " << frames << "\nset canvas "
      << (run == Run::Canvas) << "\nset operations "
      << (run == Run::Operations || run == Run::MoreOperations) << "\nset more " << (run == Run::MoreOperations) << "\n"
      << "set scene {" << scene.string() << "}\nset places {" << places.string() << "}\n"
      << R"tcl(
proc since {t} { return [expr {[clock microseconds] - $t}] }
proc median {l} { return [lindex [lsort -integer $l] [expr {[llength $l] / 2}]] }
proc measure {} {
    global n frames scene places canvas operations more typeRun
    set out [open figures.txt w]
    set w $::toglPath(main)
    update
    setup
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
    # The program: load (the objects made and the object list filled, no
    # frame drawn yet), the first frame, more frames, deletion; the memory
    # after the load and after the first frame.
    set m0 [mem]
    set t [clock microseconds]
    loadScene $scene
    update idletasks
    puts $out "load [since $t]"
    puts $out "memory [expr {[mem] - $m0}]"
    set t [clock microseconds]
    $w render
    puts $out "first [since $t]"
    puts $out "memoryShown [expr {[mem] - $m0}]"
    set l {}
    for {set i 0} {$i < $frames} {incr i} {
        set t [clock microseconds]
        $w render
        lappend l [since $t]
    }
    puts $out "frame [median $l]"
    if {$typeRun} {
        set l {}
        for {set i 0} {$i < 20} {incr i} {
            set t [clock microseconds]
            $w idleCallBack
            lappend l [since $t]
        }
        puts $out "refine [tcl::mathop::+ {*}$l]"
        puts $out "idle [median $l]"
    }
    set m1 [mem]
    set t [clock microseconds]
    ky clearScene
    $w idleCallBack
    update idletasks
    puts $out "delete [since $t]"
    puts $out "freed [expr {$m1 - [mem]}]"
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
    # The items made, not yet drawn: the canvas draws them when the event
    # loop is next idle, as the program draws its scene in its next frame.
    set m0 [mem]
    set t [clock microseconds]
    foreach row $rows {
        lassign $row x y text
        .bench.c create text $x $y -text $text -fill yellow
    }
    puts $out "canvasLoad [since $t]"
    puts $out "canvasMemory [expr {[mem] - $m0}]"
    set t [clock microseconds]
    update idletasks
    puts $out "canvasFirst [since $t]"
    puts $out "canvasMemoryShown [expr {[mem] - $m0}]"
    set l {}
    for {set i 0} {$i < $frames} {incr i} {
        .bench.c configure -background [expr {$i % 2 ? "#000001" : "black"}]
        set t [clock microseconds]
        update idletasks
        lappend l [since $t]
    }
    puts $out "canvasFrame [median $l]"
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

// The --types table: each type's scene loaded, drawn, idled and deleted,
// the types taking turns in each run; with an earlier build (before), each
// type's run of it beside the same run of this one, the two taking turns
// at going first.
int typeTable(const std::string& program, const std::string& before, const fs::path& dir, const std::string& types,
              int runs, int frames, int objects)
{
    // Another count than 10,000 scales every type's.
    std::vector<TypeScene> scaled = typeScenes();
    for (TypeScene& t : scaled) t.count = std::max(1, static_cast<int>(static_cast<long>(t.count) * objects / 10000));
    std::vector<const TypeScene*> chosen;
    for (const TypeScene& t : scaled)
        if (types == "all" || ("," + types + ",").find("," + t.name + ",") != std::string::npos) chosen.push_back(&t);
    if (chosen.empty()) {
        std::fprintf(stderr, "No type of %s; the types are:", types.c_str());
        for (const TypeScene& t : scaled) std::fprintf(stderr, " %s,", t.name.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> sides{{"this build", program}};
    if (!before.empty()) sides.insert(sides.begin(), {"before", fs::absolute(before).string()});
    const std::string loadBefore = bench::loadAverages();
    std::map<std::pair<const TypeScene*, std::size_t>, std::map<std::string, std::vector<double>>> all;
    for (int i = 0; i < runs; ++i)
        for (const TypeScene* t : chosen) {
            const fs::path folder = dir / ("type" + std::to_string(t - scaled.data()));
            fs::create_directories(folder);
            const fs::path scene = folder / "scene.kyx";
            if (!fs::exists(scene)) writeTypeScene(*t, folder, scene);
            for (std::size_t k = 0; k < sides.size(); ++k) {
                const std::size_t side = i % 2 == 0 ? k : sides.size() - 1 - k;
                for (const auto& f : parse(bench::runProgram(sides[side].second,
                                                             script(scene, scene, t->count, frames, Run::Type, t->setup, t->load),
                                                             "figures.txt")))
                    all[{t, side}][f.first].push_back(f.second);
            }
        }
    fs::remove_all(dir);
    std::printf("| type | build | count | load | memory per object | first frame | frame | first 20 idle cycles "
                "| idle cycle | delete | memory given back |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    double left = 0;
    for (const TypeScene* t : chosen)
        for (std::size_t side = 0; side < sides.size(); ++side) {
            auto& f = all[{t, side}];
            auto m = [&](const char* name) { return f[name].empty() ? -1.0 : bench::median(f[name]); };
            if (f["load"].empty()) {
                std::printf("| %s | %s | %d | did not run | | | | | | | |\n", t->name.c_str(), sides[side].first.c_str(),
                            t->count);
                continue;
            }
            std::printf("| %s | %s | %d | %.0f ms (%.1f µs each) | %.0f B | %.0f ms | %.1f ms | %.0f ms | %.2f ms "
                        "| %.0f ms | %.0f B |\n",
                        t->name.c_str(), sides[side].first.c_str(), t->count, m("load") / 1e3, m("load") / t->count,
                        m("memory") / t->count, m("first") / 1e3, m("frame") / 1e3, m("refine") / 1e3,
                        m("idle") / 1e3, m("delete") / 1e3, m("freed") / t->count);
            left = std::max(left, m("left"));
        }
    std::printf("\nmedians of %d runs%s, %d frames each; idle cycles after the frames (all 20, their median); "
                "objects left in the list after the deletion: %.0f at most; load average %s before, %s after\n",
                runs, sides.size() > 1 ? ", the two builds one after the other, taking turns at going first" : "",
                frames, left, loadBefore.c_str(), bench::loadAverages().c_str());
    return bench::exitStatus();
}

} // namespace

int main(int argc, char** argv)
{
    const bool small = bench::smallSize(argc, argv);
    int objects = small ? 300 : 10000, runs = small ? 1 : 3, frames = small ? 1 : 5;
    std::string program, types, earlier;
    bench::Options()
        .value("--objects", "n", "objects of each scene (at least 10)", [&](const char* v) { objects = std::max(10, std::atoi(v)); })
        .value("--runs", "n", "runs of each side", [&](const char* v) { runs = std::max(1, std::atoi(v)); })
        .value("--frames", "n", "frames drawn after the first", [&](const char* v) { frames = std::max(1, std::atoi(v)); })
        .value("--program", "path", "the program run (this build's by default)", [&](const char* v) { program = v; })
        .value("--types", "all|name,...", "a row per object type instead", [&](const char* v) { types = v; })
        .value("--before", "path", "with --types, an earlier build's program, run in turn with this one",
               [&](const char* v) { earlier = v; })
        .take(argc, argv);
    if (!bench::givenProgramsStart({earlier, program})) return 1;
    if (program.empty())
        program = (fs::absolute(argv[0]).parent_path().parent_path() / "bin" / "kyronax").string();
    program = fs::absolute(program).string();
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("mass-bench-%%%%");
    fs::create_directories(dir);
    if (!types.empty()) return typeTable(program, earlier, dir, types, runs, frames, objects);
    const fs::path scene = dir / "texts.kyx", places = dir / "places.txt";
    bench::writeTextScene(scene, places, objects);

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
    // Each kind of run went on to its last figure.
    for (const char* figure : {"left", "canvasDelete", "deleteEach", "handlerDelete"})
        if (all[figure].empty()) bench::sideFailed(std::string("The program's run gave no ") + figure + " figure");
    auto m = [&](const char* name) { return all[name].empty() ? 0.0 : bench::median(all[name]); };
    std::printf("| %d texts | load | load and first frame | memory per object, loaded | memory per object, shown "
                "| frame | delete |\n|---|---|---|---|---|---|---|\n",
                objects);
    auto row = [&](const char* side, const char* load, const char* first, const char* memory, const char* shown,
                   const char* frame, const char* erase) {
        std::printf("| %s | %.0f ms (%.1f µs each) | %.0f ms | %.0f B | %.0f B | %.1f ms | %.0f ms |\n", side,
                    m(load) / 1e3, m(load) / objects, (m(load) + m(first)) / 1e3, m(memory) / objects,
                    m(shown) / objects, m(frame) / 1e3, m(erase) / 1e3);
    };
    row("scene file, `ky loadobject`", "load", "first", "memory", "memoryShown", "frame", "delete");
    row("Tk canvas items, plain Tcl loop", "canvasLoad", "canvasFirst", "canvasMemory", "canvasMemoryShown",
        "canvasFrame", "canvasDelete");
    if (m("canvasLoad") > 0 && m("canvasFirst") > 0)
        std::printf("\nprogram / canvas: load %.2f×, load and first frame %.2f×\n", m("load") / m("canvasLoad"),
                    (m("load") + m("first")) / (m("canvasLoad") + m("canvasFirst")));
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
    return bench::exitStatus();
}
