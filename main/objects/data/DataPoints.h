#ifndef KYRX_OBJECTS_DATA_DATAPOINTS_H
#define KYRX_OBJECTS_DATA_DATAPOINTS_H

#include "engine/pose/InterpolationSupport.h"
#include "objects/data/GeoData.h"

#include "kyrx/math/Vector.h"

#include <array>
#include <string>
#include <vector>

class Glyph;

/// Point data ("DATA_POINTS" files, extension gdp): one point per record,
/// drawn as an OpenGL point or as one of nine glyphs, with an optional drop
/// line, a colour, a size, a text and the named data attributes of the
/// column data header. Pose wrappers walk along the points (the points are
/// one line) and read interpolated attribute values.
class DataPoints : public GeoData, public InterpolationSupport {
public:
    /// The type's own keyword numbers, after the shared ones.
    struct Pw {
        enum : int {
            Glyph = Kw::TypeWords,
            DropLine,
            ShowPoint,
            SimplifyGlyph,
            Truncate,
            Point,
            Con,
            Cub,
            Cyl,
            Dia,
            Inv,
            Sph,
            Ucu,
            Ucy,
            Usp
        };
    };
    /// glyphCode: an OpenGL point, or each point's own glyph.
    static const int PlainPoint = Pw::Point;
    static const int GlyphPerPoint = Kw::Column;

    DataPoints();
    ~DataPoints() override;

    /// Registers the type "DataPoints" (extension "gdp"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    /// The shared keywords, then the type's own words.
    static const char* const* const DataPointsNames;

    // Files.
    int processField(int keyword, char** fields) override;
    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;

    // Drawing.
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int eye, const DrawContext& context) override;
    void ResetHighRes() override;
    void DrawSpecialCasePoints(int step, unsigned char lowRes);
    void DrawHandle(const DrawContext& context, int index);
    /// Sets up the state of a pass, which the guard puts back.
    void beginPointsPass(DrawStateScope& state) const;
    void updateTrailingIndexes();
    void UpdateTexture(boost::shared_ptr<TextureMap>& texture) override;
    using Object::UpdateTexture;

    // Editing and Tcl.
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    void init(int count);
    void setPointSize(double size) { sizeScale = static_cast<float>(size); }
    void SetText(int index, const char* text);

    void updateWrapper(PosableStateWrapper* wrapper, long& mask) override;
    std::vector<kyrx::Point<double>>& getPoints(unsigned line) override;
    float* getAttributeValues(unsigned line, int attribute) override;
    int getNumPoints(unsigned line) override;
    bool modifyPoint(unsigned index, const float* xyz, long& mask, unsigned line);
    bool modifyPoint(unsigned index, const kyrx::Point<double>& p, long& mask, unsigned line) override;
    bool insertItem(int kind, unsigned index, unsigned line) override;
    bool deleteItem(int kind, unsigned index, unsigned line) override;
    int getAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    int setAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute) override;
    bool requestAssociativeAttribute(int attribute) override;
    void resetTimeBoundsOnAttribute(PosableStateWrapper* wrapper, int attribute, double offset,
                                    double scale) override;
    using GeoData::getAttribute;
    using GeoData::getAttributeIndex;
    using GeoData::getAttributeName;
    using GeoData::getNumAttributes;
    using GeoData::getPosable;
    using GeoData::setAttribute;

    // The glyph table.
    static Glyph* convertGlyphCode(int code);
    static int convertGlyphToCode(Glyph* glyph);
    static Glyph* baseGlyph(int index);

    // What tests read.
    int getGlyphCode() const { return glyphCode; }
    Glyph* getPointGlyph(int i) const { return i >= 0 && i < static_cast<int>(pointGlyphs.size()) ? pointGlyphs[i] : nullptr; }
    int getDropLineMode() const { return dropLineMode; }
    int getShowPointMode() const { return showPointMode; }
    int getLowResStep() const { return lowResStep; }
    const float* getRGB(int i) const { return rgb[i].front(); }
    const unsigned char* getTableColor(int i) const { return tableColors[i].data(); }
    const std::vector<float>& getValues() const { return values; }
    bool ownsColors() const { return (colorMode & OwnedRGB) != 0; }

protected:
    void recomputeBox() override;

private:
    enum class ColourKind { Constant,
                            Table,
                            Texture,
                            RGB };
    ColourKind colourKind() const;
    bool perPointColour() const { return (colorMode & PerPointColor) != 0; }
    void allocateColourArrays();
    void readPoint(int i);
    void writePoint(std::FILE* file, int i);
    bool specialCase(bool lowRes) const;
    /// Enables the texture and sets the constant colour; true when a
    /// texture was enabled.
    bool setUpColour();
    void drawPoint(int i, bool lowRes, float detail, int step);
    /// Points first, first + step, ... below end of the fast pass: the
    /// glyphs that can go in batches go so, the others one by one.
    void drawPoints(int first, int end, int step, float detail);
    Glyph* glyphOf(int i) const;
    /// The size of point i in the pass.
    float sizeOf(int i, bool lowRes, int step) const;
    /// The scale of point i's frame along the axes for a point of the size;
    /// false when the frame is not scaled.
    bool frameScale(int i, float size, float* scale) const;
    bool modeShows(int mode, bool lowRes) const;
    /// Copies entry `from` of every per-point array to a new entry at `at`
    /// (before the copy counts `from` is an index of the old arrays).
    void openPointEntry(int at, int from);

    std::vector<kyrx::Point<double>> points;
    std::vector<kyrx::Vector<float, 3>> rgb;
    std::vector<int> codes;
    std::vector<std::array<unsigned char, 4>> tableColors;
    std::vector<float> values;
    std::vector<float> valuesT;
    int glyphCode;
    std::vector<Glyph*> pointGlyphs;
    int dropLineMode;
    int showPointMode;
    int lowResStep;
    bool badGlyphReported = false;
    std::vector<std::string> wrapperNames;
    std::vector<const char*> wrapperNamePointers;

    friend struct DataPointsWords;
};

#endif
