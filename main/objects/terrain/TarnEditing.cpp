// Editing a terrain grid: the holes that finer grids make in it, cells
// hidden and shown by range, and copies of a range as new grids.
#include "objects/terrain/Tarn.h"

#include "engine/event/InputMediator.h"
#include "engine/scene/Scene3D.h"
#include "engine/texture/TextureMap.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/ProgramInterp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void fireObjectChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// Truncation toward zero that stays inside what an int holds.
int truncInt(double v)
{
    // The negated comparison also catches a value that is not a number, so the cast below is
    // reached only with values an int can hold.
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<int>(v);
}

} // namespace

// Each shown cell of the finer grid is matched to the nearest cell of this one. When the cell
// sizes divide evenly, up to ten to one, the matches are counted and a coarse cell goes only when
// it is fully covered; otherwise a single match hides it. Hiding turns the height negative, so its
// magnitude stays for restoreCells.
void Tarn::Fuse(Object* object)
{
    Tarn* other = dynamic_cast<Tarn*>(object);
    if (!other || other == this || !hasGrid() || !other->hasGrid()) return;
    ObjectRegistrationEntry* entry = other->getRegistrationEntry();
    if (!entry || entry->className != "Tarn") return;
    const float ocs = other->cellSize;
    if (!(ocs < cellSize) || !(ocs > 0)) return;

    const double ratio = static_cast<double>(cellSize) / ocs;
    // The limit of 10 keeps the count within int8_t: ten to one gives 100 finer cells per coarse
    // cell. Cells of 30 over cells of 10 give a ratio of 3 and 9 finer cells.
    const bool counted = ratio <= 10 && ratio == std::floor(ratio);
    const int perCell = truncInt(ratio * ratio);
    Placement P = placement(), O = other->placement();

    // The other grid's cells that can touch this one.
    int c1 = truncInt((P.x - O.x) / ocs - ratio);
    int c2 = truncInt((P.x + cols * static_cast<double>(cellSize) - O.x) / ocs + 1);
    int r1 = truncInt((P.y - O.y) / ocs - ratio);
    int r2 = truncInt((P.y + rows * static_cast<double>(cellSize) - O.y) / ocs + 1);
    if (c2 < 0 || r2 < 0 || c1 > other->cols || r1 > other->rows) return;
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, other->cols);
    r2 = std::min(r2, other->rows);

    // A live grid's feed gives the hidden cells back.
    refreshEveryLiveCell();
    const std::size_t cells = static_cast<std::size_t>(rows) * cols;
    std::vector<float> lowest;
    std::vector<std::int8_t> missing;
    if (counted) {
        lowest.assign(cells, 0.0f);
        missing.assign(cells, static_cast<std::int8_t>(perCell));
    }
    const double ox = std::trunc(O.x), oy = std::trunc(O.y);
    for (int orow = r1; orow < r2; ++orow) {
        double Y = oy + std::trunc(orow * static_cast<double>(ocs));
        // Adding 0.5 before the cut picks the nearest row: with cells of 30, a finer row 40 above
        // the origin gives 1.83 and so row 1, one at 50 gives 2.17 and so row 2.
        int r = truncInt((Y - P.y) / cellSize + 0.5);
        if (r < 0 || r >= rows) continue;
        for (int ocol = c1; ocol < c2; ++ocol) {
            double X = ox + std::trunc(ocol * static_cast<double>(ocs));
            int c = truncInt((X - P.x) / cellSize + 0.5);
            if (c < 0 || c >= cols) continue;
            float& v = cell(c, r);
            float fv = other->GetValue(ocol, orow);
            if (!(v > 0) || !(fv > 0)) continue;
            // The first match hides the cell; later ones then fail the test for v > 0 above and
            // cannot flip it back.
            if (!counted) {
                v = -v;
                continue;
            }
            std::size_t i = index(c, r);
            // Zero doubles as the mark of a cell that no finer value has reached, which the second
            // scan passes over.
            if (lowest[i] == 0 || fv < lowest[i]) lowest[i] = fv;
            --missing[i];
        }
    }
    if (!counted) return;
    // A coarse cell goes when it and its four neighbours are fully covered;
    // neighbours outside the grid count as covered.
    auto covered = [&](int c, int r) { return c < 0 || r < 0 || c >= cols || r >= rows || missing[index(c, r)] < 1; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float& v = cell(c, r);
            if (!(lowest[index(c, r)] > 0) || !(v > 0)) continue;
            // The test on the neighbours leaves a rim of coarse cells shown under the finer grid's
            // border. Hiding a cell does not change missing, so the order of this scan has no
            // effect on the result.
            if (covered(c, r) && covered(c, r + 1) && covered(c, r - 1) && covered(c + 1, r) && covered(c - 1, r))
                v = -v;
        }
}

void Tarn::RestoreFusionHoles()
{
    if (hasGrid()) restoreCells(0, 0, cols, rows);
}

long Tarn::holeCells(int c1, int r1, int c2, int r2)
{
    if (!hasGrid()) return 0;
    refreshEveryLiveCell();
    long changed = 0;
    for (int r = std::max(r1, 0); r < std::min(r2, rows); ++r)
        for (int c = std::max(c1, 0); c < std::min(c2, cols); ++c) {
            float& v = cell(c, r);
            if (v > 0) {
                v = -v;
                ++changed;
            }
        }
    fireObjectChanged();
    return changed;
}

// Nothing records who hid a cell, so this shows cells hidden by Fuse as well as those hidden by
// holeCells. Empty cells are 0 and stay as they are.
long Tarn::restoreCells(int c1, int r1, int c2, int r2)
{
    if (!hasGrid()) return 0;
    refreshEveryLiveCell();
    long changed = 0;
    for (int r = std::max(r1, 0); r < std::min(r2, rows); ++r)
        for (int c = std::max(c1, 0); c < std::min(c2, cols); ++c) {
            float& v = cell(c, r);
            if (v < 0) {
                v = -v;
                ++changed;
            }
        }
    fireObjectChanged();
    return changed;
}

Tarn* Tarn::createCopy(int c1, int r1, int c2, int r2)
{
    if (!hasGrid()) return nullptr;
    // The ends become exclusive here: in a grid of 100 columns, c2 = 9 gives 10, while -1 or 100
    // gives 100.
    int endCol = c2 < 0 || c2 >= cols ? cols : c2 + 1;
    int endRow = r2 < 0 || r2 >= rows ? rows : r2 + 1;
    // A range that starts outside the grid, or is empty, copies nothing.
    if (c1 < 0 || r1 < 0 || c1 >= endCol || r1 >= endRow) return nullptr;
    const int ncols = endCol - c1, nrows = endRow - r1;

    Tarn* copy = new Tarn(0);
    copy->cols = ncols;
    copy->rows = nrows;
    copy->shape = FULLGRID;
    copy->cellSize = cellSize;
    copy->shadeExaggeration = shadeExaggeration;
    // Only heights are copied. Clearing this before AllocateGrid keeps it from making an array of
    // alternate values that nothing here would fill.
    copy->useAlternateData = false;
    Placement at = placement();
    const double x = at.x + c1 * static_cast<double>(cellSize), y = at.y + r1 * static_cast<double>(cellSize);
    copy->SetPosition(x, y, at.z);
    if (copy->AllocateGrid(true)) {
        delete copy;
        return nullptr;
    }
    copy->resetDataRange();
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            // The sign comes along, so a hidden cell is hidden in the copy too; noteRange takes
            // its magnitude.
            float v = GetValue(c1 + c, r1 + r);
            copy->cell(c, r) = v;
            copy->noteRange(v);
        }
    copy->setBoxFromRange(x, y);
    copy->syncBox();
    copy->calculateCenter();
    copy->CalculateNormals(normalExaggeration(), 80);
    std::string name = getAddress() ? getAddress()->getName() : GetLabel();
    copy->SetLabel(formatC("%s_copy_%d_%d", name.c_str(), c1, r1));
    copy->reportIfNoSurface(copy->GetLabel());
    if (Scene3D* scene = Scene3D::mainScene) {
        scene->AddObject(copy, programInterp());
        boost::shared_ptr<TextureMap> texture = scene->GetTexturePtr("default");
        if (texture) copy->SetCustomTexture(texture);
    }
    return copy;
}
