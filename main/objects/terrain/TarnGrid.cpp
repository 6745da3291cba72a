/*
 * Stores a terrain grid as heights and packed normals, row by row from the south, and fills it
 * from text or binary rows, from netCDF variables or from live handlers. For a file, the header
 * fields come first; readBody then checks the size, allocates and reads the rows. loadFromNetCDF
 * takes its size from the dimensions and also sets the box and the normals. feedLiveCells later
 * changes single cells through SetValue. The methods share one convention: 0 is an empty cell, and
 * a negative value is a hidden cell whose magnitude is its height. Normals derive from heights, so
 * they are computed after them.
 */
#include "objects/terrain/TarnGrid.h"

#include "engine/model/ObjectKeywords.h"
#include "objects/terrain/QPN_DataHandler.h"
#include "objects/terrain/TextNumberReader.h"
#include "utilities/Persistence.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include "kyrx/Exception.h"
#include "kyrx/FromText.h"
#include "kyrx/PhysicalMemory.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/GridSizeLimit.h"
#include "kyrx/netcdf/Packing.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <queue>
#include <string>
#include <thread>

// The keyword constants index this table, as in TarnNames[COLS_ROWS], so an entry can move only
// together with its constant.
const char* const TarnGrid::TarnNames[] = {
    "PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION", "ON", "OFF",
    "COLS_ROWS", "CELLSIZE", "SHAPE", "FULLGRID", "PARTIAL", "USE_ALTERNATE_DATA", "OFFSET",
    "BINARY", "SHADE_EXAGGERATION", ""};

// Both settings are references into engineContext, so a change there reaches every grid at once.
bool& TarnGrid::normalsOnTheFly = engineContext.gridNormalsOnTheFly;
float& TarnGrid::precomputedExaggeration = engineContext.gridPrecomputedExaggeration;

namespace {

// The range starts inverted, so the first value noted replaces both ends: after a single height of
// 12, least and greatest are both 12. A grid of empty cells keeps the inverted range.
const float startMin = 100000000.0f;
const float startMax = -100000000.0f;

// Bytes a grid may take without its file having to back its size: small
// grids of files without data rows (a header alone) still load.
const long long unbackedBytes = 64ll << 20;

bool isLittleEndian()
{
    const std::uint32_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

std::uint32_t swap32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Works in place on four-byte words, which serves the floats and the 32-bit column ranges of
// binary rows alike.
void fromLittleEndian(void* data, std::size_t count)
{
    if (isLittleEndian()) return;
    std::uint32_t* w = static_cast<std::uint32_t*>(data);
    for (std::size_t i = 0; i < count; ++i) w[i] = swap32(w[i]);
}

// Truncation toward zero of a value that may lie outside int.
int truncInt(double v)
{
    // The negated comparison sends a value that is not a number here as well.
    if (!(v > -2147483648.0)) return std::numeric_limits<int>::min();
    if (!(v < 2147483647.0)) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// The clamp is needed because computeNormal divides z by the shade exaggeration: at 0.5 a flat
// cell would give 65534, more than a short holds.
short toShort(double v) { return static_cast<short>(std::max(-32767.0, std::min(32767.0, v))); }

} // namespace

// The two hot loops of a load, four cells at a time where SSE2 is there.
namespace {

// Normals of one row's cells that have an eastern and a northern neighbour:
// components of (h - hE, h - hN, cellSize) / length, times 32767, truncated.
void normalKernel(const float* row, const float* north, int n, float e, float cs, float zFactor,
                  short* out)
{
    // zFactor scales z alone and is left out of the length, so with a factor other than 1 the
    // stored vector is not of unit length. With cells of 10, e = 1 and a height of 15 beside 5 in
    // the east and 15 in the north, a is 10, b is 0 and the length 14.14, which gives (23169, 0,
    // 23169).
    const float cs2 = cs * cs, czf = cs * zFactor;
    int c = 0;
#ifdef __SSE2__
    // Clearing the sign bit is the absolute value: a hidden cell takes part in the normals with
    // its height, so hiding it leaves the shading round it as it was.
    const __m128 mask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 ve = _mm_set1_ps(e), vcs2 = _mm_set1_ps(cs2), vczf = _mm_set1_ps(czf);
    const __m128 scale = _mm_set1_ps(32767.0f);
    for (; c + 4 <= n; c += 4) {
        __m128 h = _mm_and_ps(_mm_loadu_ps(row + c), mask);
        __m128 a = _mm_mul_ps(_mm_sub_ps(h, _mm_and_ps(_mm_loadu_ps(row + c + 1), mask)), ve);
        __m128 b = _mm_mul_ps(_mm_sub_ps(h, _mm_and_ps(_mm_loadu_ps(north + c), mask)), ve);
        __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(vcs2, _mm_mul_ps(a, a)), _mm_mul_ps(b, b)));
        __m128 inv = _mm_div_ps(scale, len);
        alignas(16) int x[4], y[4], z[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(x), _mm_cvttps_epi32(_mm_mul_ps(a, inv)));
        _mm_store_si128(reinterpret_cast<__m128i*>(y), _mm_cvttps_epi32(_mm_mul_ps(b, inv)));
        _mm_store_si128(reinterpret_cast<__m128i*>(z), _mm_cvttps_epi32(_mm_mul_ps(vczf, inv)));
        short* o = out + 3 * c;
        for (int k = 0; k < 4; ++k) {
            o[3 * k] = static_cast<short>(x[k]);
            o[3 * k + 1] = static_cast<short>(y[k]);
            o[3 * k + 2] = static_cast<short>(z[k]);
        }
    }
#endif
    // Takes the last cells that do not fill a group of four, or all of them without SSE2. Its
    // arithmetic has to stay the same as that of the loop above, or the shading would differ
    // between the cells of a row.
    for (; c < n; ++c) {
        float h = std::fabs(row[c]);
        float a = (h - std::fabs(row[c + 1])) * e;
        float b = (h - std::fabs(north[c])) * e;
        float inv = 32767.0f / std::sqrt(cs2 + a * a + b * b);
        out[3 * c] = static_cast<short>(static_cast<int>(a * inv));
        out[3 * c + 1] = static_cast<short>(static_cast<int>(b * inv));
        out[3 * c + 2] = static_cast<short>(static_cast<int>(czf * inv));
    }
}

// Values that are not numbers become 0; lo and hi take the least non-zero
// and the greatest magnitude (lo stays infinite when there is none).
void scanRange(float* v, std::size_t n, float& lo, float& hi)
{
    std::size_t i = 0;
    float l = lo, h = hi;
#ifdef __SSE2__
    // With the sign cleared, the bit patterns of floats order like integers, so one integer
    // comparison with the pattern of infinity finds infinite values and those that are not
    // numbers.
    const __m128i mask = _mm_set1_epi32(0x7fffffff), inf = _mm_set1_epi32(0x7f800000);
    __m128 vl = _mm_set1_ps(l), vh = _mm_set1_ps(h);
    for (; i + 4 <= n; i += 4) {
        __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
        __m128i m = _mm_and_si128(bits, mask);
        __m128i finite = _mm_cmplt_epi32(m, inf);
        bits = _mm_and_si128(bits, finite);
        m = _mm_and_si128(m, finite);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i), bits);
        __m128i zero = _mm_cmpeq_epi32(m, _mm_setzero_si128());
        // Empty cells enter the minimum as infinity, so that they cannot pull it down to 0.
        __m128i forMin = _mm_or_si128(_mm_and_si128(zero, inf), _mm_andnot_si128(zero, m));
        vl = _mm_min_ps(vl, _mm_castsi128_ps(forMin));
        vh = _mm_max_ps(vh, _mm_castsi128_ps(m));
    }
    alignas(16) float ls[4], hs[4];
    _mm_store_ps(ls, vl);
    _mm_store_ps(hs, vh);
    for (int k = 0; k < 4; ++k) {
        l = std::min(l, ls[k]);
        h = std::max(h, hs[k]);
    }
#endif
    for (; i < n; ++i) {
        float m = std::fabs(v[i]);
        // True for infinity and, through the negation, for a value that is not a number; both
        // become empty cells.
        if (!(m <= std::numeric_limits<float>::max())) {
            v[i] = 0;
            continue;
        }
        if (m > 0) l = std::min(l, m);
        h = std::max(h, m);
    }
    lo = l;
    hi = h;
}

} // namespace

// Answers cleared memory for n items, or null when there is none or the size overflows. mapped
// tells how the block was obtained: 0 for the heap, otherwise the length of the mapping, which the
// release needs again.
void* TarnGrid::clearedBytes(std::size_t n, std::size_t size, std::size_t& mapped)
{
    mapped = 0;
    if (n == 0) n = 1;
    // Dividing instead of multiplying finds a product that would wrap round to a small block.
    if (n > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    std::size_t bytes = n * size;
    // Blocks up to a few tens of megabytes come from the heap, which hands
    // back the pages of earlier grids: fresh pages fault one by one when
    // first written, a fixed cost of milliseconds for a small grid.
    if (bytes < (std::size_t(64) << 20)) return std::calloc(n, size);
    // Zero pages that cost nothing until written; the bands of a large
    // load write (and so clear) theirs side by side.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    mapped = bytes;
    return p;
}

void TarnGrid::BlockDelete::operator()(void* p) const
{
    if (!p) return;
    // A mapping must go back through munmap with its length and a heap block through free; bytes
    // holds the length and is 0 for the heap.
    if (bytes)
        munmap(p, bytes);
    else
        std::free(p);
}

// No arrays exist yet: the size comes from a header or from the caller, and AllocateGrid makes
// them. As the shape starts as PARTIAL, a header without a SHAPE line has its rows read with a
// column range each.
TarnGrid::TarnGrid(int live)
    : rows(0), cols(0), cellSize(0), shape(PARTIAL), useAlternateData(false), binaryRows(false),
      shadeExaggeration(1.0f), alternateOffset(0), liveCells(live), zoneSize(2000),
      zoneExtension(1.0f), highResRow(0), eastNeighbour(nullptr), northNeighbour(nullptr),
      dataMin(startMin), dataMax(startMax)
{
}

TarnGrid::~TarnGrid() {}

// Takes ownership in every case: without a handler table the handler is destroyed on return and
// the answer is null. The table holds plain pointers, so an adopted handler must stay in
// ownedHandlers as long as a cell refers to it; releaseGrid drops both together.
QPN_DataHandler* TarnGrid::adoptHandler(std::unique_ptr<QPN_DataHandler> handler, int col, int row)
{
    if (!handlers || !handler) return nullptr;
    ownedHandlers.push_back(std::move(handler));
    SetHandler(ownedHandlers.back().get(), col, row);
    return ownedHandlers.back().get();
}

// Drops the arrays and the live state, and gives back the memory share after the blocks it stood
// for. The size, the cell size and the other header settings stay, so the grid can be allocated
// again.
void TarnGrid::releaseGrid()
{
    heights.reset();
    normals.reset();
    alternates.reset();
    handlers.reset();
    ownedHandlers.clear();
    firstColumn.clear();
    lastColumn.clear();
    liveFlags.clear();
    livePending.clear();
    liveTimedCells = 0;
    gridShare.Release();
}

void TarnGrid::resetDataRange()
{
    dataMin = startMin;
    dataMax = startMax;
}

// Refuses a header that no grid can have or that its file cannot back, before memory is taken for
// it. A negative dataBytes means that the amount of data is unknown, which leaves only the limit
// of mostBytes.
bool TarnGrid::checkSize(long long dataBytes, double mostBytes) const
{
    if (rows < 1 || cols < 1) {
        ReportLine(Severity::Error) << "Invalid grid size " << cols << " x " << rows << " (columns x rows)!";
        return false;
    }
    if (!std::isfinite(cellSize) || !(cellSize > 0)) {
        ReportLine(Severity::Error) << "Invalid cell size " << cellSize << "!";
        return false;
    }
    // Counted as a double, since the product of two ints could overflow exactly for the sizes that
    // have to be refused.
    double cells = static_cast<double>(rows) * cols;
    if (gridBytes(cells) > mostBytes) {
        ReportLine(Severity::Error) << "Grid of " << cols << " x " << rows << " cells does not fit in memory!";
        return false;
    }
    if (dataBytes < 0 || gridBytes(cells) <= unbackedBytes) return true;
    // The least that the declared rows take; a file with less than a
    // quarter of it does not describe this grid (a shorter shortfall is a
    // truncated file, which loads with the missing cells empty).
    double least;
    // A text value takes at least a digit and a separator, twice that with an alternate value, and
    // a binary one four bytes. Rows with ranges may be empty, so only the ranges count: two 32-bit
    // numbers, or the four characters of a line such as 0 0.
    if (shape == FULLGRID)
        least = binaryRows ? 4 * cells : (useAlternateData ? 4 : 2) * cells;
    else
        least = (binaryRows ? 8.0 : 4.0) * rows;
    // For a full binary grid of 10000 x 10000 cells the least is 400 million bytes. A file with 50
    // million is refused, as four times that falls short; one with 120 million passes and leaves
    // the cells it lacks empty.
    if (static_cast<double>(dataBytes) * 4 + 4096 < least) {
        ReportLine(Severity::Error) << "Grid size " << cols << " x " << rows << " does not match the "
                                    << dataBytes << " bytes of data in the file!";
        return false;
    }
    return true;
}

double TarnGrid::gridBytes(double cells) const
{
    // Ten bytes are a float height and three shorts of normal. Alternate data adds a float and a
    // live grid one handler pointer per cell, so a million cells with alternate data count as 14
    // million bytes.
    return cells * (10 + (useAlternateData ? 4 : 0) + (liveCells ? sizeof(void*) : 0));
}

// Answers 0 on success and 1 after reporting a failure. A failure can leave some of the arrays in
// place, so the caller has to release or delete the grid, as readBody, loadFromNetCDF and
// createCopy do. The size has to be set first, and so do liveCells and useAlternateData, which
// decide what arrays are made.
int TarnGrid::AllocateGrid(bool clear, const std::string& what)
{
    if (rows < 1 || cols < 1) {
        ReportLine(Severity::Error) << "Invalid grid size " << cols << " x " << rows << " (columns x rows)!";
        return 1;
    }
    // Widened before the multiplication, as the product of two ints may not fit in an int.
    std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    try {
        // The share is asked for before the blocks, so a refusal comes while none of them has been
        // allocated yet.
        gridShare = kyrx::Budget::Take(
            static_cast<std::uint64_t>(gridBytes(static_cast<double>(cells))),
            what.empty() ? "a grid of " + std::to_string(cols) + " x " + std::to_string(rows) + " cells" : what);
    } catch (const kyrx::BudgetRefusal& refusal) {
        reportError(refusal.what());
        return 1;
    }
    normals = allocate<short>(3 * cells);
    if (!normals) {
        reportError("Can't allocate Normals array! Buy more ram!\n");
        return 1;
    }
    heights = allocate<float>(cells);
    if (!heights) {
        reportError("Can't allocate heights array! Buy more ram!\n");
        return 1;
    }
    try {
        // Each row starts out spanning the full width, from column 0 up to cols, the end excluded.
        // A full grid keeps this, as its rows carry no ranges of their own.
        firstColumn.assign(rows, 0);
        lastColumn.assign(rows, cols);
    } catch (const std::bad_alloc&) {
        reportError("Can't allocate heights array! Buy more ram!\n");
        heights.reset();
        return 1;
    }
    if (liveCells) {
        handlers = allocate<QPN_DataHandler*>(cells);
        if (!handlers) {
            reportError("Can't allocate real time data array! Buy more ram!\n");
            return 1;
        }
        try {
            liveFlags.assign(cells, 0);
        } catch (const std::bad_alloc&) {
            reportError("Can't allocate real time data array! Buy more ram!\n");
            handlers.reset();
            return 1;
        }
        livePending.clear();
        liveTimedCells = 0;
        // Makes the next feed visit every cell, since none of the fresh ones has been given a
        // value.
        liveAll = true;
    }
    if (useAlternateData) {
        alternates = allocate<float>(cells);
        if (!alternates) {
            reportError("Can't allocate data array! Buy more ram!\n");
            return 1;
        }
    }
    // The blocks come cleared: every cell 0, every handler null.
    (void)clear;
    return 0;
}

// Handles one header line and answers 0 when it is taken, 1 when the grid must not be loaded and 2
// for a keyword that is not handled here. Values are mostly stored as they come; whether they make
// a grid is decided by checkSize.
int TarnGrid::processGridField(int keyword, char** fields, int numFields, const std::function<std::string()>& lineName)
{
    // A field that is left out reads as an empty text, so the cases below need no count of their
    // own.
    auto field = [&](int i) -> const char* { return i < numFields && fields[i] ? fields[i] : ""; };
    switch (keyword) {
    case PROJECT:
        reportError(ObjectKeywords::projectRefusal(field(0)));
        return 1;
    case COLS_ROWS: {
        // A size no whole number (3.9) or past what the grid can count
        // would make another grid than the file describes; a number left
        // out reads as 0, which the size check refuses.
        int counts[2] = {0, 0};
        for (int i = 1; i <= 2 && i < numFields && fields[i]; ++i) {
            try {
                counts[i - 1] = kyrx::FromText<int>(fields[i]);
            } catch (const boost::bad_lexical_cast&) {
                reportError(Persistence::wordRefusal(lineName ? lineName() : "A line", TarnNames[COLS_ROWS], fields[i],
                                                     kyrx::NumberKind<int>()) +
                            ": the grid is not loaded");
                return 1;
            }
        }
        cols = counts[0];
        rows = counts[1];
        return 0;
    }
    case CELLSIZE:
        // A cell size of zero, below zero or not finite passes here and is refused by checkSize.
        cellSize = static_cast<float>(parseDouble(field(1)));
        return 0;
    case SHAPE: {
        std::string word = field(1);
        // An unknown word is reported, yet the load goes on with PARTIAL, so the rows are then
        // expected to start with a column range.
        shape = word == TarnNames[FULLGRID] ? FULLGRID : PARTIAL;
        if (!word.empty() && word != TarnNames[FULLGRID] && word != TarnNames[PARTIAL])
            ReportLine(Severity::Error) << "Invalid keyword " << word << " in SHAPE!";
        return 0;
    }
    case USE_ALTERNATE_DATA:
        useAlternateData = true;
        if (numFields >= 3 && std::string(field(1)) == TarnNames[OFFSET])
            alternateOffset = static_cast<float>(parseDouble(field(2)));
        return 0;
    case BINARY:
        binaryRows = true;
        return 0;
    case SHADE_EXAGGERATION:
        shadeExaggeration = static_cast<float>(parseDouble(field(1)));
        return 0;
    default:
        return 2;
    }
}

// Works on magnitudes, so hidden cells count with their height, while an empty cell leaves the
// range alone. The two tests are independent because the first value has to set both ends.
void TarnGrid::noteRange(float v)
{
    float m = std::fabs(v);
    if (m > 0) {
        if (m < dataMin) dataMin = m;
        if (m > dataMax) dataMax = m;
    }
}

// Clears the records of an earlier read first, as the message texts are made from them afterwards.
// Only text rows can refuse a file; binary rows that break off early leave empty cells and are
// recorded or reported.
bool TarnGrid::readRows(std::FILE* file, const std::function<void(int)>& progress)
{
    shortfall = Shortfall();
    noNumber = NoNumber();
    outside = Outside();
    if (binaryRows) {
        readBinaryRows(file, progress);
        return true;
    }
    return readTextRows(file, progress);
}

namespace {

// The number of the file's line at its current position: one more than the
// line ends before it (1 when they cannot be counted).
long lineAt(std::FILE* file)
{
    const long at = std::ftell(file);
    long line = 1;
    if (at <= 0) return line;
    std::vector<char> block(1 << 16);
    for (long done = 0; done < at;) {
        const std::size_t want = static_cast<std::size_t>(std::min<long>(at - done, static_cast<long>(block.size())));
        // pread leaves the stream's own position alone, so the rows are then read on from where
        // the header ended.
        const ssize_t got = pread(fileno(file), block.data(), want, done);
        if (got <= 0) return 1;
        line += std::count(block.data(), block.data() + got, '\n');
        done += got;
    }
    return line;
}

} // namespace

// Reads row by row and answers false only for a word that is not a usable number; the caller then
// drops the grid. A partial row starts with its first column and its end, the end excluded: 2 5 is
// followed by the values of columns 2, 3 and 4. With alternate data each cell has two numbers, the
// height first.
bool TarnGrid::readTextRows(std::FILE* file, const std::function<void(int)>& progress)
{
    TextNumberReader in(file, 1 << 22, lineAt(file));
    // A word that is no number at all: the file is not a grid of this
    // kind, and nothing of it is kept.
    auto refused = [&] {
        if (!in.lastWasNoNumber()) return false;
        noNumber = NoNumber{in.lastWord(), in.lastWordLine()};
        return true;
    };
    // So is a value that is no finite number (nan, inf, 1e999): a grid
    // holds heights.
    auto refusedValue = [&] {
        if (refused()) return true;
        if (!in.lastWasNotFinite()) return false;
        noNumber = NoNumber{in.lastWord(), in.lastWordLine(), true};
        return true;
    };
    int lastPercent = -1;
    auto report = [&](int r) {
        // The rows make up the first 80 percent of the progress; the normals, computed with a
        // start of 80, take the rest.
        int percent = static_cast<int>(static_cast<long long>(r) * 80 / rows);
        if (progress && percent != lastPercent) progress(lastPercent = percent);
    };
    int r = 0;
    for (; r < rows && !in.atEnd(); ++r) {
        float* row = heights.get() + index(0, r);
        float* alt = alternates ? alternates.get() + index(0, r) : nullptr;
        int first = 0, last = cols;
        if (shape != FULLGRID) {
            double a, b;
            bool okA = in.next(a);
            if (refused()) return false;
            bool okB = in.next(b);
            if (refused()) return false;
            if (!okA || !okB) {
                // The row stays empty.
                firstColumn[r] = 0;
                lastColumn[r] = 0;
                // Only a row cut off by the end of the file counts as missing.
                if (in.atEnd()) ++shortfall.rows;
                report(r);
                continue;
            }
            first = truncInt(a);
            last = truncInt(b);
        }
        // Wider than an int, because the range comes from the file and may start or end at the
        // limits of an int.
        long long c = first;
        for (; c < last && !in.atEnd(); ++c) {
            double v, w = 0;
            bool okV = in.next(v);
            if (refusedValue()) return false;
            bool okW = !useAlternateData || in.next(w);
            if (refusedValue()) return false;
            // In a row with the range -2 3, the values for columns -2 and -1 are passed over here
            // and the next three go to columns 0 to 2.
            if (c < 0 || c >= cols) {
                // The value belongs to no cell of the grid; it is used up so
                // that the rows after it stay in step. The first is told,
                // with how many there were, once the rows are read.
                if (outside.count == 0) {
                    outside.column = c;
                    outside.row = r;
                    outside.line = in.lineOfLastWord();
                }
                ++outside.count;
                continue;
            }
            if (okV && okW) {
                float f = static_cast<float>(v);
                row[c] = f;
                noteRange(f);
                // The offset is added on reading and taken off again in writeRows and in
                // GetHeightAt.
                if (alt) alt[c] = static_cast<float>(w) + alternateOffset;
            }
        }
        // Of the row's columns the file did not reach, only those of the
        // grid are missing.
        const long long unreadFrom = std::max<long long>(c, 0), unreadTo = std::min<long long>(last, cols);
        // In a grid of 10 columns, a row with the range 4 12 whose file ends after column 6 leaves
        // c at 7, so columns 7 to 9 are counted: three cells.
        if (unreadTo > unreadFrom) shortfall.cells += unreadTo - unreadFrom;
        // The range is kept clipped to the grid, since writeRows uses it to index the row.
        firstColumn[r] = std::max(0, std::min(first, cols));
        lastColumn[r] = std::max(0, std::min(last, cols));
        report(r);
    }
    // The loop stops at the end of the file; the rows it did not start are missing too.
    shortfall.rows += rows - r;
    return true;
}

// Answers false, with the stream left where it was, when the grid is small, only one thread can
// run or the file is not a plain one; the caller then reads row by row. On true the heights, the
// range and the shortfall are all set.
bool TarnGrid::readBinaryBands(std::FILE* file)
{
    // Large full grids of a plain file: the rows in bands, side by side,
    // each band read at its place in the file.
    std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    unsigned workers = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    long start = std::ftell(file);
    struct stat st;
    if (cells < (1u << 20) || workers < 2 || start < 0 || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    std::fflush(file);
    int fd = fileno(file);
    std::vector<std::thread> bands;
    // Each thread writes only the slots of its own band, so no lock is needed; the results are
    // joined after the threads have ended.
    std::vector<float> lows(workers, std::numeric_limits<float>::infinity()), highs(workers, 0);
    std::vector<long long> missing(workers, 0);
    for (unsigned i = 0; i < workers; ++i) {
        // The bounds of neighbouring bands are the same number, so no row is read twice or left
        // out: 10 rows for 4 workers split at 0, 2, 5, 7 and 10.
        int from = static_cast<int>(static_cast<long long>(rows) * i / workers);
        int to = static_cast<int>(static_cast<long long>(rows) * (i + 1) / workers);
        bands.emplace_back([this, fd, start, from, to, i, &lows, &highs, &missing] {
            char* at = reinterpret_cast<char*>(heights.get() + index(0, from));
            std::size_t want = static_cast<std::size_t>(to - from) * cols * 4, got = 0;
            off_t offset = start + static_cast<off_t>(index(0, from)) * 4;
            // pread may give less than was asked for, so it is repeated until the band is full or
            // the file ends.
            while (got < want) {
                ssize_t n = pread(fd, at + got, want - got, offset + static_cast<off_t>(got));
                if (n <= 0) break; // the file ends: the rest stays empty
                got += static_cast<std::size_t>(n);
            }
            missing[i] = static_cast<long long>((want - got) / 4);
            std::size_t values = got / 4;
            fromLittleEndian(at, values);
            scanRange(reinterpret_cast<float*>(at), values, lows[i], highs[i]);
        });
    }
    for (std::thread& t : bands) t.join();
    for (long long m : missing) shortfall.cells += m;
    // A band of empty cells has no least value, as its low is still infinite, and must not enter
    // the range.
    for (unsigned i = 0; i < workers; ++i)
        if (highs[i] > 0) {
            dataMin = std::min(dataMin, lows[i]);
            dataMax = std::max(dataMax, highs[i]);
        }
    // The reads by position did not move the stream, so it is put behind the data here.
    std::fseek(file, 0, SEEK_END);
    return true;
}

// A partial row is two little-endian 32-bit numbers, the first column and the excluded end,
// followed by the floats between them: 3 and 7 make 8 + 16 = 24 bytes. A full grid has the floats
// alone. Nothing marks where a row begins, so a bad range ends the reading.
void TarnGrid::readBinaryRows(std::FILE* file, const std::function<void(int)>& progress)
{
    if (shape == FULLGRID && readBinaryBands(file)) {
        if (progress) progress(80);
        return;
    }
    int lastPercent = -1;
    // ended is set only when the data run out. After a bad range it stays false, and the rows left
    // out are told by the message there instead of by the shortfall.
    bool live = true, ended = false;
    int r = 0;
    for (; r < rows && live; ++r) {
        float* row = heights.get() + index(0, r);
        int first = 0, last = cols;
        if (shape != FULLGRID) {
            std::int32_t range[2];
            if (std::fread(range, 4, 2, file) != 2) {
                firstColumn[r] = lastColumn[r] = 0;
                ended = true;
                break;
            }
            fromLittleEndian(range, 2);
            first = range[0];
            last = range[1];
            if (first < 0 || first > last || last > cols) {
                // Without a good range nothing after it can be placed.
                ReportLine(Severity::Error) << "Bad row or column value in file (" << first << ", " << last
                                            << ") in binary row " << r << "; the rows from there on are left empty\n";
                firstColumn[r] = lastColumn[r] = 0;
                break;
            }
        }
        // Cannot wrap: either the range was checked just above or it is the full width.
        std::size_t want = static_cast<std::size_t>(last - first);
        std::size_t got = std::fread(row + first, 4, want, file);
        fromLittleEndian(row + first, got);
        // Values that are not numbers become empty cells.
        float lo = std::numeric_limits<float>::infinity(), hi = 0;
        scanRange(row + first, got, lo, hi);
        if (hi > 0) {
            dataMin = std::min(dataMin, lo);
            dataMax = std::max(dataMax, hi);
        }
        firstColumn[r] = first;
        lastColumn[r] = last;
        if (got < want) {
            live = false; // the file ends inside this row
            ended = true;
            shortfall.cells += static_cast<long long>(want - got);
        }
        int percent = static_cast<int>(static_cast<long long>(r) * 80 / rows);
        if (progress && percent != lastPercent) progress(lastPercent = percent);
    }
    // A break on a missing range leaves r at that row, so it counts as missing itself. A row cut
    // off inside its values has already passed ++r; its cells are counted on their own and only
    // the rows after it here.
    if (ended) shortfall.rows += rows - r;
}

std::string TarnGrid::shortfallText(const std::string& name) const
{
    if (!shortfall.any()) return std::string();
    char text[512];
    if (shape == FULLGRID) {
        // In a grid of 10 rows by 100 columns whose data end 40 cells into the fourth row, 60
        // cells and 6 whole rows are missing: 660 of 1000 cells, or 66.0%.
        long long missing = shortfall.cells + static_cast<long long>(shortfall.rows) * cols;
        long long all = static_cast<long long>(rows) * cols;
        std::snprintf(text, sizeof text, "%s ends early: %lld of its %lld cells (%.1f%%) are missing", name.c_str(),
                      missing, all, 100.0 * missing / all);
    } else {
        std::snprintf(text, sizeof text, "%s ends early: %d of its %d rows are missing, and %lld cells of the rows it holds",
                      name.c_str(), shortfall.rows, rows, shortfall.cells);
    }
    return text;
}

std::string TarnGrid::outsideText(const std::string& name) const
{
    if (outside.count == 0) return std::string();
    return formatC("Bad row or column value in file (%lld, %d), line %ld of %s: %lld value%s outside the grid left out",
                   outside.column, outside.row, outside.line, name.c_str(), outside.count,
                   outside.count == 1 ? "" : "s");
}

std::string TarnGrid::noNumberText(const std::string& name) const
{
    // Lines count from 1, so a line of 0 means that no word was refused.
    if (noNumber.line == 0) return std::string();
    return TextNumberReader::wordRefusal(noNumber.line, name, noNumber.word, noNumber.notFinite) +
        ": the grid is not loaded";
}

// Answers -1 for a pipe or any other stream without a known size; checkSize then does without the
// comparison with the data.
long long TarnGrid::remainingBytes(std::FILE* file)
{
    struct stat st;
    long at = std::ftell(file);
    if (at < 0 || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return std::max(0LL, static_cast<long long>(st.st_size) - at);
}

// Runs once the header has been processed, and answers 0 on success. After a failed allocation or
// refused rows the grid is released, so no half-read grid remains. Normals and the box are left to
// the caller.
int TarnGrid::readBody(std::FILE* file, const std::function<void(int)>& progress)
{
    // A grid that is already there is kept and counts as success; to read the rows again, it has
    // to be released first.
    if (hasGrid()) return 0;
    // The rows of the file back its size: the grid may take the machine's
    // memory.
    if (!checkSize(remainingBytes(file), static_cast<double>(kyrx::PhysicalMemory()))) return 1;
    if (int failed = AllocateGrid(true)) {
        releaseGrid();
        return failed;
    }
    resetDataRange();
    if (!readRows(file, progress)) {
        releaseGrid();
        return 1;
    }
    return 0;
}

namespace {

// A float as "%f" writes it when that gives the value back, else with the
// nine significant digits that always do.
std::string exactText(float v)
{
    std::string text = formatC("%f", v);
    // 0.5 is written as 0.500000 and comes back the same. 1e-7 would become 0.000000, so it is
    // written as 1.00000001e-07.
    if (std::strtof(text.c_str(), nullptr) != v) text = formatC("%.9g", v);
    return text;
}

} // namespace

// Writes the lines that processGridField reads back, and answers false as soon as one fails. There
// is no BINARY line even when the grid came from binary rows, because writeRows writes text.
bool TarnGrid::writeHeader(std::FILE* f) const
{
    // printf takes its decimal sign from the locale; a decimal comma would make the numbers
    // unreadable to a reader that expects a point.
    CLocaleScope locale;
    bool ok = std::fprintf(f, "%s %d %d\n", TarnNames[COLS_ROWS], cols, rows) > 0;
    ok = ok && std::fprintf(f, "%s %s\n", TarnNames[CELLSIZE], exactText(cellSize).c_str()) > 0;
    ok = ok && std::fprintf(f, "%s %s\n", TarnNames[SHAPE], TarnNames[shape == FULLGRID ? FULLGRID : PARTIAL]) > 0;
    if (useAlternateData)
        ok = ok && std::fprintf(f, "%s %s %s\n", TarnNames[USE_ALTERNATE_DATA], TarnNames[OFFSET], exactText(alternateOffset).c_str()) > 0;
    // A shading exaggeration of the grid's own comes back; with the usual
    // one the header stays as it always was.
    if (shadeExaggeration != 1.0f)
        ok = ok && std::fprintf(f, "%s %s\n", TarnNames[SHADE_EXAGGERATION], exactText(shadeExaggeration).c_str()) > 0;
    return ok;
}

namespace {

// A float in the written form: six decimals when they give the value back,
// else the nine significant digits that always do.
char* putFloat(char* out, float v)
{
    int n = std::snprintf(out, 32, "%f", v);
    if (std::strtof(out, nullptr) != v) n = std::snprintf(out, 32, "%.9g", v);
    return out + n;
}

} // namespace

// Writes the rows in the layout that readTextRows takes: a range line for each row of a partial
// grid, then one line per cell. Hidden cells keep their negative sign and are hidden again after a
// load. A grid without heights counts as written.
bool TarnGrid::writeRows(std::FILE* f) const
{
    if (!heights) return true;
    CLocaleScope locale;
    std::vector<char> buffer(1 << 20);
    std::size_t used = 0;
    bool ok = true;
    auto flush = [&]() {
        // A failed write is remembered in ok, which ends the loop over the rows and becomes the
        // answer.
        if (used && std::fwrite(buffer.data(), 1, used, f) != used) ok = false;
        used = 0;
    };
    for (int r = 0; r < rows && ok; ++r) {
        int first = 0, last = cols;
        if (shape != FULLGRID) {
            first = firstColumn[r];
            last = lastColumn[r];
            used += std::snprintf(buffer.data() + used, 32, "%d %d\n", first, last);
        }
        const float* row = heights.get() + index(0, r);
        const float* alt = alternates ? alternates.get() + index(0, r) : nullptr;
        for (int c = first; c < last; ++c) {
            // A cell is up to two numbers of 32 bytes each, a space and a line end, which 80 bytes
            // hold.
            if (buffer.size() - used < 80) flush();
            char* p = putFloat(buffer.data() + used, row[c]);
            if (useAlternateData) {
                *p++ = ' ';
                p = putFloat(p, (alt ? alt[c] : 0.0f) - alternateOffset);
            }
            *p++ = '\n';
            used = static_cast<std::size_t>(p - buffer.data());
        }
        // The next row may begin by writing its range without a check of its own, so the room is
        // made here.
        if (buffer.size() - used < 80) flush();
    }
    flush();
    return ok;
}

// Needs the size, the cell size and a finished data range. The box covers whole cells and so ends
// one cell beyond the last node: 100 columns of 30 reach 3000 east of the origin, the last node
// only 2970.
void TarnGrid::setBoxFromRange(double originX, double originY)
{
    gridBox.west = originX;
    gridBox.east = originX + static_cast<double>(cols) * cellSize;
    gridBox.south = originY;
    gridBox.north = originY + static_cast<double>(rows) * cellSize;
    gridBox.top = dataMax;
    gridBox.bottom = dataMin > 0 ? dataMin : 0;
}

// The single-cell form of normalKernel, for cells whose eastern or northern height comes from
// elsewhere and for cells changed later. It computes in double and clamps. The caller passes the
// heights, so it can take them from a neighbouring grid.
void TarnGrid::computeNormal(int col, int row, float h, float hE, float hN, float e, bool divideShade)
{
    double a = (static_cast<double>(h) - hE) * e;
    double b = (static_cast<double>(h) - hN) * e;
    double cs = cellSize;
    double len = std::sqrt(cs * cs + a * a + b * b);
    short* n = normals.get() + 3 * index(col, row);
    // Without a usable length the normal points straight up, so that no division by zero or
    // infinity reaches the shorts.
    if (!(len > 0) || !std::isfinite(len)) {
        n[0] = n[1] = 0;
        n[2] = 32767;
        return;
    }
    double z = cs / len;
    // Dividing z tilts the stored normal further from the vertical: an exaggeration of 2 halves
    // it, so slopes shade more strongly.
    if (divideShade && shadeExaggeration != 0) z /= shadeExaggeration;
    n[0] = toShort(a / len * 32767);
    n[1] = toShort(b / len * 32767);
    n[2] = toShort(z * 32767);
}

// from may lie in this grid or in a neighbour; null stands for a normal that points straight up.
void TarnGrid::copyNormal(int col, int row, const short* from)
{
    static const short up[3] = {0, 0, 32767};
    if (!from) from = up;
    short* n = normals.get() + 3 * index(col, row);
    if (n != from) std::memmove(n, from, 3 * sizeof(short));
}

// Fills the normals of rows from up to to, the end excluded. Each of them must have a row to its
// north, so to may be rows - 1 at most. A call writes only its own rows and just reads heights,
// which lets CalculateNormals run several side by side.
void TarnGrid::normalRows(int from, int to, float e)
{
    const bool divide = !normalsOnTheFly && shadeExaggeration != 0;
    const float zFactor = divide ? 1.0f / shadeExaggeration : 1.0f;
    for (int r = from; r < to; ++r) {
        const float* row = heights.get() + index(0, r);
        const float* north = row + cols;
        // One cell less than the row, because the kernel reads the height to the east of each cell
        // it fills.
        normalKernel(row, north, cols - 1, e, cellSize, zFactor, normals.get() + 3 * index(0, r));
        int c = cols - 1;
        // The last column finds its eastern height in the first column of the grid next door.
        // Without one it copies the normal to its west, which the kernel has just written.
        if (eastNeighbour && eastNeighbour->hasGrid() && r < eastNeighbour->rows)
            computeNormal(c, r, std::fabs(row[c]), std::fabs(eastNeighbour->GetValue(0, r)),
                          std::fabs(north[c]), e, divide);
        else
            copyNormal(c, r, cols >= 2 ? normalAt(c - 1, r) : nullptr);
    }
}

// Recomputes every normal from the heights, scaled by e. The rows with a row to their north go
// first, and the last row follows because it may copy from the one below. progress runs from start
// up to 100; the banded way reports only the 100.
void TarnGrid::CalculateNormals(float e, int start, const std::function<void(int)>& progress)
{
    if (!heights) return;
    // These normals differ from those the live-cell feed computes, which
    // it gives every cell again; the neighbours copy the new edges.
    refreshEveryLiveCell();
    ++firstRowNormals;
    ++firstColumnNormals;
    bool divide = !normalsOnTheFly;
    const short up[3] = {0, 0, 32767};
    int last = rows - 1; // rows [0, last) have a northern neighbour
    std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    unsigned workers = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    if (cells >= (1u << 20) && workers > 1 && last > static_cast<int>(workers)) {
        // Large grids: the rows in bands, side by side.
        std::vector<std::thread> bands;
        for (unsigned i = 0; i < workers; ++i) {
            int from = static_cast<int>(static_cast<long long>(last) * i / workers);
            int to = static_cast<int>(static_cast<long long>(last) * (i + 1) / workers);
            bands.emplace_back([this, from, to, e] { normalRows(from, to, e); });
        }
        for (std::thread& t : bands) t.join();
    } else {
        int lastPercent = -1;
        for (int r = 0; r < last; ++r) {
            normalRows(r, r + 1, e);
            // With start 80 and 200 rows, row 100 reports 100 * 20 / 200 + 80 = 90.
            int percent = static_cast<int>(static_cast<long long>(r) * (100 - start) / rows + start);
            if (progress && percent != lastPercent) progress(lastPercent = percent);
        }
    }
    int r = rows - 1;
    bool north = northNeighbour && northNeighbour->hasGrid();
    for (int c = 0; c < cols; ++c) {
        // The corner cell copies as well, since it has no eastern cell in its row. In a grid of a
        // single row there is nothing to copy, and the normals point up.
        if (!north || c == cols - 1 || c >= northNeighbour->cols) {
            copyNormal(c, r, rows >= 2 ? normalAt(c, r - 1) : up);
        } else {
            float h = std::fabs(GetValue(c, r));
            computeNormal(c, r, h, std::fabs(GetValue(c + 1, r)),
                          std::fabs(northNeighbour->GetValue(c, 0)), e, divide);
        }
    }
    if (progress) progress(100);
}

float TarnGrid::normalExaggeration() { return normalsOnTheFly ? 1.0f : precomputedExaggeration; }

// Stores a height relative to originZ and repairs the normals that depend on it. A height of 0
// means no data: it empties the cell or, without clearOnZero, leaves it alone, and in both cases
// the normals stay as they are.
void TarnGrid::SetValue(int col, int row, double height, bool clearOnZero, double originZ)
{
    if (!heights) return;
    if (height == 0) {
        if (clearOnZero) cell(col, row) = 0;
        return;
    }
    double v = height - originZ;
    // An unchanged value ends here, which spares the normals when a feed repeats itself.
    if (static_cast<double>(GetValue(col, row)) == v) return;
    float f = static_cast<float>(v);
    cell(col, row) = f;
    // The box only grows; a lower value in place of the highest one does not shrink it.
    if (f > gridBox.top) gridBox.top = f;
    if (f < gridBox.bottom) gridBox.bottom = f;
    float e = normalExaggeration();
    // A cell's height enters three normals: that of the cell to the south as its northern height,
    // that of the cell to the west as its eastern one, and its own. Each is computed only where
    // the cell concerned has both neighbours inside the grid.
    if (row > 0 && col < cols - 1)
        computeNormal(col, row - 1, GetValue(col, row - 1), GetValue(col + 1, row - 1), f, e, false);
    if (col > 0 && row < rows - 1)
        computeNormal(col - 1, row, GetValue(col - 1, row), f, GetValue(col - 1, row + 1), e, false);
    if (row < rows - 1 && col < cols - 1)
        computeNormal(col, row, f, GetValue(col + 1, row), GetValue(col, row + 1), e, false);
    bool lastRow = row == rows - 1, lastCol = col == cols - 1;
    bool haveNorth = northNeighbour && northNeighbour->hasGrid() && col < northNeighbour->cols;
    bool haveEast = eastNeighbour && eastNeighbour->hasGrid() && row < eastNeighbour->rows;
    // The corner has neither neighbour inside the grid, so it copies a normal: from the northern
    // grid, else from the eastern one, else from the row below.
    if (lastRow && lastCol) {
        if (haveNorth)
            copyNormal(col, row, northNeighbour->normalAt(col, 0));
        else if (haveEast)
            copyNormal(col, row, eastNeighbour->normalAt(0, row));
        else if (row > 0)
            copyNormal(col, row, normalAt(col, row - 1));
    } else if (lastRow) {
        if (haveNorth)
            copyNormal(col, row, northNeighbour->normalAt(col, 0));
        else if (row > 0)
            copyNormal(col, row, normalAt(col, row - 1));
    } else if (lastCol) {
        if (haveEast)
            copyNormal(col, row, eastNeighbour->normalAt(0, row));
        else if (col > 0)
            copyNormal(col, row, normalAt(col - 1, row));
    }
}

void TarnGrid::SetAltValue(int col, int row, float value)
{
    if (useAlternateData && alternates) alternates[index(col, row)] = value;
}

// Gives cell i its value from its handler and marks the cells that have to follow. at is the place
// the pass has reached: cells behind it go to later and are visited in this pass, cells before it
// wait for the next feed through markLive. With 10 columns, emptying cell 25 puts 26 and 34 to 36
// into this pass and leaves 14 to 16 and 24 for the next.
template <class Later>
void TarnGrid::feedLiveCell(std::size_t i, double time, double originZ, std::size_t at, Later&& later)
{
    QPN_DataHandler* h = handlers[i];
    if (!h) return;
    const int c = static_cast<int>(i % static_cast<std::size_t>(cols));
    const int r = static_cast<int>(i / static_cast<std::size_t>(cols));
    // SetValue writes the normals of the cell and of its neighbours to the
    // south and the west.
    const std::size_t none = static_cast<std::size_t>(-1);
    const std::size_t written[3] = {i, r > 0 ? i - static_cast<std::size_t>(cols) : none, c > 0 ? i - 1 : none};
    short before[9] = {};
    for (int k = 0; k < 3; ++k)
        if (written[k] != none) std::memcpy(before + 3 * k, normals.get() + 3 * written[k], 3 * sizeof(short));
    const float was = heights[i];
    const float v = h->GetAverage(time);
    // An average that is not a number is passed on as 0 with clearOnZero set, so the cell is
    // emptied instead of keeping its old height.
    SetValue(c, r, std::isnan(v) ? 0.0 : v, true, originZ);
    if (useAlternateData) {
        float a = h->GetAlternateData(time);
        SetAltValue(c, r, std::isnan(a) ? 0.0f : a);
    }
    // A cell whose handler has a history can change with time alone, so it is visited again
    // whenever the time changes. The flag makes sure that it is counted once.
    if (h->historySize() > 0 && !(liveFlags[i] & LiveTimed)) {
        liveFlags[i] |= LiveTimed;
        ++liveTimedCells;
    }
    auto mark = [&](int mc, int mr) {
        if (mc < 0 || mr < 0 || mc >= cols || mr >= rows) return;
        const std::size_t j = index(mc, mr);
        if (j == i) return;
        if (j > at)
            later(j);
        else
            markLive(j);
    };
    // An emptied cell leaves the normals around it as they were; the
    // neighbours' visits compute them again.
    if (was != 0 && heights[i] == 0)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) mark(c + dc, r + dr);
    // Edge cells copy the normals next to them, those of this grid and of
    // the neighbours to the north and east.
    for (int k = 0; k < 3; ++k) {
        if (written[k] == none || std::memcmp(before + 3 * k, normals.get() + 3 * written[k], 3 * sizeof(short)) == 0)
            continue;
        const int pc = static_cast<int>(written[k] % static_cast<std::size_t>(cols));
        const int pr = static_cast<int>(written[k] / static_cast<std::size_t>(cols));
        if (pr == rows - 2) mark(pc, rows - 1);
        if (pc == cols - 2 && pr < rows - 1) mark(cols - 1, pr);
        // Grids to the south and west copy this row or column into their edges; a higher count
        // tells their next feed that the copies are out of date.
        if (pr == 0) ++firstRowNormals;
        if (pc == 0) ++firstColumnNormals;
    }
}

// Brings the live cells up to date with as few visits as possible. A changed origin height or
// exaggeration concerns every cell, a changed time those with a history, and otherwise only the
// cells marked as pending are visited. Time, origin and exaggeration are remembered for the next
// comparison.
void TarnGrid::feedLiveCells(double time, double originZ)
{
    if (!liveCells || !handlers || !heights || liveFlags.empty()) return;
    const float e = normalExaggeration();
    // A time that is not a number differs from itself, so without the second test each call would
    // count as a new time.
    const bool sameTime = time == liveTime || (std::isnan(time) && std::isnan(liveTime));
    if (originZ != liveOriginZ || e != liveExaggeration) liveAll = true;
    liveTime = time;
    liveOriginZ = originZ;
    liveExaggeration = e;
    // The last row copies the northern neighbour's first row of normals,
    // the last column the eastern neighbour's first column.
    if (northNeighbour != copiedNorth || (northNeighbour && northNeighbour->firstRowNormals != copiedNorthVersion)) {
        for (int c = 0; c < cols; ++c) markLive(index(c, rows - 1));
        copiedNorth = northNeighbour;
        copiedNorthVersion = northNeighbour ? northNeighbour->firstRowNormals : 0;
    }
    if (eastNeighbour != copiedEast || (eastNeighbour && eastNeighbour->firstColumnNormals != copiedEastVersion)) {
        for (int r = 0; r < rows; ++r) markLive(index(cols - 1, r));
        copiedEast = eastNeighbour;
        copiedEastVersion = eastNeighbour ? eastNeighbour->firstColumnNormals : 0;
    }
    // The cells in the order of rows, south first, as a visit of every cell
    // takes them: a cell's normals follow the cells before it.
    const bool timed = !sameTime && liveTimedCells > 0;
    if (liveAll || timed) {
        const bool all = liveAll;
        liveAll = false;
        // The scan meets every pending cell by its flag: the list goes.
        std::vector<std::uint32_t>().swap(livePending);
        const std::size_t cells = liveFlags.size();
        for (std::size_t i = 0; i < cells; ++i) {
            // The flag is read only when the scan arrives, so marks set by cells earlier in the
            // same scan are seen.
            const std::uint8_t f = liveFlags[i];
            if (!all && !(f & LivePending) && !(timed && (f & LiveTimed))) continue;
            liveFlags[i] = static_cast<std::uint8_t>(f & ~LivePending);
            feedLiveCell(i, time, originZ, i, [this](std::size_t j) { liveFlags[j] |= LivePending; });
        }
        return;
    }
    // The smallest index comes out first, which keeps the order of rows also for cells that are
    // added on the way.
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<std::uint32_t>> queue(
        std::greater<std::uint32_t>(), std::move(livePending));
    // Emptied so that markLive can collect cells for the next feed while this queue is worked off.
    livePending.clear();
    while (!queue.empty()) {
        const std::size_t i = queue.top();
        queue.pop();
        // A cell can be in the queue more than once; its first visit clears the flag and the
        // others end here.
        if (!(liveFlags[i] & LivePending)) continue;
        liveFlags[i] = static_cast<std::uint8_t>(liveFlags[i] & ~LivePending);
        feedLiveCell(i, time, originZ, i, [&](std::size_t j) {
            liveFlags[j] |= LivePending;
            queue.push(static_cast<std::uint32_t>(j));
        });
    }
}

// Answers the height of the cell that contains a scene position, raised by the origin but without
// the vertical scale. Outside the grid and for empty or hidden cells the answer is 0.
double TarnGrid::GetValue(double x, double y, const Placement& at) const
{
    if (!heights) return 0;
    // The origin is subtracted in double before the cut to float, so large scene coordinates do
    // not cost precision inside the grid.
    float dx = static_cast<float>(x - at.x), dy = static_cast<float>(y - at.y);
    long long c = cellIndex(dx / cellSize), r = cellIndex(dy / cellSize);
    if (c < 0 || c >= cols || r < 0 || r >= rows) return 0;
    float v = GetValue(static_cast<int>(c), static_cast<int>(r));
    return v > 0 ? at.z + v : 0.0;
}

bool TarnGrid::HasValue(double x, double y, const Placement& at) const
{
    if (!heights) return false;
    float dx = static_cast<float>(x - at.x), dy = static_cast<float>(y - at.y);
    long long c = cellIndex(dx / cellSize), r = cellIndex(dy / cellSize);
    if (c < 0 || c >= cols || r < 0 || r >= rows) return false;
    // Tested on the stored value, because origin plus height in GetValue can itself come to 0.
    return GetValue(static_cast<int>(c), static_cast<int>(r)) > 0;
}

bool TarnGrid::HasValueInRange(double x1, double y1, double x2, double y2, const Placement& at) const
{
    // A corner that is not a number bounds no rectangle.
    if (!heights || std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return false;
    long long c1 = cellIndex(static_cast<float>(x1 - at.x) / cellSize);
    long long r1 = cellIndex(static_cast<float>(y1 - at.y) / cellSize);
    long long c2 = cellIndex(static_cast<float>(x2 - at.x) / cellSize);
    long long r2 = cellIndex(static_cast<float>(y2 - at.y) / cellSize);
    // The corners may come in any order.
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    // A rectangle beside the grid ends here, still in long long; the clipped bounds below then fit
    // an int.
    if (c2 < 0 || c1 >= cols || r2 < 0 || r1 >= rows) return false;
    const int cFrom = static_cast<int>(std::max(c1, 0LL)), cTo = static_cast<int>(std::min<long long>(c2, cols - 1));
    const int rFrom = static_cast<int>(std::max(r1, 0LL)), rTo = static_cast<int>(std::min<long long>(r2, rows - 1));
    for (int c = cFrom; c <= cTo; ++c)
        for (int r = rFrom; r <= rTo; ++r)
            if (GetValue(c, r) > 0) return true;
    return false;
}

// Works in two ways. Without point it interpolates on the surface between four nodes, all of which
// must be shown. With point it takes the nearest node and also gives its position, and it can
// answer the alternate value. point is written only on success.
double TarnGrid::GetHeightAt(double x, double y, double* point, bool useAlternate, const Placement& at) const
{
    if (!heights) return noHeight;
    double s = at.scale == 0 ? 1.0 : at.scale;
    if (!point) {
        double fx = (x - at.x) / cellSize, fy = (y - at.y) / cellSize;
        long long c = cellIndex(fx), r = cellIndex(fy);
        fx -= static_cast<double>(c);
        fy -= static_cast<double>(r);
        long long c2 = c + 1, r2 = r + 1;
        // A position exactly on the last column has no node to its east and needs none, so the
        // node itself is used twice; the last row is treated alike.
        if (c == cols - 1 && fx < 0.00001) c2 = c;
        if (r == rows - 1 && fy < 0.00001) r2 = r;
        if (c < 0 || r < 0 || c2 >= cols || r2 >= rows) return noHeight;
        const int ci = static_cast<int>(c), ri = static_cast<int>(r), c2i = static_cast<int>(c2), r2i = static_cast<int>(r2);
        double v00 = GetValue(ci, ri), v01 = GetValue(c2i, ri), v10 = GetValue(ci, r2i), v11 = GetValue(c2i, r2i);
        if (!(v00 > 0) || !(v01 > 0) || !(v10 > 0) || !(v11 > 0)) return noHeight;
        double gx = 1 - fx;
        // The cell is split along the diagonal from its south-eastern to its north-western node. A
        // is the height on the diagonal at fx, B that on the southern or northern side, and t goes
        // between them. With 10, 20 in the east, 30 in the north, 40 opposite and fx = fy = 0.25,
        // A is 27.5, B is 12.5 and t a third, which gives 17.5.
        double A = v01 * fx + v10 * gx;
        double B, t;
        if (fy < gx) {
            B = v01 * fx + v00 * gx;
            t = fy / gx;
        } else {
            B = v11 * fx + v10 * gx;
            t = (1 - fy) / fx;
        }
        double h = t * A + (1 - t) * B;
        return s * (h + at.z);
    }
    const long long nc = cellIndex((x - at.x) / cellSize + 0.5), nr = cellIndex((y - at.y) / cellSize + 0.5);
    if (nc < 0 || nc >= cols || nr < 0 || nr >= rows) return noHeight;
    const int c = static_cast<int>(nc), r = static_cast<int>(nr);
    float v = GetValue(c, r);
    if (!(v > 0)) return noHeight;
    double z;
    if (useAlternate) {
        // A grid without alternate data has none to give.
        if (!alternates) return noHeight;
        // Takes off the offset added on reading; neither the scale nor the origin is applied to
        // alternate data.
        z = alternates[index(c, r)] - alternateOffset;
    } else {
        z = s * (v + at.z);
    }
    point[0] = at.x + c * static_cast<double>(cellSize);
    point[1] = at.y + r * static_cast<double>(cellSize);
    point[2] = z;
    return z;
}

// Looks at the square of cells within radius and answers their least shown height for mode 1, the
// mean for mode 2 and the greatest for any other mode, with origin and scale applied.
double TarnGrid::GetHeightNear(double x, double y, float radius, int mode, const Placement& at) const
{
    if (!heights) return noHeight;
    double s = at.scale == 0 ? 1.0 : at.scale;
    const long long lc1 = std::max(0LL, cellIndex((x - at.x - radius) / cellSize));
    const long long lc2 = std::min<long long>(cols - 1, cellIndex((x - at.x + radius) / cellSize));
    const long long lr1 = std::max(0LL, cellIndex((y - at.y - radius) / cellSize));
    const long long lr2 = std::min<long long>(rows - 1, cellIndex((y - at.y + radius) / cellSize));
    // The square must span at least two columns and two rows after clipping, so a radius that
    // stays within one cell gives no height.
    if (!(lr1 < lr2 && lc1 < lc2)) return noHeight;
    const int c1 = static_cast<int>(lc1), c2 = static_cast<int>(lc2), r1 = static_cast<int>(lr1), r2 = static_cast<int>(lr2);
    int count = 0;
    double acc = 0;
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r) {
            float v = GetValue(c, r);
            if (!(v > 0)) continue;
            if (count++ == 0)
                acc = v;
            else if (mode == 1)
                acc = std::min<double>(acc, v);
            else if (mode == 2)
                acc += v;
            else
                acc = std::max<double>(acc, v);
        }
    if (!count) return noHeight;
    if (mode == 2) acc /= count;
    return s * (acc + at.z);
}

namespace {

// The origin and cell-size attributes among the attributes of a file or a
// variable; other names are passed over. One of them given as text throws:
// read as a number, text gives its first character's code.
template <class Holder>
void originAttributes(const Holder& holder, double origin[3], bool set[3], float& cellSize)
{
    static const char* const names[] = {"localx", "localy", "localz"};
    for (int i = 0; i < holder.NumAtts(); ++i) {
        kyrx::netcdf::Att att = holder.GetAtt(i);
        // An attribute without values is passed over, as there would be no first value to read.
        if (!att || att.NumVals() < 1) continue;
        std::string name = att.Name();
        if ((name == names[0] || name == names[1] || name == names[2] || name == "cellsize") && att.IsText())
            throw kyrx::Exception("the attribute " + name + " is text, not a number");
        for (int k = 0; k < 3; ++k)
            if (name == names[k]) {
                origin[k] = att.template As<double>(0);
                set[k] = true;
            }
        if (name == "cellsize") cellSize = att.template As<float>(0);
    }
}

} // namespace

// Answers 0 on success and 1 after reporting. A time index below 0 means variables without a time
// dimension. origin holds the defaults on entry and the origin found on return. Errors thrown
// while reading are caught here, and the grid is then released.
int TarnGrid::loadFromNetCDF(const kyrx::netcdf::File& file, const std::string& heightVar,
                             const std::string& normalsVar, int t, double origin[3])
{
    try {
        shape = FULLGRID;
        resetDataRange();
        // Collected in a copy, so a refused variable leaves the caller's origin as it was.
        double found[3] = {origin[0], origin[1], origin[2]};
        bool set[3] = {false, false, false};
        originAttributes(file, found, set, cellSize);
        kyrx::netcdf::Dim colDim = file.GetDim("col"), rowDim = file.GetDim("row");
        if (!colDim || !rowDim) {
            reportError("netCDF grid without the dimensions col and row");
            return 1;
        }
        kyrx::netcdf::Var var = file.GetVar(heightVar);
        if (!var) {
            ReportLine(Severity::Error) << "netCDF grid: no variable " << heightVar;
            return 1;
        }
        // Read after the attributes of the file, so those of the variable take precedence.
        originAttributes(var, found, set, cellSize);
        long c = colDim.Size(), r = rowDim.Size();
        int rank = t < 0 ? 2 : 3;
        // The variable must hold the grid the dimensions describe.
        auto fits = [&](const kyrx::netcdf::Var& v, int n, bool withComponents) {
            if (v.NumDims() != n + (withComponents ? 1 : 0)) return false;
            // The grid dimensions follow an optional time dimension: for n = 3 they are 1 and 2,
            // and the three components of a normal are dimension 3.
            int base = n - 2;
            if (v.GetDim(base).Size() != r || v.GetDim(base + 1).Size() != c) return false;
            if (withComponents && v.GetDim(n).Size() != 3) return false;
            return t < 0 || t < v.GetDim(0).Size();
        };
        if (!fits(var, rank, false)) {
            ReportLine(Severity::Error) << "netCDF grid: variable " << heightVar << " does not hold " << r << " x " << c
                                        << " cells" << (t >= 0 ? " at the time index" : "");
            return 1;
        }
        // The dimensions are longs and have to be checked before they are cut to int.
        if (r > std::numeric_limits<int>::max() || c > std::numeric_limits<int>::max()) {
            ReportLine(Severity::Error) << "Invalid grid size " << c << " x " << r << " (columns x rows)!";
            return 1;
        }
        cols = static_cast<int>(c);
        rows = static_cast<int>(r);
        // Nothing backs the size of a variable (netCDF-4 stores no values
        // never written): the grid gets the share of memory that grids read
        // from netCDF may take.
        if (!checkSize(-1, static_cast<double>(kyrx::netcdf::GridSizeLimit::Get()))) return 1;
        // The old grid gives back its share before AllocateGrid asks for the new one, so the two
        // are not counted together.
        releaseGrid();
        if (AllocateGrid(true, "the grid " + heightVar + " of " + std::to_string(c) + " x " + std::to_string(r) +
                                   " cells")) {
            releaseGrid();
            return 1;
        }
        for (int k = 0; k < 3; ++k) origin[k] = found[k];
        if (t < 0) {
            var.SetCur(0, 0);
            var.Get(heights.get(), r, c);
        } else {
            var.SetCur(t, 0, 0);
            var.Get(heights.get(), 1, r, c);
        }
        // A cell that holds no number or one of the variable's marks of no
        // data is empty, not a height (a fill of -9999 would otherwise be a
        // hidden cell 9999 high, an unwritten one a height of 1e36). The
        // others of a packed variable are unpacked.
        const kyrx::netcdf::Packing packing(var);
        std::size_t cells = static_cast<std::size_t>(r) * static_cast<std::size_t>(c);
        // Runs before the box and the normals, as both must see the unpacked heights and not the
        // stored numbers.
        for (std::size_t i = 0; i < cells; ++i) {
            const float height = packing.Unpack(heights[i]);
            heights[i] = std::isnan(height) ? 0 : height;
            noteRange(heights[i]);
        }
        setBoxFromRange(origin[0], origin[1]);
        // Replaces the heights set by setBoxFromRange, which count from the grid's origin, with
        // ones that include it.
        gridBox.top = dataMax + origin[2];
        gridBox.bottom = dataMin + origin[2];
        if (normalsVar.empty()) {
            reportPiece(Severity::Notice, "Calculating normals...");
            CalculateNormals(normalExaggeration(), 80);
            reportNotice("Done.");
        } else {
            // Normals from the file are taken as they are stored. fits has made sure that they are
            // three for each cell, which is what the normals array holds.
            kyrx::netcdf::Var nv = file.GetVar(normalsVar);
            if (!nv || !fits(nv, rank, true)) {
                ReportLine(Severity::Error) << "netCDF grid: variable " << normalsVar << " does not hold " << r << " x "
                                            << c << " normals";
                releaseGrid();
                return 1;
            }
            if (t < 0) {
                nv.SetCur(0, 0, 0);
                nv.Get(normals.get(), r, c, 3);
            } else {
                nv.SetCur(t, 0, 0, 0);
                nv.Get(normals.get(), 1, r, c, 3);
            }
        }
        return 0;
    } catch (const kyrx::Exception& e) {
        ReportLine(Severity::Error) << "netCDF grid " << heightVar << ": " << e.what();
        releaseGrid();
        return 1;
    }
}
