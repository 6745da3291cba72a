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

    enum SetBit : unsigned {
        SetText = 0x1,
        SetFont = 0x2,
        SetColor = 0x4,
        SetBackgroundColor = 0x8,
        SetPriority = 0x10,
        SetSurface = 0x20,
        SetInterest = 0xc0,
        SetMode = 0x10000,
    };
    enum InterestBits : unsigned { InterestKind = 0xc0,
                                   InterestPoint = 0x40,
                                   InterestRegion = 0x80 };

    struct LabelSpec {
        float scale = -1;
        std::string text;
        int font = 4; // HELVETICA_10
        int printedWidth = 0, printedHeight = 0;
        unsigned char color[4] = {255, 255, 255, 255};
        unsigned char background[4] = {0, 0, 0, 0};
        int priority = -1;
        unsigned style = 0xee00;
        float pointA[3] = {0, 0, 0};
        float pointB[3] = {0, 0, 0};
        /// The full address of the terrain grid named by SURFACE ("": none).
        std::string surface;
        unsigned mask = 0;
        int mode = Robust;
    };

    struct Effective {
        unsigned style;
        const std::string* text;
        int font, printedWidth, printedHeight;
        const unsigned char* color;
        const unsigned char* background;
        const float* pointA;
        int mode;
    };

    Label();
    ~Label() override;

    static Object* instantiate();
    /// Registers the type "Label" (extension "label"), once.
    static void registerType();
    ObjectRegistrationEntry* getRegistrationEntry() override;
    static const char* const LabelNames[];
    static const char* contextMenu;

    int readFrom(std::FILE* file) override;
    int writeTo(std::FILE* file) override;
    int processField(int keyword, char** fields) override;

    /// The entry for the window's view scale (null: nothing shows).
    const LabelSpec* DetermineSpec(Window3D* window) const;
    /// The entry chosen at a view scale.
    const LabelSpec* specAt(double scale) const;
    Effective effective(const LabelSpec& spec) const;
    void DrawSpec(Window3D* window, unsigned passMask, bool ghost) override;
    void DrawEditGhosts(Window3D* window, unsigned passMask) override;
    void determinePrintedSize();

    // What tests read.
    const LabelSpec& getHeaderSpec() const { return header; }
    const std::vector<LabelSpec>& getSpecs() const { return specs; }
    float getMaximumScale() const { return maximumScale; }
    int getSpecCount() const { return specCount; }

private:
    int writeSpecTo(std::FILE* file, const LabelSpec& spec);
    bool chooseSpec(Window3D* window) override;
    int chosenRobustness() const override;
    static double viewScale(Window3D* window);

    LabelSpec header;
    std::vector<LabelSpec> specs;
    LabelSpec* current;
    const LabelSpec* drawing;
    float maximumScale;
    int specCount;
    double lastGhostPoint[3];
    bool haveGhostPoint;
};

#endif
