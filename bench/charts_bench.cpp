// Speed of chart cells: the time of `ky loadobject` of a cell of realistic
// size to its first drawn frame in the running program, beside GDAL reading
// every feature and geometry of the same cell through the OGR API, and the
// resident memory per kept feature beside what GDAL holds for every
// feature kept; and the low-resolution drawing pass of 1k, 10k and 50k
// point features beside one glDrawArrays of the same points and an
// immediate-mode loop of one primitive per point. Prints Markdown tables
// and the machine's load. With --before, a second program (an earlier
// build) is timed in the same runs, each run of it beside the same run of
// this one, the two taking turns at going first, so that both sides meet
// the same load.
//
//     charts_bench [--features n] [--runs n] [--frames n] [--program path] [--before path] [--keep folder]
//                  [--small]
//
// --small: a cell of 500 features, one run, one frame, and 100 and 1,000
// point features drawn, to check that it runs.
//
// The cell is written with GDAL's own S-57 writer from generated features.
// What GDAL holds per feature is read in a fresh run of the benchmark
// (charts_bench --gdal-held <cell>, which prints it in bytes).
// The program and the drawing need an X display (Xvfb is fine).

#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/Clut.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "objects/ObjectTypes.h"
#include "objects/charts/S57.h"
#include "testsupport/S57CellWriter.h"
#include "testsupport/TestDrawContext.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "GdalRead.h"
#include "ProgramBench.h"
#include "SceneFiles.h"
#include "kyrx/testsupport/OffscreenContext.h"

#include <GL/glew.h>

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs f with standard output and the error stream going nowhere.
template <class F>
void quietly(F f)
{
    bench::quietly(f, {1, 2});
}

using bench::CellCounts;
const double west = bench::harbourWest, south = bench::harbourSouth;

// GDAL reading every feature of the cell with its geometry, as the program's
// own open does it (list attributes as text).
double gdalRead(const fs::path& path, long* features = nullptr)
{
    const char* options[] = {"LIST_AS_STRING=YES", nullptr};
    long count = 0;
    const double seconds = bench::gdalReadEveryFeature(path.string(), options, count);
    if (features) *features = count;
    return seconds;
}

// The Tcl that answers how many of the cell's layers and features the object
// list holds, read from the list itself, which takes in no waiting
// announcement.
// Counts the layers and features the object list holds, asking the list as
// its user would (which makes the rows of closed layers).
const char* const listedScript = "proc listed {} {\n"
                                 "    set tree $::objframe.objects.listframe.objTree\n"
                                 "    set layers [$tree children [lindex [$tree children {}] 0]]\n"
                                 "    set features 0\n"
                                 "    foreach l $layers { incr features [llength [$tree children $l]] }\n"
                                 "    return \"[llength $layers] $features\"\n"
                                 "}\n";

// What one build does with the cell, as its user would see it.
struct ProgramFigures {
    double load = 0;       // `ky loadobject` alone
    double firstFrame = 0; // from `ky loadobject` to the first frame drawn
    double listFull = 0;   // from `ky loadobject` to the object list holding the cell
    double memory = 0;     // resident memory the load and the object list add
    double withFrame = 0;  // the same with the first frame
    double allRows = 0;    // the same with every layer's rows made
    long layers = 0, features = 0;
};

// Two runs of the program. The first times `ky loadobject` of the cell and
// what follows it as in the running program: the main view's frame drawn in
// the idle cycle after it (its `render`, which ends by copying the finished
// frame to the screen), with whatever the program does in that cycle before
// it, and then the idle cycles until the object list has taken in every
// announcement. The second reads the resident memory the load adds with the
// object list filled (before any frame), and with the first frame, as the
// first run would meet them without its frame in between; then it asks the
// list how many layers and features of the cell it holds, which makes the
// rows of the layers the list shows closed, and reads the memory again.
// Both write their figures themselves (microseconds, bytes).
// One run of the program: its `measure`, once the main view is made, runs
// `before`, `ky loadobject` of the cell and `after`; `procs` are more of
// the run's procedures. Answers what the run wrote into the file.
std::string runLoad(const std::string& program, const fs::path& cell, const std::string& before,
                    const std::string& after, const std::string& procs, const std::string& file)
{
    return bench::runProgram(program,
                             bench::readyScript() + listedScript + procs + "proc measure {} {\n    update\n" + before +
                                 "    ky loadobject {" + cell.string() + "}\n" + after + "}\nwhenReady measure\n",
                             file);
}

bool programLoad(const std::string& program, const fs::path& cell, ProgramFigures& out)
{
    const std::string timing = runLoad(program, cell, "    set ::t0 [clock microseconds]\n",
                                       "    set ::t1 [clock microseconds]\n"
                                       "    after idle firstFrame\n",
                                       "proc firstFrame {} {\n"
                                       "    $::toglPath(main) render\n"
                                       "    set ::t2 [clock microseconds]\n"
                                       "    listFull\n"
                                       "}\n"
                                       "proc listFull {} {\n"
                                       "    if {[llength $::kyObjectListChanges]} {\n"
                                       "        after idle listFull\n"
                                       "        return\n"
                                       "    }\n"
                                       "    set t3 [clock microseconds]\n"
                                       "    set f [open timing.txt w]\n"
                                       "    puts $f \"[expr {$::t1 - $::t0}] [expr {$::t2 - $::t0}] [expr {$t3 - $::t0}]\"\n"
                                       "    close $f\n"
                                       "    ky exit\n"
                                       "}\n",
                                       "timing.txt");
    const std::string memory = runLoad(program, cell, "    set m0 [mem]\n",
                                       "    update idletasks\n"
                                       "    kyObjectListUpdate\n"
                                       "    set m1 [mem]\n"
                                       "    $::toglPath(main) render\n"
                                       "    set m2 [mem]\n"
                                       "    set counts [listed]\n"
                                       "    set m3 [mem]\n"
                                       "    set f [open memory.txt w]\n"
                                       "    puts $f \"[expr {$m1 - $m0}] [expr {$m2 - $m0}] [expr {$m3 - $m0}] $counts\"\n"
                                       "    close $f\n"
                                       "    ky exit\n",
                                       "", "memory.txt");
    std::istringstream times(timing), bytes(memory);
    double load = 0, first = 0, full = 0;
    if (!(times >> load >> first >> full)) return false;
    if (!(bytes >> out.memory >> out.withFrame >> out.allRows >> out.layers >> out.features)) return false;
    out.load = load / 1e6;
    out.firstFrame = first / 1e6;
    out.listFull = full / 1e6;
    return true;
}

// The resident memory in bytes.
double residentBytes()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atof(line.c_str() + 6) * 1024;
    return 0;
}

// What GDAL holds for the cell's features kept in memory, read as above,
// per feature, in this process: run by itself (--gdal-held), a fresh
// process whose heap no earlier read has grown.
double gdalHeldHere(const fs::path& path)
{
    const double before = residentBytes();
    const char* options[] = {"LIST_AS_STRING=YES", nullptr};
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(path.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, options, nullptr));
    std::vector<OGRFeature*> kept;
    if (ds)
        for (int i = 0; i < ds->GetLayerCount(); ++i) {
            OGRLayer* layer = ds->GetLayer(i);
            layer->ResetReading();
            while (OGRFeature* f = layer->GetNextFeature()) kept.push_back(f);
        }
    return kept.empty() ? 0 : (residentBytes() - before) / kept.size();
}

// The same, read by a fresh run of this benchmark (a child forked from
// this process would start from the heap its earlier reads left, and
// count only what they did not leave free).
double gdalHeldPerFeature(const fs::path& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        if (dup2(pipeEnds[1], STDOUT_FILENO) < 0) _exit(127);
        close(pipeEnds[1]);
        execl("/proc/self/exe", "charts_bench", "--gdal-held", path.string().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return std::atof(said.c_str());
}

// ---------------------------------------------------------------------------
// Drawing

const int viewWidth = 1024, viewHeight = 768;

class BenchWindow : public Window3D {
public:
    BenchWindow() : Window3D("") {}
};

// A cell of n special-purpose beacons on a square grid.
void writeBeacons(const fs::path& path, int n)
{
    S57CellWriter w(path.string());
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int i = 0; i < n; ++i)
        w.point("BCNSPP", west + 0.1 * (i % side) / side, south + 0.1 * (i / side) / side, {{"COLOUR", "6"}});
}

void setView(const BBox& box)
{
    glViewport(0, 0, viewWidth, viewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double cx = (box.west + box.east) / 2, cy = (box.south + box.north) / 2;
    const double size = std::max(box.east - box.west, box.north - box.south);
    glOrtho(cx - size * 0.6, cx + size * 0.6, cy - size * 0.45, cy + size * 0.45, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
}

struct DrawResult {
    double frame = 0, minimal = 0, perPoint = 0;
};

DrawResult drawPoints(const fs::path& dir, int n, int frames)
{
    DrawResult result;
    const fs::path path = dir / ("BEACONS" + std::to_string(n) + ".000");
    writeBeacons(path, n);
    std::unique_ptr<Scene3D> scene(new Scene3D);
    BenchWindow window;
    window.setScene3D(scene.get());
    Object* cell = nullptr;
    quietly([&] { cell = scene->LoadObject(path, nullptr, nullptr, false, nullptr); });
    if (!cell) return result;
    scene->getRootCollection()->AddObject(cell, 0);
    const BBox box = cell->GetBoundingBox();
    setView(box);

    std::vector<double> times;
    for (int i = 0; i < frames + 1; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        const double start = now();
        glPushMatrix();
        cell->DrawLowRes(0, drawnIn(&window));
        glPopMatrix();
        glFinish();
        if (i > 0) times.push_back(now() - start);
    }
    result.frame = median(times);

    // The same points, at the same positions, size and lift, in one
    // glDrawArrays from a client-side array.
    std::vector<float> points;
    for (Object* layer = (static_cast<ObjectCollection*>(cell)->Reset(), static_cast<ObjectCollection*>(cell)->GetObjectPtr());
         layer; layer = static_cast<ObjectCollection*>(cell)->Next()) {
        ObjectCollection* c = static_cast<ObjectCollection*>(layer);
        if (c->Reset()) continue;
        for (Object* o = c->GetObjectPtr(); o; o = c->Next()) {
            kyrx::Point<double> p = o->GetPosition();
            points.push_back(static_cast<float>(p[0]));
            points.push_back(static_cast<float>(p[1]));
            points.push_back(static_cast<float>(p[2] + 4.5));
        }
    }
    times.clear();
    for (int i = 0; i < frames + 1; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        const double start = now();
        glPointSize(4);
        glColor3f(0.9f, 0.8f, 0.1f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, points.data());
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
        if (i > 0) times.push_back(now() - start);
    }
    result.minimal = median(times);

    // The same points drawn one by one in immediate mode, as a feature
    // draws itself: a matrix of its own, its colour and size, one
    // primitive each.
    times.clear();
    for (int i = 0; i < frames + 1; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        const double start = now();
        for (std::size_t k = 0; k < points.size(); k += 3) {
            glPushMatrix();
            glTranslatef(points[k], points[k + 1], points[k + 2]);
            glColor3f(0.9f, 0.8f, 0.1f);
            glPointSize(4);
            glBegin(GL_POINTS);
            glVertex2f(0, 0);
            glEnd();
            glPopMatrix();
        }
        glFinish();
        if (i > 0) times.push_back(now() - start);
    }
    result.perPoint = median(times);
    scene->getRootCollection()->RemoveObject(cell);
    delete cell;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--gdal-held") {
        GDALAllRegister();
        std::printf("%.17g\n", gdalHeldHere(argv[2]));
        return 0;
    }
    const bool small = bench::smallSize(argc, argv);
    int features = small ? 500 : 40000, runs = small ? 1 : 5, frames = small ? 1 : 10;
    std::string program, before;
    fs::path keep;
    bench::Options()
        .value("--features", "n", "features of the chart cell (at least 100)",
               [&](const char* v) { features = std::max(100, std::atoi(v)); })
        .value("--runs", "n", "runs of the program", [&](const char* v) { runs = std::max(1, std::atoi(v)); })
        .value("--frames", "n", "frames drawn a run", [&](const char* v) { frames = std::max(1, std::atoi(v)); })
        .value("--program", "path", "the program run (this build's by default)", [&](const char* v) { program = v; })
        .value("--before", "path", "an earlier build's program, run in turn with this one",
               [&](const char* v) { before = v; })
        .value("--keep", "folder", "the folder of its files, kept after the run", [&](const char* v) { keep = v; })
        .take(argc, argv);
    if (!bench::givenProgramsStart({before, program})) return 1;
    if (program.empty())
        program = (fs::absolute(argv[0]).parent_path().parent_path() / "bin" / "kyronax").string();
    program = fs::absolute(program).string();
    const fs::path dir = keep.empty() ? fs::temp_directory_path() / fs::unique_path("charts-bench-%%%%") : keep;
    fs::create_directories(dir);
    GDALAllRegister();
    installObjectTypes();

    const fs::path cell = dir / "HARBOUR1.000";
    const double writing = now();
    const CellCounts counts = bench::writeHarbourCell(cell, features);
    std::fprintf(stderr, "wrote %s (%d features, %.1f MB) in %.1f s\n", cell.string().c_str(), counts.features,
                 fs::file_size(cell) / 1e6, now() - writing);

    // The figures of one program over the runs.
    struct Side {
        Side(const std::string& n, const std::string& p) : name(n), program(p) {}
        std::string name, program;
        std::vector<double> loads, frames, firstFrames, listFulls, memories, withFrames, allRows;
        long layers = 0, kept = 0;
    };
    std::vector<Side> sides{Side("this build", program)};
    if (!before.empty()) sides.insert(sides.begin(), Side("before", fs::absolute(before).string()));

    const std::string loadBefore = bench::loadAverages();
    std::vector<double> reads;
    long read = 0;
    for (int i = 0; i < runs; ++i) {
        reads.push_back(gdalRead(cell, &read));
        // The builds take turns at going first: the second of two runs in a
        // row comes out faster on this machine, whichever build it is.
        for (std::size_t k = 0; k < sides.size(); ++k) {
            Side& side = sides[i % 2 == 0 ? k : sides.size() - 1 - k];
            ProgramFigures figures;
            if (programLoad(side.program, cell, figures)) {
                side.loads.push_back(figures.load);
                side.frames.push_back(figures.firstFrame - figures.load);
                side.firstFrames.push_back(figures.firstFrame);
                side.listFulls.push_back(figures.listFull);
                side.memories.push_back(figures.memory);
                side.withFrames.push_back(figures.withFrame);
                side.allRows.push_back(figures.allRows);
                side.layers = figures.layers;
                side.kept = figures.features;
            }
        }
    }
    const double gdalHeld = gdalHeldPerFeature(cell);
    std::printf("| cell | build | features | soundings | file | GDAL reads every feature | ky loadobject | its idle "
                "cycle to the frame | first frame drawn | load / GDAL | to first frame / GDAL | object list full |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    const double gdal = median(reads);
    for (const Side& side : sides) {
        if (side.loads.empty()) {
            std::printf("| %s | %s | %ld | %d | %.1f MB | %.0f ms | – | – | – | – | – | – |\n",
                        cell.filename().string().c_str(), side.name.c_str(), read, counts.soundings,
                        fs::file_size(cell) / 1e6, gdal * 1e3);
            bench::sideFailed("The program " + side.program + " did not run (it needs an X display)");
            continue;
        }
        const double load = median(side.loads), first = median(side.firstFrames);
        std::printf("| %s | %s | %ld | %d | %.1f MB | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.2f× | %.2f× | %.0f ms |\n",
                    cell.filename().string().c_str(), side.name.c_str(), read, counts.soundings,
                    fs::file_size(cell) / 1e6, gdal * 1e3, load * 1e3, median(side.frames) * 1e3, first * 1e3,
                    load / gdal, first / gdal, median(side.listFulls) * 1e3);
    }
    for (const Side& side : sides) {
        if (side.loads.empty()) continue;
        // The program keeps the features of the classes it shows (the
        // object list holds them); GDAL holds every feature it read.
        const double perKept = side.kept > 0 ? static_cast<double>(side.kept) : static_cast<double>(read);
        std::printf("\nresident memory per kept feature, %s: the program %.0f B after the load and the object "
                    "list, %.0f B with the first frame, %.0f B with every layer opened in the list as well (%ld "
                    "features kept in %ld layers and listed); GDAL holding every feature %.0f B\n",
                    side.name.c_str(), median(side.memories) / perKept, median(side.withFrames) / perKept,
                    median(side.allRows) / perKept, side.kept, side.layers, gdalHeld);
    }
    std::printf("medians of %d runs%s; load average %s before, %s after\n", runs,
                sides.size() > 1 ? ", the two builds one after the other in each run, taking turns at going first" : "", loadBefore.c_str(),
                bench::loadAverages().c_str());
    std::fflush(stdout);

    kyrx::test::OffscreenContext context(viewWidth, viewHeight);
    if (context.valid() && context.makeCurrent()) {
        int one = 1;
        char name[] = "charts_bench";
        char* args[] = {name, nullptr};
        glutInit(&one, args);
        *Object::defaulttextureptr = boost::shared_ptr<TextureMap>(new Clut());
        std::printf("\n| point features | low-resolution frame | one glDrawArrays | ratio | immediate mode, "
                    "one primitive per point | ratio |\n|---|---|---|---|---|---|\n");
        for (int n : small ? std::vector<int>{100, 1000} : std::vector<int>{1000, 10000, 50000}) {
            const DrawResult d = drawPoints(dir, n, frames);
            std::printf("| %d | %.2f ms | %.2f ms | %.1f× | %.2f ms | %.1f× |\n", n, d.frame * 1e3, d.minimal * 1e3,
                        d.minimal > 0 ? d.frame / d.minimal : 0.0, d.perPoint * 1e3,
                        d.perPoint > 0 ? d.frame / d.perPoint : 0.0);
            std::fflush(stdout);
        }
    } else {
        bench::sideFailed("No OpenGL context (" + context.error() + "): drawing left out");
    }
    if (keep.empty()) fs::remove_all(dir);
    return bench::exitStatus();
}
