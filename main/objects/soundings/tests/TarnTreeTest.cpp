// The tree of terrain tiles: the lattice the first sounding fixes, shared
// columns, the four methods, the radius and the grid it saves; tiles that
// take only the cells that changed from their aggregators end each cycle
// as tiles that take every cell.
#include "objects/soundings/TarnTree.h"
#include "objects/ObjectTypes.h"
#include "objects/terrain/QPN_DataHandler.h"
#include "objects/terrain/Tarn.h"
#include "testsupport/ReportCatcher.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

namespace {

double heightAt(Tarn* t, int c, int r)
{
    const float v = t->GetValue(c, r);
    return v > 0 ? TarnTree::tileHeight + v : NAN;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TarnTree, FirstSoundingFixesTheLatticeAndNeighboursShareAColumn)
{
    installObjectTypes();
    TarnTree tree(false);
    ASSERT_TRUE(tree.Initialize("sa", 1.0));
    const double p[3] = {1000, 2000, -7};
    tree.AddPoint(p, 0, NAN, NAN);
    EXPECT_DOUBLE_EQ(tree.GetPosition(0), 950);
    EXPECT_DOUBLE_EQ(tree.GetPosition(1), 1950);
    ASSERT_EQ(tree.tileCount(), 1u);
    Tarn* first = tree.GetTarn(1000, 2000, 1);
    ASSERT_NE(first, nullptr);
    // Labels are addresses: their dots become underscores.
    EXPECT_EQ(first->GetLabel(), "Tarn-950_000000,1950_000000");
    ASSERT_NE(first->GetHandler(50, 50), nullptr);

    const double beyond[3] = {1060, 2000, -9};
    tree.AddPoint(beyond, 0, NAN, NAN);
    ASSERT_EQ(tree.tileCount(), 2u);
    const double shared[3] = {1050, 2000, -9};
    tree.AddPoint(shared, 0, NAN, NAN);
    ASSERT_EQ(tree.tileCount(), 2u);
    Tarn* east = tree.GetTarn(1100, 2000, 1);
    ASSERT_NE(east, nullptr);
    EXPECT_NE(east, first);
    EXPECT_NE(first->GetHandler(100, 50), nullptr);
    EXPECT_NE(east->GetHandler(0, 50), nullptr);
    tree.Idle(0);
    EXPECT_NEAR(heightAt(first, 50, 50), -7, 1e-3);
    EXPECT_NEAR(heightAt(first, 100, 50), -9, 1e-3);
    EXPECT_NEAR(heightAt(east, 0, 50), -9, 1e-3);
    // Depths beyond 5000 m stay data.
    const double deep[3] = {1001, 2000, -8000};
    tree.AddPoint(deep, 0, NAN, NAN);
    tree.Idle(0);
    EXPECT_NEAR(heightAt(first, 51, 50), -8000, 1e-2);
}

// A tile deleted on its own (told "delete", then swept) leaves the lattice;
// the next sounding there makes the tile again, linked to its neighbour.
TEST(TarnTree, ADeletedTileLeavesTheLatticeAndGrowsAgain)
{
    installObjectTypes();
    TarnTree tree(false);
    ASSERT_TRUE(tree.Initialize("sa", 1.0));
    const double west[3] = {1000, 2000, -7}, east[3] = {1060, 2000, -9};
    tree.AddPoint(west, 0, NAN, NAN);
    tree.AddPoint(east, 0, NAN, NAN);
    ASSERT_EQ(tree.tileCount(), 2u);
    Tarn* first = tree.GetTarn(1000, 2000, 1);
    Tarn* gone = tree.GetTarn(1100, 2000, 1);
    ASSERT_TRUE(first && gone && gone != first);
    gone->Unload();
    tree.RemoveObject(nullptr);
    EXPECT_EQ(tree.tileCount(), 1u);
    EXPECT_EQ(tree.GetTarn(1100, 2000, 1), nullptr);
    tree.Idle(0);
    EXPECT_NEAR(heightAt(first, 50, 50), -7, 1e-3);

    tree.AddPoint(east, 0, NAN, NAN);
    ASSERT_EQ(tree.tileCount(), 2u);
    Tarn* again = tree.GetTarn(1100, 2000, 1);
    ASSERT_NE(again, nullptr);
    tree.Idle(0);
    EXPECT_NEAR(heightAt(again, 10, 50), -9, 1e-3);
}

// Each tile's aggregators go with the tile: a deleted tile leaves none
// behind in the tree, and the tree's own deletion leaves none at all.
TEST(TarnTree, ADeletedTileTakesItsAggregatorsWithIt)
{
    installObjectTypes();
    const std::size_t before = QPN_DataHandler::liveCount();
    {
        TarnTree tree(false);
        ASSERT_TRUE(tree.Initialize("sa", 1.0));
        // Nine cells in the west tile, nine in the east one.
        const double west[3] = {1000, 2000, -7}, east[3] = {1060, 2000, -9};
        tree.AddPoint(west, 1, NAN, NAN);
        tree.AddPoint(east, 1, NAN, NAN);
        ASSERT_EQ(tree.tileCount(), 2u);
        EXPECT_EQ(QPN_DataHandler::liveCount() - before, 18u);
        for (int round = 0; round < 3; ++round) {
            Tarn* gone = tree.GetTarn(1100, 2000, 1);
            ASSERT_NE(gone, nullptr);
            gone->Unload();
            tree.RemoveObject(nullptr);
            ASSERT_EQ(tree.tileCount(), 1u);
            EXPECT_EQ(QPN_DataHandler::liveCount() - before, 9u) << "round " << round;
            EXPECT_EQ(tree.handlerCount(), 9u);
            tree.AddPoint(east, 1, NAN, NAN);
            EXPECT_EQ(QPN_DataHandler::liveCount() - before, 18u) << "round " << round;
        }
        tree.Idle(0);
        EXPECT_NEAR(heightAt(tree.GetTarn(1060, 2000, 1), 10, 50), -9, 1e-3);
    }
    EXPECT_EQ(QPN_DataHandler::liveCount(), before);
}

TEST(TarnTree, MethodsRadiusAndBadSoundings)
{
    installObjectTypes();
    struct Case {
        const char* method;
        double radius;
        double expected; // cell (50, 50) after soundings -4 and -6 at the first point
        bool anyValue;
    };
    for (const Case& c : {Case{"sa", 0, -5, true}, Case{"min", 0, -4, true}, Case{"s", 0, -6, true},
                          Case{"swa", 0, NAN, false}, Case{"bogus", 0, NAN, false}}) {
        TarnTree tree(false);
        ASSERT_TRUE(tree.Initialize(c.method, 1.0));
        const double a[3] = {10, 10, -4}, b[3] = {10.2, 10.2, -6};
        tree.AddPoint(a, c.radius, NAN, NAN);
        tree.AddPoint(b, c.radius, NAN, NAN);
        tree.Idle(0);
        Tarn* t = tree.GetTarn(10, 10, 1);
        ASSERT_NE(t, nullptr) << c.method;
        if (c.anyValue)
            EXPECT_NEAR(heightAt(t, 50, 50), c.expected, 1e-4) << c.method;
        else
            EXPECT_TRUE(std::isnan(heightAt(t, 50, 50))) << c.method;
    }
    // A radius reaches the square of points spaced a cell apart around it.
    TarnTree wide(false);
    ASSERT_TRUE(wide.Initialize("sa", 1.0));
    const double p[3] = {0, 0, -3};
    wide.AddPoint(p, 1, NAN, NAN);
    EXPECT_EQ(wide.handlerCount(), 9u);

    ReportCatcher messages;
    TarnTree bad(false);
    EXPECT_FALSE(bad.Initialize("sa", 0));
    EXPECT_FALSE(bad.Initialize("sa", NAN));
    ASSERT_TRUE(bad.Initialize("sa", 1));
    const double nan[3] = {NAN, 0, 0};
    bad.AddPoint(nan, 0, NAN, NAN);
    const double huge[3] = {0, 0, 0};
    bad.AddPoint(huge, 1e9, NAN, NAN);
    EXPECT_EQ(bad.tileCount(), 0u);
    EXPECT_NE(messages.all().find("not a position"), std::string::npos) << messages.all();
    EXPECT_NE(messages.all().find("reaches more than"), std::string::npos) << messages.all();

    // Each tree says so once: the same soundings again are silent in the
    // first tree, and reported in a second.
    messages.clear();
    bad.AddPoint(nan, 0, NAN, NAN);
    bad.AddPoint(huge, 1e9, NAN, NAN);
    EXPECT_EQ(messages.all(), "");
    TarnTree second(false);
    ASSERT_TRUE(second.Initialize("sa", 1));
    second.AddPoint(nan, 0, NAN, NAN);
    second.AddPoint(huge, 1e9, NAN, NAN);
    EXPECT_EQ(messages.count("not a position"), 1) << messages.all();
    EXPECT_EQ(messages.count("reaches more than"), 1) << messages.all();
}

// Soundings far off, huge or not numbers make no tile and are not taken;
// a radius past every count is too wide; tiles answer no such point, and
// their own far edge still finds them.
TEST(TarnTree, FarHugeAndNonNumericSoundingsAreSkipped)
{
    installObjectTypes();
    ReportCatcher messages;
    TarnTree tree(false);
    ASSERT_TRUE(tree.Initialize("sa", 1.0));
    const double first[3] = {1000, 2000, -7};
    ASSERT_TRUE(tree.AddPoint(first, 0, NAN, NAN));
    const double inf = INFINITY, nan = NAN;
    for (double v : {1e20, -1e20, inf, -inf, nan, 3e12}) {
        const double along[2][3] = {{v, 2000, -7}, {1000, v, -7}};
        for (const double* p : along) {
            EXPECT_FALSE(tree.AddPoint(p, 0, NAN, NAN)) << p[0] << " " << p[1];
            EXPECT_EQ(tree.GetTarn(p[0], p[1], 1), nullptr) << p[0] << " " << p[1];
        }
        const double depth[3] = {1000, 2000, v};
        if (!std::isfinite(v)) {
            EXPECT_FALSE(tree.AddPoint(depth, 0, NAN, NAN)) << v;
        }
    }
    for (double radius : {1e20, 1e300, 1e6})
        EXPECT_FALSE(tree.AddPoint(first, radius, NAN, NAN)) << radius;
    EXPECT_EQ(tree.tileCount(), 1u);
    EXPECT_NE(messages.all().find("not a position"), std::string::npos) << messages.all();
    EXPECT_NE(messages.all().find("reaches more than"), std::string::npos) << messages.all();
    // The tile's last column and row, and points just past its box (which
    // reaches a cell beyond its last column and row).
    EXPECT_NE(tree.GetTarn(1050, 2050, 1), nullptr);
    EXPECT_EQ(tree.GetTarn(1051.001, 2000, 1), nullptr);
    EXPECT_EQ(tree.GetTarn(1000, 2051.001, 1), nullptr);
    const double edge[3] = {1050, 2050, -3};
    EXPECT_TRUE(tree.AddPoint(edge, 0, NAN, NAN));
    Tarn* t = tree.GetTarn(1000, 2000, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->GetHandler(100, 100), nullptr);
}

TEST(TarnTree, SavesOneGridWhoseCellsLieAboveItsOrigin)
{
    installObjectTypes();
    kyrx::test::TempFolder folder;
    TarnTree tree(false);
    ASSERT_TRUE(tree.Initialize("sa", 2.0));
    const double a[3] = {100, 100, 10}, b[3] = {102, 100, 20}, c[3] = {104, 100, -30};
    for (const double* p : {a, b, c}) tree.AddPoint(p, 0, NAN, NAN);
    tree.Idle(0);
    const std::string path = folder.path().string() + "/tree.tarn";
    ASSERT_EQ(tree.SaveObject(tree.GetId(), path), 0);
    const std::string text = slurp(path);
    EXPECT_EQ(text.rfind("BEGIN TARN 1.0\nCOLS_ROWS 101 101\nCELLSIZE 2.000000\nSHAPE FULLGRID\n"
                         "LOCAL_ORIGIN 0.000000 0.000000 -31.000000\n",
                         0),
              0u)
        << text.substr(0, 200);
    // Row 50 holds 41, 51 and 1 at columns 50 to 52.
    std::istringstream rows(text.substr(text.find("-31.000000\n") + 11));
    std::string row;
    for (int r = 0; r <= 50; ++r) std::getline(rows, row);
    std::istringstream cells(row);
    std::vector<double> v{std::istream_iterator<double>(cells), std::istream_iterator<double>()};
    ASSERT_EQ(v.size(), 101u);
    EXPECT_DOUBLE_EQ(v[50], 41);
    EXPECT_DOUBLE_EQ(v[51], 51);
    EXPECT_DOUBLE_EQ(v[52], 1);
    EXPECT_DOUBLE_EQ(v[53], 0);

    ReportCatcher messages;
    EXPECT_EQ(tree.SaveObject(tree.GetId(), folder.path().string() + "/missing/x.tarn"), 1) << "a failed save is no success";
    EXPECT_NE(messages.all().find("Error opening for writing: "), std::string::npos);
    // Another id is not the tree's own: it writes nothing itself.
    tree.SaveObject(tree.GetId() + 1000, folder.path().string() + "/other.tarn");
    EXPECT_TRUE(slurp(folder.path().string() + "/other.tarn").empty());
}

// The tiles of a tree by their place on the lattice, n by n from the first.
std::vector<Tarn*> latticeTiles(TarnTree& tree, double side, int n)
{
    std::vector<Tarn*> found;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            found.push_back(tree.GetTarn(tree.GetPosition(0) + (i + 0.5) * side,
                                         tree.GetPosition(1) + (j + 0.5) * side, 1));
    return found;
}

// Where two tiles differ in a cell value, normal, alternate value or in
// their height range; empty when they do not.
std::string difference(Tarn* a, Tarn* b)
{
    if (!a || !b) return a == b ? "" : "a tile in one tree only";
    for (int r = 0; r < a->rows; ++r)
        for (int c = 0; c < a->cols; ++c) {
            const bool same = a->GetValue(c, r) == b->GetValue(c, r) && a->GetNormX(c, r) == b->GetNormX(c, r) &&
                              a->GetNormY(c, r) == b->GetNormY(c, r) && a->GetNormZ(c, r) == b->GetNormZ(c, r) &&
                              a->GetAlternate(c, r) == b->GetAlternate(c, r);
            if (!same)
                return a->GetLabel() + " cell " + std::to_string(c) + " " + std::to_string(r) + ": value " +
                       std::to_string(a->GetValue(c, r)) + " normal x " + std::to_string(a->GetNormX(c, r)) +
                       " against " + std::to_string(b->GetValue(c, r)) + " " + std::to_string(b->GetNormX(c, r));
        }
    if (a->getGridBox().top != b->getGridBox().top || a->getGridBox().bottom != b->getGridBox().bottom)
        return a->GetLabel() + ": another height range";
    return "";
}

TEST(TarnTree, TilesTakingOnlyWhatChangedEndEachCycleAsTilesTakingEveryCell)
{
    installObjectTypes();
    // Soundings over the seams of nine tiles, some with a time and some
    // without, reaching one cell or several; the scene time runs on, jumps
    // back before the first snapshots (which empties cells) and stands
    // still; now and then cells are hidden, or the normals computed anew.
    const bool onTheFly = TarnGrid::normalsOnTheFly;
    const float exaggeration = TarnGrid::precomputedExaggeration;
    for (const char* method : {"sa", "min", "s", "swa"})
        for (bool alternate : {false, true}) {
            std::mt19937 random(7);
            auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
            TarnTree changed(alternate), every(alternate);
            for (TarnTree* tree : {&changed, &every}) ASSERT_TRUE(tree->Initialize(method, 1.0));
            double sceneTime = 0;
            for (int cycle = 0; cycle < 40; ++cycle) {
                for (int k = 0; k < 25; ++k) {
                    // Every other one near a seam, some on the outer edges
                    // of the last tiles.
                    auto along = [&]() { return k % 2 ? uniform(955, 1245) : 1050 + 100 * (random() % 2) + uniform(-3, 3); };
                    const bool first = k == 0 && cycle == 0, outer = k % 5 == 4;
                    const double edge = 1249 + random() % 2, across = 1100.5 + random() % 3;
                    const double x = first ? 1000 : outer ? (k % 2 ? edge : across) : along();
                    const double y = first ? 1000 : outer ? (k % 2 ? across : edge) : k % 4 < 2 ? along() : uniform(955, 1245);
                    const double p[3] = {x, y, uniform(-60, -5)};
                    const double radius = outer ? 0 : std::vector<double>{0, 0.4, 1, 2.5}[random() % 4];
                    const double t = random() % 2 ? NAN : uniform(0, 100);
                    const float alt = static_cast<float>(uniform(1, 9));
                    for (TarnTree* tree : {&changed, &every}) tree->AddPoint(p, radius, t, alt);
                }
                const int step = static_cast<int>(random() % 6);
                sceneTime = step == 0 ? sceneTime : step == 1 ? uniform(-10, 5) : step == 2 ? NAN : sceneTime + 7;
                const std::vector<Tarn*> a = latticeTiles(changed, 100, 3), b = latticeTiles(every, 100, 3);
                if (cycle % 9 == 4)
                    for (std::size_t i = 0; i < a.size(); ++i)
                        if (a[i]) {
                            a[i]->holeCells(20, 30, 70, 101);
                            b[i]->holeCells(20, 30, 70, 101);
                        }
                if (cycle % 13 == 6) {
                    TarnGrid::normalsOnTheFly = !TarnGrid::normalsOnTheFly;
                    for (std::size_t i = 0; i < a.size(); ++i)
                        if (a[i]) {
                            a[i]->useNewHeightExaggeration(cycle / 10 + 1.5f);
                            b[i]->useNewHeightExaggeration(cycle / 10 + 1.5f);
                        }
                }
                // The shading's own exaggeration: the normals anew at the
                // same height exaggeration.
                if (cycle % 11 == 8)
                    for (std::size_t i = 0; i < a.size(); ++i)
                        if (a[i])
                            for (Tarn* t : {a[i], b[i]}) {
                                t->shadeExaggeration = 2;
                                t->CalculateNormals(TarnGrid::normalExaggeration(), 80);
                            }
                for (Tarn* t : b)
                    if (t) t->refreshEveryLiveCell();
                changed.Idle(sceneTime);
                every.Idle(sceneTime);
                for (std::size_t i = 0; i < a.size(); ++i) {
                    const std::string d = difference(a[i], b[i]);
                    ASSERT_EQ(d, "") << method << (alternate ? " with alternates" : "") << ", cycle " << cycle;
                }
            }
        }
    TarnGrid::normalsOnTheFly = onTheFly;
    TarnGrid::precomputedExaggeration = exaggeration;
}

} // namespace

namespace {

// A tree moved once it has tiles makes its later tiles on the lattice of
// its new place, overlapping the earlier ones: a point in several tiles'
// boxes is found in each of them, edges included, and in no other.
TEST(TarnTree, APointIsFoundInEveryTileWhoseBoxHoldsItWhereverTheTilesLie)
{
    installObjectTypes();
    TarnTree tree(false);
    ASSERT_TRUE(tree.Initialize("sa", 1.0));
    const double first[3] = {1000, 2000, -7};
    ASSERT_TRUE(tree.AddPoint(first, 0, NAN, NAN));
    const double east[3] = {1100, 2000, -7};
    ASSERT_TRUE(tree.AddPoint(east, 0, NAN, NAN));
    tree.SetPosition(tree.GetPosition(0) + 30.25, tree.GetPosition(1) + 40.5, TarnTree::tileHeight);
    for (const double* p : {first, east}) {
        const double moved[3] = {p[0] + 60, p[1] + 70, -8};
        ASSERT_TRUE(tree.AddPoint(moved, 0, NAN, NAN));
    }
    const double far[3] = {1400, 1700, -9};
    ASSERT_TRUE(tree.AddPoint(far, 0, NAN, NAN));
    ASSERT_GE(tree.tileCount(), 5u);

    // Every tile, with the corner of its box.
    std::vector<Tarn*> all;
    for (double x = 900; x <= 1500; x += 5)
        for (double y = 1600; y <= 2200; y += 5)
            for (Tarn* t = tree.GetTarn(x, y, 1); t; t = tree.GetTarn(x, y, 0))
                if (std::find(all.begin(), all.end(), t) == all.end()) all.push_back(t);
    ASSERT_EQ(all.size(), tree.tileCount());
    const double side = TarnTree::tileCells;
    std::vector<double> edges;
    for (Tarn* t : all) {
        edges.push_back(t->GetPosition(0));
        edges.push_back(t->GetPosition(0) + side);
    }
    // Points on a fine grid, on every tile's edges and just off them.
    for (double x = 900; x <= 1500; x += 0.75) edges.push_back(x);
    for (double x : edges)
        for (double y : std::vector<double>{1650, 1700.5, 1950, 2000, 2020.5, 2050, 2060.5, 2090.5, 2100, 2120.5})
            for (double dx : {-1e-9, 0.0, 1e-9}) {
                const double px = x + dx;
                std::vector<Tarn*> expected, found;
                for (Tarn* t : all)
                    if (px >= t->GetPosition(0) && px <= t->GetPosition(0) + side && y >= t->GetPosition(1) &&
                        y <= t->GetPosition(1) + side)
                        expected.push_back(t);
                for (Tarn* t = tree.GetTarn(px, y, 1); t; t = tree.GetTarn(px, y, 0)) found.push_back(t);
                std::sort(expected.begin(), expected.end());
                std::sort(found.begin(), found.end());
                ASSERT_EQ(found, expected) << px << " " << y;
            }
}

} // namespace
