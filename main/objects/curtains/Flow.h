#ifndef KYRX_OBJECTS_CURTAINS_FLOW_H
#define KYRX_OBJECTS_CURTAINS_FLOW_H

#include "engine/model/Object.h"

#include "kyrx/Time.h"
#include "kyrx/glo/Texture.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/Raster.h"
#include "kyrx/math/Color.h"
#include "kyrx/math/Vector.h"
#include "kyrx/netcdf/File.h"
#include "kyrx/netcdf/Packing.h"
#include "kyrx/netcdf/Var.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <utility>
#include <vector>

/// The replay of many drifting drogues stored in the netCDF file of a
/// scene: at the scene time every drogue shows a trail that reaches back
/// over a display time, coloured from a head colour (now) to a tail colour
/// (one display time back). Drogues fall into colour groups: those that
/// start inside given boxes and every n-th drogue. Only the time steps the
/// trail needs are held in memory; the others are read again from the file
/// when the scene time comes back to them.
class Flow : public Object {
public:
    /// One time step of the drogue data: positions relative to the object's
    /// position, one per drogue; none while the step is not loaded.
    struct TimeStep {
        kyrx::Time time;
        boost::shared_ptr<std::vector<kyrx::Vector<float, 3u>>> positions;
    };

    /// The colours of one group of trails, their colour ramp over the
    /// window's time and the display list that draws the group's trails.
    struct ColorGroup {
        ColorGroup();
        ColorGroup(ColorGroup&& other) noexcept;
        ~ColorGroup();
        ColorGroup(const ColorGroup&) = delete;
        ColorGroup& operator=(const ColorGroup&) = delete;

        kyrx::Color headColor;
        kyrx::Color tailColor;
        kyrx::Raster<kyrx::Pixel<kyrx::RGBA8>> ramp;
        kyrx::glo::Texture texture;
        unsigned displayList;
    };

    /// Texels of a group's colour ramp.
    static const int rampSize = 2048;

    Flow();
    ~Flow() override;
    /// Registers "Flow" (extension "flow"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    /// Reads the element and the drogue data of the scene's netCDF file. A
    /// missing variable, a file without the drogue layout or a scene without
    /// a netCDF file is reported; the object then destroys itself and
    /// answers null.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// A keyword file of a flow holds no drogue data: its load fails, said
    /// so, rather than making a flow that draws nothing.
    int Load() override;
    /// Read only: no file of its own holds a flow's data.
    bool writesOwnFormat() const override { return false; }
    std::string SaveXMLrefusal() const override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void Idle(double time) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }

    /// Chooses the trail window for the scene time and reads or releases
    /// time steps to match.
    void load(kyrx::Time time);
    /// Puts into the group every drogue whose first position lies inside
    /// the box (bounds relative to the object's position).
    void AddBBox(const std::string& name, double north, double south, double east, double west, double top,
                 double bottom, unsigned group);
    /// Puts drogues 0, step, 2 step ... into the group.
    void AddStep(int step, unsigned group);
    /// Fills a group's ramp for the window's first time, span and the time
    /// now.
    void fillRamp(ColorGroup& group, double now) const;

    const std::vector<TimeStep>& getSteps() const { return steps; }
    std::pair<std::size_t, std::size_t> getWindow() const { return window; }
    double getWindowSpan() const { return windowSpan; }
    double getDisplayTime() const { return displayTime; }
    int getDrogueCount() const { return drogueCount; }
    int getCoordinateCount() const { return coordinateCount; }
    const std::vector<unsigned>& getGroupOfDrogue() const { return groupOfDrogue; }
    const std::vector<ColorGroup>& getColorGroups() const { return colorGroups; }
    float getLineWidth() const { return lineWidth; }
    bool getAntialias() const { return antialias; }
    double getCurrentTime() const { return currentTime; }

private:
    /// Reads the drogue data; false with a message when the file does not
    /// hold it.
    bool readData(XmlNode node, const kyrx::netcdf::File& file);
    void readGroups(XmlNode node);
    /// The absolute positions of every drogue at a step, unpacked; all
    /// three coordinates NaN for a drogue without a position there.
    std::vector<kyrx::Vector<double, 3u>> readPositions(std::size_t index);
    void readStep(std::size_t index);
    // Keeps a step's positions (as read) relative to the flow's position.
    void keepStep(std::size_t index, const std::vector<kyrx::Vector<double, 3u>>& values);
    void buildVertexBuffer();

    std::vector<TimeStep> steps;
    std::pair<std::size_t, std::size_t> window;
    std::pair<std::size_t, std::size_t> drawnWindow;
    double windowSpan;
    int drogueCount;
    int coordinateCount;
    /// The file stays open while the object reads steps from it.
    kyrx::netcdf::File dataFile;
    kyrx::netcdf::Var drogueVar;
    /// How the positions are stored: their marks of no data and packing.
    kyrx::netcdf::Packing drogueValues;
    std::vector<unsigned> groupOfDrogue;
    std::vector<ColorGroup> colorGroups;
    float lineWidth;
    bool antialias;
    double displayTime;
    bool hasMultiDraw;
    /// The scene time of the last idle that moved it by a visible amount.
    double currentTime;
    std::vector<float> vertexBuffer;
    /// The trails of each group: first vertices and counts, drogue order.
    /// A trail breaks where its drogue has no position: each unbroken run
    /// of two or more positions is a trail of its own.
    std::vector<std::vector<int>> firsts;
    std::vector<std::vector<int>> counts;
};

#endif
