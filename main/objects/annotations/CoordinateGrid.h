#ifndef KYRX_OBJECTS_ANNOTATIONS_COORDINATEGRID_H
#define KYRX_OBJECTS_ANNOTATIONS_COORDINATEGRID_H

#include "engine/model/Object.h"

#include <string>
#include <vector>

class DrawStateScope;
class TextPainter;

/// Measuring aids on a box of the scene ("COORD" files, extension cga): the
/// box starts at the grid's position and spans its dimensions; each body
/// line asks for lines along edges or across faces, grids of lines, ticks
/// and metre or kilometre labels along an axis, at fixed spacing or at a
/// spacing that follows the view (several levels, each with a thicker
/// line), and the header for filled background planes on faces.
class CoordinateGrid : public Object {
public:
    /// Keyword numbers of CoordinateGridNames.
    enum Word {
        Project,
        SpatialReference,
        LocalOrigin,
        ReversedXY,
        Degradation,
        On,
        OffValue,
        Dimensions,
        Reference,
        Background,
        BgColor,
        LineColor,
        BackgroundOffset,
        Lines,
        Ticks,
        Labels,
        TicksLabels,
        Grid,
        Local,
        Global,
        Min,
        Through,
        Max,
        MinMax,
        SpacingEven,
        SpacingDynamic,
        SpacingXYZ,
        Fragile,
        Transient,
    };

    enum LocationBits : unsigned { MinBit = 0x100,
                                   MaxBit = 0x200,
                                   MinMaxBits = 0x300,
                                   ThroughBit = 0x400 };

    /// One parsed body line.
    struct CoordSpec {
        int kind = Lines;
        int robustness = -1;
        unsigned first = 0, second = 0;
        float width = 0;
        int spacingKind = -1;
        float spacing[3] = {0, 0, 0};
    };

    /// The values start, start + step, ... up to and including end.
    struct Loop {
        float start = 0, step = 1, end = 0;
    };

    /// One drawable element: a direction axis and the two other axes.
    struct CompiledSpec {
        int kind = Lines;
        int robustness = -1;
        float width = 0;
        int axis = 0, other0 = 1, other1 = 2;
        Loop direction, loop0, loop1;
        int formatIndex = 0;
        bool dynamic = false, firstThrough = false, secondThrough = false;
    };

    /// What the grid takes from the window's view at every drawing.
    struct ViewSpec {
        float reference[3] = {0, 0, 0};
        float centerToScreen = 0, distanceToScreen = 0, pixelSize = 0;
    };

    /// The label formats by index: metres with two decimals, whole metres,
    /// kilometres with one decimal, whole kilometres.
    static const char* const LabelFormats[4];
    /// At most this many values are taken from one loop.
    static const int maxLoopValues = 100001;

    CoordinateGrid();
    ~CoordinateGrid() override;

    /// Registers the type "CoordinateGrid" (extension "cga"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const CoordinateGridNames[];

    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;
    int processField(int keyword, char** fields) override;
    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;

    /// The location bits of a word; 0 with a message for any other word.
    unsigned convertLocation(const char* word) const;
    static int formatIndexOf(float step);
    static std::string labelText(float value, int formatIndex);
    /// The values of a loop (at most maxLoopValues).
    static std::vector<float> values(const Loop& loop);

    // The steps of drawing, open to tests with a view of their own.
    void compileSpec(const CoordSpec& spec);
    Loop generateLoop(int axis, unsigned mode, const CoordSpec& spec);
    void generateLoops(CompiledSpec& spec, float s, const ViewSpec& view);
    void generateLimitedLoop(int axis, Loop& loop, float h, float s, bool local, const ViewSpec& view);
    /// The spacing of each dynamic level of an entry under the view.
    std::vector<float> dynamicLevels(const CompiledSpec& spec, const ViewSpec& view) const;

    // What tests read.
    const std::vector<CompiledSpec>& getCompiledSpecs() const { return compiled; }
    const std::vector<float>& getPlaneVertices() const { return planeVertices; }
    int getPlaneCount() const { return static_cast<int>(planeSpecs.size()); }
    const float* getDimensions() const { return dimensions; }
    float getLargestDimension() const { return largestDimension; }
    int getReference() const { return reference; }

private:
    int readBodyLine(char** fields, int count);
    void GeneratePlanes();
    void DrawPlanes();
    /// The planes' depths alone, for the refining passes: these start on
    /// a cleared depth buffer over the finished picture, in which the
    /// planes already show where nothing nearer covers them.
    void DrawPlaneDepths(const DrawContext& context);
    void DrawDynamicOrNot(DrawStateScope& state, CompiledSpec& spec, const ViewSpec& view, const TextPainter* painter);
    void DrawSpec(const CompiledSpec& spec, const TextPainter* painter);
    ViewSpec viewSpecOf(const DrawContext& context);

    std::vector<CompiledSpec> compiled;
    unsigned axesPresent;
    int reference;
    float dimensions[3];
    float lineColor[3];
    float backgroundColor[3];
    std::vector<float> planeVertices;
    float largestDimension;
    std::vector<unsigned> planeSpecs;
    int currentSpec;
    float backgroundOffset;
    float tickScale;
    /// The accepted body lines, written back as they were read.
    std::vector<std::string> bodyLines;
};

#endif
