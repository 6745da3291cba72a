/*
 * Reads, writes and draws the settings that all entries of an annotation have in common. Reading a
 * setting stores its value and raises its bit in the entry's mask. Writing puts out only what has
 * its bit, and drawing takes the header's value where the bit is clear. A drawing pass first
 * chooses the entry into `drawing`, then weighs its mode against the pass, and only then calls the
 * type's own DrawSpec. A fast pass that found an entry ends by resetting the high-resolution
 * state, so that the entry can be refined again.
 */
#include "objects/annotations/TextAnnotation.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "objects/annotations/AnnotationStyle.h"
#include "utilities/Report.h"
#include "utilities/ShownText.h"

#include <GL/glew.h>

namespace {

// A rectangle through (x1, y1), (x2, y1), (x2, y2) and (x1, y2) in turn.
void rectangle(GLenum mode, double x1, double y1, double x2, double y2, double z)
{
    // The corners follow the perimeter, so the same four serve GL_LINE_LOOP and GL_QUADS; taken
    // crosswise they would give a bow tie.
    glBegin(mode);
    glVertex3d(x1, y1, z);
    glVertex3d(x2, y1, z);
    glVertex3d(x2, y2, z);
    glVertex3d(x1, y2, z);
    glEnd();
}

} // namespace

// The words are kept by reference, so the table passed in must outlive the annotation.
TextAnnotation::TextAnnotation(const EntryWords& words) : Object(1, 513), entryWords(words), drawing(nullptr) {}

// ---------------------------------------------------------------------------
// Reading and writing the shared settings

int TextAnnotation::readSharedField(int keyword, char** line, Entry& entry, bool inHeader)
{
    const EntryWords& w = entryWords;
    const int n = getNumFields();
    if (keyword == w.project || keyword == w.reversedXY) {
        // Within an entry these words are passed over silently; in the header they stop the
        // reading with a message.
        if (!inHeader) return 0;
        reportError(std::string(line[0]) + " is not yet supported by " + w.typeName + ".");
        return 1;
    }
    if (keyword == w.text) {
        // A keyword without a field still raises the bit: the entry then shows an empty text of
        // its own, not the header's.
        entry.text = AnnotationStyle::field(line, n, 1) ? shownText(line[1]) : "";
        entry.mask |= SetText;
        // The size depends on both text and font, so each of the two measures again and their
        // order in the file does not matter.
        determinePrintedSize();
        return 0;
    }
    if (keyword == w.font) {
        if (AnnotationStyle::readFont(*this, AnnotationStyle::field(line, n, 1), entry.font, entry.mask)) return 1;
        determinePrintedSize();
        return 0;
    }
    if (keyword == w.color) {
        int at = 1;
        ConvertFloatColor(entry.color, at);
        entry.mask |= SetColor;
        return 0;
    }
    if (keyword == w.mode) {
        // "OFF" is found as the degradation value first; both mean off.
        entry.mode = AnnotationStyle::readMode(*this, AnnotationStyle::field(line, n, 1), w.offValue, w.off, w.robust);
        entry.mask |= SetMode;
        return 0;
    }
    if (keyword == w.line) return AnnotationStyle::readLine(line, n, entry.style, entry.mask);
    if (keyword == w.background)
        return AnnotationStyle::readBackground(*this, line, n, entry.background, entry.style, entry.mask);
    if (!inHeader) return 0;
    return Object::processField(keyword, line);
}

bool TextAnnotation::quotedText(const std::string& text, std::string& out) const
{
    if (AnnotationStyle::quoted(text, out)) return true;
    reportError(std::string(entryWords.typeName) + " " + GetLabel() + " cannot be saved: its text holds a double quote.");
    return false;
}

int TextAnnotation::writeText(std::FILE* file, const Entry& entry) const
{
    if (!(entry.mask & SetText)) return 0;
    std::string text;
    // Quoting comes before any printing, so a refused text leaves no half-written line.
    if (!quotedText(entry.text, text)) return 1;
    std::fprintf(file, "%s %s\n", Keyword(entryWords.text), text.c_str());
    return 0;
}

void TextAnnotation::writeModeFontAndColor(std::FILE* file, const Entry& entry) const
{
    const EntryWords& w = entryWords;
    const unsigned m = entry.mask;
    if (m & SetMode) {
        const char* word = Keyword(entry.mode);
        // A mode number without a word is written as the robust word, so the line never lacks its
        // value.
        std::fprintf(file, "%s %s\n", Keyword(w.mode), word && *word ? word : Keyword(w.robust));
    }
    if (m & SetFont) std::fprintf(file, "%s %s\n", Keyword(w.font), AnnotationStyle::fontWord(entry.font));
    if (m & SetColor) {
        std::fprintf(file, "%s", Keyword(w.color));
        AnnotationStyle::writeColor(file, entry.color, false);
        std::fprintf(file, "\n");
    }
}

// ---------------------------------------------------------------------------
// What an entry is drawn with

const std::string& TextAnnotation::effectiveText(const Entry& entry) const
{
    return (entry.mask & SetText) ? entry.text : headerEntry().text;
}

int TextAnnotation::effectiveFont(const Entry& entry) const
{
    return (entry.mask & SetFont) ? entry.font : headerEntry().font;
}

bool TextAnnotation::measuresOwnText(const Entry& entry)
{
    // The font alone is enough: the header's text in another font has another size.
    return (entry.mask & (SetText | SetFont)) != 0;
}

int TextAnnotation::effectiveMode(const Entry& entry) const
{
    const Entry& h = headerEntry();
    // Unlike text and font, the header's mode counts only when its bit is set.
    return (entry.mask & SetMode) ? entry.mode : (h.mask & SetMode) ? h.mode
                                                                    : entryWords.robust;
}

void TextAnnotation::fillEffective(const Entry& s, Effective& e) const
{
    const Entry& h = headerEntry();
    const unsigned m = s.mask;
    const Entry& measured = measuresOwnText(s) ? s : h;
    // Style bits sit at the same places as their mask bits. With a header style of 0x30, an entry
    // mask of 0x10 and an entry style of 0, the result is 0x20: the entry switches 0x10 off and
    // inherits 0x20.
    e.style = (h.style & ~m) | (s.style & m);
    // Text and colours are pointers into the entries, valid only while those stay in place.
    e.text = &effectiveText(s);
    e.font = effectiveFont(s);
    e.printedWidth = measured.printedWidth;
    e.printedHeight = measured.printedHeight;
    e.color = (m & SetColor) ? s.color : h.color;
    e.background = (m & SetBackgroundColor) ? s.background : h.background;
    e.mode = effectiveMode(s);
}

// ---------------------------------------------------------------------------
// Choosing and drawing

bool TextAnnotation::chooseSpec(const DrawContext& context)
{
    drawing = DetermineSpec(context);
    return drawing != nullptr;
}

int TextAnnotation::chosenRobustness() const
{
    const EntryWords& w = entryWords;
    // Dereferences `drawing`, so chooseSpec must have returned true first.
    return AnnotationStyle::robustnessOfMode(effectiveMode(*drawing), w.off, w.transient, w.fragile);
}

bool TextAnnotation::skips(unsigned passMask) const
{
    const int r = chosenRobustness();
    if (r == AnnotationStyle::Off) return true;
    // The fast pass leaves out fragile entries and the high-resolution pass transient ones; a
    // robust entry shows in both.
    return r == (passMask == AnnotationStyle::LowResPass ? AnnotationStyle::Fragile : AnnotationStyle::Transient);
}

void TextAnnotation::DrawLowRes(float, const DrawContext& context)
{
    if (!chooseSpec(context)) return;
    if (!skips(AnnotationStyle::LowResPass)) {
        if (isEditable())
            DrawEditGhosts(context, AnnotationStyle::LowResPass);
        else
            DrawSpec(context, AnnotationStyle::LowResPass, false);
    }
    // Reset even when the entry was skipped above, as a fragile one shows only in the
    // high-resolution pass.
    ResetHighRes();
}

int TextAnnotation::DrawHighRes(int pass, const DrawContext& context)
{
    if (highResDone) return highResDone;
    if (!chooseSpec(context)) {
        highResDone = 1;
        return highResDone;
    }
    if (skips(AnnotationStyle::HighResPass)) {
        // In edit mode the ghosts show even where the entry does not.
        if (isEditable()) DrawEditGhosts(context, AnnotationStyle::HighResPass);
        highResDone = 1;
        return highResDone;
    }
    if (isEditable())
        DrawEditGhosts(context, AnnotationStyle::HighResPass);
    else
        DrawSpec(context, AnnotationStyle::HighResPass, false);
    // With dominant eye 1, pass 0 draws but leaves the work open, and pass 1 draws and ends it;
    // pass 2 ends it whichever eye is dominant.
    if (pass == context.dominantEye() || pass == 2) highResDone = 1;
    return highResDone;
}

void TextAnnotation::DrawEditGhosts(const DrawContext& context, unsigned passMask)
{
    // `drawing` is redirected to each entry in turn, so the choice is remembered here, to tell
    // ghosts by address and to be put back at the end.
    const Entry* chosen = drawing;
    auto draw = [&](const Entry& entry) {
        drawing = &entry;
        DrawSpec(context, passMask, &entry != chosen);
    };
    draw(headerEntry());
    for (std::size_t i = 0; const Entry* entry = listedEntry(i); ++i) draw(*entry);
    drawing = chosen;
}

void TextAnnotation::setFlatDrawing(DrawStateScope& state, const unsigned char* color)
{
    state.disable(GL_LIGHTING);
    state.disable(GL_TEXTURE_2D);
    state.shadeModel(GL_FLAT);
    glNormal3f(0, 0, 1);
    state.keepColour();
    glColor4ubv(color);
}

void TextAnnotation::outline(double x1, double y1, double x2, double y2, double z)
{
    rectangle(GL_LINE_LOOP, x1, y1, x2, y2, z);
}

void TextAnnotation::fillBackground(DrawStateScope& state, const unsigned char* background, double x1, double y1,
                                    double x2, double y2, double z) const
{
    // While picking, a clear background is drawn too, so that its area can be hit; blended with
    // alpha 0 it leaves the pixels as they were.
    if (background[3] == 0 && !picking) return;
    state.enable(GL_BLEND);
    state.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // This replaces the current colour, so whatever is drawn next must set its own.
    glColor4ubv(background);
    rectangle(GL_QUADS, x1, y1, x2, y2, z);
}
