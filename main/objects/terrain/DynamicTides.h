#ifndef KYRX_OBJECTS_TERRAIN_DYNAMICTIDES_H
#define KYRX_OBJECTS_TERRAIN_DYNAMICTIDES_H

#include "engine/model/Object.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

struct CommandWords;

/// A tide model: a regular grid of cells laid over an area, each with a time
/// offset (the tide there runs that many seconds later than the series) and
/// a multiplier (its scale against the series), backed by one tide series in
/// two forms, raw readings and predictions. The tide at a cell for time t is
/// the multiplier times the series sample at or before t minus the offset,
/// the raw series asked before the predicted one. Row 0 lies at the pose's
/// position, rows run with y.
///
/// One tide model may be the default one (set by `ky defaultTides`), which
/// chart buoys read.
class DynamicTides : public Object {
public:
    /// One series of samples at a fixed step from a start time (seconds
    /// since 1970-01-01).
    struct Series {
        std::vector<float> samples;
        double start = 0;
        double step = 0;
        double end = 0;
        int count() const { return static_cast<int>(samples.size()); }
        /// The sample at or before the time; false when the time lies
        /// outside the series (or the series has no usable step).
        bool at(double t, float& value) const;
    };

    DynamicTides();
    ~DynamicTides() override;
    /// No file of its own: its grid and series come from the files its scene
    /// element names; a save of the object is refused rather than writing a
    /// file that brings no grid and series back.
    bool writesOwnFormat() const override { return false; }
    /// A new tide model is hidden and drawn as a wire frame.
    StartingFlags startingFlags() const override
    {
        StartingFlags flags;
        flags.visible = 0;
        flags.wireframe = 1;
        return flags;
    }

    /// Registers the type "DynamicTides" (no extension), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// Reads the grid and series files the element names; an element
    /// without a usable grid destroys the object and answers null.
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;
    std::string SaveXMLrefusal() const override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    void Fuse(Object*) override {}
    void Idle(double time) override;
    /// What its idle work shows follows the scene time.
    bool idleFollowsTime() const override { return true; }

    // Tide answers; a NaN time means the time of the last idle tick.
    // The offset at a scene position (chart buoys ride it).
    virtual float getTideOffset(double x, double y, double t);
    float getTideOffset(int column, int row, double t);
    void getTimeOffsetAndMultiplier(double x, double y, float& offset, float& multiplier);
    void getTimeOffsetAndMultiplier(int column, int row, float& offset, float& multiplier);
    float getTideOffsetGiven(float offset, float multiplier, double t) const;
    /// The cell of a scene position (truncated toward zero).
    void cellOf(double x, double y, int& column, int& row);

    /// Reads a series file into the series; false with a message when the
    /// file cannot be opened (the series then stays as it was).
    static bool readSeries(const boost::filesystem::path& path, Series& series);
    /// Reads a grid file of width x height numbers (the row of greatest y
    /// first) into cells, each value times factor; false with a message
    /// when the file cannot be opened or holds fewer numbers.
    static bool readGrid(const boost::filesystem::path& path, int width, int height, float factor,
                         std::vector<float>& cells);
    /// The object's time span becomes that of both series.
    void updateTimeSpan();

    /// The tide model that argument i of a Tcl command names: "" or "{}"
    /// name none (TCL_OK with null); otherwise the object at the address,
    /// which must be a tide model. Failures leave their message in the
    /// interpreter; otherType tells a found object of another type from an
    /// address that names nothing.
    static int named(const CommandWords& words, int i, DynamicTides*& tides, bool* otherType = nullptr);
    /// Whether the pointer is a tide model that still exists.
    static bool exists(const DynamicTides* tides);

    /// The default tide object, or null; a destroyed one is forgotten.
    static DynamicTides* getDefault() { return defaultTides; }
    static void setDefault(DynamicTides* tides) { defaultTides = tides; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    float getSpacing() const { return spacing; }
    const Series& getRaw() const { return raw; }
    const Series& getPredicted() const { return predicted; }
    const boost::filesystem::path& getRawPath() const { return rawPath; }
    const boost::filesystem::path& getPredictedPath() const { return predictedPath; }
    int getDaysAhead() const { return daysAhead; }
    int getDaysBack() const { return daysBack; }

    /// The usage texts of config and update.
    static const char* const configUsage;
    static const char* const updateUsage;

private:
    friend struct DynamicTidesWords;
    /// Asks the interface scripts for fresh readings.
    void fetchFromWeb();

    int width;
    int height;
    float spacing;
    std::vector<float> offsets;
    std::vector<float> multipliers;
    Series raw;
    Series predicted;
    // The files the element named: offsets, multipliers, raw and predicted.
    boost::filesystem::path elementFiles[4];
    boost::filesystem::path rawPath;
    boost::filesystem::path predictedPath;
    int daysAhead;
    int daysBack;
    double currentTime;
    long lastSampleIndex;
    bool sampleSeen;

    static DynamicTides*& defaultTides;
};

#endif
