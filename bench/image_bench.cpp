// Speed of image textures in the real program: how much longer the program
// takes from its start to its first drawn frame with a 4096 x 4096 JPEG (or
// LZW TIFF) texture draped on a grid than with the grid alone, beside the
// tool that decodes the same file (libjpeg-turbo's djpeg, libtiff's tiffcp)
// and the decoded pixels put into a texture of the same internal format
// with its whole mipmap chain (glTexImage2D and glGenerateMipmap), in the
// same run. The picture's cost is the median of the differences of the
// two start-ups taken one after the other. Prints a Markdown table. With
// --before, an earlier build of the program (a kyronax beside a lib folder
// with its scripts, as in a build folder) takes turns with this one, run
// for run, and gets rows of its own.
//
//     image_bench [--size 4096] [--runs 5] [--before path/bin/kyronax] [--small]
//
// --small: a picture of 256 x 256, one run, to check that it runs.
//
// Needs an X display (Xvfb is fine), the built program, djpeg, cjpeg and
// tiffcp.

#include "testsupport/ProgramRun.h"
#include "utilities/Pk_Raster.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "ProgramBench.h"
#include "kyrx/testsupport/OffscreenContext.h"

#include <GL/glew.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace fs = boost::filesystem;
using bench::median;
using bench::now;

namespace {

// A picture like an aerial photograph: smooth shading with fine detail.
std::vector<unsigned char> picture(int n)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(n) * n * 4);
    unsigned seed = 12345;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 15);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * n + x) * 4];
            p[0] = static_cast<unsigned char>(std::min(255.0, 128 + 100 * std::sin(x * 0.003) + noise));
            p[1] = static_cast<unsigned char>(std::min(255.0, 128 + 100 * std::cos(y * 0.004) + noise));
            p[2] = static_cast<unsigned char>(std::min(255.0, 128 + 60 * std::sin((x + y) * 0.002) + noise));
            p[3] = 255;
        }
    return rgba;
}

double timeCommand(const std::string& command)
{
    const double t = now();
    if (std::system(command.c_str()) != 0) {
        std::cerr << "failed: " << command << std::endl;
        std::exit(1);
    }
    return now() - t;
}

// The pixels put into a texture of the image texture's internal format
// (GL_RGBA16 for its default colour format) with its whole mipmap chain,
// as the program's texture has it: one glTexImage2D and the GL's own
// glGenerateMipmap, finished.
double upload(const std::vector<unsigned char>& rgba, int n)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFinish();
    const double t = now();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glFinish();
    const double elapsed = now() - t;
    glDeleteTextures(1, &name);
    return elapsed;
}

// A flat grid of 400 x 400 cells of 10 units: 4000 units square.
std::string grid()
{
    std::string text = "BEGIN TARN 1.1\nCOLS_ROWS 400 400\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 0 0 -50\n";
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 400; ++c)
            text += c + 1 < 400 ? "20 " : "20\n";
    return text;
}

// Waits for the scene of the command line (its grid is its last object)
// and the main view on the screen; runs one idle cycle, in which the grid
// takes the texture that the scene names; draws the view, reads its pixels
// back, which waits until the frame is drawn, and ends the program.
const char* const firstFrame = R"(
proc drawnOnce {} {
    set w [expr {[info exists ::toglPath(main)] ? $::toglPath(main) : ""}]
    if {$w ne "" && [winfo exists $w] && [winfo ismapped $w] && [winfo width $w] > 1 &&
        ![catch {ky tellObjects *grid* list}]} {
        $w idleCallBack
        $w render
        image create photo frame
        $w makecurrent
        $w takephoto frame
        puts "drawn [image width frame] x [image height frame] at [clock milliseconds]"
        ky exit
    } else {
        after 2 drawnOnce
    }
}
drawnOnce
)";

// The program's wall time from its start to its first drawn frame, by the
// system clock that Tcl's clock milliseconds reads as well.
double startUp(ProgramRun& run, const std::string& scene)
{
    const double start =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const int status = run.run({scene}, 120);
    const std::size_t at = run.out.find(" at ", run.out.find("drawn "));
    if (status != 0 || run.out.find("drawn ") == std::string::npos || at == std::string::npos ||
        (scene != "none.kyx" && run.err.find("Done Build") == std::string::npos)) {
        std::cerr << "the program did not draw " << scene << ":\n" << run.out << run.err << std::endl;
        std::exit(1);
    }
    return std::atof(run.out.c_str() + at + 4) / 1e3 - start;
}

std::string load()
{
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", one);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const bool small = bench::smallSize(argc, argv);
    int n = small ? 256 : 4096, runs = small ? 1 : 5;
    std::string before;
    bench::Options()
        .value("--size", "n", "the picture's side in pixels", [&](const char* v) { n = std::atoi(v); })
        .value("--runs", "n", "start-ups of each scene", [&](const char* v) { runs = std::max(1, std::atoi(v)); })
        .value("--before", "path", "an earlier build's program, run in turn with this one",
               [&](const char* v) { before = fs::absolute(v).string(); })
        .take(argc, argv);
    if (!ProgramRun::available()) {
        std::cerr << ProgramRun::missing() << std::endl;
        return 1;
    }
    if (!bench::givenProgramsStart({before})) return 1;
    kyrx::test::OffscreenContext context(256, 256);
    if (!context.valid() || !context.makeCurrent()) {
        std::cerr << "no OpenGL context: " << context.error() << std::endl;
        return 1;
    }
    if (!glGenerateMipmap) {
        std::cerr << "no glGenerateMipmap in this OpenGL" << std::endl;
        return 1;
    }

    // The program's run folder holds the pictures, the grid and the scenes:
    // the picture's world file lays it over the whole grid.
    ProgramRun run;
    const std::vector<unsigned char> rgba = picture(n);
    const std::string work = run.path("work/");
    {
        Pk_Raster raster(const_cast<unsigned char*>(rgba.data()), n, n, PKR_RGBA);
        raster.SaveToFile((work + "photo.ppm").c_str(), PKR_PPM6);
        raster.SaveToFile((work + "photo.tif").c_str(), PKR_TIFF_MM); // LZW with horizontal differencing
    }
    timeCommand("cjpeg -quality 90 -outfile '" + work + "photo.jpg' '" + work + "photo.ppm'");
    const std::string world = std::to_string(4000.0 / n) + "\n0\n0\n" + std::to_string(-4000.0 / n) + "\n0\n4000\n";
    run.write("work/photo.jgw", world);
    run.write("work/photo.tfw", world);
    run.write("work/grid.tarn", grid());
    run.write("work/none.kyx", "<KY><Object filename=\"grid.tarn\"/></KY>\n");
    for (const char* kind : {"jgw", "tfw"})
        run.write(std::string("work/") + kind + ".kyx",
                  std::string("<KY><Texture filename=\"photo.") + kind +
                      "\" label=\"photo\"/><Object filename=\"grid.tarn\" texture=\"photo\"/></KY>\n");
    run.write("kyronax/KyronaX.conf", firstFrame);

    struct Row {
        const char* kind;
        std::string file, scene, decode;
    } rows[] = {{"JPEG", "photo.jpg", "jgw.kyx", "djpeg -ppm -outfile /dev/null '" + work + "photo.jpg'"},
                {"TIFF (LZW)", "photo.tif", "tfw.kyx",
                 "tiffcp -c none '" + work + "photo.tif' '" + work + "out.tif'"}};
    // The builds compared: this one, and the earlier one first if given.
    std::vector<std::pair<std::string, std::string>> builds;
    if (!before.empty())
        builds.push_back({"before", before});
    builds.push_back({before.empty() ? "" : "this build", ""});
    std::cout << "| picture | " << (before.empty() ? "" : "build | ")
              << "file | decode (tool) | upload with mipmaps | decode + upload | start-up without | "
                 "start-up with | with − without | ratio | load |\n"
              << (before.empty() ? "" : "|---") << "|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        std::vector<double> decode, up;
        std::vector<std::vector<double>> without(builds.size()), with(builds.size()), cost(builds.size());
        const std::string loadBefore = load();
        for (int i = 0; i < runs; ++i) {
            decode.push_back(timeCommand(r.decode));
            up.push_back(upload(rgba, n));
            // The builds and the two start-ups take turns, so that a
            // change of the machine's load meets all of them.
            for (std::size_t k = 0; k < builds.size(); ++k) {
                const std::size_t b = (i % 2) ? builds.size() - 1 - k : k;
                run.binary = builds[b].second;
                if (i % 2) {
                    with[b].push_back(startUp(run, r.scene));
                    without[b].push_back(startUp(run, "none.kyx"));
                } else {
                    without[b].push_back(startUp(run, "none.kyx"));
                    with[b].push_back(startUp(run, r.scene));
                }
                cost[b].push_back(with[b].back() - without[b].back());
            }
        }
        const double d = median(decode), u = median(up);
        const std::string loadAfter = load();
        for (std::size_t b = 0; b < builds.size(); ++b) {
            const double a = median(without[b]), w = median(with[b]), c = median(cost[b]);
            const std::string build = before.empty() ? std::string() : builds[b].first + " | ";
            char line[512];
            std::snprintf(line, sizeof line,
                          "| %s %d² | %s%.1f MB | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.2f× | "
                          "%s–%s |\n",
                          r.kind, n, build.c_str(), fs::file_size(work + r.file) / 1e6, d * 1e3, u * 1e3,
                          (d + u) * 1e3, a * 1e3, w * 1e3, c * 1e3, c / (d + u), loadBefore.c_str(),
                          loadAfter.c_str());
            std::cout << line << std::flush;
        }
    }
    std::cout << "\nMedians of " << runs << " runs (with − without: the median of each run's difference); "
                 "load: the one-minute load average before and after the row."
              << std::endl;
    return 0;
}
