// Speed of sounding gridding: soundings per second into the tree of
// terrain tiles (each method, radius 0) and into the sounding quadtree
// (the gridding core alone: parsed numbers handed over in memory, without
// a ratio to blockmean, whose run also reads and writes files), and the
// path of a sounding stream in this process (its keyword file, the data file
// read and parsed a hundred lines a call, each sounding gridded into the
// tiles; then with the tiles' refresh of every idle cycle too), beside
// GMT's blockmean on the same soundings at the same cell size in the same
// run (from a text file and from binary doubles). Prints a Markdown table
// and the machine's load.
//
//     soundings_bench [--count n] [--cell g] [--idle-count n]

#include "engine/input/InputInstall.h"
#include "objects/ObjectTypes.h"
#include "objects/soundings/QPN_Quadtree.h"
#include "objects/soundings/TarnTree.h"
#include "objects/soundings/XYZStream.h"
#include "objects/terrain/XYZPoint.h"
#include "objects/terrain/XYZPointAvg.h"

#include "BenchTiming.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::median;
using bench::now;

struct Sounding {
    double x, y, z;
};

// A survey of parallel lines over a 2 km square, soundings in the order a
// boat records them.
std::vector<Sounding> survey(long n)
{
    std::vector<Sounding> s;
    s.reserve(static_cast<std::size_t>(n));
    unsigned v = 7;
    auto next = [&v]() {
        v = v * 1103515245u + 12345u;
        return v / 4294967296.0;
    };
    const long perLine = static_cast<long>(std::sqrt(static_cast<double>(n)));
    for (long i = 0; i < n; ++i) {
        const long line = i / perLine, along = i % perLine;
        const double x = 500000 + 2000.0 * along / perLine + next();
        const double y = 4000000 + 2000.0 * line / perLine + next();
        s.push_back({x, y, -30 - 10 * std::sin(x / 300) - 5 * std::cos(y / 200) - next()});
    }
    return s;
}

// Runs f with the error stream going nowhere (the tiles' messages).
template <class F>
void quietly(F f)
{
    bench::quietly(f, {2});
}

double tilesRate(const std::vector<Sounding>& s, const char* method, double g, double radius, double& cellsOut)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        TarnTree tree(false);
        tree.Initialize(method, g);
        double t0 = 0, t1 = 0;
        quietly([&] {
            t0 = now();
            for (const Sounding& p : s) tree.AddPoint(&p.x, radius, NAN, NAN);
            t1 = now();
        });
        cellsOut = static_cast<double>(tree.handlerCount());
        times.push_back(t1 - t0);
    }
    return static_cast<double>(s.size()) / median(times);
}

template <class Sample>
double quadtreeRate(const std::vector<Sounding>& s, double g, double& nodesOut)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        QPN_Quadtree tree(g);
        const double t0 = now();
        for (const Sounding& p : s) {
            Sample sample(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), NAN);
            tree.AddNode(sample, p.x, p.y);
        }
        times.push_back(now() - t0);
        nodesOut = static_cast<double>(tree.nodeCount());
    }
    return static_cast<double>(s.size()) / median(times);
}

// The whole path of a stream of the text file: the keyword file loaded,
// then the data read a hundred lines a call until every line is gridded;
// with idle, each call is the stream's idle cycle, in which its tiles take
// their cells from the aggregators first.
double streamRate(const std::string& dir, const std::string& data, long n, double g, bool idle)
{
    const std::string keywords = dir + "/s.sss";
    // A radius under half a cell reaches one cell, as blockmean's blocks.
    std::FILE* k = std::fopen(keywords.c_str(), "w");
    std::fprintf(k, "BEGIN SOUNDING_STREAM\nFNAME %s\nFTYPE utmxyz\nRESOLUTION %g\nRADIUS %g\nHANDLER sa\n",
                 data.c_str(), g, 0.4 * g);
    std::fclose(k);
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        XYZStream stream;
        stream.SetFilename(keywords);
        double t0 = 0, t1 = 0;
        long got = 0;
        quietly([&] {
            t0 = now();
            stream.Load();
            for (long before = -1; stream.getSoundingCount() < n && stream.getSoundingCount() != before;) {
                before = stream.getSoundingCount();
                if (idle)
                    stream.Idle(0);
                else
                    stream.LoadNext();
            }
            t1 = now();
            got = stream.getSoundingCount();
        });
        if (got != n) std::fprintf(stderr, "the stream gridded %ld of %ld soundings\n", got, n);
        times.push_back(t1 - t0);
    }
    return static_cast<double>(n) / median(times);
}

void writeFiles(const std::vector<Sounding>& s, const std::string& text, const std::string& binary)
{
    std::FILE* t = std::fopen(text.c_str(), "w");
    std::FILE* b = std::fopen(binary.c_str(), "wb");
    for (const Sounding& p : s) std::fprintf(t, "%.3f %.3f %.3f\n", p.x, p.y, p.z);
    std::fwrite(s.data(), sizeof(Sounding), s.size(), b);
    std::fclose(t);
    std::fclose(b);
}

double gmtRate(const std::string& command, std::size_t n)
{
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        const double t0 = now();
        if (std::system(command.c_str()) != 0) return 0;
        times.push_back(now() - t0);
    }
    return static_cast<double>(n) / median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // The objects register for picking, as in the program.
    installInput();
    long count = 1000000, idleCount = 100000;
    double g = 2.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count")) count = std::atol(argv[i + 1]);
        if (!std::strcmp(argv[i], "--cell")) g = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--idle-count")) idleCount = std::atol(argv[i + 1]);
    }
    installObjectTypes();
    const std::vector<Sounding> s = survey(count);
    const std::string dir = "/tmp/soundings_bench_" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    const std::string text = dir + "/s.xyz", binary = dir + "/s.bin";
    writeFiles(s, text, binary);
    char region[160];
    std::snprintf(region, sizeof region, "-R499900/502100/3999900/4002100 -I%g -r", g);
    const bool haveGmt = std::system("command -v gmt > /dev/null 2>&1") == 0;

    // The core's rows hand parsed numbers straight to the grid in memory:
    // no file read, nothing written, so no ratio stands beside blockmean,
    // which starts a process, parses its text and writes its grid.
    std::printf("| gridding | soundings | cells or nodes | soundings/s | rate / blockmean's (text) |\n"
                "|---|---|---|---|---|\n");
    const double blockText =
        haveGmt ? gmtRate("cd " + dir + " && gmt blockmean " + text + " " + region + " > /dev/null", s.size()) : 0;
    const double blockBinary =
        haveGmt ? gmtRate("cd " + dir + " && gmt blockmean -bi3d " + binary + " " + region + " > /dev/null", s.size()) : 0;
    auto row = [&](const std::string& what, double cells, double rate, long n = 0, double versus = 0) {
        const std::string made = cells > 0 ? std::to_string(static_cast<long>(cells)) : "-";
        const double base = n ? versus : blockText;
        std::printf("| %s | %ld | %s | %.3f M/s | %s |\n", what.c_str(), n ? n : count, made.c_str(), rate / 1e6,
                    base > 0 ? (std::to_string(rate / base).substr(0, 4) + "×").c_str() : "-");
    };
    auto coreRow = [&](const std::string& what, double cells, double rate) {
        std::printf("| the gridding core alone: %s | %ld | %.0f | %.3f M/s | - |\n", what.c_str(), count, cells,
                    rate / 1e6);
    };
    double cells = 0;
    for (const char* method : {"sa", "min", "s"}) {
        const double rate = tilesRate(s, method, g, 0, cells);
        coreRow(std::string("tiles \"") + method + "\", radius 0", cells, rate);
    }
    // A footprint of one cell reaches the nine cells round a sounding.
    const double weighted = tilesRate(s, "swa", g, g, cells);
    coreRow("tiles \"swa\", radius = cell", cells, weighted);
    double nodes = 0;
    double rate = quadtreeRate<XYZPointAvg>(s, g, nodes);
    coreRow("quadtree \"sa\"", nodes, rate);
    rate = quadtreeRate<XYZPoint>(s, g, nodes);
    coreRow("quadtree \"s\"", nodes, rate);
    rate = streamRate(dir, "s.xyz", count, g, false);
    row("stream \"sa\": file read, parsed, gridded", 0, rate);
    if (haveGmt) {
        row("gmt blockmean, text file", 0, blockText);
        row("gmt blockmean, binary doubles", 0, blockBinary);
    }
    // Each idle cycle also refreshes every tile so far: a smaller file of
    // the same survey's first soundings, beside blockmean on that file.
    idleCount = std::min(idleCount, count);
    const std::vector<Sounding> first(s.begin(), s.begin() + idleCount);
    const std::string smallText = dir + "/first.xyz", smallBinary = dir + "/first.bin";
    writeFiles(first, smallText, smallBinary);
    const double smallBlock =
        haveGmt ? gmtRate("cd " + dir + " && gmt blockmean " + smallText + " " + region + " > /dev/null", first.size()) : 0;
    rate = streamRate(dir, "first.xyz", idleCount, g, true);
    row("stream \"sa\" in idle cycles, tiles refreshed", 0, rate, idleCount, smallBlock);
    if (haveGmt) row("gmt blockmean, text file", 0, smallBlock, idleCount, smallBlock);
    std::printf("\n%s\n", bench::loadAverage().c_str());
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
