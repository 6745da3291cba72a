/*
 * Holds what the column data types share: it reads the header lines that say which column or
 * constant gives position, colour, size, text and data attributes, and writes them back. Header
 * lines fill columnSlots and the mode words; convertDataFields then turns the collected DATA lines
 * into repositories, which convertData fills field by field. Writing hands out new column numbers
 * by counting numColumns up, so the order of the header lines fixes the order of the columns. The
 * per-record arrays, the repositories and the selected line are kept in step when records come and
 * go. The rest serves Tcl words, time, picking, the bounding box and table colours.
 */
#include "objects/data/GeoData.h"

#include "engine/clock/SceneClock.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputMediator.h"
#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CLocale.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"

#include <GL/glew.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

const float GeoData::white[3] = {1.0f, 1.0f, 1.0f};

namespace {

// The position of a letter is its index in Object::palette, so the order here must match that
// array.
const char colorCodes[] = "KDGCBEMAPYRW";

// A missing field reads as an empty string, so callers can put the result into messages without a
// test.
std::string field(char** fields, int count, int i)
{
    return i < count && fields && fields[i] ? fields[i] : "";
}

} // namespace

/// The Tcl words every column data object answers.
struct GeoDataWords {
    static constexpr const char* timeAttributeUsage = "timeAttribute name [<attribute> | -]\n"
                                                      "timeAttribute offset [<startingTime> | now]\n"
                                                      "timeAttribute scale [<timeScale>]\n";

    static int trailingSection(GeoData& g, const CommandWords& w) { return getOrSetFloat(w, g.trailingSection, "%f"); }

    static int timeAttribute(GeoData& g, const CommandWords& w)
    {
        const std::string what = w.count() >= 1 ? w[1] : "";
        if (what == "name") {
            if (w.count() >= 2) {
                const std::string attribute = w[2];
                if (!attribute.empty() && attribute[0] == '-') {
                    // A name starting with "-" switches the time attribute off.
                    g.timeAttribute = -1;
                    return w.answer("");
                }
                // Names are looked up among the object's own attributes too, but
                // resetTimeAttribute takes data attributes and gives -1 for the rest, so such a
                // name ends in the error below.
                g.resetTimeAttribute(g.getAttributeIndex(attribute));
                if (g.timeAttribute < 0)
                    return w.error("Invalid timeAttribute " + attribute +
                                   ".  Try using listAttributes to find a valid attribute.");
            }
            return w.answer(g.timeAttribute >= 0 ? g.dataNames[g.timeAttribute] : "");
        }
        if (what == "offset") {
            // With "now" the offset is the present scene time, which makes attributeTime count
            // from 0 at this moment.
            if (w.count() >= 2)
                g.timeAttributeOffset = std::string(w[2]) == "now" ? SceneClock::getKYTime() : w.real(2);
            return w.answer(formatC("%f", g.timeAttributeOffset));
        }
        if (what == "scale") {
            if (w.count() >= 2) g.timeAttributeScale = w.real(2);
            return w.answer(formatC("%f", g.timeAttributeScale));
        }
        return w.error(std::string("Invalid syntax.  Usage:\n") + timeAttributeUsage);
    }

    static const CommandTable<GeoData>& table()
    {
        static const CommandTable<GeoData> words{
            {"trailingSection", 0, -1, "usage: trailingSection [<length>]", trailingSection},
            {"timeAttribute", 1, -1, timeAttributeUsage, timeAttribute, ownCount},
        };
        return words;
    }
};

// The constant is there for its initializer, which enrols the words when the program starts.
[[maybe_unused]] const bool tableListed = enrolWords("GeoData", &GeoDataWords::table);

// A slot of -1 means that no column supplies the value. The colour starts as a constant code, 0x44
// with index 11, as COLOR CONSTANT CODE W would set it. ownAttributeCount keeps the number of
// attributes from before the data attributes are added, and attribute numbers from there on belong
// to the data.
GeoData::GeoData(int slots, const char* fileType, const char* const* table, int fileVersion, int fileRevision)
    : Object(1, 513), hasSizes(false), hasSizesX(false), hasSizesY(false), hasSizesZ(false),
      numDataAttributes(0), numColumnSlots(slots), columnSlots(slots, -1), numRecords(0),
      recordCapacity(0), numColumns(0), sizeScale(1.0f), colorMode(0x44), sizeMode(0), textMode(0),
      highResNext(0), selectedLine(-1), selectedPoint(-1), pickDepth(1), trailingSection(0.0f),
      trailingFirst(0), trailingLast(0), timeAttribute(-1), timeAttributeOffset(0.0),
      timeAttributeScale(1.0), dataAttributesHidden(false), ownAttributeCount(attributeCount)
{
    SetTypeAndVersion(fileType, fileVersion, fileRevision);
    SetKeywordTable(table);
    constantColor[0] = 11.0f;
    constantColor[1] = constantColor[2] = 0.0f;
    pickableWhenSelected = 1;
}

GeoData::~GeoData() = default;

// ---------------------------------------------------------------------------
// Header lines

int GeoData::argumentWord(int i)
{
    // A missing argument is reported here and gives -1, so callers can just return 1.
    if (i >= getNumFields() || !GetFields()[i]) {
        reportError(std::string(GetFields() && GetFields()[0] ? GetFields()[0] : "") + " line without its argument.");
        return -1;
    }
    return Lookup(GetFields()[i], 1, 0);
}

// Files count columns from 1 and the slots from 0: "7" is stored as 6. The field index moves on
// even when the column is refused, so calls in a row take fields in a row. Returns 1 after
// reporting an error.
int GeoData::assignColumn(int& field, int slot, int keyword, int subKeyword)
{
    const int n = ConvertIntAt(field);
    ++field;
    // Until N_COLUMNS is read, numColumns is 0 and there is no upper limit to test, so a column
    // line may come before it.
    if (n >= 1 && (numColumns == 0 || n <= numColumns)) {
        if (slot >= 0 && slot < static_cast<int>(columnSlots.size())) columnSlots[slot] = n - 1;
        return 0;
    }
    std::string where = Keyword(keyword) ? Keyword(keyword) : "";
    if (subKeyword >= 0 && Keyword(subKeyword)) where += std::string(" ") + Keyword(subKeyword);
    reportError(formatC("Invalid column %d in %s.  Must be between 1 and N_COLUMNS (%d).", n, where.c_str(), numColumns));
    return 1;
}

// Returns 0 for a line that was taken in and 1 for one that was refused. Keywords not handled here
// go to Object.
int GeoData::processField(int keyword, char** line)
{
    switch (keyword) {
    case Kw::ReversedXY:
        reportError(std::string(line[0]) + " keyword is not supported because of the alternate syntax available.");
        return 1;
    case Kw::NRecords: {
        const long n = getNumFields() > 1 ? parseLong(line[1]) : 0;
        // The number is tested as a long before it is narrowed to int, so a huge count is refused
        // and does not wrap round.
        if (n < 0 || n > INT_MAX) {
            reportError("Invalid N_RECORDS value " + field(line, getNumFields(), 1) + ".  Must be 0 or more.");
            return 1;
        }
        numRecords = recordCapacity = static_cast<int>(n);
        return 0;
    }
    case Kw::NColumns:
        numColumns = ConvertIntAt(1);
        return 0;
    case Kw::XYZ:
        // XYZ alone means that the first three columns are the coordinates.
        for (int i = 0; i < 3; ++i) columnSlots[i] = i;
        return 0;
    case Kw::XYZColumns: {
        int at = 1;
        for (int i = 0; i < 3; ++i)
            if (assignColumn(at, i, Kw::XYZColumns, -1)) return 1;
        return 0;
    }
    case Kw::Color:
        return colorLine(line);
    case Kw::Size:
        return sizeLine(line);
    case Kw::Text:
        return textLine(line);
    case Kw::Data:
        return dataLine(line);
    default:
        return Object::processField(keyword, line);
    }
}

// Besides the column slots the line sets colorMode, which the drawing and writing code test by its
// bits. In the values used here 0x21 and 0x24 are both RGB and 0x41 and 0x44 both codes; the last
// digit tells a column per point from a constant.
int GeoData::colorLine(char** line)
{
    const int word = argumentWord(1);
    if (word < 0) return 1;
    // A constant colour no float holds leaves the description as it was.
    if (word == Kw::Constant && getNumFields() > 2 && line[2] && Lookup(line[2], 1, 0) == Kw::RGB &&
        refusesHeaderNumbers(3, 3, "a colour"))
        return 0;
    // Each COLOR line replaces the whole colour description.
    for (int slot : {SlotRed, SlotGreen, SlotBlue, SlotValue, SlotS, SlotT}) columnSlots[slot] = -1;
    // Field 0 is the keyword and field 1 the kind, so columns start at 2; assignColumn moves the
    // index on.
    int at = 2;
    switch (word) {
    case Kw::Attribute:
        colorMode = 0x111;
        if (assignColumn(at, SlotValue, Kw::Color, Kw::Attribute)) return 1;
        // AS_HEIGHT makes tableBase add the object's own height to the values before the table is
        // read.
        if (at < getNumFields() && line[at] && std::strcmp(line[at], "AS_HEIGHT") == 0) colorMode |= AsHeightColor;
        return 0;
    case Kw::RGBColumns:
        colorMode = 0x21;
        for (int slot : {SlotRed, SlotGreen, SlotBlue})
            if (assignColumn(at, slot, Kw::Color, Kw::RGBColumns)) return 1;
        return 0;
    case Kw::Code:
        colorMode = 0x41;
        return assignColumn(at, SlotValue, Kw::Color, Kw::Code);
    case Kw::Texture:
        colorMode = 0x80;
        return 0;
    case Kw::TextureColumns:
        colorMode = 0x81;
        if (assignColumn(at, SlotS, Kw::Color, Kw::TextureColumns)) return 1;
        // The second texture column is optional. Without it the points have one texture
        // coordinate.
        if (at < getNumFields() && line[at]) {
            if (assignColumn(at, SlotT, Kw::Color, Kw::TextureColumns)) return 1;
            colorMode |= SecondTexture;
        }
        return 0;
    case Kw::PerRecord: {
        const int kind = argumentWord(2);
        if (kind < 0) return 1;
        // No column is assigned here, because a colour per record does not come from the point
        // lines.
        colorMode = PerRecordColor;
        if (kind == Kw::Attribute)
            colorMode |= 0x110;
        else if (kind == Kw::RGBColumns)
            colorMode |= RGBColor;
        else if (kind == Kw::Code)
            colorMode |= CodeColor;
        else {
            reportError("Invalid COLOR PER_RECORD argument: " + std::string(line[2]) +
                        ".  Must be ATTRIBUTE, RGB_COLUMNS, or CODE.");
            return 1;
        }
        return 0;
    }
    case Kw::Constant: {
        const int kind = argumentWord(2);
        if (kind < 0) return 1;
        if (kind == Kw::Code) {
            colorMode = 0x44;
            const std::string letter = field(line, getNumFields(), 3);
            // The code is kept as a palette index in the first element of the array that otherwise
            // holds red, green and blue; the RGB bit of colorMode tells which it is. A missing
            // letter counts as P, index 8.
            constantColor[0] = static_cast<float>(convertColorCode(letter.empty() ? 'P' : letter[0]));
        } else if (kind == Kw::RGB) {
            colorMode = 0x24;
            for (int i = 0; i < 3; ++i) constantColor[i] = ConvertFloatAt(3 + i);
        } else {
            reportError("Invalid COLOR CONSTANT argument: " + std::string(line[2]) + ".  Must be RGB or CODE.");
            return 1;
        }
        return 0;
    }
    default:
        reportError("Invalid COLOR argument: " + std::string(line[1]) +
                    ".  Must be ATTRIBUTE, RGB_COLUMNS, CODE, TEXTURE, TEXTURE_COLUMNS or PER_RECORD.");
        return 1;
    }
}

namespace {

// The field of a SIZE line (of count fields) that holds its scale: the one
// after CONSTANT, the one after the column of COLUMN, the one that K stands
// for in COLUMNS; -1 for none.
int sizeScaleField(char** line, int count, int word)
{
    if (word == GeoData::Kw::Constant) return 2;
    if (word == GeoData::Kw::Column) return 3;
    if (word != GeoData::Kw::Columns || count < 3 || !line[2]) return -1;
    // Letters and fields run side by side from field 3. In "SIZE COLUMNS XYK 4 5 2.0" K is the
    // third letter, so its scale is field 5. A K after the fifth letter gives -1, since sizeLine
    // reads no more than five.
    const char* k = std::strchr(line[2], 'K');
    return k && k - line[2] < 5 ? 3 + static_cast<int>(k - line[2]) : -1;
}

} // namespace

// The line fills the size slots and the hasSizes flags; the flags later decide which size arrays
// allocateRecordArrays makes. The scale is tested before anything is cleared, so a refused line
// changes nothing.
int GeoData::sizeLine(char** line)
{
    const int word = argumentWord(1);
    if (word < 0) return 1;
    // A scale no float holds leaves the description as it was.
    if (refusesHeaderNumbers(sizeScaleField(line, getNumFields(), word), 1, "a size")) return 0;
    // Each SIZE line replaces the whole size description.
    for (int slot : {SlotSize, SlotSizeX, SlotSizeY, SlotSizeZ}) columnSlots[slot] = -1;
    hasSizes = hasSizesX = hasSizesY = hasSizesZ = false;
    int at = 2;
    switch (word) {
    case Kw::Constant:
        sizeMode = SizeConstant;
        sizeScale = ConvertFloatAt(2);
        return 0;
    case Kw::Column:
        sizeMode = SizeColumn;
        hasSizes = true;
        if (assignColumn(at, SlotSize, Kw::Size, Kw::Column)) return 1;
        // Without a scale in the line the earlier sizeScale stays.
        if (at < getNumFields() && line[at]) sizeScale = ConvertFloatAt(at);
        return 0;
    case Kw::PerRecord:
        sizeMode = SizePerRecord;
        hasSizes = true;
        return 0;
    case Kw::Columns: {
        sizeMode = SizeColumns;
        const std::string letters = field(line, getNumFields(), 2);
        at = 3;
        // The letters say what the fields from 3 on mean, in the same order: X, Y and Z a size
        // column for that axis, C a common size column, K the scale.
        for (std::size_t k = 0; k < letters.size() && k < 5; ++k) {
            switch (letters[k]) {
            case 'X':
                hasSizesX = true;
                if (assignColumn(at, SlotSizeX, Kw::Size, Kw::Columns)) return 1;
                break;
            case 'Y':
                hasSizesY = true;
                if (assignColumn(at, SlotSizeY, Kw::Size, Kw::Columns)) return 1;
                break;
            case 'Z':
                hasSizesZ = true;
                if (assignColumn(at, SlotSizeZ, Kw::Size, Kw::Columns)) return 1;
                break;
            case 'C':
                hasSizes = true;
                // C adds the bit of a common size column, and the mode then says both.
                sizeMode |= SizeColumn;
                if (assignColumn(at, SlotSize, Kw::Size, Kw::Columns)) return 1;
                break;
            case 'K':
                sizeScale = ConvertFloat(at);
                break;
            default:
                reportError(std::string("Invalid SIZE dimension: ") + letters[k] + ".  Must be X, Y, or Z.");
                return 1;
            }
        }
        return 0;
    }
    default:
        reportError("Invalid SIZE argument: " + std::string(line[1]) + ".  Must be CONSTANT, COLUMN, or PER_RECORD.");
        return 1;
    }
}

int GeoData::textLine(char** line)
{
    const int word = argumentWord(1);
    if (word < 0) return 1;
    // The slot is cleared first, so NONE and PER_RECORD leave no text column behind.
    columnSlots[SlotText] = -1;
    int at = 2;
    switch (word) {
    case Kw::Column:
        textMode = 1;
        return assignColumn(at, SlotText, Kw::Text, Kw::Column);
    case Kw::PerRecord:
        textMode = 2;
        return 0;
    case Kw::None:
        textMode = 0;
        return 0;
    default:
        reportError("Invalid TEXT argument: " + std::string(line[1]) + ".  Must be NONE, COLUMN, or PER_RECORD.");
        return 1;
    }
}

// DATA lines add up, one attribute for each, unlike COLOR and SIZE lines, where a later one
// replaces the earlier. The definitions wait in dataDefinitions until convertDataFields is called.
int GeoData::dataLine(char** line)
{
    const int word = argumentWord(1);
    if (word < 0) return 1;
    DataDefinition definition;
    int at = 2;
    if (word == Kw::Column) {
        definition.kind = 1;
        if (assignColumn(at, SlotData, Kw::Data, Kw::Column)) return 1;
        // SlotData is just a carrier from assignColumn to the definition; the next DATA COLUMN
        // line overwrites it.
        definition.column = columnSlots[SlotData];
    } else if (word == Kw::PerRecord) {
        definition.kind = 2;
    } else {
        reportError("Invalid DATA argument: " + std::string(line[1]) + ".  Must be COLUMN or PER_RECORD.");
        return 1;
    }
    if (at >= getNumFields() || !line[at]) {
        reportError("Missing name for DATA line.");
        return 1;
    }
    definition.name = line[at++];
    // The type word is optional; without one convertDataFields makes a number attribute.
    if (at < getNumFields() && line[at]) definition.typeKeyword = Lookup(line[at], 1, 0);
    dataDefinitions.push_back(definition);
    ++numDataAttributes;
    return 0;
}

// ---------------------------------------------------------------------------
// Writer

std::string GeoData::numberText(float value)
{
    // The short form is kept if it reads back as the same float. A third prints as 0.333333, which
    // does not, so nine digits are written: 0.333333343. Nine are enough for a float to survive
    // the round trip.
    std::string text = formatC("%g", static_cast<double>(value));
    if (static_cast<float>(parseDouble(text.c_str())) != value) text = formatC("%.9g", static_cast<double>(value));
    return text;
}

std::string GeoData::numberText(double value)
{
    std::string text = formatC("%g", value);
    // For a double, 17 digits are enough to read back the same value.
    if (parseDouble(text.c_str()) != value) text = formatC("%.17g", value);
    return text;
}

bool GeoData::quotedText(const std::string& text, std::string& out)
{
    // The text is written between quotes with no escape, so one that holds a quote is refused and
    // out stays as it was.
    if (text.find('"') != std::string::npos) return false;
    out = "\"" + text + "\"";
    return true;
}

int GeoData::refuseText(int record)
{
    reportError(formatC("The text of record %d holds a double quote, which the file cannot hold: ", record) +
                GetLabel() + " not saved.");
    // The result is the error value of the writers, so a caller can return it directly.
    return 1;
}

// Tells which colour fields a point line must carry. The tests must agree with those of
// writeColorLine, or the points would hold other columns than the header announces.
GeoData::SavedColour GeoData::savedColour() const
{
    if (colorMode & PerRecordColor) return SavedColour::None;
    if ((colorMode & ConstantColor) && (colorMode & (RGBColor | CodeColor))) return SavedColour::None;
    if (colorMode & AttributeColor) {
        const int value = columnSlots[SlotValue];
        // A colour value taken from a coordinate column is already in the line and needs no column
        // of its own.
        const bool isCoordinate = value >= 0 && (value == columnSlots[SlotX] || value == columnSlots[SlotY] || value == columnSlots[SlotZ]);
        return isCoordinate ? SavedColour::None : SavedColour::Value;
    }
    if (colorMode & CodeColor) return SavedColour::Code;
    if (colorMode & RGBColor) return SavedColour::RGB;
    if ((colorMode & TextureColor) && (colorMode & PerPointColor))
        return (colorMode & SecondTexture) ? SavedColour::TextureST : SavedColour::Texture;
    return SavedColour::None;
}

// Writes the colour description and counts numColumns up for the columns it announces. After the
// three coordinates, RGB takes 4, 5 and 6 and leaves numColumns at 6.
void GeoData::writeColorLine(std::FILE* file)
{
    std::fputs("COLOR ", file);
    if (colorMode & PerRecordColor) {
        if (colorMode & AttributeColor)
            std::fputs("PER_RECORD ATTRIBUTE", file);
        else if (colorMode & RGBColor)
            std::fputs("PER_RECORD RGB_COLUMNS", file);
        else
            std::fputs("PER_RECORD CODE", file);
    } else if ((colorMode & ConstantColor) && (colorMode & (RGBColor | CodeColor))) {
        if (colorMode & RGBColor)
            std::fprintf(file, "CONSTANT RGB %s %s %s", numberText(constantColor[0]).c_str(),
                         numberText(constantColor[1]).c_str(), numberText(constantColor[2]).c_str());
        else
            std::fprintf(file, "CONSTANT CODE %c", convertColorCode(static_cast<int>(constantColor[0])));
    } else if (colorMode & AttributeColor) {
        int column;
        const int value = columnSlots[SlotValue];
        // Coordinates are written as columns 1 to 3 wherever they stood when read, so a value that
        // shares their slot gets that fixed number. Another value gets the next free column.
        if (value >= 0 && value == columnSlots[SlotZ])
            column = 3;
        else if (value >= 0 && value == columnSlots[SlotY])
            column = 2;
        else if (value >= 0 && value == columnSlots[SlotX])
            column = 1;
        else
            column = ++numColumns;
        std::fprintf(file, "ATTRIBUTE %d%s", column, (colorMode & AsHeightColor) ? " AS_HEIGHT" : "");
    } else if (colorMode & CodeColor) {
        std::fprintf(file, "CODE %d", ++numColumns);
    } else if (colorMode & RGBColor) {
        std::fprintf(file, "RGB_COLUMNS %d %d %d", numColumns + 1, numColumns + 2, numColumns + 3);
        numColumns += 3;
    } else if (colorMode & TextureColor) {
        if (colorMode & PerPointColor) {
            std::fprintf(file, "TEXTURE_COLUMNS %d", ++numColumns);
            if (colorMode & SecondTexture) std::fprintf(file, " %d", ++numColumns);
        } else {
            std::fputs("TEXTURE", file);
        }
    } else {
        reportError("Don't know how to save color information properly!");
        std::fputs("CONSTANT CODE P", file);
    }
    std::fputs("\n", file);
}

void GeoData::writeSizeLine(std::FILE* file)
{
    std::fputs("SIZE ", file);
    if (sizeMode == 8 || sizeMode == 9) {
        std::string letters, columns;
        // X, Y, Z and C are named in the order of their columns, with K last. After three
        // coordinates, sizes for X and Y and a scale of 2 give "COLUMNS XYK 4 5 2". The letter is
        // picked by slot distance, so the slots for X, Y and Z must stay consecutive.
        for (int slot : {SlotSizeX, SlotSizeY, SlotSizeZ, SlotSize})
            if (columnSlots[slot] >= 0) {
                letters += "XYZC"[slot == SlotSize ? 3 : slot - SlotSizeX];
                columns += " " + std::to_string(++numColumns);
            }
        std::fprintf(file, "COLUMNS %sK%s %s", letters.c_str(), columns.c_str(), numberText(sizeScale).c_str());
    } else if (sizeMode == SizeColumn) {
        const int column = ++numColumns;
        std::fprintf(file, "COLUMN %d %s", column, numberText(sizeScale).c_str());
    } else if (sizeMode == SizePerRecord) {
        std::fputs("PER_RECORD", file);
    } else {
        if (sizeMode != SizeConstant) reportError("Don't know how to save size information properly!");
        std::fprintf(file, "CONSTANT %s", numberText(sizeScale).c_str());
    }
    std::fputs("\n", file);
}

// Writes the header from XYZ to N_COLUMNS and hands over to Object; 1 means not saved. Columns are
// numbered in the order coordinates, colour, size, text, data, and point lines must follow it. XYZ
// names columns 1 to 3, so numColumns has to be 0 on entry for the later numbers to fit.
int GeoData::writeTo(std::FILE* file)
{
    // Keeps the decimal point a point while writing, whatever locale the program runs in.
    CLocaleScope scope;
    std::fputs("XYZ\n", file);
    numColumns += 3;
    writeColorLine(file);
    writeSizeLine(file);
    if (textMode == 1)
        std::fprintf(file, "TEXT COLUMN %d\n", ++numColumns);
    else if (textMode == 2)
        std::fputs("TEXT PER_RECORD\n", file);
    else
        std::fputs("TEXT NONE\n", file);
    for (int i = 0; i < visibleDataAttributes(); ++i) {
        const DataRepository& r = dataRepository[i];
        std::string name;
        if (!quotedText(dataNames[i], name)) {
            reportError("The name of data attribute " + dataNames[i] + " holds a double quote: " + GetLabel() + " not saved.");
            return 1;
        }
        if (r.kind == 1)
            std::fprintf(file, "DATA COLUMN %d %s %s\n", ++numColumns, name.c_str(), r.isNumber() ? "AS_NUMBER" : "AS_STRING");
        else
            std::fprintf(file, "DATA PER_RECORD %s %s\n", name.c_str(), r.isNumber() ? "AS_NUMBER" : "AS_STRING");
    }
    // The total is known once the other lines have taken their columns, so it comes last. Reading
    // copes with that, because assignColumn tests no upper limit while numColumns is 0.
    std::fprintf(file, "N_COLUMNS %d\n", numColumns);
    if (numColumns > Persistence::maxFields) {
        reportError(formatC("%s would need %d columns, more than a line may hold (%d): not saved.", GetLabel().c_str(),
                            numColumns, Persistence::maxFields));
        return 1;
    }
    return Object::writeTo(file);
}

// Builds a table of the shared words, then the type's words, then an empty string as the end mark.
// Keyword numbers are positions in it, so the shared list must match the order of Kw, and a type
// numbers its own words from Kw::TypeWords, as DataTriangles::Tw does.
const char* const* GeoData::makeKeywordTable(std::initializer_list<const char*> typeWords)
{
    static const char* const shared[] = {
        "PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY", "DEGRADATION", "ON", "OFF", "N_RECORDS",
        "N_COLUMNS", "XYZ", "XYZ_COLUMNS", "COLOR", "SIZE", "TEXT", "DATA", "AS_NUMBER", "AS_STRING",
        "AS_EXPONENTIAL", "AS_OFFSET", "DIFFERENTIATE", "DOUBLE_DIFFERENTIATE", "NEW", "ATTRIBUTE", "AS_HEIGHT",
        "RGB_COLUMNS", "CODE", "TEXTURE", "TEXTURE_COLUMNS", "RGB", "COLUMN", "COLUMNS", "PER_RECORD", "CONSTANT",
        "NONE", "FRAGILE", "TRANSIENT", "NTH"};
    // The returned pointers stay valid for the rest of the run: the deque is static, and adding a
    // table at its end does not move the earlier ones.
    static std::deque<std::vector<const char*>> tables;
    tables.emplace_back(std::begin(shared), std::end(shared));
    tables.back().insert(tables.back().end(), typeWords.begin(), typeWords.end());
    tables.back().push_back("");
    return tables.back().data();
}

// ---------------------------------------------------------------------------
// Colour codes

int GeoData::convertColorCode(char letter)
{
    for (int i = 0; i < 12; ++i)
        if (colorCodes[i] == letter) return i;
    // An unknown letter becomes 8, which is P; the opposite conversion likewise turns an index out
    // of range into P.
    return 8;
}

char GeoData::convertColorCode(int index)
{
    return index >= 0 && index < 12 ? colorCodes[index] : 'P';
}

int GeoData::convertRGBToColorCode(const float* rgb)
{
    if (!rgb) return -1;
    // The red part chooses which half of the palette is searched, 0 to 5 or 6 to 11. Colours must
    // match exactly; a colour that is not in that half gives -1.
    const int from = rgb[0] >= Object::palette[6][0] ? 6 : 0;
    for (int i = from; i < from + 6; ++i)
        if (rgb[0] == Object::palette[i][0] && rgb[1] == Object::palette[i][1] && rgb[2] == Object::palette[i][2])
            return i;
    return -1;
}

const float* GeoData::constantRGB() const
{
    if (colorMode & RGBColor) return constantColor;
    int index = static_cast<int>(constantColor[0]);
    // An index outside the palette falls back to 8, the same P that the letter conversion uses.
    if (index < 0 || index > 11) index = 8;
    return Object::palette[index];
}

// ---------------------------------------------------------------------------
// Data attributes and records

void GeoData::convertDataFields()
{
    // Replaces the repositories by new ones made from the DATA lines read so far. numRecords must
    // be final by now, because the stores are sized by it.
    dataRepository.clear();
    dataNames.clear();
    for (const DataDefinition& d : dataDefinitions) {
        DataRepository r;
        r.kind = d.kind;
        r.column = d.column;
        // The low byte is the lasting type, 3 for text and 2 for numbers. The higher bits are
        // notes for reading, such as 0x1000 and 0x2000, which convertData acts on;
        // clearReadingFlags drops them.
        switch (d.typeKeyword) {
        case Kw::AsString:
            r.type = 3;
            break;
        case Kw::AsExponential:
            r.type = 0x1002;
            break;
        case Kw::AsOffset:
            r.type = 0x2002;
            break;
        case Kw::Differentiate:
            r.type = 0x4002;
            break;
        case Kw::DoubleDifferentiate:
            r.type = 0x8002;
            break;
        default:
            r.type = 2;
            break;
        }
        const DataColumn::Kind kind = r.isNumber() ? DataColumn::Number : DataColumn::Text;
        // There are two layouts. With perRecordStore one column holds an entry for each record;
        // otherwise each record has a column of its own with an entry for each point, which starts
        // empty.
        r.perRecordStore = pickDepth == 1 || r.kind == 2;
        if (r.perRecordStore)
            r.store.assign(1, DataColumn(kind, numRecords));
        else
            r.store.assign(numRecords, DataColumn(kind, 0));
        dataRepository.push_back(std::move(r));
        dataNames.push_back(d.name);
    }
    // The definitions are used up here, so they do not turn up again when another header is read.
    dataDefinitions.clear();
    numDataAttributes = static_cast<int>(dataRepository.size());
    // Data attributes are numbered after the object's own, and hidden ones are not counted.
    attributeCount = ownAttributeCount + visibleDataAttributes();
}

void GeoData::convertData(char** line, DataRepository& repository, int record, int point, int at)
{
    // record picks the column and point the entry in it. In a store with a single column the
    // record number therefore goes in as point, with record 0.
    if (record < 0 || record >= static_cast<int>(repository.store.size())) return;
    DataColumn& column = repository.store[record];
    // A field that is not in the line is read like an empty one.
    const char* text = at >= 0 && at < getNumFields() && line ? line[at] : nullptr;
    if ((repository.type & 0xff) == 3) {
        column.setText(point, text ? text : "");
    } else if (repository.type & 0x1000) {
        // Divided by the natural logarithm of 2 this is the base 2 logarithm, so 8 is stored as 3.
        column.setNumber(point, static_cast<float>(std::log(parseDouble(text ? text : "")) / 0.6931471805599453));
    } else if (repository.type & 0x2000) {
        // Offsets add to the entry before, and "=" starts afresh: "=100", "2", "3" are stored as
        // 100, 102, 105. Points must be converted in rising order, since the previous entry has to
        // be there.
        if (text && text[0] == '=')
            column.setNumber(point, static_cast<float>(parseDouble(text + 1)));
        else
            column.setNumber(point, static_cast<float>(parseDouble(text ? text : "")) + (point > 0 ? column.number(point - 1) : 0.0f));
    } else {
        column.setNumber(point, static_cast<float>(parseDouble(text ? text : "")));
    }
}

void GeoData::clearReadingFlags()
{
    // Once the file is read, values set later must be stored as given, with no logarithm or
    // running sum.
    for (DataRepository& r : dataRepository) r.type &= 0xff;
}

void GeoData::checkFloatField(int column, const char* what, UnfitField& unfit, int skip)
{
    // The first misfit is kept, as what is set from then on; a missing column or field is no
    // misfit.
    if (unfit.what || column < 0 || column >= getNumFields() || !GetFields()[column]) return;
    const char* word = GetFields()[column];
    // skip passes over leading characters that are not part of the number, such as the "=" of an
    // offset.
    if (static_cast<std::size_t>(skip) > std::strlen(word) || !unfitForFloat(word + skip)) return;
    unfit.word = word;
    unfit.line = lineOfLastRead();
    unfit.what = what;
}

bool GeoData::checkLineLength(UnfitField& unfit)
{
    if (!lastLineCut()) return false;
    // It says more than a field found before it: the records after it go too.
    unfit = UnfitField();
    unfit.line = lineOfLastRead();
    unfit.what = "a line";
    unfit.cut = true;
    return true;
}

// Tests the fields of a point line that will be stored as floats. Slots of -1 fall through
// checkFloatField, so the whole list can be run through whatever the header chose.
void GeoData::checkPointLine(UnfitField& unfit)
{
    if (checkLineLength(unfit)) return;
    for (int slot : {SlotX, SlotY, SlotZ}) checkFloatField(columnSlots[slot], "a coordinate", unfit);
    for (int slot : {SlotRed, SlotGreen, SlotBlue}) checkFloatField(columnSlots[slot], "a colour", unfit);
    // With colour codes this column holds a letter and not a number.
    if (!(colorMode & CodeColor)) checkFloatField(columnSlots[SlotValue], "a value", unfit);
    for (int slot : {SlotSize, SlotSizeX, SlotSizeY, SlotSizeZ}) checkFloatField(columnSlots[slot], "a size", unfit);
    for (int slot : {SlotS, SlotT}) checkFloatField(columnSlots[slot], "a value", unfit);
    for (const DataRepository& r : dataRepository) {
        // Passed over are attributes given per record, which are not in this line, texts, and
        // values stored as a logarithm, where a number too big for a float still has a small one.
        if (r.kind != 1 || !r.isNumber() || (r.type & 0x1000)) continue;
        const char* word = r.column >= 0 && r.column < getNumFields() ? GetFields()[r.column] : nullptr;
        checkFloatField(r.column, "a value", unfit, (r.type & 0x2000) && word && word[0] == '=' ? 1 : 0);
    }
}

void GeoData::reportRecordLeftOut(int record, const UnfitField& unfit)
{
    if (unfit.cut)
        reportError(formatC("%s: record %d of %s, line %d is longer than %d characters; the record and those after it "
                            "are left out.",
                            getClassName().c_str(), record + 1, leafName().c_str(), unfit.line, lineLength - 1));
    else
        reportError(unfitNumberMessage(getClassName(), "record", record + 1, leafName(), unfit.line, unfit.word, unfit.what));
}

void GeoData::allocateRecordArrays()
{
    // Records start with size 1, so one whose size is not read is drawn at the plain scale.
    if (hasSizes) sizes.assign(numRecords, 1.0f);
    if (hasSizesX) sizesX.assign(numRecords, 1.0f);
    if (hasSizesY) sizesY.assign(numRecords, 1.0f);
    if (hasSizesZ) sizesZ.assign(numRecords, 1.0f);
    if (hasTexts()) texts.assign(numRecords, std::string());
}

// An upper estimate of the records still to come, from the bytes left and the smallest size of
// one. With 100 bytes left and 8 for each record it gives 13, the 1 added covering the part lost
// in dividing. LONG_MAX stands for no known limit.
long GeoData::recordsLeftInFile(int bytesPerRecord) const
{
    std::FILE* readFile = GetReadFile();
    if (!readFile) return LONG_MAX;
    struct stat st;
    if (fstat(fileno(readFile), &st) != 0) return LONG_MAX;
    const long at = std::ftell(readFile);
    const long left = static_cast<long>(st.st_size) - (at > 0 ? at : 0);
    return left > 0 ? left / bytesPerRecord + 1 : 0;
}

// Reads the point count from a NEW line; 0 tells the caller to stop reading, and the reason has
// been reported. kept is the number of records read so far and is used in the messages.
int GeoData::recordPointCount(char** f, int kept)
{
    if (!f) {
        reportError(formatC("Short file.  Truncated number of records to %d", kept));
        return 0;
    }
    if (std::strcmp(f[0], "NEW") != 0) {
        reportError("Expected NEW, but got " + std::string(f[0]) + formatC(".  Truncated number of records to %d", kept));
        return 0;
    }
    const char* countText = getNumFields() > 1 ? f[1] : "";
    const long count = parseLong(countText);
    if (count <= 0 || count > INT_MAX) {
        reportError("Expected a number of points for the current record, but got a nonsense value of " +
                    std::string(countText) + formatC(".  Truncated number of records to %d", kept));
        return 0;
    }
    // The count is held down to what the file can still contain, so a wrong number does not lead
    // to a huge allocation.
    return static_cast<int>(std::min<long>(count, recordsLeftInFile()));
}

// Opens a place for a record in every per-record array and store. An index past the end also
// creates the records between: index 5 in a set of 3 gives 6 records, with the new ones filled
// with defaults.
void GeoData::insertRecord(unsigned index)
{
    const int n = numRecords;
    const int at = static_cast<int>(index) < n ? static_cast<int>(index) : n;
    const int count = static_cast<int>(index) < n ? n + 1 : static_cast<int>(index) + 1;
    auto open = [&](std::vector<float>& v, bool used) {
        if (!used) return;
        // The array is brought to the old record count first, so that the insert position exists
        // even if it was shorter.
        v.resize(n, 1.0f);
        v.insert(v.begin() + at, 1.0f);
        v.resize(count, 1.0f);
    };
    open(sizes, hasSizes);
    open(sizesX, hasSizesX);
    open(sizesY, hasSizesY);
    open(sizesZ, hasSizesZ);
    if (hasTexts()) {
        texts.resize(n);
        texts.insert(texts.begin() + at, std::string());
        texts.resize(count);
    }
    for (DataRepository& r : dataRepository) {
        const DataColumn::Kind kind = r.isNumber() ? DataColumn::Number : DataColumn::Text;
        if (r.perRecordStore) {
            // In the shared column a record is one position; in the other layout it is a whole
            // column, added with two entries.
            if (r.store.empty()) r.store.assign(1, DataColumn(kind, n));
            r.store[0].resize(n);
            r.store[0].insertPosition(static_cast<int>(index));
        } else {
            r.store.resize(n, DataColumn(kind, 2));
            r.store.insert(r.store.begin() + at, DataColumn(kind, 2));
            r.store.resize(count, DataColumn(kind, 2));
        }
    }
    // A selected record behind the new one moves on, and the selection goes with it.
    if (static_cast<int>(index) <= selectedLine) ++selectedLine;
    numRecords = count;
    if (recordCapacity < count) recordCapacity = count;
}

// Takes the record out of the same arrays that insertRecord extends; an index out of range does
// nothing. Arrays too short to hold the record are left alone, as unused ones are empty.
void GeoData::deleteRecord(unsigned index)
{
    const int at = static_cast<int>(index);
    if (at < 0 || at >= numRecords) return;
    auto close = [at](std::vector<float>& v) {
        if (at < static_cast<int>(v.size())) v.erase(v.begin() + at);
    };
    close(sizes);
    close(sizesX);
    close(sizesY);
    close(sizesZ);
    if (at < static_cast<int>(texts.size())) texts.erase(texts.begin() + at);
    for (DataRepository& r : dataRepository) {
        if (r.perRecordStore) {
            if (!r.store.empty()) r.store[0].deletePosition(at);
        } else if (at < static_cast<int>(r.store.size())) {
            r.store.erase(r.store.begin() + at);
        }
    }
    // Deleting the selected record ends the selection; deleting one before it shifts the selection
    // down.
    if (selectedLine == at)
        selectedLine = -1;
    else if (selectedLine > at)
        --selectedLine;
    --numRecords;
}

// order is a list of keyword numbers ended by a negative one. The number of DATA stands for the
// names of the visible data attributes, put in at that place.
void GeoData::setIndexedAttributeOrdering(unsigned& count, std::vector<std::string>& names, const int* order)
{
    names.clear();
    for (const int* k = order; k && *k >= 0; ++k) {
        if (*k == Kw::Data) {
            for (int i = 0; i < visibleDataAttributes(); ++i) names.push_back(dataNames[i]);
        } else {
            names.push_back(Keyword(*k) ? Keyword(*k) : "");
        }
    }
    count = static_cast<unsigned>(names.size());
}

int GeoData::getAttributeIndex(std::string name)
{
    // The object's own names are searched first and hide a data attribute of the same name. With 5
    // own attributes the third data attribute has number 7.
    for (int i = 0; i < ownAttributeCount && attributeNames; ++i)
        if (attributeNames[i] && name == attributeNames[i]) return i;
    for (int i = 0; i < visibleDataAttributes(); ++i)
        if (dataNames[i] == name) return ownAttributeCount + i;
    return -1;
}

std::string GeoData::getAttributeName(int index)
{
    if (index >= 0 && index < ownAttributeCount) return Object::getAttributeName(index);
    const int k = index - ownAttributeCount;
    if (k >= 0 && k < visibleDataAttributes()) return dataNames[k];
    return std::string();
}

void GeoData::resetTimeAttribute(int index)
{
    const int k = index - ownAttributeCount;
    // timeAttribute counts within the data attributes, not from the start of the full list; a
    // number outside them switches it off.
    timeAttribute = index >= ownAttributeCount && k < visibleDataAttributes() ? k : -1;
}

int GeoData::getColumnSlot(int slot) const
{
    return slot >= 0 && slot < static_cast<int>(columnSlots.size()) ? columnSlots[slot] : -1;
}

const GeoData::DataRepository* GeoData::getDataRepository(int i) const
{
    return i >= 0 && i < static_cast<int>(dataRepository.size()) ? &dataRepository[i] : nullptr;
}

// ---------------------------------------------------------------------------
// Time

double GeoData::attributeTime() const
{
    // A scale of 0 counts as 1 to avoid dividing by it. At clock time 110, offset 100 and scale 2
    // the attribute time is 5.
    const double scale = timeAttributeScale != 0.0 ? timeAttributeScale : 1.0;
    return (SceneClock::getKYTime() - timeAttributeOffset) / scale;
}

// Moves the two ends of the trailing section to the present time, for values that rise. The walk
// starts from the last indexes, so a small step in time costs few comparisons. For 0, 10, 20, 30,
// 40 at time 25 with a section of 10, first ends at 1 (10, not after 15) and last at 3 (30, the
// first after 25).
void GeoData::moveTrailingIndexes(const float* values, int n)
{
    if (!values || n <= 0) {
        trailingFirst = trailingLast = 0;
        return;
    }
    const float t = static_cast<float>(attributeTime());
    const float t0 = t - trailingSection;
    // The data may have become shorter since the last call, so the old indexes are brought back
    // into range before they are used.
    trailingFirst = std::max(0, std::min(trailingFirst, n - 1));
    trailingLast = std::max(0, std::min(trailingLast, n - 1));
    while (trailingFirst < n - 1 && values[trailingFirst] < t0) ++trailingFirst;
    while (trailingFirst > 0 && values[trailingFirst] > t0) --trailingFirst;
    while (trailingLast > 0 && values[trailingLast] > t) --trailingLast;
    while (trailingLast < n - 1 && values[trailingLast] <= t) ++trailingLast;
}

// ---------------------------------------------------------------------------
// Tcl, picking and the scene

bool GeoData::initCountAllowed(const CommandWords& w, int count)
{
    if (count <= maxInitRecords) return true;
    w.error("init: a data set is made with at most " + std::to_string(maxInitRecords) + " records, not " + w[1]);
    return false;
}

int GeoData::refuseWord(const CommandWords& w, const std::string& why) { return w.error(std::string(w[0]) + ": " + why); }

int GeoData::noRecord(const CommandWords& w, const char* noun, int count)
{
    return refuseWord(w, std::string("no ") + noun + " " + w[1] + "; the set has " + std::to_string(count));
}

int GeoData::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The shared words are tried first, and those not found go to Object. code holds the result of
    // a word that was found.
    if (GeoDataWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int GeoData::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, GeoDataWords::table().list().c_str(), (char*)nullptr);
    return Object::list(interp);
}

// names[0] is the number of names that follow; names[1] is the record and names[2] the point.
// Action 1 on an object not yet selected selects it and ends here, while action 2 sets the picked
// record and point and then goes on to Object.
int GeoData::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    const unsigned n = names ? names[0] : 0;
    if (action == 1 && !selected) {
        setSelectedObject(this, 0);
        if (editable) {
            // In a set with a pick depth of 1 this first selection leaves the line at -1.
            selectedLine = pickDepth > 1 && n >= 1 ? static_cast<int>(names[1]) : -1;
            selectedPoint = n >= 2 ? static_cast<int>(names[2]) : -1;
            if (n < 2) useInternalHandle(0);
        }
        // ShowInfo gets the names without the leading count, so its names[0] is the record.
        ShowInfo(names ? names + 1 : nullptr, static_cast<int>(n));
        if (highLevelEventMediator)
            highLevelEventMediator->Trigger(objectSelectedEvent(), posable,
                                            reinterpret_cast<void*>(static_cast<std::intptr_t>(selectedLine)));
        return 1;
    }
    if (action == 2 && editable) {
        selectedLine = n >= 1 ? static_cast<int>(names[1]) : -1;
        selectedPoint = n >= 2 ? static_cast<int>(names[2]) : -1;
        if (n < 2) useInternalHandle(0);
        ShowInfo(names ? names + 1 : nullptr, static_cast<int>(n));
        if (highLevelEventMediator)
            highLevelEventMediator->Trigger(objectSelectedEvent(), posable,
                                            reinterpret_cast<void*>(static_cast<std::intptr_t>(selectedLine)));
    }
    return Object::pickAction(action, info, names, count);
}

void GeoData::ShowInfo(unsigned* names, int count)
{
    if (Scene3D* scene = Scene3D::mainScene) {
        if (editable && selectedLine >= 0) {
            if (pickDepth > 1) {
                scene->appendInfo("Selected line: ", false);
                scene->appendInfo(std::to_string(selectedLine), true);
            }
            scene->appendInfo("Selected point: ", false);
            scene->appendInfo(std::to_string(selectedPoint), true);
            if (!hasTexts()) scene->appendInfo("--- Generic Info:---\n", false);
        }
        if (hasTexts()) {
            // The text shown is that of the picked record. Without a pick it is that of the sole
            // record, if there is just one.
            int record = -1;
            if (count != 0 && names)
                record = static_cast<int>(names[0]);
            else if (count == 0 && numRecords == 1)
                record = 0;
            if (record >= 0 && record < static_cast<int>(texts.size())) {
                scene->appendInfo(texts[record], true);
                scene->appendInfo("--- Generic Info:---\n", false);
            }
        }
    }
    Object::ShowInfo(names, count);
}

void GeoData::PoseChanged(PosableStateBase* pose, long mask)
{
    // AS_HEIGHT colours depend on the object's height as well as on the values, so they have to be
    // looked up again here.
    if ((colorMode & AsHeightColor) && (mask & 0x3000)) UpdateTexture();
    if (mask & PoseMask::Position) {
        // The box follows the object.
        const kyrx::Point<double> at = GetPosition();
        if (!boxEmpty) {
            // The box is shifted by the distance moved since boxOrigin was noted, without going
            // through the points. From x 100 to 130, west and east both grow by 30.
            const double d[3] = {at[0] - boxOrigin[0], at[1] - boxOrigin[1], at[2] - boxOrigin[2]};
            bbox.west += d[0];
            bbox.east += d[0];
            bbox.south += d[1];
            bbox.north += d[1];
            bbox.bottom += d[2];
            bbox.top += d[2];
        }
        boxOrigin = at;
    }
    Object::PoseChanged(pose, mask);
}

// Adds a point, given relative to the object, to the box, which is kept in scene coordinates. The
// first point notes the object's position in boxOrigin; the later ones use that same origin, so
// that PoseChanged can shift the box as a whole. Points left out are counted for
// reportPointsOutOfBox.
void GeoData::boxAdd(const kyrx::Point<double>& local)
{
    // One such point would stretch the box, and the view framed on it,
    // past every other point.
    if (!std::isfinite(local[0]) || !std::isfinite(local[1]) || !std::isfinite(local[2])) {
        ++boxSkipped;
        return;
    }
    if (boxEmpty) boxOrigin = GetPosition();
    const kyrx::Point<double> p(local[0] + boxOrigin[0], local[1] + boxOrigin[1], local[2] + boxOrigin[2]);
    if (boxEmpty)
        bbox.set(p);
    else
        bbox.expand(p);
    boxEmpty = false;
}

void GeoData::reportPointsOutOfBox()
{
    // One warning covers the points that boxAdd left out, so a file with many of them gives a
    // single message.
    if (boxSkipped == 0) return;
    const bool one = boxSkipped == 1;
    reportWarning(std::to_string(boxSkipped) + (one ? " point of " : " points of ") + GetLabel() +
                  (one ? " has a position that is no finite number: it lies" : " have positions that are no finite numbers: they lie") +
                  " outside the object's extent.");
}

void GeoData::endBox()
{
    // The collection's box encloses this one, so it has to be worked out anew.
    if (parent) parent->setBBoxStale();
}

kyrx::Point<double> GeoData::getPreferredOffset()
{
    // An empty box has no middle, so Object's offset is used; otherwise it is the centre of the
    // box.
    if (boxEmpty) return Object::getPreferredOffset();
    return kyrx::Point<double>((bbox.west + bbox.east) / 2, (bbox.south + bbox.north) / 2, (bbox.bottom + bbox.top) / 2);
}

void GeoData::ResetHighRes()
{
    // The refining pass starts again from the first record.
    highResNext = 0;
    Object::ResetHighRes();
}

float GeoData::tableBase()
{
    // With AS_HEIGHT and an object at height 500, a value of 20 takes the colour of 520.
    return (colorMode & AsHeightColor) ? static_cast<float>(GetPosition(2)) : 0.0f;
}

void GeoData::refreshTableColours(std::vector<std::array<unsigned char, 4>>& colours, const std::vector<float>& values,
                                  float base)
{
    // The shorter of the two arrays sets the limit, so colours without a value stay as they are.
    const std::size_t n = std::min(colours.size(), values.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* c = GetColorAtValue(values[i] + base);
        std::copy(c, c + 4, colours[i].begin());
    }
}

void GeoData::fireObjectChanged()
{
    // The event carries no object, and without a mediator nothing is sent.
    if (globalInputMediator) globalInputMediator->Trigger(Scene3D::objectChangedEvent(), nullptr, nullptr);
}

// Draws a marker as two points at the same place, the second grey and two pixels wider. Under a
// depth test that turns down equal depth, the grey shows just as a rim round the coloured one. A
// style outside 0 to 3 is drawn as 3.
void GeoData::drawPointHandle(const DrawContext& context, const kyrx::Point<double>& point, int style, float size)
{
    static const float colours[4][3] = {{1.0f, 1.0f, 0.4f}, {1.0f, 0.4f, 0.4f}, {0.4f, 0.4f, 0.8f}, {0.4f, 0.4f, 0.4f}};
    if (style < 0 || style > 3) style = 3;
    DrawStateScope state(context);
    state.pointSize(size);
    state.colour(colours[style][0], colours[style][1], colours[style][2]);
    glBegin(GL_POINTS);
    glVertex3dv(point.front());
    glEnd();
    state.pointSize(size + 2.0f);
    state.colour(0.7f, 0.7f, 0.7f);
    glBegin(GL_POINTS);
    glVertex3dv(point.front());
    glEnd();
}

// Opens a drawing pass: the listed items are noted in state so that they can be put back, and own
// adds those the caller will change itself.
void GeoData::beginPass(DrawStateScope& state, std::initializer_list<DrawState::Item> own) const
{
    state.keepCurrent();
    for (DrawState::Item item : own) state.keep(item);
    // Texturing may touch these switches while records are drawn, so they are kept too, but not
    // for modes without a texture.
    if (colorMode & TextureColor)
        for (GLenum mode : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_ALPHA_TEST, GL_BLEND})
            state.keep(mode);
    // Normals are brought to unit length after the transformation; without this, scaling and
    // stored lengths would change the lighting.
    state.enable(GL_NORMALIZE);
}
