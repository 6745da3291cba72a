// Fusion holes, hidden and shown cell ranges and copies of terrain grids.
#include "objects/terrain/Tarn.h"

#include "engine/model/ObjectCollection.h"
#include "objects/ObjectTypes.h"
#include "testsupport/ReportCatcher.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A grid of rows x cols cells of the size at (x, y), every cell holding
// the value.
std::unique_ptr<Tarn> grid(int cols, int rows, double size, double x, double y, float value = 5)
{
    installObjectTypes();
    std::unique_ptr<Tarn> t(new Tarn(0));
    t->SetPosition(x, y, 0);
    t->Initialize(rows, cols, size, false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) t->cell(c, r) = value;
    return t;
}

// The cells as a picture, north row first: '#' data, '-' hidden, '.' empty.
std::string cells(Tarn& t)
{
    std::string s;
    for (int r = t.rows - 1; r >= 0; --r) {
        for (int c = 0; c < t.cols; ++c) {
            float v = t.GetValue(c, r);
            s += v > 0 ? '#' : v < 0 ? '-'
                                     : '.';
        }
        s += '\n';
    }
    return s;
}

TEST(TarnEditing, AFinerGridOfWholeRatioHidesTheCellsItCoversWithTheirNeighbours)
{
    // Cells of 10 under cells of 5 (ratio 2, four fine cells a coarse one):
    // the fine grid covers coarse columns 2 to 5 and rows 1 to 4, whose
    // nodes gather the fine cells within half a coarse cell.
    auto coarse = grid(8, 6, 10, 0, 0);
    auto fine = grid(8, 8, 5, 15, 5);
    coarse->Fuse(fine.get());
    EXPECT_EQ(cells(*coarse), "########\n"
                              "########\n"
                              "###--###\n"
                              "###--###\n"
                              "########\n"
                              "########\n");
    // The finer grid is never fused into by the coarser one, an equal one,
    // itself, or an object of another kind.
    std::string before = cells(*fine);
    fine->Fuse(coarse.get());
    fine->Fuse(fine.get());
    auto twin = grid(8, 8, 5, 15, 5);
    fine->Fuse(twin.get());
    ObjectCollection other(1, 0);
    fine->Fuse(&other);
    fine->Fuse(nullptr);
    EXPECT_EQ(cells(*fine), before);

    coarse->RestoreFusionHoles();
    EXPECT_EQ(cells(*coarse).find('-'), std::string::npos);
}

TEST(TarnEditing, AFinerGridOfBrokenRatioHidesEveryCellAFineCellFallsInto)
{
    auto coarse = grid(6, 4, 10, 0, 0);
    auto fine = grid(4, 3, 4, 20, 10); // ratio 2.5: fine nodes at 20, 24, 28, 32
    coarse->Fuse(fine.get());
    EXPECT_EQ(cells(*coarse), "######\n"
                              "##--##\n"
                              "##--##\n"
                              "######\n")
        << "columns 2 (x 20, 24) and 3 (28, 32), rows 1 (y 10, 14) and 2 (y 18)";
    // Empty fine cells hide nothing.
    auto coarse2 = grid(6, 4, 10, 0, 0);
    auto empty = grid(4, 3, 4, 20, 10, 0);
    coarse2->Fuse(empty.get());
    EXPECT_EQ(cells(*coarse2).find('-'), std::string::npos);
}

TEST(TarnEditing, HolesAndRestoresLeaveOutTheFarColumnAndRow)
{
    auto t = grid(7, 5, 1, 0, 0);
    EXPECT_EQ(t->holeCells(2, 1, 5, 3), 6);
    EXPECT_EQ(cells(*t), "#######\n"
                         "#######\n"
                         "##---##\n"
                         "##---##\n"
                         "#######\n");
    // A second hole over the same cells changes nothing; one restore shows them.
    EXPECT_EQ(t->holeCells(2, 1, 5, 3), 0);
    EXPECT_EQ(t->restoreCells(0, 0, 7, 5), 6);
    EXPECT_EQ(cells(*t).find('-'), std::string::npos);
    // Ranges past the grid are clipped.
    EXPECT_EQ(t->holeCells(-3, -3, 100, 1), 7);
    EXPECT_EQ(t->GetValue(0, 0), -5.0f);
    t->RestoreFusionHoles();
    EXPECT_EQ(t->GetValue(0, 0), 5.0f);
}

TEST(TarnEditing, CopiesIncludeTheFarColumnAndRowAndKeepHiddenCells)
{
    auto t = grid(7, 5, 2, 100, 200);
    t->SetLabel("bay");
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) t->cell(c, r) = static_cast<float>(10 * r + c + 1);
    t->holeCells(3, 2, 4, 3);
    std::unique_ptr<Tarn> copy(t->createCopy(2, 1, 5, 3));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->cols, 4);
    EXPECT_EQ(copy->rows, 3);
    EXPECT_EQ(copy->GetLabel(), "bay_copy_2_1");
    EXPECT_EQ(copy->SaveXMLrefusal(), "it was made in memory and has no file") << "a scene file cannot hold it";
    EXPECT_EQ(copy->cellSize, 2.0f);
    EXPECT_EQ(copy->GetPosition(0), 104);
    EXPECT_EQ(copy->GetPosition(1), 202);
    EXPECT_EQ(copy->GetValue(0, 0), 13.0f);
    EXPECT_EQ(copy->GetValue(3, 2), 36.0f);
    EXPECT_EQ(copy->GetValue(1, 1), -24.0f) << "a hidden cell stays hidden";
    BBox box = copy->GetBoundingBox();
    EXPECT_DOUBLE_EQ(box.west, 104);
    EXPECT_DOUBLE_EQ(box.east, 112);
    EXPECT_DOUBLE_EQ(box.north, 208);
    EXPECT_DOUBLE_EQ(box.top, 36);
    EXPECT_DOUBLE_EQ(box.bottom, 13);

    // Without an end the copy runs to the grid's edges; a range that starts
    // outside the grid or is empty copies nothing.
    std::unique_ptr<Tarn> whole(t->createCopy(0, 0, -1, -1));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->cols, 7);
    EXPECT_EQ(whole->rows, 5);
    ReportCatcher caught;
    std::unique_ptr<Tarn> tail(t->createCopy(5, 3, 100, 100));
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->cols, 2);
    EXPECT_EQ(tail->rows, 2);
    EXPECT_EQ(caught.errors, "");
    // A copy of a single row has no surface to show, and says so.
    std::unique_ptr<Tarn> row(t->createCopy(1, 4, 3, 4));
    ASSERT_TRUE(row);
    EXPECT_EQ(caught.errors, "bay_copy_1_4: a grid of 3 x 1 cells (columns x rows) shows no surface: a surface "
                             "needs at least 2 columns and 2 rows.\n");
    for (auto range : {std::vector<int>{-5, 0, 3, 3}, {0, -1, 3, 3}, {7, 0, -1, -1}, {4, 0, 2, 3}, {0, 5, 3, 9}})
        EXPECT_EQ(t->createCopy(range[0], range[1], range[2], range[3]), nullptr)
            << range[0] << " " << range[1] << " " << range[2] << " " << range[3];
}

} // namespace
