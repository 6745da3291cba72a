// The rubber band on a terrain grid: laid on the grid's extent, limited to
// its nodes, and the cells under it copied, hidden and shown.
#include "objects/terrain/Tarn.h"

#include "objects/terrain/RubberbandInteractor.h"
#include "objects/tools/RubberBandObject.h"

#include <algorithm>
#include <cmath>

// The new band takes the pointer before the old one loses the selection. A null band only
// detaches; without a grid, the new band is kept but not laid out or selected.
void Tarn::setRubberband(RubberBandObject* band)
{
    if (band == rubberband)
        return;
    RubberBandObject* old = rubberband;
    rubberband = band;
    if (old && Object::getSelectedObject() == old)
        Object::setSelectedObject(nullptr, 1);
    if (!band || !hasGrid())
        return;
    const Placement at = placement();
    // The extent runs between outer nodes, hence one less than the count: 11 columns of size 5
    // from x 100 end at 150.
    const float east = static_cast<float>(at.x + (cols - 1) * static_cast<double>(cellSize));
    const float north = static_cast<float>(at.y + (rows - 1) * static_cast<double>(cellSize));
    const float low = static_cast<float>(at.z + at.scale * getDataMin());
    const float high = static_cast<float>(at.z + at.scale * getDataMax());
    band->setKeepPointsOnTop(0);
    band->setCorner(0, static_cast<float>(at.x), static_cast<float>(at.y), low);
    band->setCorner(1, east, north, high);
    band->setValidRange(static_cast<float>(at.x), east, static_cast<float>(at.y), north, cellSize);
    band->setKeepPointsOnTop(1);
    band->SetVisible(-1);
    Object::setSelectedObject(band, 0);
}

// Yields inclusive node indices; on false the four outputs stay unset, so callers must test the
// result first.
bool Tarn::rubberbandCells(int& c1, int& r1, int& c2, int& r2)
{
    if (!rubberband || !hasGrid() || cellSize <= 0)
        return false;
    const Placement at = placement();
    const kyrx::Point<double> a = rubberband->getCorner(0), b = rubberband->getCorner(1);
    auto node = [this](double v, double origin, int count) {
        // Rounds to the nearest node, then clamps: with origin 100, cell size 5 and 11 columns,
        // 113 gives 3 and 90 gives 0.
        const long n = std::lround((v - origin) / cellSize);
        return static_cast<int>(std::max(0L, std::min(static_cast<long>(count - 1), n)));
    };
    const int ca = node(a[0], at.x, cols), cb = node(b[0], at.x, cols);
    const int ra = node(a[1], at.y, rows), rb = node(b[1], at.y, rows);
    // Either corner may lie further east or north, so each pair is sorted.
    c1 = std::min(ca, cb);
    c2 = std::max(ca, cb);
    r1 = std::min(ra, rb);
    r2 = std::max(ra, rb);
    return true;
}

Tarn* Tarn::rubberbandCopy()
{
    int c1, r1, c2, r2;
    return rubberbandCells(c1, r1, c2, r2) ? createCopy(c1, r1, c2, r2) : nullptr;
}

long Tarn::rubberbandHole()
{
    int c1, r1, c2, r2;
    // The upper bounds go in one higher than for createCopy: columns 2 to 5 are passed as 2 and 6.
    return rubberbandCells(c1, r1, c2, r2) ? holeCells(c1, r1, c2 + 1, r2 + 1) : 0;
}

long Tarn::rubberbandRestore()
{
    int c1, r1, c2, r2;
    return rubberbandCells(c1, r1, c2, r2) ? restoreCells(c1, r1, c2 + 1, r2 + 1) : 0;
}
