// Speed of SRTM tiles: loading a 30-arc-second tile (read, project into the
// scene's UTM zone, shade), the projection alone, the coarse drawing pass
// and the full row-by-row refinement, beside `gdalwarp` of the same tile
// to the same UTM zone in the same run: the tile's load with as many
// threads as it takes on this machine beside gdalwarp's warp with as many
// (-multi, NUM_THREADS), and both with one thread; gdalwarp transforms
// every pixel exactly (-et 0), as the tile projects every node. Prints a
// Markdown table and the machine's load.
//
//     srtm_bench [--runs n] [--small]
//
// --small: one run, with as many threads only, to check that it runs (the
// tile has its fixed size).
//
// Drawing needs an X display (Xvfb is fine); without one it is left out.

#include "engine/input/InputInstall.h"
#include "engine/scene/Scene3D.h"
#include "objects/terrain/Srtm.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "kyrx/testsupport/OffscreenContext.h"

#include <GL/glew.h>

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

using bench::median;
using bench::now;

using bench::quietly;

// A tile of varied heights, big-endian, 10° E 20° S at its north-west corner.
void writeTile(const fs::path& path)
{
    std::vector<char> bytes(2u * Srtm::columns * Srtm::rowCount);
    std::size_t k = 0;
    for (int r = 0; r < Srtm::rowCount; ++r)
        for (int c = 0; c < Srtm::columns; ++c) {
            auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>((c * 7 + r * 3) % 3000 - 500));
            bytes[k++] = static_cast<char>(v >> 8);
            bytes[k++] = static_cast<char>(v & 0xff);
        }
    std::ofstream(path.string(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    // The objects register for picking, as in the program.
    installInput();
    const bool small = bench::smallSize(argc, argv);
    int runs = small ? 1 : 3;
    bench::Options()
        .value("--runs", "n", "runs of each row", [&](const char* v) { runs = std::max(1, std::atoi(v)); })
        .take(argc, argv);

    const fs::path dir = fs::temp_directory_path() / fs::unique_path("srtm-bench-%%%%");
    fs::create_directories(dir);
    const fs::path tilePath = dir / "e010s20.srtm";
    writeTile(tilePath);
    // GDAL reads the same bytes through its EHdr driver.
    fs::copy_file(tilePath, dir / "tile.bil");
    std::ofstream(dir.string() + "/tile.hdr") << "BYTEORDER M\nLAYOUT BIL\nNROWS 6000\nNCOLS 4800\nNBANDS 1\n"
                                                 "NBITS 16\nPIXELTYPE SIGNEDINT\nULXMAP 10\nULYMAP -20\n"
                                                 "XDIM 0.00833333333333\nYDIM 0.00833333333333\n";

    kyrx::test::OffscreenContext context(640, 480);
    const bool gl = context.valid() && context.makeCurrent();

    const unsigned many = Srtm::loadThreads();
    std::printf("| tile | threads (tile, gdalwarp) | load (read, project, shade) | projection | coarse pass | "
                "full refinement (6000 rows) | gdalwarp to UTM | projection / gdalwarp |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (unsigned threads : small ? std::vector<unsigned>{many} : std::vector<unsigned>{many, 1u}) {
        Srtm::threadSetting = threads;
        // Drawing is one thread whatever the load used: measured once.
        const bool draw = gl && threads == many;
        std::vector<double> load, project, coarse, refine, warp;
        for (int i = 0; i < runs; ++i) {
            Scene3D scene;
            Srtm tile;
            tile.SetFilename(tilePath);
            double start = now();
            int result = 1;
            quietly([&] { result = tile.Load(); });
            load.push_back(now() - start);
            if (result != 0) {
                std::fprintf(stderr, "the tile did not load\n");
                return 1;
            }
            const kyrx::Point<double> origin = tile.GetPosition();
            start = now();
            quietly([&] { tile.projectVertices(origin[0], origin[1]); });
            project.push_back(now() - start);
            if (draw) {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                start = now();
                tile.DrawLowRes(0.2f, DrawContext());
                glFinish();
                coarse.push_back(now() - start);
                start = now();
                while (!tile.DrawHighRes(0, DrawContext())) {
                }
                glFinish();
                refine.push_back(now() - start);
            }

            const std::string out = (dir / "warped.tif").string();
            fs::remove(out);
            const std::string multi = threads > 1 ? "-multi -wo NUM_THREADS=" + std::to_string(threads) + " " : "";
            // From the tile's own reference (the header names none, and
            // without one gdalwarp only copies the grid), every pixel's
            // position exactly (-et 0), as the tile projects every node; by
            // default gdalwarp interpolates most of them.
            const std::string command = "gdalwarp -q -overwrite " + multi +
                "-et 0 -s_srs EPSG:4326 -t_srs EPSG:32735 -r near '" +
                (dir / "tile.bil").string() + "' '" + out + "' > /dev/null 2>&1";
            start = now();
            const int status = std::system(command.c_str());
            warp.push_back(now() - start);
            if (status != 0) {
                bench::sideFailed("gdalwarp failed (is gdal-bin installed?)");
                warp.clear();
            }
        }
        std::printf("| 4800 × 6000 | %u, %u | %.2f s | %.2f s |", threads, threads, median(load), median(project));
        if (draw)
            std::printf(" %.1f ms | %.2f s |", median(coarse) * 1e3, median(refine));
        else
            std::printf(" – | – |");
        if (!warp.empty())
            std::printf(" %.2f s | %.0f%% |\n", median(warp), 100 * median(project) / median(warp));
        else
            std::printf(" – | – |\n");
    }
    std::printf("\n%s\n", bench::loadAverage().c_str());
    fs::remove_all(dir);
    if (!gl) bench::sideFailed("No OpenGL context (" + context.error() + "): drawing left out");
    return bench::exitStatus();
}
