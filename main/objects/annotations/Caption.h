#ifndef KYRX_OBJECTS_ANNOTATIONS_CAPTION_H
#define KYRX_OBJECTS_ANNOTATIONS_CAPTION_H

#include "objects/annotations/TextAnnotation.h"

#include <string>
#include <vector>

/// Lines of text fixed to the window in front of the scene ("CAPTION"
/// files, extension cap). A header entry and a list of time-stamped entries:
/// at every redraw the caption shows the first entry whose interval holds
/// the scene time, and between entries the header entry; whatever an entry does
/// not set it takes from the header entry. Text, font, colour, place,
/// background and the passes it shows in are each an entry's own choice.
class Caption : public TextAnnotation {
public:
    /// Keyword numbers of CaptionNames.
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
        CaptionWord,
        Line,
        Background,
        Location,
        Always,
        Auto,
        Default,
        ShadowWord,
        BoxWord,
        OutlinedBoxWord,
        Transient,
        Fragile,
        Robust,
        Off,
        NRecords,
        New,
        FirstFont,
    };

    /// What the mask of an entry says it sets beyond the shared settings.
    enum SetBit : unsigned {
        SetLocation = 0x10,
    };

    struct CaptionSpec : Entry {
        CaptionSpec() : Entry(6, Robust) {} // HELVETICA_18
        double startTime = 0, endTime = 0;
        int lineHeight = 0, lineCount = 0;
        float lineGap = 0;
        float x = 0, y = 0;
    };

    /// The values an entry is drawn with, its own and the header's.
    struct Effective : TextAnnotation::Effective {
        int lineHeight, lineCount;
        float lineGap;
        float x, y;
    };

    Caption();
    ~Caption() override;

    /// Registers the type "Caption" (extension "cap"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const CaptionNames[];

    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;
    int processField(int keyword, char** fields) override;

    /// The entry for the scene time (null: nothing shows).
    const CaptionSpec* DetermineSpec(const DrawContext& context) const override;
    /// The entry chosen at a scene time.
    const CaptionSpec* specAt(double time) const;
    Effective effective(const CaptionSpec& spec) const;
    void DrawSpec(const DrawContext& context, unsigned passMask, bool ghost) override;
    void determinePrintedSize() override;

    // What tests read.
    const CaptionSpec& getHeaderSpec() const { return header; }
    const std::vector<CaptionSpec>& getSpecs() const { return specs; }
    double getStartTime() const { return startTime; }
    double getEndTime() const { return endTime; }
    int getSpecCount() const { return specCount; }

private:
    void writeSpecTo(std::FILE* file, const CaptionSpec& spec);
    const Entry& headerEntry() const override { return header; }
    const Entry* listedEntry(std::size_t i) const override { return i < specs.size() ? &specs[i] : nullptr; }
    /// The entry being drawn.
    const CaptionSpec& drawn() const { return static_cast<const CaptionSpec&>(*drawing); }

    CaptionSpec header;
    std::vector<CaptionSpec> specs;
    CaptionSpec* current;
    double startTime, endTime;
    int specCount;
};

#endif
