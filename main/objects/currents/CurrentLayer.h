#ifndef KYRX_OBJECTS_CURRENTS_CURRENTLAYER_H
#define KYRX_OBJECTS_CURRENTS_CURRENTLAYER_H

#include "engine/event/Interactor.h"
#include "engine/model/ObjectCollection.h"
#include "objects/currents/CurrentField.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <vector>

class Current;
class CurrentArrowImage;
class Floater;

/// One level of a current model: the velocity grids of one sigma level
/// (or of the whole water column) over all model steps. It answers the
/// velocity anywhere in its grid and time range and the height of its
/// level, shows the field as plain arrows, crawling streaks or a
/// generated arrow image that other objects may use as their texture, and
/// releases floaters, its children, that drift along the field. It sits
/// on the global input mediator, where it sees the clicks that release
/// them.
class CurrentLayer : public ObjectCollection, public Interactor {
public:
    /// One member of a group of floaters waiting to be released: its
    /// offset from the pointer in view units.
    struct PendingMember {
        double dx;
        double dy;
        Floater* floater;
    };
    /// The display types.
    enum { Streaks = 0,
           Arrows = 1,
           ArrowImage = 2 };
    static constexpr int traceLength = 32;
    static constexpr int streakLength = 8;
    static constexpr int streakStep = 240;
    static constexpr int groupSize = 100;
    static constexpr int commonMipmapFactor = 2;
    /// The label of the generated arrow image in the scene's textures.
    static const char* const generatedLabel;

    explicit CurrentLayer(Current* model);
    ~CurrentLayer() override;
    bool isPlainGrouping() const override { return false; }

    static Object* instantiate();
    static void registerType();
    static const char* const contextMenu;
    static const char* const CurrentLayerAttributeNames[];

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    int getAttribute(SmartValue& value, int index) override;
    int setAttribute(SmartValue& value, int index) override;
    /// Reads the layer's element and its grids (read); a layer that cannot
    /// be read destroys itself and answers null.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    /// Reads the layer's element and its grids; false (the caller destroys
    /// the layer) when the layer cannot be read, which a layer outside a
    /// current model never can. A netCDF name missing from the file throws
    /// the library's exception, which ends the loading of the whole model.
    bool read(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file);
    /// A keyword file of a layer holds none of its velocities: its load
    /// fails, said so, rather than making a layer without a field.
    int Load() override;
    std::string SaveXMLrefusal() const override;
    ObjectRegistrationEntry* getRegistrationEntry() override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void Idle(double time) override;
    /// Its idle work runs every cycle.
    bool idleEveryCycleWanted() const override { return true; }
    /// Floater placement: 1 when the event was consumed.
    int HandleInput(unsigned code, InputInfo* info) override;

    /// 0 when the grids were read.
    int loadFromNetCDF(const kyrx::netcdf::File& file);
    int getTimestep(double time) const { return field.timestep(time); }
    /// The velocity at the scene point and time; false (zero velocity)
    /// outside the grid or the time range.
    bool getInterpolatedCurrent(float x, float y, double time, float& u, float& v);
    bool getInterpolatedCurrent(double x, double y, double time, double& u, double& v);
    /// The height of the level at the cell's corner and the step.
    float getZ(int row, int col, int step);
    /// The height at a point (northing first); world: scene coordinates,
    /// else layer-local ones. 0 off the grid.
    float getZ(float y, float x, int step, bool world);
    float getZ(float y, float x, double time) { return getZ(y, x, getTimestep(time), true); }

    // The display.
    void DrawBoringArrows(const DrawContext& context);
    void genPts(int stride);
    void trace(int i, long time);
    void drawStreaks();
    /// Draws the arrows of the current time into the generated image.
    void refreshArrowImage();

    // The floaters.
    /// Arms a placement: group -1 one floater, 0 a random cluster of 100,
    /// 1 a 10 × 10 grid; keep re-arms it after every release. A placement
    /// armed before is dropped.
    void arm(int keep, int group);
    /// A new group of 100 floaters with their offsets.
    std::vector<PendingMember>* newFloaters();
    void setChildrenFloaterTailLength();

    const CurrentField& getField() const { return field; }
    Current* getModel() const { return model; }
    int getIndex() const { return index; }
    float getSigma() const { return sigma; }
    float getScale() const { return scale; }
    int getDisplayType() const { return displayType; }
    int getStride() const { return stride; }
    int getNumTraces() const { return static_cast<int>(seedX.size()); }
    float getSeedX(int i) const { return seedX[static_cast<std::size_t>(i)]; }
    float getSeedY(int i) const { return seedY[static_cast<std::size_t>(i)]; }
    int getPhase(int i) const { return phase[static_cast<std::size_t>(i)]; }
    const std::array<float, 3>& getRampColor(int i) const { return colorRamp[static_cast<std::size_t>(i)]; }
    double getLayerTime() const { return layerTime; }
    const boost::shared_ptr<CurrentArrowImage>& getGeneratedTexture() const { return generatedTexture; }
    bool isPlacing() const { return pendingFloater || pendingGroup; }
    int getFloaterTailLength() const { return floaterTailLength; }

private:
    /// The step pair and blend fraction of the arrows at the layer's time.
    void arrowBlend(int& t, int& n, float& f) const;
    void prepareStreaks();
    void prepareArrowImage();
    void drawPlacementMarkers(const DrawContext& context);
    void updateCursor(InputInfo* info);
    void release(Floater* floater, double dx, double dy);
    void dropPending();
    double viewScale() const;

    Current* model;
    CurrentField field;
    float sigma;
    int index;
    float scale;
    std::array<float, 3> headColor;
    std::array<float, 3> tailColor;
    std::array<std::array<float, 3>, 8> colorRamp;
    float lineWidth;
    float spacing;
    int displayType;
    double layerTime;

    // Streaks.
    std::vector<float> seedX;
    std::vector<float> seedY;
    std::vector<std::array<float, traceLength>> traceX;
    std::vector<std::array<float, traceLength>> traceY;
    std::vector<std::array<float, traceLength>> traceZ;
    int timeStep;
    std::vector<int> phase;
    int stride;
    boost::shared_ptr<CurrentArrowImage> generatedTexture;

    // Floaters.
    int keepPlacing;
    int floaterTailLength;
    int gridMode;
    Floater* pendingFloater;
    std::vector<PendingMember>* pendingGroup;
    double cursorX;
    double cursorY;
    bool cursorKnown;
};

#endif
