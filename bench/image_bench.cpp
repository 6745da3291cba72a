// Speed of image textures: a 4096 x 4096 JPEG and TIFF picture loaded as a
// texture up to its first drawn frame (read, build with mipmaps, one
// textured quad, finished), beside the tools that decode the same files
// (libjpeg-turbo's djpeg, libtiff's tiffcp) and a plain upload of the
// decoded pixels in the same run. Prints a Markdown table.
//
//     image_bench [--size 4096] [--runs 3] [--dir folder]
//
// Needs an X display (Xvfb is fine), djpeg, cjpeg and tiffcp.

#include "engine/texture/ImageMap.h"
#include "engine/window/MainWindow.h"
#include "utilities/Pk_Raster.h"

#include "OffscreenContext.h"

#include <GL/glew.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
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
    return v[v.size() / 2];
}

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

// Loads the file as an image texture and draws it once.
double firstFrame(const fs::path& file)
{
    glFinish();
    const double t = now();
    double elapsed = 0;
    {
        ImageMap map;
        map.SetFilename(file);
        if (map.Load() != 0) {
            std::cerr << "the texture did not load: " << file << std::endl;
            std::exit(1);
        }
        const double loaded = now();
        glClear(GL_COLOR_BUFFER_BIT);
        map.Draw(true);
        glFinish();
        elapsed = now() - t;
        if (std::getenv("IMAGE_BENCH_PARTS"))
            std::cerr << file.filename() << ": load " << (loaded - t) * 1e3 << " ms, build and draw "
                      << (now() - loaded) * 1e3 << " ms" << std::endl;
    }
    return elapsed;
}

// Uploads the decoded pixels once into a texture of the same internal
// format and draws one quad with it (where OpenGL does the work of an upload
// at the first use, as Mesa's llvmpipe does).
double upload(const std::vector<unsigned char>& rgba, int n)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glFinish();
    const double t = now();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(0, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glFinish();
    const double elapsed = now() - t;
    glDeleteTextures(1, &name);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    int n = 4096, runs = 3;
    fs::path dir = fs::temp_directory_path() / fs::unique_path("kyimage-bench-%%%%");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size")
            n = std::atoi(argv[i + 1]);
        else if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--dir")
            dir = argv[i + 1];
    }
    fs::create_directories(dir);
    MainWindow::interfaceType = 2; // no progress lines
    kyrx::test::OffscreenContext context(256, 256);
    if (!context.valid() || !context.makeCurrent()) {
        std::cerr << "no OpenGL context: " << context.error() << std::endl;
        return 1;
    }
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    std::vector<unsigned char> rgba = picture(n);
    Pk_Raster raster(rgba.data(), n, n, PKR_RGBA);
    const fs::path ppm = dir / "photo.ppm", jpg = dir / "photo.jpg", tif = dir / "photo.tif";
    raster.SaveToFile(ppm.c_str(), PKR_PPM6);
    raster.SaveToFile(tif.c_str(), PKR_TIFF_MM); // LZW with horizontal differencing
    timeCommand("cjpeg -quality 90 -outfile '" + jpg.string() + "' '" + ppm.string() + "'");

    struct Row {
        const char* kind;
        fs::path file;
        std::string decode;
    } rows[] = {{"JPEG", jpg, "djpeg -ppm -outfile /dev/null '" + jpg.string() + "'"},
                {"TIFF (LZW)", tif, "tiffcp -c none '" + tif.string() + "' '" + (dir / "out.tif").string() + "'"}};
    std::cout << "| picture | file | decode (tool) | upload and first use | decode + upload | texture to first frame | ratio |\n"
              << "|---|---|---|---|---|---|---|\n";
    for (const Row& r : rows) {
        std::vector<double> decode, up, ours;
        for (int i = 0; i < runs; ++i) {
            decode.push_back(timeCommand(r.decode));
            up.push_back(upload(rgba, n));
            ours.push_back(firstFrame(r.file));
        }
        const double d = median(decode), u = median(up), o = median(ours);
        char line[512];
        std::snprintf(line, sizeof line, "| %s %d² | %.1f MB | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.2f× |\n", r.kind,
                      n, fs::file_size(r.file) / 1e6, d * 1e3, u * 1e3, (d + u) * 1e3, o * 1e3, o / (d + u));
        std::cout << line;
    }
    fs::remove_all(dir);
    return 0;
}
