// Column data and DXF drawings: the fast drawing pass of plain points
// beside one glDrawArrays of the same points, of glyph points beside one
// glDrawElements of the same glyph triangles, and the load of point files and
// of DXF drawings (many lines and inserts, a long chain of blocks each
// inserting the next, and many lines on many layers) beside a plain read of
// the same bytes.
// Run under xvfb-run -a without a screen; DXF files are made with ezdxf
// (Debian python3-ezdxf).
//
//     data_bench [--small]
//
// --small: every count a hundredth, to check that it runs.
#include "engine/input/InputInstall.h"
#include "engine/model/Object.h"
#include "objects/ObjectTypes.h"
#include "objects/data/DataPoints.h"
#include "objects/glyphs/Glyph.h"
#include "objects/dxf/DXF.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "kyrx/testsupport/OffscreenContext.h"
#include "kyrx/testsupport/TempFolder.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string pointFile(int n, const std::string& header)
{
    std::string text = "BEGIN DATA_POINTS 1.0\nN_RECORDS " + std::to_string(n) + "\nXYZ\n" + header + "LOCAL_ORIGIN 0 0 0\n";
    char line[96];
    std::srand(7);
    for (int i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", std::rand() % 100000 / 100.0, std::rand() % 100000 / 100.0,
                      -(std::rand() % 5000) / 100.0);
        text += line;
    }
    return text;
}

double plainRead(const std::string& path)
{
    std::vector<double> t;
    std::vector<char> bytes(1 << 20);
    for (int r = 0; r < 5; ++r) {
        const double a = bench::now();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        while (std::fread(bytes.data(), 1, bytes.size(), f) > 0) {
        }
        std::fclose(f);
        t.push_back(bench::now() - a);
    }
    return bench::median(t);
}

template <class T>
double loadTime(const std::string& path, const std::string& ext, std::unique_ptr<T>& kept)
{
    std::vector<double> t;
    for (int r = 0; r < 3; ++r) {
        std::unique_ptr<T> object(dynamic_cast<T*>(Object::createFromExtension(ext)));
        object->SetFilename(path);
        const double a = bench::now();
        if (object->Load() != 0) bench::sideFailed("load of " + path + " failed");
        t.push_back(bench::now() - a);
        kept = std::move(object);
    }
    return bench::median(t);
}

// The median frame times of two drawings, their frames taken in turns so
// that the load of the machine weighs on both alike.
std::pair<double, double> frameTimes(const std::function<void()>& first, const std::function<void()>& second)
{
    std::vector<double> t[2];
    const std::function<void()>* draws[2] = {&first, &second};
    for (auto* draw : draws) {
        (*draw)();
        glFinish();
    }
    for (int r = 0; r < 15; ++r)
        for (int k = 0; k < 2; ++k) {
            const double a = bench::now();
            (*draws[k])();
            glFinish();
            t[k].push_back(bench::now() - a);
        }
    return {bench::median(t[0]), bench::median(t[1])};
}

// A drawing of n blocks, each inserting the next, the last holding a line,
// and one insert of the first.
std::string blockChain(int n)
{
    std::string text = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < n; ++i) {
        text += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n";
        if (i + 1 < n)
            text += "0\nINSERT\n8\n0\n2\nB" + std::to_string(i + 1) + "\n10\n1\n20\n0\n30\n0\n";
        else
            text += "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
        text += "0\nENDBLK\n8\n0\n";
    }
    return text + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n30\n0\n"
                  "0\nENDSEC\n0\nEOF\n";
}

// A drawing of n layers and m lines, line i on layer i % n: each entity
// finds its layer by name among many.
std::string layeredDrawing(int n, int m)
{
    std::string text = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) text += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n" + std::to_string(1 + i % 255) + "\n";
    text += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < m; ++i)
        text += "0\nLINE\n8\nL" + std::to_string(i % n) + "\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n11\n" +
            std::to_string(i) + "\n21\n1\n31\n0\n";
    return text + "0\nENDSEC\n0\nEOF\n";
}

long fileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return static_cast<long>(in.tellg());
}

} // namespace

int main(int argc, char** argv)
{
    // At the small size every count is a hundredth.
    const int scale = bench::smallSize(argc, argv) ? 100 : 1;
    bench::Options().take(argc, argv);
    // The objects register for picking, as in the program.
    installInput();
    installObjectTypes();
    kyrx::test::OffscreenContext context(1024, 768);
    if (!context.valid() || !context.makeCurrent()) {
        std::fprintf(stderr, "no OpenGL context: %s\n", context.error().c_str());
        return 1;
    }
    glViewport(0, 0, 1024, 768);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1000, 0, 1000, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    kyrx::test::TempFolder folder("kybench");

    std::printf("load average at the start: %s\n\n", bench::loadAverages().c_str());
    std::printf("| points | kind | file | read | load | load rate | fast pass | points/s | one batch | points/s | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    struct Case {
        int n;
        const char* kind;
        const char* header;
        // The largest set first: the first frames drawn in a fresh context carry
        // llvmpipe's start-up, which made the rate of a small set first look a
        // fifth of what it is.
    } cases[] = {{1000000, "plain", "SIZE CONSTANT 1\n"},
                 {100000, "plain", "SIZE CONSTANT 1\n"},
                 {300000, "plain", "SIZE CONSTANT 1\n"},
                 {100000, "glyph CON", "GLYPH CON\nSIZE CONSTANT 1\n"}};
    for (Case c : cases) {
        c.n /= scale;
        const std::string path = folder.write("p" + std::to_string(c.n) + ".gdp", pointFile(c.n, c.header)).string();
        std::unique_ptr<DataPoints> points;
        const double load = loadTime(path, ".gdp", points);
        const double read = plainRead(path);
        const double mb = fileSize(path) / 1e6;
        const std::vector<kyrx::Point<double>>& at = points->getPoints(0);
        // The other side: plain points as one glDrawArrays of their
        // positions; glyphs as one glDrawElements of every glyph's triangles
        // already in place, with their normals, under the same shading.
        std::vector<float> xyz, normals;
        std::vector<unsigned> corners;
        const Glyph::Mesh* mesh = nullptr;
        if (Glyph* glyph = DataPoints::baseGlyph(points->getGlyphCode())) mesh = glyph->mesh(0.0f);
        if (mesh) {
            for (int i = 0; i < c.n; ++i) {
                for (unsigned short corner : mesh->corners) corners.push_back(i * mesh->vertexCount() + corner);
                for (int v = 0; v < mesh->vertexCount(); ++v)
                    for (int k = 0; k < 3; ++k) {
                        xyz.push_back(static_cast<float>(at[i][k]) + mesh->vertices[3 * v + k]);
                        normals.push_back(mesh->normals[3 * v + k]);
                    }
            }
        } else {
            for (int i = 0; i < c.n; ++i)
                for (int k = 0; k < 3; ++k) xyz.push_back(static_cast<float>(at[i][k]));
        }
        const auto times = frameTimes([&]() { points->DrawLowRes(0.0f, DrawContext()); },
                                      [&]() {
                                          glPushAttrib(GL_LIGHTING_BIT);
                                          if (mesh) glShadeModel(mesh->flat ? GL_FLAT : GL_SMOOTH);
                                          glEnableClientState(GL_VERTEX_ARRAY);
                                          glVertexPointer(3, GL_FLOAT, 0, xyz.data());
                                          if (mesh) {
                                              glEnableClientState(GL_NORMAL_ARRAY);
                                              glNormalPointer(GL_FLOAT, 0, normals.data());
                                          }
                                          if (mesh)
                                              glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(corners.size()),
                                                             GL_UNSIGNED_INT, corners.data());
                                          else
                                              glDrawArrays(GL_POINTS, 0, c.n);
                                          glDisableClientState(GL_NORMAL_ARRAY);
                                          glDisableClientState(GL_VERTEX_ARRAY);
                                          glPopAttrib();
                                      });
        const double fast = times.first, batch = times.second;
        std::printf("| %d | %s | %.1f MB | %.1f ms | %.1f ms | %.0f MB/s | %.1f ms | %.2f M/s | %.1f ms | %.2f M/s | %.0f%% |\n",
                    c.n, c.kind, mb, read * 1e3, load * 1e3, mb / load, fast * 1e3, c.n / fast / 1e6, batch * 1e3,
                    c.n / batch / 1e6, 100.0 * batch / fast);
    }
    std::printf("\nload average after the points: %s\n", bench::loadAverages().c_str());

    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string dxf = (folder / "lines.dxf").string();
    folder.write("make.py", "import ezdxf, sys\ndoc = ezdxf.new('R2000')\nmsp = doc.modelspace()\n"
                            "b = doc.blocks.new(name='B')\nb.add_line((0, 0), (1, 1))\n"
                            "for i in range(" + std::to_string(200000 / scale) + "):\n"
                            "    msp.add_line((i, 0, 0), (i, 1, 0))\n"
                            "for i in range(" + std::to_string(1000 / scale) + "):\n    msp.add_blockref('B', (i, 5))\n"
                            "doc.saveas(sys.argv[1])\n");
    if (std::system((python + " '" + (folder / "make.py").string() + "' '" + dxf + "'").c_str()) != 0) {
        std::fprintf(stderr, "ezdxf could not make the drawing\n");
        return 1;
    }
    std::unique_ptr<DXF> drawing;
    const double load = loadTime(dxf, ".dxf", drawing);
    const double read = plainRead(dxf);
    const double mb = fileSize(dxf) / 1e6;
    std::printf("\n| DXF drawing | file | read | load | load rate | read rate |\n|---|---|---|---|---|---|\n");
    std::printf("| %d lines, %d inserts | %.1f MB | %.1f ms | %.1f ms | %.0f MB/s | %.0f MB/s |\n", 200000 / scale,
                1000 / scale, mb, read * 1e3, load * 1e3, mb / load, mb / read);
    const std::string chain = folder.write("chain.dxf", blockChain(60000 / scale)).string();
    const double chainLoad = loadTime(chain, ".dxf", drawing);
    const double chainRead = plainRead(chain);
    const double chainMb = fileSize(chain) / 1e6;
    std::printf("| %d blocks in a chain | %.1f MB | %.1f ms | %.1f ms | %.0f MB/s | %.0f MB/s |\n", 60000 / scale,
                chainMb, chainRead * 1e3, chainLoad * 1e3, chainMb / chainLoad, chainMb / chainRead);
    const std::string layered = folder.write("layers.dxf", layeredDrawing(20000 / scale, 200000 / scale)).string();
    const double layeredLoad = loadTime(layered, ".dxf", drawing);
    const double layeredRead = plainRead(layered);
    const double layeredMb = fileSize(layered) / 1e6;
    std::printf("| %d lines on %d layers | %.1f MB | %.1f ms | %.1f ms | %.0f MB/s | %.0f MB/s |\n", 200000 / scale,
                20000 / scale, layeredMb, layeredRead * 1e3, layeredLoad * 1e3, layeredMb / layeredLoad,
                layeredMb / layeredRead);
    std::printf("\nload average at the end: %s\n", bench::loadAverages().c_str());
    return bench::exitStatus();
}
