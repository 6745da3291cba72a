#ifndef KYRX_TERRAIN_TARNGRID_H
#define KYRX_TERRAIN_TARNGRID_H

#include "utilities/BBox.h"

#include "kyrx/Budget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPN_DataHandler;

namespace kyrx {
namespace netcdf {
class File;
}
} // namespace kyrx

/// The grid part of a terrain object: a regular grid of cell values with a
/// fixed cell size, anchored at the object's position, with its shading
/// normals, occupied column ranges, optional alternate values and, for live
/// grids, a cell aggregator per cell. It reads and writes the rows of the
/// TARN keyword files and answers the height queries.
///
/// Cell (row r, column c) stands at x = origin x + c * cellSize, y = origin
/// y + r * cellSize; row 0 is the southern edge, column 0 the western one. A
/// value above 0 is data (the height above the origin height), a negative
/// value hidden data whose magnitude is the height, 0 an empty cell.
/// Accessors take the column first; none checks its indexes.
class TarnGrid {
public:
    /// Where the grid stands: the object's position and vertical scale
    /// (0 counts as 1).
    struct Placement {
        double x, y, z;
        float scale;
    };

    /// Keyword indexes of the TARN table.
    enum Keyword {
        PROJECT = 0,
        SPATIAL_REFERENCE,
        LOCAL_ORIGIN,
        REVERSED_XY,
        DEGRADATION,
        ON,
        OFF,
        COLS_ROWS,
        CELLSIZE,
        SHAPE,
        FULLGRID,
        PARTIAL,
        USE_ALTERNATE_DATA,
        OFFSET,
        BINARY,
        SHADE_EXAGGERATION
    };
    /// The keyword table, ended by an empty string.
    static const char* const TarnNames[];

    /// The no-height answer of the height queries.
    static constexpr double noHeight = -10000000.0;

    /// Grid arrays arrive cleared. Large ones are mapped straight from the
    /// system as zero pages, which cost nothing until they are written.
    struct BlockDelete {
        BlockDelete() : bytes(0) {}
        void operator()(void* p) const;
        std::size_t bytes; // mapped size; 0: from calloc
    };
    template <class T>
    using Block = std::unique_ptr<T[], BlockDelete>;
    /// A cleared block of n items, or an empty one when memory runs out.
    template <class T>
    static Block<T> allocate(std::size_t n)
    {
        BlockDelete d;
        void* p = clearedBytes(n, sizeof(T), d.bytes);
        return Block<T>(static_cast<T*>(p), d);
    }
    static void* clearedBytes(std::size_t n, std::size_t size, std::size_t& mapped);

    explicit TarnGrid(int liveCells);
    virtual ~TarnGrid();
    TarnGrid(const TarnGrid&) = delete;
    TarnGrid& operator=(const TarnGrid&) = delete;

    // Size and storage
    /// Allocates every array for rows x cols (clearing them when asked),
    /// their bytes drawn from the budgets of loaded data (kyrx::Budget);
    /// 0 on success, 1 with a message when the size is refused, the budget
    /// has no room for it or memory runs out. `what` names the grid in that
    /// message (empty: "a grid of <cols> x <rows> cells").
    int AllocateGrid(bool clear, const std::string& what = std::string());
    /// The bytes the arrays of a grid of this many cells and rows take.
    double gridBytes(double cells) const;
    bool hasGrid() const { return heights != nullptr; }
    /// Frees every array: the grid has no cells any more.
    void releaseGrid();
    /// Checks a size read from a file before anything is allocated: both
    /// counts at least 1, the cell size finite and above 0, and the arrays
    /// within mostBytes. dataBytes is what the file holds after its header
    /// (-1: unknown); a size that the data cannot back is refused. Prints
    /// the reason and answers false.
    bool checkSize(long long dataBytes, double mostBytes) const;

    // Header keywords 7 to 15 (and the refusal of PROJECT): 0 go on,
    // 1 error, 2 not a grid keyword. lineName names the line in messages
    // ("Line <n> of <file>").
    int processGridField(int keyword, char** fields, int numFields,
                         const std::function<std::string()>& lineName = nullptr);

    /// Reads the data rows from the file's current position in the form
    /// that shape and binaryRows select, updating the running data range;
    /// progress reports percent 0 to 80. Values that are not finite leave
    /// their cells empty and a file that ends early leaves the rest empty;
    /// a text word that is no number at all stops the read (false).
    bool readRows(std::FILE* file, const std::function<void(int)>& progress = {});
    /// After the header: checks the size against the data in the file,
    /// allocates the cleared grid and reads the rows. A grid that has its
    /// arrays already keeps them and reads nothing. 0 on success, 1 when the
    /// size is refused or memory runs out (with a message) or a word of the
    /// rows is no number (noNumberText), which leaves no grid.
    int readBody(std::FILE* file, const std::function<void(int)>& progress = {});
    /// The word of the rows that is no number, or a value that is no finite
    /// one, and its line (0: none).
    struct NoNumber {
        std::string word;
        long line = 0;
        bool notFinite = false;
    };
    const NoNumber& getNoNumber() const { return noNumber; }
    /// The message for such a word; empty when the rows had none.
    std::string noNumberText(const std::string& fileName) const;
    /// What the last read of rows missed because the file ended early: the
    /// cells of the rows it began and the rows it never reached.
    struct Shortfall {
        long long cells = 0;
        int rows = 0;
        bool any() const { return cells > 0 || rows > 0; }
    };
    const Shortfall& getShortfall() const { return shortfall; }
    /// The message for a shortfall: how much of the claimed data was
    /// missing; empty when nothing was.
    std::string shortfallText(const std::string& fileName) const;
    /// The values of the text rows that belong to no cell (a PARTIAL row
    /// whose columns run past the grid's): the first of them, its line,
    /// and how many there were.
    struct Outside {
        long long column = 0;
        int row = 0;
        long line = 0;
        long long count = 0;
    };
    /// The one message for them; empty when there were none.
    std::string outsideText(const std::string& fileName) const;
    /// Reads the grid from a netCDF variable (row, col), or its slice t of
    /// (time, row, col) when t >= 0, with the file's dimensions "col" and
    /// "row" and the attributes localx, localy, localz and cellsize (global
    /// ones, overridden by the variable's own); the normals come from
    /// normalsVar (row, col, 3) when it is named, else they are computed.
    /// origin receives the attributes that are present. 0 on success, 1
    /// with a message on the error stream otherwise.
    int loadFromNetCDF(const kyrx::netcdf::File& file, const std::string& heightVar,
                       const std::string& normalsVar, int t, double origin[3]);
    /// The bytes from the file's position to its end (-1 when unknown).
    static long long remainingBytes(std::FILE* file);
    /// Writes the header lines before LOCAL_ORIGIN; false when writing failed.
    bool writeHeader(std::FILE* file) const;
    /// Writes the rows as text; false when writing failed.
    bool writeRows(std::FILE* file) const;

    /// The grid's box for an origin: x and y from the size, top and bottom
    /// from the running data range (bottom 0 when the minimum is not above 0).
    void setBoxFromRange(double originX, double originY);
    const BBox& getGridBox() const { return gridBox; }
    BBox& gridBoxRef() { return gridBox; }
    float getDataMin() const { return dataMin; }
    float getDataMax() const { return dataMax; }
    void resetDataRange();

    // Normals
    /// All normals with the exaggeration; progress from start to 100.
    void CalculateNormals(float exaggeration, int progressStart,
                          const std::function<void(int)>& progress = {});
    /// Stores a scene height (origin z subtracted) and refreshes the normals
    /// around the cell; height 0 empties the cell when clearOnZero.
    void SetValue(int col, int row, double height, bool clearOnZero, double originZ);
    void SetAltValue(int col, int row, float value);
    /// The live-cell feed: every cell with an aggregator holds its value
    /// (and alternate value) for the time afterwards. Only the cells whose
    /// result can differ from the last feed are visited: those whose
    /// aggregator took soundings (noteLiveCell), those with a history when
    /// the time moved, and the neighbours and edges whose normals follow
    /// them; the state left is that of visiting every cell.
    void feedLiveCells(double time, double originZ);
    /// The aggregator of the cell took a sounding since the last feed.
    void noteLiveCell(int col, int row)
    {
        if (liveFlags.empty()) return;
        markLive(index(col, row));
    }
    /// The next feed visits every cell with an aggregator: for changes made
    /// to the cells or normals other than by the feed.
    void refreshEveryLiveCell() { liveAll = true; }
    /// The exaggeration of single-cell normals in the current mode.
    static float normalExaggeration();

    // Cell access
    float GetValue(int col, int row) const { return heights[index(col, row)]; }
    float& cell(int col, int row) { return heights[index(col, row)]; }
    short GetNormX(int col, int row) const { return normals[3 * index(col, row)]; }
    short GetNormY(int col, int row) const { return normals[3 * index(col, row) + 1]; }
    short GetNormZ(int col, int row) const { return normals[3 * index(col, row) + 2]; }
    const short* normalAt(int col, int row) const { return normals.get() + 3 * index(col, row); }
    float GetAlternate(int col, int row) const { return alternates ? alternates[index(col, row)] : 0.0f; }
    QPN_DataHandler* GetHandler(int col, int row) const
    {
        return handlers ? handlers[index(col, row)] : nullptr;
    }
    void SetHandler(QPN_DataHandler* handler, int col, int row)
    {
        if (handlers) handlers[index(col, row)] = handler;
        noteLiveCell(col, row);
    }
    /// Sets the cell's aggregator and keeps it: it goes with the grid's
    /// cells. Null (the aggregator freed) when the grid has no live cells.
    QPN_DataHandler* adoptHandler(std::unique_ptr<QPN_DataHandler> handler, int col, int row);
    /// The aggregators the grid keeps.
    std::size_t adoptedHandlers() const { return ownedHandlers.size(); }
    void SetEast(TarnGrid* grid) { eastNeighbour = grid; }
    void SetNorth(TarnGrid* grid) { northNeighbour = grid; }
    int getFirstColumn(int row) const { return firstColumn[row]; }
    int getLastColumn(int row) const { return lastColumn[row]; }

    // Queries (hidden and empty cells hold no data)
    /// origin z + the cell value under (x, y), or 0 off the grid or without data.
    double GetValue(double x, double y, const Placement& at) const;
    /// Whether the cell under (x, y) holds data (printing the cell).
    bool HasValue(double x, double y, const Placement& at) const;
    bool HasValueInRange(double x1, double y1, double x2, double y2, const Placement& at) const;
    /// Without point: the height interpolated on the cell's two triangles;
    /// with point: the nearest node, written to point. noHeight when none.
    double GetHeightAt(double x, double y, double* point, bool useAlternate, const Placement& at) const;
    /// Lowest (mode 1), mean (2) or highest (other) value within the radius.
    double GetHeightNear(double x, double y, float radius, int mode, const Placement& at) const;

    std::size_t index(int col, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col);
    }

    int rows;
    int cols;
    float cellSize;
    int shape;
    bool useAlternateData;
    bool binaryRows;
    float shadeExaggeration;
    float alternateOffset;
    int liveCells;
    int zoneSize;
    float zoneExtension;
    int highResRow;

    /// Normals computed at exaggeration 1 and scaled while drawing (true),
    /// or precomputed with the height exaggeration.
    static bool& normalsOnTheFly;
    /// The height exaggeration of precomputed normals (the scene's last one).
    static float& precomputedExaggeration;

protected:
    void computeNormal(int col, int row, float h, float hE, float hN, float e, bool divideShade);
    void copyNormal(int col, int row, const short* from);
    void noteRange(float v);
    bool readTextRows(std::FILE* file, const std::function<void(int)>& progress);
    void readBinaryRows(std::FILE* file, const std::function<void(int)>& progress);
    /// Full grids of a large plain file, read in bands side by side; false
    /// when the file or the grid is not one for it.
    bool readBinaryBands(std::FILE* file);

    /// Normals of rows [from, to) (to at most rows - 1): the cells with an
    /// eastern and a northern neighbour, and the last column.
    void normalRows(int from, int to, float exaggeration);

    // The live-cell feed's bookkeeping.
    enum LiveFlag : std::uint8_t { LivePending = 1, LiveTimed = 2 };
    void markLive(std::size_t i)
    {
        if (!(liveFlags[i] & LivePending)) {
            liveFlags[i] |= LivePending;
            livePending.push_back(static_cast<std::uint32_t>(i));
        }
    }
    /// Takes one cell from its aggregator and marks the cells whose next
    /// visit would now give another result: before `at` in the feed's
    /// order for the next feed, after it for this one (through `later`).
    template <class Later>
    void feedLiveCell(std::size_t i, double time, double originZ, std::size_t at, Later&& later);

    Block<float> heights;
    Block<short> normals;
    Block<float> alternates;
    Block<QPN_DataHandler*> handlers;
    /// The aggregators given to the grid to keep, freed with its cells.
    std::vector<std::unique_ptr<QPN_DataHandler>> ownedHandlers;
    /// What the arrays hold of the budgets, given back with them.
    kyrx::Budget::Share gridShare;
    std::vector<int> firstColumn;
    std::vector<int> lastColumn;
    TarnGrid* eastNeighbour;
    TarnGrid* northNeighbour;
    BBox gridBox;
    float dataMin;
    float dataMax;
    Shortfall shortfall;
    NoNumber noNumber;
    Outside outside;

    /// Per cell of a live grid: LivePending, the cell is visited by the
    /// next feed; LiveTimed, its aggregator keeps a history, so its value
    /// follows the time.
    std::vector<std::uint8_t> liveFlags;
    /// The pending cells, in any order (an entry whose flag is clear is
    /// spent).
    std::vector<std::uint32_t> livePending;
    std::size_t liveTimedCells = 0;
    /// The next feed visits every cell.
    bool liveAll = true;
    /// What the last feed used.
    double liveTime = 0;
    double liveOriginZ = 0;
    float liveExaggeration = 0;
    /// Versions of the normals of the first row and column, which the
    /// neighbours to the south and west copy into their edges; and the
    /// neighbours' versions when their normals were last copied here.
    unsigned firstRowNormals = 0;
    unsigned firstColumnNormals = 0;
    const TarnGrid* copiedNorth = nullptr;
    const TarnGrid* copiedEast = nullptr;
    unsigned copiedNorthVersion = 0;
    unsigned copiedEastVersion = 0;
};

#endif
