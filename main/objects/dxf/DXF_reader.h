#ifndef KYRX_OBJECTS_DXF_DXF_READER_H
#define KYRX_OBJECTS_DXF_DXF_READER_H

#include <cstdio>
#include <map>
#include <string>

class DXF_entity;

/// Reads an ASCII DXF file as pairs of lines: a group code, then its value
/// (the value line's first word; for the texts of codes 1 to 9, such as
/// layer and block names, the whole line without the blanks around it). The reading state is shared by the whole
/// process, so one drawing is read at a time; every drawing, layer, block
/// and entity reads its pairs through it. Also holds the table of the DXF
/// colour numbers 1 to 255.
class DXF_reader {
public:
    /// Longest line read (a longer one fails the read).
    static const std::size_t maxLine = 65536;

    /// Reads the next pair; 0 when read, 1 at the end of the file or when
    /// the code line holds no number or a line is too long (see failure()).
    static int readNext();
    /// True once a read found no pair.
    static bool atEnd() { return ended; }
    /// What ended reading: empty at the end of the file, else a message
    /// naming the line.
    static const std::string& failure() { return failureText; }
    /// The number of lines read from the current file.
    static long lineNumber() { return lines; }
    /// Whether the current pair is a real number (codes 10 to 59 and 210 to
    /// 239) whose value is no finite number or too large for a float.
    static bool valueOutOfRange();
    /// The current value as a real number, as atof reads it (0 for text
    /// that is no number); read once per pair.
    static double realValue();
    /// Entities of the current file left out for such a value.
    static long skippedEntities() { return skipped; }
    /// The inserts read from the current file.
    static long insertsRead() { return inserts; }

    void savePosition();
    void restorePosition();

    /// Called on a (0, type) pair: the entity of a supported type, read, or
    /// null (an unsupported type is reported once per run and passed over).
    /// Leaves the next code-0 pair current.
    static DXF_entity* processEntity();

    /// Starts reading a file: no pair yet, counter-clockwise angles.
    static void begin(std::FILE* file);

    /// The colour of a colour number 1 to 255 (false for any other number).
    static bool colorOf(int number, float rgb[3]);

    static std::FILE*& dxf;
    static int& groupCode;
    static std::string& valueString;
    static std::map<std::string, bool>& warnings;
    /// The file's $ANGDIR: how its drawing program asks for angles. The
    /// angles of the file themselves count counter-clockwise either way.
    static int& clockwise;
    static float red[256];
    static float green[256];
    static float blue[256];

protected:
    long position = 0;
    long positionLine = 0;

private:
    static bool readLine(std::string& line);
    static bool& ended;
    static std::string& failureText;
    static long& lines;
    static long& skipped;
    static long& inserts;
};

#endif
