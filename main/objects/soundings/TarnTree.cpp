/*
 * Sorts soundings into square terrain tiles and writes those tiles out as one text grid.
 * Initialize has to come first, since the cell size starts as NaN and AddPoint refuses soundings
 * until it is set. AddPoint checks a sounding and addToCells spreads it over the cells in reach,
 * making tiles through AddTarn where none lies and handing one sample to each cell's aggregator.
 * Tiles are looked up through an index of squares that points into the tile list, so a change to
 * the list must be followed in the index and in the search under way.
 */
#include "objects/soundings/TarnTree.h"

#include "engine/clock/SceneClock.h"
#include "engine/scene/Scene3D.h"
#include "objects/terrain/QPN_DataHandler.h"
#include "objects/terrain/Tarn.h"
#include "objects/terrain/XYZPoint.h"
#include "objects/terrain/XYZPointAvg.h"
#include "objects/terrain/XYZPointMin.h"
#include "objects/terrain/XYZPointWA.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include "kyrx/ReplacingFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// A sounding may reach at most this many cells: a radius far larger than
// the cell size would stall the program for minutes and fill the memory.
const double maxCellsPerSounding = 1.0e6;

// What a cell's aggregator takes (the object, the allocator's share and
// the tile's pointer to it), and what each sounding adds to a cell: a
// snapshot when it has a time, and for the median its value and alternate
// (counted twice, for the room their vectors grow into).
const std::uint64_t handlerBytes = 128;
const std::uint64_t snapshotBytes = 2 * 16;
const std::uint64_t valueBytes = 2 * 2 * sizeof(float);

} // namespace

TarnTree::TarnTree(bool alternate)
    : ObjectCollection(1, 0x201), cellSize(std::numeric_limits<double>::quiet_NaN()),
      kind(Method::None), useAlternateData(alternate), budget(kyrx::Budget::NewAccount(std::string()))
{
    // This is a static of Tarn, so making a tree sets it for the tiles of other trees too.
    Tarn::useHighResZone = 2;
}

TarnTree::~TarnTree() = default;

bool TarnTree::Initialize(const std::string& name, double size)
{
    // A refused size leaves the method, the cell size and the index as they were.
    if (!std::isfinite(size) || !(size > 0)) {
        reportError(formatC("Invalid sounding grid cell size %g: it must be a number above 0", size));
        return false;
    }
    method = name;
    // The cell size starts as NaN, which differs from every number, so the first call counts as a
    // change as well.
    const bool resized = size != cellSize;
    cellSize = size;
    // The index squares are 100 cells wide, so squares made for the old size would no longer match
    // holds.
    if (resized) reindex();
    // An unknown name maps to None and is not refused here; makeSample then gives no sample and no
    // cell gets an aggregator.
    kind = name == "s"  ? Method::Median
        : name == "sa"  ? Method::Mean
        : name == "min" ? Method::Min
        : name == "swa" ? Method::Weighted
                        : Method::None;
    return true;
}

// The class of the sample selects the aggregator: addToCells asks the sample itself for a new
// handler. Null when the method is None.
std::unique_ptr<QPN_Data> TarnTree::makeSample(const double* p, double radius, float alternate) const
{
    // Floats near 4,000,000 are 0.25 apart. addToCells picks the cells from the double values, so
    // this rounding does not move a sounding to another cell.
    const float x = static_cast<float>(p[0]), y = static_cast<float>(p[1]), z = static_cast<float>(p[2]);
    const float alt = useAlternateData ? alternate : std::numeric_limits<float>::quiet_NaN();
    switch (kind) {
    case Method::Median:
        return std::make_unique<XYZPoint>(x, y, z, alt);
    case Method::Mean:
        return std::make_unique<XYZPointAvg>(x, y, z, alt);
    case Method::Min:
        return std::make_unique<XYZPointMin>(x, y, z, alt);
    case Method::Weighted:
        return std::make_unique<XYZPointWA>(x, y, z, alt, static_cast<float>(radius));
    case Method::None:
        break;
    }
    return nullptr;
}

bool TarnTree::AddPoint(const double* point, double radius, double t, float alternate)
{
    const double g = cellSize;
    // Written as a negation so that the NaN of a tree not yet initialized is refused too.
    if (!(g > 0)) {
        badSounding.report("no cell size", Severity::Error, "A sounding reached a sounding grid that has no cell size");
        return false;
    }
    const double x = point[0], y = point[1];
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(point[2]) || std::fabs(x) > 1e12 ||
        std::fabs(y) > 1e12) {
        badSounding.report("not a position", Severity::Warning, formatC("Sounding at %g %g %g skipped: not a position", x, y, point[2]));
        return false;
    }
    // A bad radius does not lose the sounding: with 0 the span below is 1, the single cell under
    // it.
    if (!std::isfinite(radius) || radius < 0) radius = 0;
    // Counted in double precision: a huge radius reaches more cells than
    // any integer holds.
    const double span = std::floor(2 * radius / g + 1e-9) + 1;
    // A span of 1000 makes exactly 1,000,000 cells and passes, 1001 does not. The limit also keeps
    // the cast to long in addToCells within range.
    if (!(span * span <= maxCellsPerSounding)) {
        wideSounding.report("too wide", Severity::Warning,
                            formatC("Sounding skipped: its radius %g reaches more than %.0f cells of %g", radius,
                                    maxCellsPerSounding, g));
        return false;
    }
    try {
        addToCells(point, radius, t, alternate);
    } catch (const kyrx::BudgetRefusal& refusal) {
        overBudget.report("budget", Severity::Warning, droppedMessage(refusal.what()));
        return false;
    }
    // A sounding cut off by the budget does not get here: cells filled before the refusal keep it,
    // but the time range is not widened.
    expandBBoxTime(t);
    return true;
}

std::string TarnTree::droppedMessage(const std::string& refusal) const
{
    // XYZStream labels its tree just "Tree", so the parent's label is what tells one stream from
    // another.
    const ObjectCollection* stream = getParent();
    const std::string name = stream && !stream->GetLabel().empty() ? stream->GetLabel() : GetLabel();
    return "Sounding stream " + name + ": soundings past its budget are dropped from here on: " + refusal;
}

void TarnTree::addToCells(const double* point, double radius, double t, float alternate)
{
    const double g = cellSize, x = point[0], y = point[1];
    // Must stay the same sum as the span in AddPoint, which has checked it against the limit.
    const long steps = static_cast<long>(std::floor(2 * radius / g + 1e-9) + 1);
    // Tiles and cells draw from the tree's budget, whatever load is under way.
    const kyrx::Budget::Load drawing(budget);
    // A timed sounding under the median takes 32 + 16 = 48 bytes in each cell, and 128 more where
    // the cell has no aggregator yet.
    const std::uint64_t perSample = (std::isnan(t) ? 0 : snapshotBytes) + (kind == Method::Median ? valueBytes : 0);
    // Puts the first sounding in the middle of a lattice tile. It must come before AddTarn, which
    // measures the lattice from this position, and it happens again if all tiles have gone.
    if (tiles.empty()) SetPosition(x - 50 * g, y - 50 * g, tileHeight);
    std::unique_ptr<QPN_Data> sample = makeSample(point, radius, alternate);
    for (long i = 0; i < steps; ++i) {
        // The points cover a square, not a circle: x = 10, radius 1 and cells of 0.5 give 9, 9.5,
        // 10, 10.5 and 11.
        const double px = x - radius + i * g;
        for (long j = 0; j < steps; ++j) {
            const double py = y - radius + j * g;
            if (!nextTile(px, py, true)) AddTarn(px, py);
            // The search starts afresh because AddTarn empties the list of found tiles. It goes on
            // past the first tile because boxes overlap by a cell: a point 100.5 cells into one
            // tile is in its column 100 and in column 0 of the tile to the east, and both must
            // take it.
            for (const Tile* tile = nextTile(px, py, true); tile; tile = nextTile(px, py, false)) {
                const int column = static_cast<int>(std::floor((px - tile->x) / g));
                const int row = static_cast<int>(std::floor((py - tile->y) / g));
                // On the far edge of a tile's box the point belongs to the
                // tile beyond, which holds it in its first column or row.
                if (!sample || column < 0 || row < 0 || column >= tileCells || row >= tileCells) continue;
                QPN_DataHandler* h = tile->tarn->GetHandler(column, row);
                // Drawn before the aggregator is made, so a refusal throws with this cell
                // untouched.
                cells.Grow(perSample + (h ? 0 : handlerBytes), "the cells of the sounding grid");
                if (!h) {
                    std::unique_ptr<QPN_DataHandler> made(sample->NewHandler(tile->x + column * g, tile->y + row * g));
                    // The tile takes over ownership; h only borrows the aggregator, and is null
                    // when the tile did not take it.
                    h = tile->tarn->adoptHandler(std::move(made), column, row);
                    if (!h) continue;
                }
                h->Add(*sample, t);
                tile->tarn->noteLiveCell(column, row);
            }
        }
    }
}

std::size_t TarnTree::handlerCount() const
{
    std::size_t n = 0;
    for (const Tile& tile : tiles) n += tile.tarn->adoptedHandlers();
    return n;
}

// Boxes are 101 cells wide on a lattice step of 100, so a point near a corner can lie in four
// lattice tiles at once.
bool TarnTree::holds(const Tile& tile, double x, double y) const
{
    const double side = tileCells * cellSize;
    return x >= tile.x && x <= tile.x + side && y >= tile.y && y <= tile.y + side;
}

// The search state belongs to the tree, and GetTarn moves the same one, so only one search can run
// at a time. The pointers found lead into the tile list and are dropped whenever that list
// changes.
const TarnTree::Tile* TarnTree::nextTile(double x, double y, bool restart)
{
    if (restart) {
        tilesAt(x, y, found);
        foundNext = 0;
    }
    return foundNext < found.size() ? found[foundNext++] : nullptr;
}

const TarnTree::Tile* TarnTree::findTile(double x, double y) const
{
    // Uses a list of its own, so that looking up a neighbour does not disturb a search under way
    // in nextTile.
    std::vector<const Tile*> at;
    tilesAt(x, y, at);
    return at.empty() ? nullptr : at.front();
}

bool TarnTree::squareOf(double x, double y, Square& square) const
{
    if (!squared) return false;
    // Beyond this the squares' numbers would lose their units.
    const double most = 1e15;
    // Floor, not a plain cast: half a unit below the corner must give square -1, where truncation
    // would give 0 and merge two squares.
    const double i = std::floor((x - squareX) / squareSide), j = std::floor((y - squareY) / squareSide);
    // The negated form also turns away NaN, which must not reach the casts below.
    if (!(std::fabs(i) < most && std::fabs(j) < most)) return false;
    square = Square(static_cast<long long>(i), static_cast<long long>(j));
    return true;
}

void TarnTree::tilesAt(double x, double y, std::vector<const Tile*>& at) const
{
    at.clear();
    Square square;
    if (!squareOf(x, y, square)) {
        for (const Tile& tile : tiles)
            if (holds(tile, x, y)) at.push_back(&tile);
        return;
    }
    const auto listed = squares.find(square);
    if (listed != squares.end())
        for (const Tile* tile : listed->second)
            if (holds(*tile, x, y)) at.push_back(tile);
    // The list of a square is already newest first; sorting is needed only when tiles kept aside
    // are mixed in.
    if (unsquared.empty()) return;
    for (const Tile* tile : unsquared)
        if (holds(*tile, x, y)) at.push_back(tile);
    std::sort(at.begin(), at.end(), [](const Tile* a, const Tile* b) { return a->made > b->made; });
}

void TarnTree::indexTile(const Tile& tile)
{
    // The first tile listed fixes the corner and size of the squares, which then hold until
    // reindex clears them.
    if (!squared && cellSize > 0 && std::isfinite(tile.x) && std::isfinite(tile.y)) {
        squared = true;
        squareX = tile.x;
        squareY = tile.y;
        squareSide = 100 * cellSize;
    }
    // A point the box holds lies in the square of the box's low corner, of
    // its high one or between them: its square comes of the same sums as
    // theirs, and the high corner of the same sum as holds makes.
    const double side = tileCells * cellSize;
    Square low, high;
    // A lattice tile normally reaches into two squares each way: from the corner, 101 cells end in
    // square 1. One more is allowed for rounding; a box reaching further is kept aside.
    if (!squareOf(tile.x, tile.y, low) || !squareOf(tile.x + side, tile.y + side, high) ||
        high.first - low.first > 2 || high.second - low.second > 2) {
        unsquared.push_back(&tile);
        return;
    }
    for (long long i = low.first; i <= high.first; ++i)
        for (long long j = low.second; j <= high.second; ++j) {
            std::vector<const Tile*>& listed = squares[Square(i, j)];
            // Putting each tile in front keeps the list newest first only if tiles are indexed
            // oldest first.
            listed.insert(listed.begin(), &tile);
        }
}

void TarnTree::reindex()
{
    squares.clear();
    unsquared.clear();
    squared = false;
    found.clear();
    // The tile list is newest first, so it is walked backwards to give indexTile the oldest first.
    for (auto at = tiles.rbegin(); at != tiles.rend(); ++at) indexTile(*at);
}

Tarn* TarnTree::GetTarn(double x, double y, int restart)
{
    const Tile* tile = nextTile(x, y, restart != 0);
    return tile ? tile->tarn : nullptr;
}

Tarn* TarnTree::AddTarn(double x, double y)
{
    const double g = cellSize, side = 100 * g;
    const kyrx::Point<double> origin = GetPosition();
    // Floor keeps the lattice even below the origin: with origin 0 and a side of 100, x = -20
    // belongs to the tile at -100.
    const double ox = origin[0] + std::floor((x - origin[0]) / side) * side;
    const double oy = origin[1] + std::floor((y - origin[1]) / side) * side;
    Tarn* tarn = new Tarn(1);
    // A tile that does not fit in the budget is not made (the grid would
    // say so itself, once for every tile).
    const double cells = double(tileCells) * tileCells;
    // Asked before Initialize gives the tile its grid of 101 x 101 = 10,201 cells; alternate
    // values add 4 bytes for each.
    const std::string refusal = kyrx::Budget::Refusal(
        static_cast<std::uint64_t>(tarn->gridBytes(cells) + (useAlternateData ? 4 * cells : 0)),
        "a tile of the sounding grid");
    if (!refusal.empty()) {
        delete tarn;
        throw kyrx::BudgetRefusal(refusal);
    }
    tarn->SetPosition(ox, oy, tileHeight);
    tarn->SetLabel(formatC("Tarn-%f,%f", ox, oy));
    tarn->Initialize(tileCells, tileCells, g, useAlternateData, tiles.empty());
    // Without a grid there is no tile to list; addToCells then finds none at this point and goes
    // on to the next.
    if (!tarn->hasGrid()) {
        delete tarn;
        return nullptr;
    }
    auto tarnAt = [this](double px, double py) -> Tarn* {
        const Tile* t = findTile(px, py);
        return t ? t->tarn : nullptr;
    };
    // Neighbours are probed at their middle, away from the shared strip: for a tile at 0 with a
    // side of 100 the eastern probe is at x = 150, while the overlap only spans 100 to 101.
    tarn->SetEast(tarnAt(ox + 1.5 * side, oy + 0.5 * side));
    tarn->SetNorth(tarnAt(ox + 0.5 * side, oy + 1.5 * side));
    if (Tarn* west = tarnAt(ox - 0.5 * side, oy + 0.5 * side)) west->SetEast(tarn);
    if (Tarn* south = tarnAt(ox + 0.5 * side, oy - 0.5 * side)) south->SetNorth(tarn);
    if (AddObject(tarn, 1)) {
        delete tarn;
        return nullptr;
    }
    if (Scene3D::mainScene) Scene3D::mainScene->PostAddObject(tarn);
    // List nodes keep their address when others come or go, so the index can hold pointers to
    // them. Adding in front keeps the list newest first.
    tiles.push_front(Tile{tarn, ox, oy, ++tilesMade});
    indexTile(tiles.front());
    found.clear();
    return tarn;
}

void TarnTree::childLeft(Object* child)
{
    const double side = 100 * cellSize;
    for (auto at = tiles.begin(); at != tiles.end();) {
        if (at->tarn != child) {
            ++at;
            continue;
        }
        const double ox = at->x, oy = at->y;
        at = tiles.erase(at);
        // The index still points at the erased node here, so it must be rebuilt before findTile
        // reads it.
        reindex();
        const Tile* west = findTile(ox - 0.5 * side, oy + 0.5 * side);
        const Tile* south = findTile(ox + 0.5 * side, oy - 0.5 * side);
        // Tiles link only to the east and north, so only the western and southern neighbours can
        // point to the one that left.
        if (west) west->tarn->SetEast(nullptr);
        if (south) south->tarn->SetNorth(nullptr);
    }
    found.clear();
}

int TarnTree::SaveObject(int id, const boost::filesystem::path& path)
{
    if (id != GetId()) return ObjectCollection::SaveObject(id, path);
    return SaveAs(path);
}

int TarnTree::SaveAs(const boost::filesystem::path& path) { return saveGrid(path) ? 0 : 1; }

// Goes over the cells twice, because the lowest height stands in the header, before the values
// that are measured from it.
bool TarnTree::saveGrid(const boost::filesystem::path& path)
{
    // The grid takes the place of a file of that name only when it is whole.
    kyrx::ReplacingFile out(path);
    if (!out.IsOpen()) {
        reportError("Error opening for writing: " + path.string() + ": " + out.Failure());
        return false;
    }
    CLocaleScope c;
    // The tiles take their cells from the aggregators at each idle cycle:
    // soundings added since the last one are saved too.
    const double now = SceneClock::getKYTime();
    for (const Tile& t : tiles) t.tarn->refreshLiveCells(now);
    const double g = cellSize;
    double west = 0, east = 0, south = 0, north = 0;
    bool first = true;
    for (const Tile& t : tiles) {
        const double side = tileCells * g;
        west = first ? t.x : std::min(west, t.x);
        south = first ? t.y : std::min(south, t.y);
        east = first ? t.x + side : std::max(east, t.x + side);
        north = first ? t.y + side : std::max(north, t.y + side);
        first = false;
    }
    // Neighbouring tiles share a column, so two side by side give 201 columns, not 202. The 1e-6
    // keeps a quotient just under a whole number from losing one; with no tiles the grid is 0 by
    // 0.
    const int columns = first ? 0 : static_cast<int>((east - west) / g + 1e-6);
    const int rows = first ? 0 : static_cast<int>((north - south) / g + 1e-6);
    std::FILE* f = out.Stream();
    std::fprintf(f, "BEGIN TARN 1.0\nCOLS_ROWS %i %i\nCELLSIZE %f\nSHAPE FULLGRID\n", columns, rows, g);
    // The height of every tile cell at a lattice position, oldest tile last
    // in the list: each visit calls back with the tile's cell value.
    auto visit = [&](int i, int j, auto&& use) {
        const double x = west + i * g, y = south + j * g;
        for (const Tile& t : tiles) {
            // Rounded to the nearest cell, since a difference of sums may fall just short of a
            // whole number.
            const long c = std::lround((x - t.x) / g), r = std::lround((y - t.y) / g);
            if (c < 0 || r < 0 || c >= tileCells || r >= tileCells) continue;
            const float v = t.tarn->GetValue(static_cast<int>(c), static_cast<int>(r));
            // Cell values are heights above the tile's origin: 11965 stands for -35. Cells at 0 or
            // NaN hold no data and are passed over.
            if (v > 0) use(tileHeight + v);
        }
    };
    double lowest = 0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            bool seen = false;
            visit(i, j, [&](double v) {
                if (!seen && v != 0 && v < lowest) lowest = v;
                seen = true;
            });
        }
    // Leaves 0 free for cells without data: with a lowest height of -35 the origin is -36, so -35
    // is written as 1 and -30 as 6.
    lowest -= 1;
    std::fprintf(f, "LOCAL_ORIGIN %f %f %f\n", west, south, lowest);
    // Rows run from south to north, each from west to east, counted from the corner given as the
    // local origin.
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            double written = 0;
            visit(i, j, [&](double v) { written = v - lowest; });
            std::fprintf(f, "%f ", written);
        }
        std::fputc('\n', f);
    }
    if (!out.Commit()) {
        reportError("Error writing " + path.string() + ": " + out.Failure());
        return false;
    }
    return true;
}
