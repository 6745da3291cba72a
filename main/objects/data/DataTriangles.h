#ifndef KYRX_OBJECTS_DATA_DATATRIANGLES_H
#define KYRX_OBJECTS_DATA_DATATRIANGLES_H

#include "objects/data/GeoData.h"
#include "objects/data/TriangleRecord.h"

#include <memory>
#include <vector>

/// Triangle data ("DATA_TRIANGLES" files, extension gdt): each record is a
/// triangle strip, or with FAN ON a fan, coloured per point, per record or
/// for the whole object, with vertex normals from the strip's winding or
/// from columns, drawn filled or as outlines by its fill setting. Triangle
/// data can also be made from Tcl as a number of four-point quads.
class DataTriangles : public GeoData {
public:
    /// The type's own keyword numbers, after the shared ones.
    struct Tw {
        enum : int {
            Fill = Kw::TypeWords,
            Normals,
            ScaleZ,
            RightHanded,
            LeftHanded,
            Up,
            Down,
            Fan
        };
    };

    DataTriangles();
    ~DataTriangles() override;

    /// Registers the type "DataTriangles" (extension "gdt"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    /// The shared keywords, then the type's own words.
    static const char* const* const DataTrianglesNames;

    int processField(int keyword, char** fields) override;
    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;

    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;
    void DrawStrip(int record, unsigned char filled, int step);
    /// Sets up the state of a pass, which the guard puts back; outlined
    /// draws every record as outlines.
    void beginTrianglesPass(DrawStateScope& state, bool outlined) const;
    void useNewHeightExaggeration(float exaggeration) override;
    void UpdateTexture(boost::shared_ptr<TextureMap>& texture) override;
    using Object::UpdateTexture;
    virtual void CalcAllNormals();
    void updatePoints(int record, int first, int last);

    int perform(int argc, const char** argv, Tcl_Interp* interp) override;

    // What tests read.
    TriangleRecord* getRecord(int i) { return i >= 0 && i < static_cast<int>(triangles.size()) ? triangles[i].get() : nullptr; }
    int getFill() const { return fill; }
    int getNormalsMode() const { return normalsMode; }
    int getFan() const { return fan; }
    float getNormalZScale() const { return normalZScale; }

protected:
    void recomputeBox() override;

private:
    /// Reads the point lines of a record, noting in unfit the first number
    /// no float holds; false when a NEW line ended it early.
    bool readRecord(TriangleRecord& record, int index, int count, UnfitField& unfit);
    /// Reads the values of the NEW line, noting in unfit the first number
    /// no float holds.
    void readRecordValues(TriangleRecord& record, int index, UnfitField& unfit);
    void writeRecord(std::FILE* file, int index);
    void setBaseColour(TriangleRecord& record);

    std::vector<std::unique_ptr<TriangleRecord>> triangles;
    int fill;
    int normalsMode;
    int fan;
    float normalZScale;

    friend struct DataTrianglesWords;
};

#endif
