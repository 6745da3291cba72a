#ifndef KYRX_OBJECTS_ANNOTATIONS_LABEL_H
#define KYRX_OBJECTS_ANNOTATIONS_LABEL_H

#include "objects/annotations/TextAnnotation.h"

#include <string>
#include <vector>

/// One line of screen-aligned text attached to a point of the scene
/// ("LABEL" files, extension label), optionally on a background rectangle.
/// Which text and style shows depends on the view scale of the window: the
/// label shows the last entry of its list whose scale the view has reached,
/// each entry taking what it does not set from the header entry.
class Label : public TextAnnotation {
public:
    /// Keyword numbers of LabelNames.
    enum Word {
        Project,
        SpatialReference,
        LocalOrigin,
        ReversedXY,
        Degradation,
        On,
        OffValue,
        Text,
        Font,
        Color,
        LabelWord,
        Priority,
        Line,
        Background,
        Interest,
        Surface,
        Always,
        Auto,
        Default,
        ShadowWord,
        BoxWord,
        OutlinedBoxWord,
        Point,
        Region,
        Scale,
        Transient,
        Fragile,
        Robust,
        Off,
        NRecords,
        NewScale,
        FirstFont,
    };

    /// What the mask of an entry says it sets beyond the shared settings.
    enum SetBit : unsigned {
        SetPriority = 0x10,
        SetSurface = 0x20,
        SetInterest = 0xc0,
    };
    enum InterestBits : unsigned { InterestKind = 0xc0,
                                   InterestPoint = 0x40,
                                   InterestRegion = 0x80 };

    struct LabelSpec : Entry {
        LabelSpec() : Entry(4, Robust) {} // HELVETICA_10
        float scale = -1;
        int priority = -1;
        float pointA[3] = {0, 0, 0};
        float pointB[3] = {0, 0, 0};
        /// The full address of the terrain grid named by SURFACE ("": none).
        std::string surface;
    };

    /// The values an entry is drawn with, its own and the header's.
    struct Effective : TextAnnotation::Effective {
        const float* pointA;
    };

    Label();
    ~Label() override;

    /// Registers the type "Label" (extension "label"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const LabelNames[];

    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;
    int processField(int keyword, char** fields) override;

    /// The entry for the window's view scale (null: nothing shows).
    const LabelSpec* DetermineSpec(const DrawContext& context) const override;
    /// The entry chosen at a view scale.
    const LabelSpec* specAt(double scale) const;
    Effective effective(const LabelSpec& spec) const;
    void DrawSpec(const DrawContext& context, unsigned passMask, bool ghost) override;
    void DrawEditGhosts(const DrawContext& context, unsigned passMask) override;
    void determinePrintedSize() override;

    // What tests read.
    const LabelSpec& getHeaderSpec() const { return header; }
    const std::vector<LabelSpec>& getSpecs() const { return specs; }
    float getMaximumScale() const { return maximumScale; }
    int getSpecCount() const { return specCount; }

private:
    int writeSpecTo(std::FILE* file, const LabelSpec& spec);
    const Entry& headerEntry() const override { return header; }
    const Entry* listedEntry(std::size_t i) const override { return i < specs.size() ? &specs[i] : nullptr; }
    /// The entry being drawn.
    const LabelSpec& drawn() const { return static_cast<const LabelSpec&>(*drawing); }

    LabelSpec header;
    std::vector<LabelSpec> specs;
    LabelSpec* current;
    float maximumScale;
    int specCount;
    double lastGhostPoint[3];
    bool haveGhostPoint;
};

#endif
