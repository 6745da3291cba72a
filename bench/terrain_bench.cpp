// Speed of terrain grids: TARN load times (text and binary rows) beside the
// time to read the same file's bytes, and the low-resolution drawing pass
// beside a minimal loop that sends the same triangle strips with the same
// OpenGL calls. Prints a Markdown table.
//
//     terrain_bench [--sizes 512,2048,4096] [--dir folder] [--frames n] [--small]
//
// --small: a grid of 64², two frames, to check that it runs.
//
// Drawing needs an X display (Xvfb is fine); without one it is left out.

#include "engine/input/InputInstall.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/Clut.h"
#include "engine/window/Window3D.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/TarnStrip.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "SceneFiles.h"
#include "kyrx/testsupport/OffscreenContext.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using bench::median;
using bench::now;

using bench::quietly;

using bench::harbourCellValue;

// Writes one grid twice, so that both loads parse the same heights: as text through Tarn's own
// SaveAs, and as binary by hand, a text header followed by the rows as raw 4-byte floats. For n =
// 512 the binary rows take 512 × 512 × 4 = 1,048,576 bytes, shown as 1.0 MB in the table.
void writeFiles(int n, const fs::path& text, const fs::path& binary)
{
    std::unique_ptr<Tarn> t(new Tarn(0));
    t->SetPosition(0, 0, -100);
    // A stream with failbit set discards its output, so the clear() after Initialize has to stay
    // paired with this or later messages are lost.
    std::cerr.setstate(std::ios::failbit); // "Initializing TARN ..."
    t->Initialize(n, n, 1.0, false);
    std::cerr.clear();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) t->cell(c, r) = harbourCellValue(c, r, n);
    quietly([&] { t->SaveAs(text); });

    std::FILE* f = std::fopen(binary.string().c_str(), "wb");
    std::fprintf(f, "BEGIN TARN 1.1\nCOLS_ROWS %d %d\nCELLSIZE 1\nSHAPE FULLGRID\nBINARY\n"
                    "LOCAL_ORIGIN 0 0 -100\n",
                 n, n);
    std::vector<float> row(n);
    for (int r = 0; r < n; ++r) {
        // Naming TarnGrid calls that class's GetValue directly, past any override. The column
        // comes first, as in cell(c, r) above.
        for (int c = 0; c < n; ++c) row[c] = t->TarnGrid::GetValue(c, r);
        std::fwrite(row.data(), 4, n, f);
    }
    // Closing flushes the buffered rows; the caller takes the file's size and loads it right
    // afterwards.
    std::fclose(f);
}

// The baseline for load(): the whole file in a single fread, with no parsing. Opening, allocating
// and freeing are inside the measured time.
double plainRead(const fs::path& p)
{
    double start = now();
    std::FILE* f = std::fopen(p.string().c_str(), "rb");
    struct stat st;
    fstat(fileno(f), &st);
    char* bytes = static_cast<char*>(std::malloc(st.st_size));
    std::size_t got = std::fread(bytes, 1, st.st_size, f);
    std::fclose(f);
    // The volatile store uses the bytes read, so the compiler can't treat the buffer as dead.
    // Nothing read gives 0 instead of an index of -1.
    volatile char sink = got ? bytes[got - 1] : 0;
    (void)sink;
    std::free(bytes);
    return now() - start;
}

// Seconds for one Tarn::Load. A fresh Tarn is made for each call, so no run finds the grid already
// in memory.
double load(const fs::path& p)
{
    std::unique_ptr<Tarn> t(new Tarn(0));
    t->SetFilename(p);
    t->disableProgress();
    double start = now(), end = 0;
    quietly([&] {
        if (t->Load() != 0) bench::sideFailed("load failed: " + p.string());
        // Taken inside the callback, so that whatever quietly does after it returns isn't counted.
        end = now();
    });
    double seconds = end - start;
    t.reset(); // freeing is not part of the load
    return seconds;
}

// A drawing target for drawTarnStrip that stores the strips instead of sending them to OpenGL. The
// replay in draw() steps six floats per vertex, so each vertex() must follow exactly one normal();
// a skipped or repeated normal would shift everything behind it.
struct Recorded {
    std::vector<float> data; // per vertex: normal x, y, z, then x, y, z
    std::vector<int> counts; // vertices per strip primitive
    int open = -1;
    // Brings short components to the range of unit vectors: 32767 becomes 1, so (0, 0, 32767) is
    // stored as (0, 0, 1).
    float normalScale = 1.0f / 32767;
    float zScale = 1;
    void begin() { counts.push_back(0); }
    void end() {}
    void normal(const short* n)
    {
        data.push_back(n[0] * normalScale);
        data.push_back(n[1] * normalScale);
        data.push_back(n[2] * normalScale * zScale);
    }
    // Heights for colouring are dropped, since the replay sends only normals and positions.
    void colourHeight(double) {}
    void vertex(float x, float y, float z)
    {
        data.push_back(x);
        data.push_back(y);
        data.push_back(z);
        ++counts.back();
    }
    // A strip of c vertices holds c - 2 triangles. Strips of 10 and 1 vertices give 8 + 0: max
    // keeps a strip too short for a triangle from subtracting.
    long triangles() const
    {
        long t = 0;
        for (int c : counts) t += std::max(0, c - 2);
        return t;
    }
};

const int viewWidth = 1024, viewHeight = 768;

// Sets the camera and lighting that both timed loops in draw() share. Distances grow with the
// grid: for n = 512 the eye is at (-51.2, -51.2, 128), looking at (256, 307.2, -100).
void setView(int n)
{
    glViewport(0, 0, viewWidth, viewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(viewWidth) / viewHeight, 1, 100000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // From above the south-west corner, looking over the harbour.
    gluLookAt(-0.1 * n, -0.1 * n, 0.25 * n, 0.5 * n, 0.6 * n, -100, 0, 0, 1);
    glTranslated(0, 0, -100);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // With lighting on, glColor has no effect on the material unless this is enabled.
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    glClearColor(0, 0, 0, 1);
}

struct DrawResult {
    double terrainFrame = 0, minimalFrame = 0;
    long triangles = 0;
};

class BenchWindow : public Window3D {
public:
    BenchWindow() : Window3D("") {}
};

// Needs a current OpenGL context. Times the terrain's own pass first, then records the strips for
// the same view and times their bare replay, so both frame times stand for the same triangles.
DrawResult draw(const fs::path& binary, int n, int frames)
{
    DrawResult result;
    std::unique_ptr<Tarn> t(new Tarn(0));
    t->SetFilename(binary);
    t->disableProgress();
    quietly([&] { t->Load(); });
    BenchWindow window;

    setView(n);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    t->DrawLowRes(0, window.drawContext(DrawContext::Pass::LowResolution)); // warm-up
    glFinish();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        double start = now();
        t->DrawLowRes(0, window.drawContext(DrawContext::Pass::LowResolution));
        // Waits until the drawing is done; otherwise the clock would stop once the commands were
        // queued.
        glFinish();
        times.push_back(now() - start);
    }
    result.terrainFrame = median(times);

    // The same strips, as the pass chooses them, recorded once.
    Recorded rec;
    TarnGrid::Placement at = t->placement();
    const BBox box = t->GetBoundingBox();
    TarnViewInfo v = Tarn::viewOf(window.drawContext(DrawContext::Pass::LowResolution), at, box.bottom);
    TarnFootprint::Grid grid{t->rows, t->cols, t->cellSize, at.x, at.y, at.z, at.scale, box.bottom, box.top, t->zoneExtension};
    // A reference to the tile's own footprint, so the calls below change its state. They come
    // after the timed frames for that reason, and renderingBounds has to precede
    // generateBoundingLines.
    TarnFootprint& f = t->getFootprint();
    int nearStep, farStep;
    Tarn::lowResSteps(v.pixelSize, t->cellSize, (v.position[2] - at.scale * (box.top + at.z)) * v.scale, 0,
                      Scene3D::interactivityHint, nearStep, farStep);
    f.nearPatchDrawn = false;
    f.renderingBounds(v, grid, 0, Scene3D::interactivityHint);
    auto strip = [&](int r, int a, int b, int s) { drawTarnStrip(*t, rec, r, a, b, s, false); };
    if (f.generateBoundingLines(1, grid)) f.renderWithinBounds(1, nearStep, 0, -1, v, grid, strip);
    // The far part is recorded only if its rows span more than 1.5 far steps: with a step of 8,
    // rows 0 to 12 are left out and 0 to 13 are drawn. The rows are read after
    // generateBoundingLines(2), which && guarantees.
    if (f.generateBoundingLines(2, grid) && f.getMinRow() < f.getMaxRow() - 1.5 * farStep)
        f.renderWithinBounds(2, farStep, 0, -1, v, grid, strip);
    result.triangles = rec.triangles();

    Clut colours;
    double position[3] = {at.x, at.y, at.z};
    times.clear();
    // One frame more than asked for; the first is a warm-up and isn't kept, so 10 frames means 11
    // drawn.
    for (int i = 0; i < frames + 1; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        double start = now();
        glColor4f(1, 1, 1, 1);
        colours.Enable(position);
        // Starts again at the first vertex in each frame, then runs on through all strips without
        // a reset.
        const float* p = rec.data.data();
        for (int count : rec.counts) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int k = 0; k < count; ++k, p += 6) {
                glNormal3f(p[0], p[1], p[2]);
                glVertex3f(p[3], p[4], p[5]);
            }
            glEnd();
        }
        colours.Disable();
        glFinish();
        if (i > 0) times.push_back(now() - start);
    }
    result.minimalFrame = median(times);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // The objects register for picking, as in the program.
    installInput();
    // Read before the options, because it picks the defaults that --sizes and --frames then
    // replace.
    const bool small = bench::smallSize(argc, argv);
    std::vector<int> sizes = small ? std::vector<int>{64} : std::vector<int>{512, 2048, 4096};
    fs::path dir = fs::temp_directory_path() / fs::unique_path("terrain-bench-%%%%");
    int frames = small ? 2 : 10;
    bench::Options()
        .value("--sizes", "n,...", "the grids' sides", [&](const char* v) { sizes = bench::numbers<int>(v); })
        .value("--dir", "folder", "the folder of the grids' files", [&](const char* v) { dir = v; })
        .value("--frames", "n", "frames drawn of each grid", [&](const char* v) { frames = std::max(1, std::atoi(v)); })
        .take(argc, argv);
    fs::create_directories(dir);

    kyrx::test::OffscreenContext context(viewWidth, viewHeight);
    bool gl = context.valid() && context.makeCurrent();
    if (gl) *Object::defaulttextureptr = boost::shared_ptr<TextureMap>(new Clut());

    // Fifteen columns: the first printf in the loop fills nine and the drawing branch, or its
    // dashes, the other six. A new column needs a change in each.
    std::printf("| grid | text file | read text | load text | text rate | binary file | read binary | "
                "load binary | binary / read | frame | triangles | triangle rate | minimal frame | "
                "minimal rate | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n : sizes) {
        fs::path text = dir / ("grid" + std::to_string(n) + ".tarn");
        fs::path binary = dir / ("grid" + std::to_string(n) + "b.tarn");
        writeFiles(n, text, binary);
        double textMB = fs::file_size(text) / 1e6, binaryMB = fs::file_size(binary) / 1e6;
        std::vector<double> rt, lt, rb, lb;
        for (int i = 0; i < 5; ++i) {
            rt.push_back(plainRead(text));
            rb.push_back(plainRead(binary));
            lb.push_back(load(binary));
            // Text is loaded three times, the other measurements run five.
            if (i < 3) lt.push_back(load(text));
        }
        double readText = median(rt), loadText = median(lt), readBinary = median(rb), loadBinary = median(lb);
        std::printf("| %d² | %.1f MB | %.1f ms | %.1f ms | %.0f MB/s | %.1f MB | %.1f ms | %.1f ms | %.2f× |", n,
                    textMB, readText * 1e3, loadText * 1e3, textMB / loadText, binaryMB, readBinary * 1e3,
                    loadBinary * 1e3, loadBinary / readBinary);
        if (gl) {
            DrawResult d = draw(binary, n, frames);
            // Both rates use the same triangle count, so the ratio is minimal time over terrain
            // time: 3 ms against 4 ms gives 75%.
            double rate = d.triangles / d.terrainFrame, minimal = d.triangles / d.minimalFrame;
            std::printf(" %.1f ms | %ld | %.1f M/s | %.1f ms | %.1f M/s | %.0f%% |\n", d.terrainFrame * 1e3,
                        d.triangles, rate / 1e6, d.minimalFrame * 1e3, minimal / 1e6, 100 * rate / minimal);
        } else {
            std::printf(" – | – | – | – | – | – |\n");
        }
        // Shows each finished row before the next, larger grid starts.
        std::fflush(stdout);
        fs::remove(text);
        fs::remove(binary);
    }
    fs::remove_all(dir);
    if (!gl) bench::sideFailed("No OpenGL context (" + context.error() + "): drawing left out");
    return bench::exitStatus();
}
