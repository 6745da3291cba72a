#ifndef KYRX_OBJECTS_ANNOTATIONS_TEXTANNOTATION_H
#define KYRX_OBJECTS_ANNOTATIONS_TEXTANNOTATION_H

#include "engine/model/Object.h"
#include "objects/annotations/AnnotationStyle.h"

#include <cstddef>
#include <cstdio>
#include <string>

class DrawStateScope;

/// An annotation that shows one entry of a list (captions by scene time,
/// labels by view scale). Every entry has the same settings of its text,
/// read alike by each type in the numbers of its own keyword table; what an
/// entry does not set it takes from the header entry.
///
/// The drawing passes: the entry is chosen afresh for each pass, its
/// robustness decides the passes it shows in, and in edit mode every entry
/// is drawn, the chosen one as usual and the others as ghosts.
class TextAnnotation : public Object {
public:
    /// What the mask of an entry says it sets of the settings every entry
    /// has; the style groups set their own bits (AnnotationStyle), and each
    /// type's settings have bits of their own from 0x10 on.
    enum SharedSetBit : unsigned {
        SetText = 0x1,
        SetFont = 0x2,
        SetColor = 0x4,
        SetBackgroundColor = 0x8,
        SetMode = 0x10000,
    };

    /// The settings every entry has.
    struct Entry {
        Entry(int font, int mode) : font(font), mode(mode) {}
        std::string text;
        int font;
        int printedWidth = 0, printedHeight = 0;
        unsigned char color[4] = {255, 255, 255, 255};
        unsigned char background[4] = {0, 0, 0, 0};
        unsigned style = AnnotationStyle::DefaultStyle;
        unsigned mask = 0;
        /// The show mode as a keyword number of the type's table.
        int mode;
    };

    /// The numbers a type's keyword table gives the words of the shared
    /// settings, and the type's name for the messages.
    struct EntryWords {
        const char* typeName;
        int project, reversedXY, text, font, color;
        /// The word of the show mode ("CAPTION", "LABEL").
        int mode;
        int line, background;
        /// The first "OFF" of the table (the degradation value) and the
        /// robustness words the show mode is read as.
        int offValue, transient, fragile, robust, off;
    };

    /// The shared settings an entry is drawn with, its own and the header's.
    struct Effective {
        unsigned style;
        const std::string* text;
        int font, printedWidth, printedHeight;
        const unsigned char* color;
        const unsigned char* background;
        int mode;
    };

    explicit TextAnnotation(const EntryWords& words);

    void DrawLowRes(float detail, const DrawContext& context) override;
    int DrawHighRes(int pass, const DrawContext& context) override;

    /// The entry for the window (null: nothing shows).
    virtual const Entry* DetermineSpec(const DrawContext& context) const = 0;

protected:
    /// The header entry.
    virtual const Entry& headerEntry() const = 0;
    /// The entry at i of the list after the header; null past the last.
    virtual const Entry* listedEntry(std::size_t i) const = 0;
    /// Draws the chosen entry with the pass mask; a ghost without its text.
    virtual void DrawSpec(const DrawContext& context, unsigned passMask, bool ghost) = 0;
    /// Draws every entry, the chosen one as usual and the others as ghosts.
    virtual void DrawEditGhosts(const DrawContext& context, unsigned passMask);
    /// Measures the text of the entry being read, in its effective font.
    virtual void determinePrintedSize() = 0;

    /// Reads a line of the settings every entry has into the entry; any
    /// other word goes to the words every object reads in the header, and
    /// is passed over in an entry. 0, or 1 with the message.
    int readSharedField(int keyword, char** fields, Entry& entry, bool inHeader);
    /// The text quoted for a field; false, with the message that the
    /// annotation cannot be saved, when it holds a double quote.
    bool quotedText(const std::string& text, std::string& out) const;
    /// Writes the "TEXT" line when the entry sets its text: 0, or 1 with
    /// the message.
    int writeText(std::FILE* file, const Entry& entry) const;
    /// Writes the show mode, "FONT" and "COLOR" lines of what the entry
    /// sets.
    void writeModeFontAndColor(std::FILE* file, const Entry& entry) const;

    /// The text and font an entry shows: its own where it sets them, else
    /// the header's.
    const std::string& effectiveText(const Entry& entry) const;
    int effectiveFont(const Entry& entry) const;
    /// Whether the entry's text is measured in the entry itself (it sets
    /// its text or font) rather than in the header.
    static bool measuresOwnText(const Entry& entry);
    /// Fills in the shared settings the entry is drawn with.
    void fillEffective(const Entry& entry, Effective& e) const;

    /// Sets flat, unlit drawing in the colour, through the guard.
    static void setFlatDrawing(DrawStateScope& state, const unsigned char* color);
    /// The outline of a rectangle at depth z, through its corners (x1, y1),
    /// (x2, y1), (x2, y2) and (x1, y2) in turn.
    static void outline(double x1, double y1, double x2, double y2, double z);
    /// The rectangle filled with the background colour, blended, where the
    /// colour is not clear or the pass is for picking; corners as outline's.
    void fillBackground(DrawStateScope& state, const unsigned char* background, double x1, double y1, double x2, double y2,
                        double z) const;

    /// The keyword numbers of the shared settings.
    const EntryWords& entryWords;
    /// The entry being drawn: the one chosen for the pass, or in turn each
    /// entry while the edit ghosts are drawn.
    const Entry* drawing;

private:
    /// Chooses the entry for the window; false when nothing shows.
    bool chooseSpec(const DrawContext& context);
    /// The show mode of an entry, its own or the header's (robust when
    /// neither sets one).
    int effectiveMode(const Entry& entry) const;
    /// The robustness of the chosen entry's mode (AnnotationStyle::Robustness).
    int chosenRobustness() const;
    bool skips(unsigned passMask) const;
};

#endif
