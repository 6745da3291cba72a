/*
 * Reads, holds and writes the font, line, background and robustness settings that annotation files
 * give as keyword lines. The settings are packed into a style word, and a parallel mask records
 * which of them were given explicitly, so that the writer can leave out the others. The readers
 * return 0 on success and 1 after reporting an error, and DEFAULT sets a style without its mask
 * bit. Font indices tie together the word table, the height tables and the GLUT fonts. The
 * remaining functions choose backdrops for a drawing pass, measure text and format numbers,
 * colours and strings for the file.
 */
#include "objects/annotations/AnnotationStyle.h"

#include "utilities/CLocale.h"
#include "utilities/Persistence.h"
#include "utilities/Report.h"
#include "utilities/ShownText.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

// The position in this table is the font index; the height tables and the switch in glutFont must
// keep the same order.
const char* const AnnotationStyle::fontWords[AnnotationStyle::fontCount] = {
    "STANDARD_9_BY_15", "STANDARD_8_BY_13", "TIMES_ROMAN_10", "TIMES_ROMAN_24",
    "HELVETICA_10", "HELVETICA_12", "HELVETICA_18"};

namespace {

const int captionHeights[AnnotationStyle::fontCount] = {20, 18, 15, 29, 15, 17, 23};
const int labelHeights[AnnotationStyle::fontCount] = {15, 13, 10, 24, 10, 12, 18};
// The fallback for an index outside the tables.
const int helvetica10 = 4;

// A missing word, passed as null, matches nothing, so callers can test optional fields directly.
bool is(const char* word, const char* text)
{
    return word && std::strcmp(word, text) == 0;
}

// The robustness word after a mode or kind: DEFAULT makes the group robust
// without setting the mask.
int readRobustness(const char* text, unsigned group, unsigned& style, unsigned& mask)
{
    unsigned bits = 0;
    bool isDefault = false;
    if (!AnnotationStyle::robustnessBits(text, bits, isDefault)) {
        reportError(std::string("Invalid robustness value: ") + text +
                    ".  Should be\none of TRANSIENT, FRAGILE, ROBUST, DEFAULT, or OFF.");
        return 1;
    }
    // The bits for a word cover the line group and the background group alike; masking with the
    // group leaves the other one untouched.
    style = (style & ~group) | (bits & group);
    if (!isDefault) mask |= group;
    return 0;
}

} // namespace

// Returns null for a field past the end of the line, which the readers take as "not given".
const char* AnnotationStyle::field(char** fields, int count, int i)
{
    return i < count && fields ? fields[i] : nullptr;
}

int AnnotationStyle::readFont(Persistence& reader, const char* word, int& font, unsigned& mask)
{
    if (word) reader.Lookup(word, 1, 0);
    // The table decides whether the word is valid; the result of Lookup above is not used. On an
    // unknown or null word, font and mask stay as they were.
    const int index = fontIndex(word);
    if (index < 0) {
        reportError(std::string("Invalid FONT: ") + (word ? word : "") +
                    ".\nShould be one of STANDARD_9_BY_15, STANDARD_8_BY_13, TIMES_ROMAN_10,\n"
                    "TIMES_ROMAN_24, HELVETICA_10, HELVETICA_12, or HELVETICA_18");
        return 1;
    }
    font = index;
    mask |= 0x2;
    return 0;
}

int AnnotationStyle::readBackground(Persistence& reader, char** fields, int count, unsigned char background[4],
                                    unsigned& style, unsigned& mask)
{
    int at = 1;
    if (is(field(fields, count, 1), "COLOR")) {
        // The colour takes up to four fields, whatever they hold.
        at = 2;
        // Passing on the index lets the kind be read from the field after the colour. A line that
        // ends with the colour is complete and leaves the kind alone.
        reader.ConvertFloatColor(background, at);
        mask |= 0x8;
        if (at >= count) return 0;
    }
    return readBackgroundKind(fields, count, at, style, mask);
}

int AnnotationStyle::readMode(Persistence& reader, const char* word, int offValue, int off, int robust)
{
    const int mode = word ? reader.Lookup(word, 1, 0) : -1;
    // The off value is tested first, so it is recognised even if it is negative; any other
    // negative result, including that of a missing word, means robust.
    return mode == offValue ? off : mode < 0 ? robust
                                             : mode;
}

int AnnotationStyle::readCount(Persistence& reader, int fieldCount, bool inHeader, int& count)
{
    if (!inHeader) {
        reportError("N_RECORDS keyword not allowed after LOCAL_ORIGIN line.");
        return 1;
    }
    // A keyword without a number counts as 0 records. On an error, count keeps its old value.
    const int n = fieldCount > 1 ? reader.ConvertIntAt(1) : 0;
    if (n < 0) {
        reportError(formatC("N_RECORDS %d is negative.", n));
        return 1;
    }
    count = n;
    return 0;
}

int AnnotationStyle::fontIndex(const char* word)
{
    // The match is exact, case included; a null word skips the loop and gives -1.
    for (int i = 0; word && i < fontCount; ++i)
        if (std::strcmp(word, fontWords[i]) == 0) return i;
    return -1;
}

void* AnnotationStyle::glutFont(int index)
{
    switch (index) {
    case 0:
        return GLUT_BITMAP_9_BY_15;
    case 1:
        return GLUT_BITMAP_8_BY_13;
    case 2:
        return GLUT_BITMAP_TIMES_ROMAN_10;
    case 3:
        return GLUT_BITMAP_TIMES_ROMAN_24;
    case 5:
        return GLUT_BITMAP_HELVETICA_12;
    case 6:
        return GLUT_BITMAP_HELVETICA_18;
    // Serves index 4 as well as any index out of range, in line with the fallback of the other
    // font functions.
    default:
        return GLUT_BITMAP_HELVETICA_10;
    }
}

const char* AnnotationStyle::fontWord(int index)
{
    return fontWords[index >= 0 && index < fontCount ? index : helvetica10];
}

int AnnotationStyle::captionLineHeight(int index)
{
    return captionHeights[index >= 0 && index < fontCount ? index : helvetica10];
}

int AnnotationStyle::labelHeight(int index)
{
    return labelHeights[index >= 0 && index < fontCount ? index : helvetica10];
}

int AnnotationStyle::textWidth(int index, const std::string& text)
{
    // Before GLUT is initialised its fonts can't be measured, so the width is given as 0.
    if (glutGet(GLUT_INIT_STATE) == 0) return 0;
    // Measures the converted text, not the one passed in; the local string must outlive the
    // pointer handed to GLUT.
    const std::string drawn = fontText(text);
    return glutBitmapLength(glutFont(index), reinterpret_cast<const unsigned char*>(drawn.c_str()));
}

AnnotationStyle::Backdrop AnnotationStyle::backdrop(unsigned style, unsigned passMask)
{
    // The background belongs to a pass only if its robustness shares a bit with the pass mask;
    // with OFF it has no bits and appears in none. At most one of the three flags comes out true.
    const bool active = (passMask & BackgroundRobustness & style) != 0;
    const unsigned kind = style & BackgroundKind;
    return {active && kind == Shadow, active && kind == Box, active && kind == OutlinedBox};
}

AnnotationStyle::Robustness AnnotationStyle::robustnessOfMode(int mode, int off, int transient, int fragile)
{
    // Tested in this order, so where two of the given values coincide the earlier one wins; an
    // unknown mode counts as robust.
    return mode == off ? Off : mode == transient ? Transient
        : mode == fragile                        ? Fragile
                                                 : Robust;
}

// On an unknown or null word it returns false and leaves bits alone. DEFAULT yields the same bits
// as ROBUST, and only isDefault tells them apart.
bool AnnotationStyle::robustnessBits(const char* word, unsigned& bits, bool& isDefault)
{
    isDefault = false;
    if (is(word, "TRANSIENT"))
        bits = TransientBits;
    else if (is(word, "FRAGILE"))
        bits = FragileBits;
    else if (is(word, "ROBUST"))
        bits = RobustBits;
    else if (is(word, "OFF"))
        bits = 0;
    else if (is(word, "DEFAULT")) {
        bits = RobustBits;
        isDefault = true;
    } else
        return false;
    return true;
}

const char* AnnotationStyle::robustnessWord(unsigned style, unsigned group)
{
    // Compares within one group, so the other group's bits don't matter. A combination that
    // matches none of the three reads as OFF.
    const unsigned bits = style & group;
    if (bits == (TransientBits & group)) return "TRANSIENT";
    if (bits == (FragileBits & group)) return "FRAGILE";
    if (bits == (RobustBits & group)) return "ROBUST";
    return "OFF";
}

int AnnotationStyle::readLine(char** fields, int count, unsigned& style, unsigned& mask)
{
    const char* mode = field(fields, count, 1);
    unsigned bits;
    if (is(mode, "ALWAYS"))
        bits = LineAlways;
    else if (is(mode, "AUTO") || is(mode, "DEFAULT"))
        bits = LineAuto;
    else if (is(mode, "OFF"))
        bits = LineOff;
    else {
        reportError("Invalid LINE specification.  Should be\none of ALWAYS, AUTO, DEFAULT, or OFF.");
        return 1;
    }
    // Stored before the robustness word is looked at, so an error there still leaves the new mode
    // in place. A missing mode word is itself an error.
    style = (style & ~LineMode) | bits;
    if (!is(mode, "DEFAULT")) mask |= LineMode;
    if (const char* r = field(fields, count, 2)) return readRobustness(r, LineRobustness, style, mask);
    return 0;
}

// The kind stands at field 1, or further on after a colour, and its robustness follows it
// directly.
int AnnotationStyle::readBackgroundKind(char** fields, int count, int at, unsigned& style, unsigned& mask)
{
    const char* kind = field(fields, count, at);
    unsigned bits;
    if (is(kind, "SHADOW"))
        bits = Shadow;
    else if (is(kind, "BOX") || is(kind, "DEFAULT"))
        bits = Box;
    else if (is(kind, "OUTLINED_BOX"))
        bits = OutlinedBox;
    else if (is(kind, "OFF"))
        bits = 0;
    else {
        reportError("Invalid BACKGROUND specification.  Should be\none of SHADOW, BOX, OUTLINED_BOX, DEFAULT, or OFF.");
        return 1;
    }
    style = (style & ~BackgroundKind) | bits;
    if (!is(kind, "DEFAULT")) mask |= BackgroundKind;
    if (const char* r = field(fields, count, at + 1)) return readRobustness(r, BackgroundRobustness, style, mask);
    return 0;
}

void AnnotationStyle::writeLineAndBackground(std::FILE* file, unsigned style, unsigned mask, const unsigned char background[4])
{
    if (mask & (LineMode | LineRobustness)) {
        // The reader needs a mode word before the robustness, so DEFAULT fills the place when only
        // the latter was given. Read back, "LINE DEFAULT FRAGILE" sets the robustness bits of the
        // mask but not the mode's.
        const char* mode = "DEFAULT";
        if (mask & LineMode) {
            switch (style & LineMode) {
            case LineAlways:
                mode = "ALWAYS";
                break;
            case LineAuto:
                mode = "AUTO";
                break;
            case LineOff:
                mode = "OFF";
                break;
            default:
                break;
            }
        }
        std::fprintf(file, "LINE %s", mode);
        if (mask & LineRobustness) std::fprintf(file, " %s", robustnessWord(style, LineRobustness));
        std::fprintf(file, "\n");
    }
    if (mask & (0x8 | BackgroundKind | BackgroundRobustness)) {
        std::fprintf(file, "BACKGROUND");
        if (mask & 0x8) {
            std::fprintf(file, " COLOR");
            // All four components are written because a kind word follows: with alpha left out,
            // the reader would take that word as part of the colour.
            writeColor(file, background, true);
        }
        const char* kind = "DEFAULT";
        if (mask & BackgroundKind) {
            switch (style & BackgroundKind) {
            case Shadow:
                kind = "SHADOW";
                break;
            case Box:
                kind = "BOX";
                break;
            case OutlinedBox:
                kind = "OUTLINED_BOX";
                break;
            default:
                kind = "OFF";
                break;
            }
        }
        std::fprintf(file, " %s", kind);
        if (mask & BackgroundRobustness) std::fprintf(file, " %s", robustnessWord(style, BackgroundRobustness));
        std::fprintf(file, "\n");
    }
}

void AnnotationStyle::writeColor(std::FILE* file, const unsigned char rgba[4], bool allFour)
{
    // The reader truncates value x 255, so each byte is written half a step
    // up: it reads back as itself.
    for (int i = 0; i < 4; ++i) {
        // An opaque alpha may be left out where nothing follows the colour.
        if (i == 3 && rgba[3] == 255 && !allFour) break;
        // The end values are written as exactly 0 and 1, since half a step above 255 would exceed
        // 1. In between, 128 becomes 0.503922, which times 255 is 128.5 and truncates to 128.
        if (rgba[i] == 0 || rgba[i] == 255)
            std::fprintf(file, " %d", rgba[i] / 255);
        else
            std::fprintf(file, " %s", formatC("%.6g", (rgba[i] + 0.5) / 255.0).c_str());
    }
}

std::string AnnotationStyle::number(double value)
{
    // Tries growing precision until the text parses back to the same value: 0.1 is done with 6
    // digits, 1234567 needs 7. With 17 digits any finite double survives; a NaN equals nothing and
    // also ends there.
    for (int digits = 6; digits < 17; ++digits) {
        std::string text = formatC("%.*g", digits, value);
        if (parseDouble(text.c_str()) == value) return text;
    }
    return formatC("%.17g", value);
}

bool AnnotationStyle::quoted(const std::string& text, std::string& out)
{
    // There is no escape for a quotation mark, so such text is refused and out stays unchanged.
    if (text.find('"') != std::string::npos) return false;
    out = "\"" + text + "\"";
    return true;
}

// Gives one more line than there are newlines: empty text yields one empty line, and "a\n" yields
// "a" and an empty one.
std::vector<std::string> AnnotationStyle::lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}
