#ifndef KYRX_OBJECTS_DATA_DATALINES_H
#define KYRX_OBJECTS_DATA_DATALINES_H

#include "engine/pose/InterpolationSupport.h"
#include "objects/data/GeoData.h"
#include "objects/data/LineRecord.h"

#include "kyrx/StreamFileReader.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

/// Line data ("DATA_LINES" files, extension gdl): each record is a
/// polyline of points with colours, sizes, an optional roll angle per
/// point and named data values, drawn as a line, as a shaded tube around
/// it, or both. Pose wrappers walk along a line; a line can follow the
/// navigation log of a vehicle named in the scene, one fix per idle cycle.
class DataLines : public GeoData, public InterpolationSupport {
public:
    /// The type's own keyword numbers, after the shared ones.
    struct Lw {
        enum : int {
            Line = Kw::TypeWords,
            Tube,
            Facets,
            FacetsNth,
            Roll,
            Shading,
            Flat,
            Smooth,
            StretchX,
            StretchY
        };
    };

    typedef std::vector<kyrx::Point<double>> Points;

    DataLines();
    ~DataLines() override;

    /// Registers the type "DataLines" (extension "gdl"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    /// The shared keywords, then the type's own words.
    static const char* const* const DataLinesNames;

    // Files.
    int processField(int keyword, char** fields) override;
    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;
    Object* LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file) override;
    void SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir) override;

    // Read access.
    std::vector<kyrx::Point<double>>* getPointArray(unsigned line);
    bool getPoint(unsigned point, double* xyz, unsigned line);
    LineRecord* getLine(unsigned line) { return line < lines.size() ? lines[line].get() : nullptr; }

    // Drawing.
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int eye, const DrawContext& context) override;
    void ResetHighRes() override;
    void DrawShadedRing(const DrawContext& context, int line, int point, bool lowRes, int step, int facetStep);
    void DrawHandle(const DrawContext& context, int line, int point);
    /// Sets up the state of a pass, which the guard puts back.
    void beginLinesPass(DrawStateScope& state) const;
    void updateTrailingIndexes(int line);
    void UpdateTexture(boost::shared_ptr<TextureMap>& texture) override;
    using Object::UpdateTexture;
    /// Recomputes the tube rings of points first to last of a line, then
    /// fires objectChanged.
    void updatePoints(int line, int first, int last);
    virtual void CalcAllNormals();
    /// out = a x b, normalised when its length is at least 0.0001 (true).
    static bool CalcNormal(const kyrx::Vector<float, 3>& a, const kyrx::Vector<float, 3>& b, kyrx::Vector<float, 3>& out);
    /// The circle tables: sines (true) or cosines of 6-degree steps.
    static const float* circleTable(bool sine);
    void Idle(double time) override;
    /// While a track file is stepped through, every cycle steps on.
    bool idleEveryCycleWanted() const override { return dataFileHandle && dataType == 1; }

    // Editing.
    bool insertItem(int kind, unsigned index, unsigned line) override;
    bool insertLine(unsigned index, unsigned line) { return insertItem(1, index, line); }
    /// Appends a line through the points (plain colour, no data values);
    /// answers its index.
    unsigned addLine(const Points& points);
    bool deleteItem(int kind, unsigned index, unsigned line) override;
    bool modifyPoint(unsigned point, const float* xyz, long& mask, unsigned line);
    bool modifyPoint(unsigned point, const kyrx::Point<double>& p, long& mask, unsigned line) override;
    void modifyLineAttrs(float size, const float* rgb, unsigned line);

    // Wrappers and Tcl.
    void updateWrapper(PosableStateWrapper* wrapper, long& mask) override;
    std::vector<kyrx::Point<double>>& getPoints(unsigned line) override;
    float* getAttributeValues(unsigned line, int attribute) override;
    int getNumPoints(unsigned line) override;
    int getAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    int setAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    bool requestAssociativeAttribute(int attribute) override;
    void resetTimeBoundsOnAttribute(PosableStateWrapper* wrapper, int attribute, double offset,
                                    double scale) override;
    void applyTransformsToPoints();
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int Init(int n);
    using GeoData::getAttribute;
    using GeoData::getAttributeIndex;
    using GeoData::getAttributeName;
    using GeoData::getNumAttributes;
    using GeoData::getPosable;
    using GeoData::setAttribute;

    // What tests read.
    int getLineMode() const { return lineMode; }
    int getTubeMode() const { return tubeMode; }
    int getShadingMode() const { return shadingMode; }
    int getFacets() const { return facets; }
    float getStretchX() const { return stretchX; }
    float getStretchY() const { return stretchY; }
    bool getHasRoll() const { return hasRoll; }
    int getDataType() const { return dataType; }
    bool isFollowingTrack() const { return dataFileHandle != nullptr; }
    unsigned getHighResPoint() const { return highResPoint; }
    /// The point and facet steps of the fast pass at a detail.
    void lowResSteps(float detail, int& pointStep, int& facetStep) const;

protected:
    void recomputeBox() override;

private:
    bool modeShows(int mode, bool lowRes) const;
    /// Reads the values of the NEW line into the record's entries; the
    /// first number no float holds is noted in unfit.
    void readRecordValues(LineRecord& line, int record, UnfitField& unfit);
    /// Reads the point lines of a record, noting in unfit the first number
    /// no float holds; false when a NEW line ended it early (that line is
    /// then the current one).
    bool readPoints(LineRecord& line, int record, int count, UnfitField& unfit);
    void differentiate();
    void writeLine(std::FILE* file, int record);
    void setSegmentColour(LineRecord& line, int entry);
    float tubeRadius(int line, const LineRecord& record, int point) const;
    void fillNewLine(LineRecord& line);
    void stepTrack();
    /// The column of data attribute k that holds the value at the line and
    /// point, and that value's index in it (at).
    DataColumn* dataColumn(int k, int line, int point, int& at);

    std::vector<std::unique_ptr<LineRecord>> lines;
    int lineMode;
    int tubeMode;
    int shadingMode;
    unsigned highResPoint;
    int facets;
    float stretchX;
    float stretchY;
    bool hasRoll;
    boost::filesystem::path dataFile;
    int dataType;
    /// The fix lines of the track file, one a cycle, each read bounded; a
    /// named pipe is read as its lines come, never waiting for them.
    std::unique_ptr<kyrx::StreamFileReader> dataFileHandle;
    int trackFixes;
    /// The lines and the fixes read from the track file so far, for the
    /// messages of the fixes left out.
    int trackLinesRead;
    int trackFixesRead;
    std::vector<std::string> wrapperNames;
    std::vector<const char*> wrapperNamePointers;

    friend struct DataLinesWords;
};

#endif
