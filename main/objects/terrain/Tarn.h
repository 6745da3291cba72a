#ifndef KYRX_TERRAIN_TARN_H
#define KYRX_TERRAIN_TARN_H

#include "engine/model/Object.h"
#include "objects/terrain/TarnFootprint.h"
#include "objects/terrain/TarnGrid.h"

#include <string>
#include <vector>

class DynamicTides;
class PlannedRoute;
class RubberBandObject;
class TimeVaryingObject;
struct CommandWords;

namespace kyrx {
namespace netcdf {
class File;
}
} // namespace kyrx

/// The gridded terrain object: a TarnGrid anchored at the object's position,
/// loaded from TARN keyword files or netCDF variables, drawn as shaded
/// strips coloured through the object's colour table (only the part inside
/// the view's footprint, coarser with distance), refined while nothing
/// moves, and asked for heights under scene positions.
class Tarn : public Object, public TarnGrid {
public:
    explicit Tarn(int liveCells = 0);
    ~Tarn() override;

    static Object* instantiate();
    /// Registers the type "Tarn" (extension "tarn"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    // Files
    int Load() override;
    int readFrom(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    int writeTo(std::FILE* file) override;
    /// A grid from the netCDF variable named by the element's "ncvar" (its
    /// normals from "ncnorms" when named), at the object's time index.
    /// Without ncvar, or when the grid does not load, the object destroys
    /// itself and answers null.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// Without a file a grid cannot be saved: it was read from the netCDF
    /// file of its scene or made in memory.
    std::string SaveXMLrefusal() const override;
    /// Reads the grid from netCDF (see TarnGrid::loadFromNetCDF) and places
    /// the object at its origin; 0 on success.
    int loadFromNetCDF(const kyrx::netcdf::File& file, const std::string& heightVar,
                       const std::string& normalsVar, int timeIndex);
    bool LoadBag(const char*) { return false; }
    /// An empty FULLGRID grid at the object's current position; `tell`
    /// says so on the error stream.
    void Initialize(int rows, int cols, double cellSize, bool useAlternateData, bool tell = true);
    /// Says, naming the source, that a grid of a single row or column
    /// shows nothing: its surface is drawn between rows and columns.
    void reportIfNoSurface(const std::string& source) const;

    // Place and heights
    kyrx::Point<double> getPreferredOffset() override;
    void calculateCenter();
    const kyrx::Point<double>& getCenter() const { return center; }
    float GetHeightAt(double x, double y, double* point, unsigned char useAlternate) override;
    float GetHeightNear(double x, double y, float radius, int mode) override;
    using TarnGrid::GetValue;
    double GetValue(double x, double y) const;
    bool HasValue(double x, double y) const;
    bool HasValueInRange(double x1, double y1, double x2, double y2) const;
    Placement placement() const;

    // Cycle and drawing
    void Idle(double time) override;
    /// A live grid takes its cells at every cycle.
    bool idleEveryCycleWanted() const override { return liveCells != 0; }
    /// A live grid takes its cells from their aggregators at the time.
    void refreshLiveCells(double time);
    void useNewHeightExaggeration(float exaggeration) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;
    void DrawEverything(int pass, const DrawContext& context);
    void DrawUsingHighResZone(float detail, const DrawContext& context);
    void DrawShadedStrip(int row, int colFrom, int colTo, int step);
    /// The footprints of the window's current view (and scans them).
    void renderingBounds(float detail);
    bool generateBoundingLines(int footprint);
    void renderWithinBounds(int footprint, int step, int rowFrom, int rowTo);
    TarnFootprint& getFootprint() { return footprint; }

    /// The view of the window being drawn, from its view and the OpenGL
    /// matrices in force (the object's frame relative to the viewer); the
    /// view's position is where its axis meets the grid's lowest height.
    static TarnViewInfo viewOf(const DrawContext& context, const Placement& at, double bottom);
    /// The high-resolution zone around the view's reference point (refX,
    /// refY from the grid's origin) and the coarse ring round it, drawn
    /// through strip; answers the zone's layout.
    struct Zone {
        int half, step, coarse;
        int c1, c2, r1, r2;
    };
    static Zone zoneStrips(int rows, int cols, float cellSize, double pixelSize, float detail, int zoneSize,
                           double refX, double refY, const TarnFootprint::Strip& strip);
    /// The low-resolution pass's near and far row steps.
    static void lowResSteps(double pixelSize, float cellSize, double heightAbove, float detail,
                            double hint, int& nearStep, int& farStep);

    // Editing: fusion holes, hidden and shown cells, copies
    /// Hides this grid's cells that a finer terrain grid covers.
    void Fuse(Object* other) override;
    /// Shows every hidden cell again.
    void RestoreFusionHoles();
    /// Hides (hole) or shows (restore) the cells of columns c1 up to c2 and
    /// rows r1 up to r2, the far column and row excluded; the ranges are
    /// clipped to the grid. Answers the number of cells changed.
    long holeCells(int c1, int r1, int c2, int r2);
    long restoreCells(int c1, int r1, int c2, int r2);
    /// A new grid of columns c1 to c2 and rows r1 to r2, both ends
    /// included (c2 or r2 negative or past the grid: to its edge), added to
    /// the main scene; null for a range that starts outside the grid or
    /// when the grid cannot be allocated.
    Tarn* createCopy(int c1, int r1, int c2, int r2);

    // The rubber band: a box laid on the grid whose cells are copied,
    // hidden and shown from the keyboard.
    /// With a band: its corners go to the grid's extent (heights from the
    /// value range), it is limited to the grid and its spacing, shown and
    /// selected, and drawn with the grid. Null drops it.
    void setRubberband(RubberBandObject* band);
    RubberBandObject* getRubberband() const { return rubberband; }
    /// The grid nodes under the band, both ends included; false without a
    /// band or grid.
    bool rubberbandCells(int& c1, int& r1, int& c2, int& r2);
    /// Copies the cells under the band into a new terrain object.
    Tarn* rubberbandCopy();
    /// Hides the cells under the band; answers the number changed.
    long rubberbandHole();
    /// Shows the hidden cells under the band again.
    long rubberbandRestore();

    // Tcl and the information panel
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    void ShowInfo(unsigned* names, int count) override;
    /// Writes every cell value to the error stream, a row a line.
    void print();
    /// The attached tide model, or null (also once it has gone).
    DynamicTides* getDynamicTides() const;
    void setDynamicTides(DynamicTides* tides) { dynamicTides = tides; }
    /// The baseColor word of every grid (and of ky tarnBaseColor): each
    /// given component replaces that of the surface colour; answers the four.
    static int baseColorWord(const CommandWords& words);

    // Colouring by the tide: cells under the water level are coloured by
    // their depth below it, at the planned time the route passes them.
    /// What one strip reads of the tides, found at the strip's start.
    struct TideFrame {
        bool on = false;
        bool pathMode = false;
        double now = 0;
        Placement at{0, 0, 0, 1};
        DynamicTides* tides = nullptr;
        TimeVaryingObject* tide = nullptr;
        const PlannedRoute* path = nullptr;
    };
    /// The strip's preparation: tide mode with the scene's tide or an
    /// attached model (whose tables are built first), path mode with the
    /// scene's planned route.
    TideFrame prepareTides();
    /// The colour height of the vertex of cell (c, r) with value v.
    double tideColourHeight(const TideFrame& frame, int c, int r, float v) const;
    /// The time offsets and multipliers of the attached model per cell.
    void createTideOffsetTable();
    void updatePlannedPathTimes() {}

    static const char* const contextMenu;
    static float (&surfaceColor)[4];
    /// 0 footprint, 1 high-resolution zone, 2 hybrid.
    static int& useHighResZone;

    /// Rows and strips drawn by the last pass, for measurements.
    long stripsDrawn;
    long verticesSent;

private:
    RubberBandObject* rubberband = nullptr;
    /// Whether the header read last ended at its LOCAL_ORIGIN line.
    bool originRead = false;
    /// Whether the grid was read from the netCDF file of its scene (not made
    /// in memory, as copies and tiles are).
    bool gridFromSceneData = false;
    TarnFootprint::Grid footprintGrid() const;
    void syncBox();
    /// The strips' colouring, enabled once around a pass's strips.
    void beginColours();
    void endColours();

    kyrx::Point<double> center;
    TarnFootprint footprint;
    TarnViewInfo view;
    bool haveView;
    bool haveFootprint;
    const DrawContext* drawing;
    bool coloursOn;
    int stripMode;
    float stripZScale;
    boost::shared_ptr<TextureMap> stripTexture;
    DynamicTides* dynamicTides;
    DynamicTides* tideTableTides;
    std::vector<float> tideTimeOffsets;
    std::vector<float> tideMultipliers;
};

#endif
