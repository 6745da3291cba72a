#ifndef KYRX_SOUNDINGS_TARNTREE_H
#define KYRX_SOUNDINGS_TARNTREE_H

#include "engine/model/ObjectCollection.h"
#include "utilities/Report.h"

#include "kyrx/Budget.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QPN_Data;
class QPN_DataHandler;
class Tarn;

/// Grids soundings into live terrain tiles of 101 x 101 cells that it makes
/// as the soundings arrive, on a lattice of tiles every 100 cells from the
/// tree's own position (fixed by the first sounding), so that neighbouring
/// tiles share one column or row. Each cell that a sounding reaches gets an
/// aggregator of the tree's method ("s", "sa", "min" or "swa"), kept by
/// the tile; the tiles take their cell values from them at scene time on
/// every idle cycle. What the tiles and cells take is drawn from the
/// tree's own budget, as much as one load may take (kyrx::Budget), and
/// from what all loaded data may hold: soundings past it are dropped, said
/// once. The first tile tells that it is made; the others do not.
class TarnTree : public ObjectCollection {
public:
    /// Height of the tiles' origin: below the deepest sea, so that every
    /// sounding lies above it and shows as data.
    static constexpr double tileHeight = -12000.0;
    static constexpr int tileCells = 101;

    explicit TarnTree(bool useAlternateData);
    ~TarnTree() override;
    /// Saves its grids (SaveAs).
    bool writesOwnFormat() const override { return true; }
    bool isPlainGrouping() const override { return false; }

    /// Sets the method and the cell size; false (with a message) for a cell
    /// size that is not a finite number above 0.
    bool Initialize(const std::string& method, double cellSize);
    /// Adds one sounding (scene x, y and height) to every cell within the
    /// radius in x and y, at scene time t (NaN: no time). False when the
    /// sounding is skipped (with its message): not a position, a radius
    /// that reaches too many cells, a grid without a cell size, or one past
    /// the tree's budget (it may have reached some of its cells).
    bool AddPoint(const double* point, double radius, double t, float alternate);
    /// The next tile whose box (edges included) holds (x, y), newest first;
    /// restart non-zero begins the search again. Null when there is none.
    Tarn* GetTarn(double x, double y, int restart);
    /// Makes the lattice tile that holds (x, y); throws kyrx::BudgetRefusal
    /// when it does not fit in the budget of the load under way.
    Tarn* AddTarn(double x, double y);
    /// The tree's own id writes every tile as one TARN grid; other ids are
    /// passed on to the children.
    int SaveObject(int id, const boost::filesystem::path& path) override;
    /// Writes the tiles as one full TARN grid; false (with a message) when
    /// the file cannot be written.
    bool saveGrid(const boost::filesystem::path& path);
    /// Saving the tree writes its grid: 0 done, 1 not written.
    int SaveAs(const boost::filesystem::path& path) override;

    const std::string& getMethod() const { return method; }
    double getCellSize() const { return cellSize; }
    std::size_t tileCount() const { return tiles.size(); }
    /// The aggregators of every tile's cells (each tile keeps its own).
    std::size_t handlerCount() const;

protected:
    /// A tile deleted or taken out on its own leaves the lattice, and its
    /// neighbours to the west and south forget it; the next sounding there
    /// makes the tile again.
    void childLeft(Object* child) override;

private:
    struct Tile {
        Tarn* tarn;
        double x;
        double y;
        /// Tiles made later have higher numbers.
        long long made;
    };
    /// A square of the tile index, by its place from the index's corner.
    using Square = std::pair<long long, long long>;
    struct SquareHash {
        std::size_t operator()(const Square& s) const
        {
            const auto x = static_cast<unsigned long long>(s.first), y = static_cast<unsigned long long>(s.second);
            return std::hash<unsigned long long>()(x * 0x9E3779B97F4A7C15ULL ^ y);
        }
    };
    enum class Method { None,
                        Median,
                        Mean,
                        Min,
                        Weighted };
    bool holds(const Tile& tile, double x, double y) const;
    const Tile* nextTile(double x, double y, bool restart);
    const Tile* findTile(double x, double y) const;
    /// The tiles whose box holds (x, y), newest first.
    void tilesAt(double x, double y, std::vector<const Tile*>& found) const;
    /// The square of the index that holds (x, y); false where the index
    /// has no squares or the point is too far from them.
    bool squareOf(double x, double y, Square& square) const;
    void indexTile(const Tile& tile);
    /// Lists every tile in the index again, oldest first.
    void reindex();
    std::unique_ptr<QPN_Data> makeSample(const double* point, double radius, float alternate) const;
    /// Adds the sounding to every cell it reaches; throws kyrx::BudgetRefusal
    /// when a tile or a cell does not fit in the budget.
    void addToCells(const double* point, double radius, double t, float alternate);
    /// The stream's words for soundings dropped past the budget.
    std::string droppedMessage(const std::string& refusal) const;

    std::list<Tile> tiles;
    long long tilesMade = 0;
    /// The tiles found for the point of the search under way, and the next
    /// one to give.
    std::vector<const Tile*> found;
    std::size_t foundNext = 0;
    /// Where the tiles are found: squares as wide as the lattice's step,
    /// from the corner of the first tile listed, each listing the tiles
    /// whose box reaches into it, newest first. A tile whose box the
    /// squares cannot hold is kept aside and looked at for every point.
    std::unordered_map<Square, std::vector<const Tile*>, SquareHash> squares;
    std::vector<const Tile*> unsquared;
    bool squared = false;
    double squareX = 0, squareY = 0, squareSide = 0;
    double cellSize;
    std::string method;
    Method kind;
    bool useAlternateData;
    /// Soundings the tree refuses are reported once per kind and tree, so
    /// that every file with bad soundings says so, each once.
    ReportOnce badSounding, wideSounding, overBudget;
    /// What the tree's tiles and cells take; tiles hold their own shares.
    std::shared_ptr<kyrx::Budget::Account> budget;
    kyrx::Budget::Share cells;
};

#endif
