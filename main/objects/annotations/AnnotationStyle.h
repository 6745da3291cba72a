#ifndef KYRX_OBJECTS_ANNOTATIONS_ANNOTATIONSTYLE_H
#define KYRX_OBJECTS_ANNOTATIONS_ANNOTATIONSTYLE_H

#include <cstdio>
#include <string>
#include <vector>

class Persistence;

/// What captions and labels share of their entries: the style word with its
/// background, line and robustness groups, the set-mask bits of those
/// groups, the seven bitmap font words, and the reading and writing of the
/// "LINE" and "BACKGROUND" lines. Words are compared by their text, so the
/// one set of rules serves both keyword tables.
class AnnotationStyle {
public:
    enum : unsigned {
        BackgroundKind = 0x300,
        Shadow = 0x100,
        Box = 0x200,
        OutlinedBox = 0x300,
        BackgroundRobustness = 0xc00,
        LineMode = 0x3000,
        LineAlways = 0x1000,
        LineAuto = 0x2000,
        LineOff = 0x3000,
        LineRobustness = 0xc000,
        TransientBits = 0x4400,
        FragileBits = 0x8800,
        RobustBits = 0xcc00,
        DefaultStyle = 0xee00,
        LowResPass = 0x4400,
        HighResPass = 0x8800,
    };
    enum Robustness { Off = 0,
                      Transient = 1,
                      Fragile = 2,
                      Robust = 3 };

    static const int fontCount = 7;
    /// The font words in their table order ("STANDARD_9_BY_15" first).
    static const char* const fontWords[fontCount];
    /// The index of a font word; -1 for any other word.
    static int fontIndex(const char* word);
    /// The GLUT bitmap font of an index (HELVETICA_10 outside the seven).
    static void* glutFont(int index);
    /// The font word of an index ("HELVETICA_10" outside the seven).
    static const char* fontWord(int index);
    /// Caption line heights and label text heights, by font index.
    static int captionLineHeight(int index);
    static int labelHeight(int index);
    /// The width in pixels of one line in the font; 0 before the font
    /// library is set up (it ends the process when used without it).
    static int textWidth(int index, const std::string& text);

    /// The background a pass draws: the style's kind where the style's
    /// background robustness takes in the pass, else none.
    struct Backdrop {
        bool shadow, box, outlined;
    };
    static Backdrop backdrop(unsigned style, unsigned passMask);

    /// The robustness of a mode stored as a keyword number of a table.
    static Robustness robustnessOfMode(int mode, int off, int transient, int fragile);
    /// The style bits of a robustness word; false for any other word
    /// (DEFAULT answers the robust bits with isDefault set).
    static bool robustnessBits(const char* word, unsigned& bits, bool& isDefault);
    /// The robustness word of a group's bits in the style word.
    static const char* robustnessWord(unsigned style, unsigned group);

    /// The field at i, or null past the line's fields.
    static const char* field(char** fields, int count, int i);
    /// Reads "FONT" word: 0 with the font set, or 1 with the message (an
    /// unknown word reported first by the reader's keyword look-up).
    static int readFont(Persistence& reader, const char* word, int& font, unsigned& mask);
    /// Reads "BACKGROUND" ["COLOR" r g b [a]] [kind [robustness]].
    static int readBackground(Persistence& reader, char** fields, int count, unsigned char background[4],
                              unsigned& style, unsigned& mask);
    /// The keyword number of a robustness word for a mode: the one "OFF"
    /// of the table, and robust for a missing or unknown word.
    static int readMode(Persistence& reader, const char* word, int offValue, int off, int robust);
    /// Reads "N_RECORDS" n, allowed only in the header: 0, or 1 with the
    /// message.
    static int readCount(Persistence& reader, int fieldCount, bool inHeader, int& count);

    /// Reads "LINE" mode [robustness] from fields[1..]; 0, or 1 with the
    /// message for a bad word.
    static int readLine(char** fields, int count, unsigned& style, unsigned& mask);
    /// Reads "BACKGROUND" kind [robustness] from fields[at..]; the leading
    /// colour has been read by the caller. 0, or 1 with the message.
    static int readBackgroundKind(char** fields, int count, int at, unsigned& style, unsigned& mask);

    /// Writes the "LINE" and "BACKGROUND" lines of what the mask sets.
    static void writeLineAndBackground(std::FILE* file, unsigned style, unsigned mask,
                                       const unsigned char background[4]);
    /// Writes " r g b [a]" as fractions that read back as the same bytes
    /// (alpha only when it is not opaque, or always with allFour).
    static void writeColor(std::FILE* file, const unsigned char rgba[4], bool allFour);
    /// The shortest text of a number that reads back as the same double.
    static std::string number(double value);
    /// A text quoted for a keyword file; false when it holds a double
    /// quote, which no field can carry.
    static bool quoted(const std::string& text, std::string& out);

    /// The lines of a text, split at its newline characters.
    static std::vector<std::string> lines(const std::string& text);
};

#endif
