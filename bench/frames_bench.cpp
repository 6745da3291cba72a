// Frames of big scenes in the running program beside a minimal GL program
// drawing the same vertices in the same colours. For each scene (the empty
// scene; a public chart cell over a 4096² terrain; 10,000 and 100,000
// texts; chart cells of 40,000 and 100,000 features; 10,000 AIS targets; a
// DXF drawing of 200,000 lines) the program loads the scene's files with
// `ky loadobject`, and then draws with the right arrow key held: its
// frames a second and the interval between its frames, as its own idle
// loop draws them, and the time each of those frames took from the glClear
// that starts it to its glXSwapBuffers, timed inside the program (by the
// library frame_capture, put into it with LD_PRELOAD). Then the program
// draws one more frame into GL feedback: every point, line and polygon it
// sends, in window coordinates after clipping, with its colour. The peer,
// a minimal GLX program in a window of the same size on the same X server,
// draws those vertices in those colours as a GL program would, from vertex
// arrays, one glDrawArrays per kind of primitive, size and colour, over
// as many frames, each timed the same way. The two take turns, run by
// run. Last, the DXF drawing's first frame after `ky loadobject` beside
// GDAL's C++ read of every feature of the same file through OGR's DXF
// driver. Prints Markdown tables and the machine's load.
//
//     frames_bench [--small] [--scale s] [--frames n] [--runs n] [--rows name,...]
//                  [--program path] [--before path] [--keep folder] [--pictures]
//
// --scale multiplies every scene's count (the terrain's side by its
// square root): --small, which is --scale 0.01 --frames 10 --runs 1, runs
// in well under a minute. With --before, an earlier build's program runs
// every scene too, beside this one's in each run, the two taking turns at
// going first (the peer draws this build's frame). With --pictures, the
// program's last frame (program.png), the earlier build's (before.png,
// with --before) and the peer's (peer.ppm) are left in each scene's
// folder of --keep. Needs an X display (xvfb-run -a). Exits with 1 when a
// scene did not run on a side, or a program given did not start.

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "BigScenes.h"
#include "GdalRead.h"
#include "ProgramBench.h"
#include "SceneFiles.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <gdal_priv.h>

#include <boost/filesystem.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using bench::median;
using bench::now;

std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------
// The program's side

// The Tcl of a run: the scene loaded and left to settle, then the right
// arrow key held for `frames` frames drawn by the program's own idle loop
// (as the interface's, with each cycle's end noted), then one frame drawn
// into feedback. Writes figures.txt: the view's size and drawable, the
// ends of the cycles that drew a frame, and the feedback's outcome.
std::string heldKeyScript(const std::string& setUp, int frames, const std::string& picture)
{
    std::string script = bench::readyScript();
    const std::string guard = "after 120000 {exit 3}";
    script.replace(script.find(guard), guard.size(), "after 900000 {exit 3}");
    return script + "set ::frames " + std::to_string(frames) + "\nset ::picture {" + picture + "}" +
        "\nproc setUp {} {\n" + setUp + "\n}\n" + R"tcl(
set ::phase settling
set ::drawn {}
proc hold {on} {
    $::toglPath(main) keyboard 200 200 0 {} [expr {!$on}] 65363
}
proc cycle {} {
    $::toglPath(main) idleCallBack
    if {$::phase eq "held" && $::drewLowRes} {
        lappend ::drawn [clock microseconds]
        if {[llength $::drawn] > $::frames} {
            hold 0
            set ::phase done
            after idle feedback
        }
    }
    if {$::phase ne "feedback"} { after 5 [list after idle cycle] }
}
# One frame into feedback, into a larger buffer while it does not fit.
proc feedback {} {
    set ::phase feedback
    set w $::toglPath(main)
    if {$::picture ne ""} {
        $w render
        image create photo shot
        $w takephoto shot
        shot write $::picture -format png
        image delete shot
    }
    set floats [expr {1 << 22}]
    while {1} {
        set f [open feedback.request w]; puts $f $floats; close $f
        $w render
        set f [open feedback.bin rb]; binary scan [read $f 4] i n; close $f
        if {$n >= 0 || $floats >= (1 << 29)} break
        set floats [expr {$floats * 4}]
    }
    set f [open figures.txt w]
    puts $f "size [winfo width $w] [winfo height $w]"
    puts $f "drawable [expr {[winfo id $w]}]"
    puts $f "drawn $::drawn"
    puts $f "feedback $n"
    close $f
    ky exit
    $w idleCallBack
}
proc measure {} {
    wm geometry . 1046x600+0+0
    update
    if {[catch setUp message]} {
        set f [open figures.txt w]; puts $f "failed $message"; close $f
        ky exit
        return
    }
    proc ::kyIdle {} cycle
    # Two seconds for the load's work that goes on in idle cycles and the
    # refinement of the first frames, then the key.
    after 2000 {
        set ::phase held
        hold 1
    }
}
whenReady measure
)tcl";
}

struct ProgramFrames {
    bool ok = false;
    std::string failure;
    int width = 0, height = 0;
    double fps = 0, interval = 0, drawing = 0;
    long frames = 0;
    fs::path feedback;
    long feedbackFloats = 0;
};

// One run of the program on the row's scene (its files in dir): the frames
// with the key held, and the feedback of one frame, kept as `keep`; its
// last frame as the picture of that name in dir, unless it is empty.
ProgramFrames programFrames(const std::string& program, const std::string& shim, const fs::path& dir,
                            const std::string& setUp, int frames, const fs::path& keep, const std::string& picture)
{
    ProgramFrames out;
    const fs::path log = dir / "frames.log";
    fs::remove(log);
    fs::remove(dir / "feedback.bin");
    std::string script = heldKeyScript("cd {" + dir.string() + "}\n" + setUp, frames, picture);
    // The figures go into the scene's folder, where the script works.
    std::map<std::string, std::string> env{{"LD_PRELOAD", shim},
                                           {"KYRONAX_FRAME_LOG", log.string()},
                                           {"KYRONAX_FEEDBACK_REQUEST", (dir / "feedback.request").string()},
                                           {"KYRONAX_FEEDBACK_FILE", (dir / "feedback.bin").string()}};
    bench::runProgram(program, script, "figures.txt", env);
    std::istringstream figures(fileBytes(dir / "figures.txt"));
    fs::remove(dir / "figures.txt");
    std::string line;
    unsigned long drawable = 0;
    std::vector<double> drawn;
    while (std::getline(figures, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "failed") out.failure = line.substr(7);
        if (name == "size") words >> out.width >> out.height;
        if (name == "drawable") words >> drawable;
        if (name == "drawn")
            for (double t; words >> t;) drawn.push_back(t / 1e6);
        if (name == "feedback") words >> out.feedbackFloats;
    }
    if (drawn.size() < 2) {
        if (out.failure.empty()) out.failure = "the program drew no frames (it needs an X display)";
        return out;
    }
    std::vector<double> intervals;
    for (std::size_t i = 1; i < drawn.size(); ++i) intervals.push_back(drawn[i] - drawn[i - 1]);
    out.frames = static_cast<long>(intervals.size());
    out.fps = out.frames / (drawn.back() - drawn.front());
    out.interval = median(intervals);
    // The frames of the view that started within the held key's frames.
    std::ifstream frameLog(log.string());
    std::vector<double> durations;
    unsigned long id = 0;
    long long start = 0, duration = 0;
    while (frameLog >> id >> start >> duration)
        if (id == drawable && start / 1e6 > drawn.front() - out.interval * 2 && start / 1e6 < drawn.back())
            durations.push_back(duration / 1e6);
    if (!durations.empty()) out.drawing = median(durations);
    if (out.feedbackFloats > 0) {
        fs::rename(dir / "feedback.bin", keep);
        out.feedback = keep;
    }
    out.ok = true;
    return out;
}

// ---------------------------------------------------------------------------
// The peer: a minimal GLX program

// The primitives of a frame recorded in feedback, by kind, size and colour
// in the order each group first appears.
struct Group {
    GLenum mode;
    float size;
    bool oneColour;
    float rgba[4];
    std::vector<float> xyz;
    std::vector<float> colours;
};

struct Frame {
    std::vector<Group> groups;
    long points = 0, lines = 0, triangles = 0, rasters = 0;
};

Frame parseFeedback(const std::vector<float>& f)
{
    Frame frame;
    std::map<std::tuple<GLenum, float, bool, float, float, float, float>, std::size_t> index;
    float pointSize = 1, lineWidth = 1;
    const std::size_t vertexFloats = 7;
    auto add = [&](GLenum mode, float size, const float* v, int n) {
        bool one = true;
        for (int i = 1; i < n; ++i) one = one && std::equal(v + 3, v + 7, v + i * vertexFloats + 3);
        const auto key = std::make_tuple(mode, size, one, one ? v[3] : 0.f, one ? v[4] : 0.f, one ? v[5] : 0.f,
                                         one ? v[6] : 0.f);
        auto found = index.find(key);
        if (found == index.end()) {
            found = index.emplace(key, frame.groups.size()).first;
            frame.groups.push_back(Group{mode, size, one, {v[3], v[4], v[5], v[6]}, {}, {}});
        }
        Group& g = frame.groups[found->second];
        for (int i = 0; i < n; ++i) {
            const float* p = v + i * vertexFloats;
            g.xyz.insert(g.xyz.end(), p, p + 3);
            if (!one) g.colours.insert(g.colours.end(), p + 3, p + 7);
        }
    };
    std::size_t i = 0;
    while (i < f.size()) {
        const int token = static_cast<int>(f[i++]);
        switch (token) {
        case GL_PASS_THROUGH_TOKEN:
            if (i < f.size()) {
                const float value = f[i++];
                if (value >= 2e6f)
                    lineWidth = value - 2e6f;
                else if (value >= 1e6f)
                    pointSize = value - 1e6f;
            }
            break;
        case GL_POINT_TOKEN:
            if (i + vertexFloats > f.size()) return frame;
            add(GL_POINTS, pointSize, &f[i], 1);
            ++frame.points;
            i += vertexFloats;
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            if (i + 2 * vertexFloats > f.size()) return frame;
            add(GL_LINES, lineWidth, &f[i], 2);
            ++frame.lines;
            i += 2 * vertexFloats;
            break;
        case GL_POLYGON_TOKEN: {
            if (i >= f.size()) return frame;
            const int n = static_cast<int>(f[i++]);
            if (n < 0 || i + n * vertexFloats > f.size()) return frame;
            // A fan of triangles.
            for (int k = 1; k + 1 < n; ++k) {
                float t[3 * 7];
                std::copy(&f[i], &f[i] + vertexFloats, t);
                std::copy(&f[i + k * vertexFloats], &f[i + (k + 2) * vertexFloats], t + vertexFloats);
                add(GL_TRIANGLES, 0, t, 3);
                ++frame.triangles;
            }
            i += n * vertexFloats;
            break;
        }
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN:
            ++frame.rasters;
            i += vertexFloats;
            break;
        default:
            return frame;
        }
    }
    return frame;
}

// The peer's process: the frame drawn `frames` times in a window of the
// size, after one frame not timed; prints the median frame (glClear to
// glXSwapBuffers) and the frames a second over all of them, in seconds.
int peerMain(const std::string& capture, int width, int height, int frames, const std::string& picture)
{
    std::ifstream in(capture, std::ios::binary);
    std::int32_t count = 0;
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    std::vector<float> floats(static_cast<std::size_t>(std::max(0, count)));
    in.read(reinterpret_cast<char*>(floats.data()), static_cast<std::streamsize>(floats.size() * sizeof(float)));
    const Frame frame = parseFeedback(floats);
    std::vector<float>().swap(floats);

    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 24, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) return 2;
    XSetWindowAttributes wa{};
    wa.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    wa.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, width, height, 0,
                                        visual->depth, InputOutput, visual->visual, CWColormap | CWEventMask, &wa);
    XMapWindow(display, window);
    for (XEvent e;;) {
        XNextEvent(display, &e);
        if (e.type == MapNotify) break;
    }
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    glXMakeCurrent(display, window, context);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window coordinates and depth, as feedback gives them, land on the
    // same pixels and depths.
    glOrtho(0, width, 0, height, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    auto drawScene = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const Group& g : frame.groups) {
            if (g.mode == GL_POINTS) glPointSize(g.size);
            if (g.mode == GL_LINES) glLineWidth(g.size);
            glVertexPointer(3, GL_FLOAT, 0, g.xyz.data());
            if (g.oneColour) {
                glColor4fv(g.rgba);
            } else {
                glEnableClientState(GL_COLOR_ARRAY);
                glColorPointer(4, GL_FLOAT, 0, g.colours.data());
            }
            glDrawArrays(g.mode, 0, static_cast<GLsizei>(g.xyz.size() / 3));
            if (!g.oneColour) glDisableClientState(GL_COLOR_ARRAY);
        }
    };
    auto draw = [&] {
        drawScene();
        glXSwapBuffers(display, window);
    };
    draw();
    glFinish();
    std::vector<double> times;
    const double start = now();
    for (int i = 0; i < frames; ++i) {
        const double t = now();
        draw();
        times.push_back(now() - t);
    }
    glFinish();
    const double all = now() - start;
    if (!picture.empty()) {
        // The frame once more, read back before it is shown.
        drawScene();
        std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        if (std::FILE* f = std::fopen(picture.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", width, height);
            for (int y = height - 1; y >= 0; --y) std::fwrite(&rgb[static_cast<std::size_t>(y) * width * 3], 1, width * 3, f);
            std::fclose(f);
        }
    }
    std::printf("%.6f %.6f %ld %ld %ld %ld %zu\n", median(times), frames / all, frame.points, frame.lines,
                frame.triangles, frame.rasters, frame.groups.size());
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}

struct PeerFrames {
    bool ok = false;
    double frame = 0, fps = 0;
    long points = 0, lines = 0, triangles = 0, rasters = 0, groups = 0;
};

PeerFrames peerFrames(const std::string& self, const fs::path& capture, int width, int height, int frames,
                      const fs::path& picture)
{
    PeerFrames out;
    const std::string command = "'" + self + "' --peer '" + capture.string() + "' " + std::to_string(width) + " " +
        std::to_string(height) + " " + std::to_string(frames) + " '" + picture.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char text[512] = {0};
    const bool read = std::fgets(text, sizeof text, pipe) != nullptr;
    pclose(pipe);
    if (read && std::sscanf(text, "%lf %lf %ld %ld %ld %ld %ld", &out.frame, &out.fps, &out.points, &out.lines,
                            &out.triangles, &out.rasters, &out.groups) == 7)
        out.ok = true;
    return out;
}

// ---------------------------------------------------------------------------
// The DXF drawing's first frame, and GDAL's read

// The program's `ky loadobject` of the drawing and, from its start, the end
// of the first idle cycle after it that drew a frame: both in seconds, or
// negative when the run failed.
std::pair<double, double> firstFrame(const std::string& program, const fs::path& file)
{
    const std::string result = bench::runProgram(program, bench::readyScript() + R"tcl(
proc cycle {} {
    $::toglPath(main) idleCallBack
    if {[info exists ::t1] && $::drewLowRes} {
        set t2 [clock microseconds]
        set f [open first.txt w]
        puts $f "[expr {$::t1 - $::t0}] [expr {$t2 - $::t0}]"
        close $f
        ky exit
    }
    after 5 [list after idle cycle]
}
proc measure {} {
    proc ::kyIdle {} cycle
    update
    set ::t0 [clock microseconds]
    ky loadobject {)tcl" + file.string() + R"tcl(}
    set ::t1 [clock microseconds]
}
whenReady measure
)tcl",
                                                 "first.txt");
    std::istringstream in(result);
    double load = 0, first = 0;
    if (!(in >> load >> first)) return {-1, -1};
    return {load / 1e6, first / 1e6};
}

std::string milliseconds(double seconds) { return seconds > 0 ? std::to_string(std::lround(seconds * 1e3)) + " ms" : "–"; }

std::string oneDecimal(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

} // namespace

// The figures of one build over the runs of a row.
struct Side {
    std::string name, program;
    std::vector<double> fps, intervals, drawings, loads, firsts;
    std::string failure;
};

int main(int argc, char** argv)
{
    if (argc == 7 && std::string(argv[1]) == "--peer")
        return peerMain(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    const bool small = bench::smallSize(argc, argv);
    double scale = small ? 0.01 : 1;
    int frames = small ? 10 : 40, runs = small ? 1 : 3;
    std::string program, before, only;
    fs::path keep;
    bool pictures = false;
    std::string rows;
    for (const bench::BigScene& r : bench::bigScenes()) rows += (rows.empty() ? "" : ",") + r.name;
    bench::Options()
        .value("--scale", "s", "every scene's count multiplied by s", [&](const char* v) { scale = std::max(1e-4, std::atof(v)); })
        .value("--frames", "n", "frames a run (at least 2)", [&](const char* v) { frames = std::max(2, std::atoi(v)); })
        .value("--runs", "n", "runs of each row", [&](const char* v) { runs = std::max(1, std::atoi(v)); })
        .value("--rows", "name,...", "the rows run, of " + rows + " (all by default)", [&](const char* v) { only = v; })
        .value("--program", "path", "the program run (this build's by default)", [&](const char* v) { program = v; })
        .value("--before", "path", "an earlier build's program, run in turn with this one",
               [&](const char* v) { before = v; })
        .value("--keep", "folder", "the folder of its files, kept after the run", [&](const char* v) { keep = v; })
        .flag("--pictures", "each scene's last frames left in its folder of --keep", [&] { pictures = true; })
        .take(argc, argv);
    // The programs given, the earlier first.
    if (!bench::givenProgramsStart({before, program})) return 1;
    const fs::path self = fs::canonical(fs::path("/proc/self/exe"));
    if (program.empty()) program = (self.parent_path().parent_path() / "bin" / "kyronax").string();
    const std::string shim = (self.parent_path() / "libframe_capture.so").string();
    if (!fs::exists(shim)) {
        std::fprintf(stderr, "no %s beside the benchmark\n", shim.c_str());
        return 1;
    }
    const fs::path dir = keep.empty() ? fs::temp_directory_path() / fs::unique_path("frames-bench-%%%%") : keep;
    fs::create_directories(dir);
    GDALAllRegister();

    std::vector<bench::BigScene> chosen;
    for (const bench::BigScene& r : bench::bigScenes())
        if (only.empty() || ("," + only + ",").find("," + r.name + ",") != std::string::npos) chosen.push_back(r);
    if (chosen.empty()) {
        std::fprintf(stderr, "no such row; the rows are:");
        for (const bench::BigScene& r : bench::bigScenes()) std::fprintf(stderr, " %s", r.name.c_str());
        std::fprintf(stderr, "\n");
        return 1;
    }
    // This build last; an earlier one (--before) beside it, the two taking
    // turns at going first.
    std::vector<Side> sides{Side{"this build", fs::absolute(program).string(), {}, {}, {}, {}, {}, ""}};
    if (!before.empty()) sides.insert(sides.begin(), Side{"before", fs::absolute(before).string(), {}, {}, {}, {}, {}, ""});
    auto inTurn = [&](int run, std::size_t k) -> Side& { return sides[run % 2 == 0 ? k : sides.size() - 1 - k]; };
    auto load = [] {
        const std::string l = bench::loadAverages();
        return l.substr(0, l.find(' '));
    };

    std::printf("Frames with the right arrow key held, %d a run, medians of %d runs, %s the peer taking turns; "
                "scale %g; load average %s at the start\n\n",
                frames, runs, sides.size() > 1 ? "the two builds and" : "the program and", scale,
                bench::loadAverages().c_str());
    std::printf("| scene | build | frames/s, key held | frame interval | frame drawn (clear to swap) | peer: frame "
                "drawn | peer frames/s | frame / peer's | points | lines | triangles | load |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    fs::path dxf;
    bool failed = false;
    for (const bench::BigScene& row : chosen) {
        const fs::path folder = dir / row.name;
        fs::create_directories(folder);
        const std::string setUp = row.make(folder, scale);
        if (row.name == "dxf-200k") dxf = folder / "lines.dxf";
        const std::string loadBefore = load();
        for (Side& side : sides) {
            side.fps.clear();
            side.intervals.clear();
            side.drawings.clear();
            side.failure = setUp.empty() ? "its files could not be made" : "";
        }
        std::vector<double> peerDrawings, peerFps;
        PeerFrames last;
        for (int run = 0; run < runs && !setUp.empty(); ++run) {
            const fs::path capture = folder / "frame.feedback";
            fs::remove(capture);
            for (std::size_t k = 0; k < sides.size(); ++k) {
                Side& side = inTurn(run, k);
                if (!side.failure.empty()) continue;
                // The peer draws what this build drew.
                const bool mine = &side == &sides.back();
                const ProgramFrames p = programFrames(side.program, shim, folder, setUp, frames,
                                                      mine ? capture : folder / "before.feedback",
                                                      !pictures ? "" : mine ? "program.png" : "before.png");
                if (!p.ok) {
                    side.failure = p.failure;
                    continue;
                }
                side.fps.push_back(p.fps);
                side.intervals.push_back(p.interval);
                side.drawings.push_back(p.drawing);
                if (!mine) fs::remove(folder / "before.feedback");
                if (mine && !p.feedback.empty()) {
                    const PeerFrames peer = peerFrames(self.string(), p.feedback, p.width, p.height, frames,
                                                       pictures ? folder / "peer.ppm" : fs::path());
                    if (peer.ok) {
                        peerDrawings.push_back(peer.frame);
                        peerFps.push_back(peer.fps);
                        last = peer;
                    }
                }
            }
            if (!pictures) fs::remove(capture);
        }
        const double peer = peerDrawings.empty() ? 0 : median(peerDrawings);
        for (const Side& side : sides) {
            if (side.fps.empty()) {
                failed = true;
                std::printf("| %s | %s | did not run: %s | | | | | | | | | |\n", row.what.c_str(), side.name.c_str(),
                            side.failure.c_str());
                continue;
            }
            const double drawing = median(side.drawings);
            std::printf("| %s | %s | %s | %.1f ms | %.1f ms | %s | %s | %s | %ld | %ld | %ld | %s – %s |\n",
                        row.what.c_str(), side.name.c_str(), oneDecimal(median(side.fps)).c_str(),
                        median(side.intervals) * 1e3, drawing * 1e3,
                        peer > 0 ? (oneDecimal(peer * 1e3) + " ms").c_str() : "–",
                        peerFps.empty() ? "–" : oneDecimal(median(peerFps)).c_str(),
                        peer > 0 ? (oneDecimal(drawing / peer) + "×").c_str() : "–", last.points, last.lines,
                        last.triangles, loadBefore.c_str(), load().c_str());
        }
        std::fflush(stdout);
    }

    if (!dxf.empty()) {
        std::vector<double> reads;
        long features = 0;
        const std::string loadBefore = load();
        for (Side& side : sides) side.loads.clear(), side.firsts.clear();
        for (int run = 0; run < runs; ++run) {
            // GDAL and the builds take turns at going first.
            if (run % 2 == 0) reads.push_back(bench::gdalReadEveryFeature(dxf.string(), nullptr, features));
            for (std::size_t k = 0; k < sides.size(); ++k) {
                Side& side = inTurn(run, k);
                const std::pair<double, double> p = firstFrame(side.program, dxf);
                if (p.first < 0) continue;
                side.loads.push_back(p.first);
                side.firsts.push_back(p.second);
            }
            if (run % 2 == 1) reads.push_back(bench::gdalReadEveryFeature(dxf.string(), nullptr, features));
        }
        std::printf("\n| DXF drawing | build | file | GDAL reads every feature | `ky loadobject` | to the first frame "
                    "drawn | first frame / GDAL's read | load |\n|---|---|---|---|---|---|---|---|\n");
        const double gdal = median(reads);
        for (const Side& side : sides) {
            if (side.firsts.empty()) {
                failed = true;
                std::printf("| %ld lines | %s | %.1f MB | %s | did not run | | | |\n", features, side.name.c_str(),
                            fs::file_size(dxf) / 1e6, milliseconds(gdal).c_str());
                continue;
            }
            std::printf("| %ld lines | %s | %.1f MB | %s | %s | %s | %.2f× | %s – %s |\n", features, side.name.c_str(),
                        fs::file_size(dxf) / 1e6, milliseconds(gdal).c_str(), milliseconds(median(side.loads)).c_str(),
                        milliseconds(median(side.firsts)).c_str(), median(side.firsts) / gdal, loadBefore.c_str(),
                        load().c_str());
        }
    }
    std::printf("\nload average %s at the end\n", bench::loadAverages().c_str());
    if (keep.empty()) fs::remove_all(dir);
    return failed ? 1 : 0;
}
