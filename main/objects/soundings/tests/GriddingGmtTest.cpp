// The tiles' gridding checked against GMT on the same soundings: "sa"
// against blockmean, "min" (the greatest height) against blockmedian's
// high column, and the weighted "swa" against blockmean with the weight of
// each sounding in its cell. Our cells are GMT's pixel-registered blocks of
// a region that starts at the tile's origin.
#include "objects/ObjectTypes.h"
#include "objects/soundings/TarnTree.h"
#include "objects/terrain/Tarn.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

struct Sounding {
    double x, y, z, w;
};

// Soundings over a 40 m square, a few per 2 m cell, from a fixed sequence.
std::vector<Sounding> soundings()
{
    std::vector<Sounding> s;
    unsigned v = 12345;
    auto next = [&v]() {
        v = v * 1103515245u + 12345u;
        return v / 4294967296.0;
    };
    for (int i = 0; i < 1500; ++i) {
        const double x = 1000.3 + 40 * next(), y = 2000.7 + 40 * next();
        s.push_back({x, y, -20 - 5 * std::sin(x / 7) - 3 * std::cos(y / 5) - next(), 0});
    }
    return s;
}

using Cells = std::map<std::pair<long, long>, double>;

// GMT's block values keyed by column and row from the origin.
Cells gmtBlocks(const std::string& tool, const std::string& input, double ox, double oy, double g, int column)
{
    const double side = TarnTree::tileCells * g;
    // The first sounding lies on a block edge, which GMT gives to the block
    // below and the tree to the one above: GMT's blocks start a hair west
    // and south of the tree's.
    ox -= 1e-6;
    oy -= 1e-6;
    char region[200];
    std::snprintf(region, sizeof region, "-R%.6f/%.6f/%.6f/%.6f -I%g -r -C", ox, ox + side, oy, oy + side, g);
    int status = 0;
    const std::string out = kyrx::test::commandOutput(
        // GMT keeps a history file in its working folder: the temporary one.
        "cd '" + boost::filesystem::path(input).parent_path().string() + "' && gmt " + tool + " '" + input + "' " + region + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    Cells cells;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // Blocks of one sounding answer NaN for their spread.
        std::istringstream f(line);
        std::vector<double> v;
        std::string word;
        while (f >> word) v.push_back(std::strtod(word.c_str(), nullptr));
        if (static_cast<int>(v.size()) <= column) continue;
        cells[{std::lround((v[0] - ox) / g - 0.5), std::lround((v[1] - oy) / g - 0.5)}] = v[column];
    }
    return cells;
}

Cells ours(TarnTree& tree)
{
    Cells cells;
    tree.Idle(0);
    Tarn* t = tree.GetTarn(tree.GetPosition(0) + 1, tree.GetPosition(1) + 1, 1);
    if (!t) return cells;
    for (int r = 0; r < TarnTree::tileCells; ++r)
        for (int c = 0; c < TarnTree::tileCells; ++c) {
            const float v = t->GetValue(c, r);
            if (v > 0) cells[{c, r}] = TarnTree::tileHeight + v;
        }
    return cells;
}

void expectSame(const Cells& gmt, const Cells& mine, const char* what)
{
    ASSERT_GT(gmt.size(), 100u) << what;
    EXPECT_EQ(gmt.size(), mine.size()) << what;
    int compared = 0;
    for (const auto& [cell, value] : gmt) {
        auto found = mine.find(cell);
        if (found == mine.end()) {
            ADD_FAILURE() << what << ": no value in cell " << cell.first << " " << cell.second;
            continue;
        }
        // Heights pass through single precision.
        EXPECT_NEAR(found->second, value, 2e-3) << what << " cell " << cell.first << " " << cell.second;
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(gmt.size())) << what;
}

TEST(GriddingGmt, TileCellsAgreeWithGmtBlockValues)
{
    if (std::system("command -v gmt > /dev/null 2>&1") != 0) GTEST_FAIL() << "needs gmt (GMT)";
    installObjectTypes();
    kyrx::test::TempFolder folder;
    const std::vector<Sounding> s = soundings();
    const double g = 2.0;
    const std::string plain = (folder / "plain.xyz").string();
    {
        std::ofstream out(plain);
        out.precision(12);
        for (const Sounding& p : s) out << p.x << " " << p.y << " " << p.z << "\n";
    }
    for (const char* method : {"sa", "min"}) {
        TarnTree tree(false);
        ASSERT_TRUE(tree.Initialize(method, g));
        for (const Sounding& p : s) {
            const double xyz[3] = {p.x, p.y, p.z};
            tree.AddPoint(xyz, 0, NAN, NAN);
        }
        ASSERT_EQ(tree.tileCount(), 1u);
        const double ox = tree.GetPosition(0), oy = tree.GetPosition(1);
        const Cells gmt = std::string(method) == "sa" ? gmtBlocks("blockmean", plain, ox, oy, g, 2)
                                                      : gmtBlocks("blockmedian -Er", plain, ox, oy, g, 2);
        // blockmedian -Er would give the median's record; the high column
        // of -E is the greatest height.
        const Cells high = std::string(method) == "min" ? gmtBlocks("blockmedian -E", plain, ox, oy, g, 5) : gmt;
        expectSame(high, ours(tree), method);
    }

    // "swa": a sounding of footprint r reaches the lattice positions
    // x - r + i g (and likewise in y) up to x + r, and counts in each of
    // their cells with the weight 1 - d / r, d its distance from the cell's
    // corner; GMT gets one record at the cell's centre with that weight.
    const double r = 3.0;
    TarnTree tree(false);
    ASSERT_TRUE(tree.Initialize("swa", g));
    for (const Sounding& p : s) {
        const double xyz[3] = {p.x, p.y, p.z};
        tree.AddPoint(xyz, r, NAN, NAN);
    }
    ASSERT_EQ(tree.tileCount(), 1u);
    const double ox = tree.GetPosition(0), oy = tree.GetPosition(1);
    const std::string weighted = (folder / "weighted.xyzw").string();
    {
        std::ofstream out(weighted);
        out.precision(12);
        const int steps = static_cast<int>(std::floor(2 * r / g)) + 1;
        for (const Sounding& p : s)
            for (int i = 0; i < steps; ++i)
                for (int j = 0; j < steps; ++j) {
                    const double cx = ox + std::floor((p.x - r + i * g - ox) / g) * g;
                    const double cy = oy + std::floor((p.y - r + j * g - oy) / g) * g;
                    const float fx = static_cast<float>(p.x), fy = static_cast<float>(p.y);
                    const float d = static_cast<float>(std::sqrt((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy)));
                    const double weight = 1.0 - d / static_cast<float>(r);
                    if (weight > 0)
                        out << cx + g / 2 << " " << cy + g / 2 << " " << static_cast<float>(p.z) << " " << weight
                            << "\n";
                }
    }
    expectSame(gmtBlocks("blockmean -Wi", weighted, ox, oy, g, 2), ours(tree), "swa");
}

} // namespace
