/*
 * Reads, edits and writes a set of points whose attributes sit in parallel arrays, index i being
 * the same point in each filled array. For a file, processField takes the header words, then
 * readFrom sizes the arrays, lets readPoint fill one entry per accepted record and trims them to
 * the count kept. writeTo goes the other way, header first and then one writePoint line per point.
 * glyphCode steers both directions: it holds a shape index from 0 to 8, PlainPoint, or
 * GlyphPerPoint, which refers to pointGlyphs. Script commands enter through perform and change the
 * same arrays.
 */
#include "objects/data/DataPoints.h"

#include "engine/model/ObjectType.h"
#include "objects/glyphs/Cone.h"
#include "objects/glyphs/Cube.h"
#include "objects/glyphs/Cylinder.h"
#include "objects/glyphs/DoublePyramid.h"
#include "objects/glyphs/InvertedCone.h"
#include "objects/glyphs/SphereGlyph.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include <algorithm>
#include <cstring>
#include <new>

// The words stand in the order of the Pw enumeration, which numbers them from Kw::TypeWords on. A
// word added or moved here needs the same change there, or Lookup and Keyword results no longer
// match the Pw constants.
const char* const* const DataPoints::DataPointsNames = GeoData::makeKeywordTable({"GLYPH", "DROP_LINE", "SHOW_POINT", "SIMPLIFY_GLYPH", "TRUNCATE", "POINT", "CON", "CUB", "CYL", "DIA", "INV", "SPH", "UCU", "UCY", "USP"});

namespace {

// The attributes of the points' pose wrappers: SIZE, TEXT, GLYPH and the
// data attributes.
const int DataPointAttributeOrdering[] = {GeoData::Kw::Size, GeoData::Kw::Text, DataPoints::Pw::Glyph,
                                          GeoData::Kw::Data, -1};

} // namespace

// The shapes are made on the first call and are never deleted, so the pointers handed out stay
// valid and can be compared by address. Their order must follow Pw::Con to Pw::Usp: index 3 is
// DoublePyramid because Pw::Dia is Pw::Con + 3.
Glyph* DataPoints::baseGlyph(int index)
{
    // Nine shapes shared by every point object, in code order.
    static Glyph* const glyphs[9] = {new Cone(), new Cube(0, 0), new Cylinder(), new DoublePyramid(),
                                     new InvertedCone(), new SphereGlyph(), new Cube(1, 0), new Cylinder(1),
                                     new SphereGlyph(1)};
    return index >= 0 && index < 9 ? glyphs[index] : nullptr;
}

// Takes a keyword number, not a shape index. Pw::Sph gives index 5, and a code outside Pw::Con to
// Pw::Usp gives null.
Glyph* DataPoints::convertGlyphCode(int code)
{
    return baseGlyph(code - Pw::Con);
}

// Finds the code by comparing addresses, which works because points share the table's objects and
// hold no copies.
int DataPoints::convertGlyphToCode(Glyph* glyph)
{
    for (int i = 0; i < 9; ++i)
        if (glyph && baseGlyph(i) == glyph) return Pw::Con + i;
    // A null or foreign glyph also ends here, so a caller that has to tell "no glyph" from a cube
    // tests for null first, as writePoint does.
    return Pw::Cub;
}

// With these defaults a point is a plain OpenGL point, its drop line appears in the refining pass
// only (see modeShows), and glyphs get no extra point.
DataPoints::DataPoints()
    : GeoData(16, "DATA_POINTS", DataPointsNames, 1, 0), glyphCode(PlainPoint), dropLineMode(Kw::Fragile),
      showPointMode(Kw::Off), lowResStep(1)
{
    pickDepth = 1;
}

DataPoints::~DataPoints() = default;

void DataPoints::registerType() { ObjectType<DataPoints>::registerAs("DataPoints", "gdp", defaultContextMenu); }

ObjectRegistrationEntry* DataPoints::getRegistrationEntry() { return ObjectType<DataPoints>::entry(); }

// ---------------------------------------------------------------------------
// Header

int DataPoints::processField(int keyword, char** line)
{
    const int n = getNumFields();
    switch (keyword) {
    case Pw::DropLine:
    case Pw::ShowPoint: {
        // A missing word stores -1, which matches none of the modes that modeShows tests, provided
        // no keyword has that number.
        const int word = n > 1 && line[1] ? Lookup(line[1], 1, 0) : -1;
        (keyword == Pw::DropLine ? dropLineMode : showPointMode) = word;
        return 0;
    }
    // Turns the GLYPH line into glyphCode. Shapes are stored as an index relative to Pw::Con, so
    // CYL becomes 2, while PlainPoint and GlyphPerPoint are stored as keyword numbers.
    case Pw::Glyph: {
        const std::string word = n > 1 && line[1] ? line[1] : "";
        int code = Lookup(word.c_str(), 0, 0);
        // A longer spelling is tried again by its first three letters, so SPHERE is found as SPH.
        // The full word goes first so that COLUMN and POINT can match as they are.
        if (code < 0) code = Lookup(word.substr(0, 3).c_str(), 0, 0);
        if (code == Kw::Column) {
            glyphCode = GlyphPerPoint;
            // File columns count from 1 and slots from 0, so "GLYPH COLUMN 4" stores 3. Without a
            // number the slot is -1, readPoint leaves the glyphs null, and the points are drawn as
            // plain points.
            columnSlots[SlotOwn] = n > 2 && line[2] ? static_cast<int>(parseLong(line[2])) - 1 : -1;
        } else if (code == Pw::Point) {
            glyphCode = PlainPoint;
        } else if (code >= Pw::Con && code <= Pw::Usp) {
            glyphCode = code - Pw::Con;
        } else {
            reportError("Invalid glyph identifier " + word + ".  Expecting POINT, CON, CUB, CYL, DIA, INV, or SPH.\n"
                                                             "Defaulting to POINT");
            glyphCode = PlainPoint;
        }
        return 0;
    }
    default:
        return GeoData::processField(keyword, line);
    }
}

// ---------------------------------------------------------------------------
// Reading

DataPoints::ColourKind DataPoints::colourKind() const
{
    if (colorMode & ConstantColor) return ColourKind::Constant;
    if (colorMode & TableLookup) return ColourKind::Table;
    if (colorMode & TextureColor) return ColourKind::Texture;
    return ColourKind::RGB;
}

// Clears all five colour arrays and then fills just those that colorMode calls for. readPoint and
// the drawing code take an empty array to mean that the source is not in use, so the sizes here
// must be either 0 or numRecords.
void DataPoints::allocateColourArrays()
{
    const std::array<unsigned char, 4> opaqueWhite = {255, 255, 255, 255};
    tableColors.clear();
    values.clear();
    valuesT.clear();
    rgb.clear();
    codes.clear();
    if (colorMode & AttributeColor) {
        tableColors.assign(numRecords, opaqueWhite);
        values.assign(numRecords, 0.0f);
    } else if ((colorMode & TextureColor) && (colorMode & PerPointColor)) {
        values.assign(numRecords, 0.0f);
        if (colorMode & SecondTexture) valuesT.assign(numRecords, 0.0f);
    }
    if (colorMode & (RGBColor | CodeColor)) {
        // The flag records that the points have RGB triples of their own; ownsColors reports it
        // and the color command depends on it.
        if (colorMode & RGBColor) colorMode |= OwnedRGB;
        if (colorMode & CodeColor) codes.assign(numRecords, 11);
    }
    // Every colour the drawing may read has an entry for every point.
    if (colourKind() == ColourKind::RGB || (colorMode & (RGBColor | CodeColor)))
        rgb.assign(numRecords, kyrx::Vector<float, 3>(1.0f));
    // A table lookup without AttributeColor would otherwise reach the drawing code with no table
    // colours to index.
    if (colourKind() == ColourKind::Table && tableColors.empty()) {
        tableColors.assign(numRecords, opaqueWhite);
        values.assign(numRecords, 0.0f);
    }
}

// Fills entry i from the fields of the current line. The arrays must already be allocated, since
// entries are assigned and not appended. A slot of -1 means the file has no such column, and the
// entry keeps the default it was allocated with.
void DataPoints::readPoint(int i)
{
    auto at = [this](int slot, float& value) {
        if (columnSlots[slot] >= 0) value = ConvertFloatAt(columnSlots[slot]);
    };
    // A record may have fewer fields than the header promised, so the column is checked against
    // the fields really present, and null stands for a missing one.
    auto text = [this](int slot) -> const char* {
        const int column = columnSlots[slot];
        return column >= 0 && column < getNumFields() ? GetFields()[column] : nullptr;
    };
    // Coordinates are stored as doubles but converted through float, so they carry no more than
    // float precision. A missing coordinate column gives 0.
    for (int k = 0; k < 3; ++k) points[i][k] = columnSlots[k] >= 0 ? static_cast<double>(ConvertFloatAt(columnSlots[k])) : 0.0;
    if (!rgb.empty())
        for (int k = 0; k < 3; ++k) at(SlotRed + k, rgb[i][k]);
    // The value column has two readings. With CodeColor its first letter picks a palette entry,
    // which is copied to rgb for drawing, and 'P' stands in for a missing field; otherwise it is a
    // number for values.
    if (columnSlots[SlotValue] >= 0) {
        if (colorMode & CodeColor) {
            const char* code = text(SlotValue);
            codes[i] = convertColorCode(code ? code[0] : 'P');
            for (int k = 0; k < 3; ++k) rgb[i][k] = Object::palette[codes[i]][k];
        } else if (!values.empty()) {
            at(SlotValue, values[i]);
        }
    }
    // The S column shares the values array with the value column and is read after it, so S wins
    // if both are present.
    if (!values.empty()) at(SlotS, values[i]);
    if (!valuesT.empty()) at(SlotT, valuesT[i]);
    if (hasSizes) at(SlotSize, sizes[i]);
    if (hasSizesX) at(SlotSizeX, sizesX[i]);
    if (hasSizesY) at(SlotSizeY, sizesY[i]);
    if (hasSizesZ) at(SlotSizeZ, sizesZ[i]);
    if (hasTexts() && columnSlots[SlotText] >= 0) {
        const char* t = text(SlotText);
        texts[i] = t ? t : "";
    }
    if (glyphCode == GlyphPerPoint && columnSlots[SlotOwn] >= 0) {
        const char* word = text(SlotOwn);
        // POINT and unknown words both leave the null set by readFrom, which glyphOf passes on as
        // "draw a plain point". Only unknown words are reported, and just the first of them in a
        // reading.
        const int code = word ? Lookup(word, 0, 0) : -1;
        if (code >= Pw::Con && code <= Pw::Usp)
            pointGlyphs[i] = convertGlyphCode(code);
        else if (code != Pw::Point && !badGlyphReported) {
            badGlyphReported = true;
            reportError("Invalid glyph identifier " + std::string(word ? word : "") + " in the glyph column of " +
                        GetLabel() + ".  Such points are drawn as points.");
        }
    }
    for (DataRepository& r : dataRepository) convertData(GetFields(), r, 0, i, r.column);
}

// Returns 0 on success and 1 when the header fails or memory runs out. A short file is no failure:
// the points read so far are kept.
int DataPoints::readFrom(std::FILE* file)
{
    if (Object::readFrom(file)) return 1;
    // A count from the file is held to the number of lines the file can
    // still hold before anything is made for it.
    const long left = recordsLeftInFile();
    if (numRecords > left) numRecords = static_cast<int>(left);
    try {
        // The column data header is converted before the arrays are made and before readPoint uses
        // the slots and each repository's column.
        convertDataFields();
        allocateRecordArrays();
        points.assign(numRecords, kyrx::Point<double>());
        allocateColourArrays();
        pointGlyphs.assign(glyphCode == GlyphPerPoint ? numRecords : 0, nullptr);
    } catch (const std::bad_alloc&) {
        reportError(formatC("Out of memory for %d points of ", numRecords) + GetLabel() + ".");
        return 1;
    }
    badGlyphReported = false;
    // A record with a number that no float holds is left out; the records
    // after it take its place.
    const int announced = numRecords;
    // Counts accepted records and is also the next free index. If record 2 of 5 is unfit, records
    // 3 and 4 go to entries 2 and 3 and kept ends at 4. It never passes i, so writes stay within
    // the allocated size.
    int kept = 0;
    for (int i = 0; i < announced; ++i) {
        if (!NextLine(0, 0)) {
            reportError(formatC("Short file.  Truncated number of records to %d", kept));
            break;
        }
        UnfitField unfit;
        checkPointLine(unfit);
        if (!unfit.what) {
            readPoint(kept++);
            continue;
        }
        reportRecordLeftOut(i, unfit);
        // A cut line ends the reading.
        if (unfit.cut) break;
    }
    // Has to come before the trimming below, which cuts the arrays to numRecords.
    numRecords = kept;
    DeleteFields();
    // Arrays hold exactly the records read.
    auto fit = [this](auto& v) {
        // Shrinks only, so arrays that are not in use stay empty instead of growing to numRecords.
        if (static_cast<int>(v.size()) > numRecords) v.resize(numRecords);
    };
    fit(points);
    fit(rgb);
    fit(codes);
    fit(tableColors);
    fit(values);
    fit(valuesT);
    fit(pointGlyphs);
    fit(sizes);
    fit(sizesX);
    fit(sizesY);
    fit(sizesZ);
    fit(texts);
    for (DataRepository& r : dataRepository) r.store[0].resize(numRecords);
    clearReadingFlags();
    // Done ahead of recomputeBox, so the box is measured on the coordinates as they stand after
    // this call.
    projectXY(points, 1);
    if (numRecords < 2) pickableWhenSelected = 0;
    setIndexedAttributeOrdering(PosableWrapperSupport::attributeCount, wrapperNames, DataPointAttributeOrdering);
    wrapperNamePointers.clear();
    // The pointer list refers to characters owned by wrapperNames. Both must be rebuilt together,
    // because changing the strings would leave attributeNames pointing at freed or stale text.
    for (const std::string& name : wrapperNames) wrapperNamePointers.push_back(name.c_str());
    PosableWrapperSupport::attributeNames = wrapperNamePointers.data();
    setNumLines(1);
    recomputeBox();
    reportPointsOutOfBox();
    return 0;
}

// The second bound covers a numRecords that is larger than the points array. With no points the
// box is just opened and closed.
void DataPoints::recomputeBox()
{
    beginBox();
    for (int i = 0; i < numRecords && i < static_cast<int>(points.size()); ++i) boxAdd(points[i]);
    endBox();
}

// ---------------------------------------------------------------------------
// Writing

void DataPoints::writePoint(std::FILE* file, int i)
{
    std::string line = numberText(points[i][0]) + " " + numberText(points[i][1]) + " " + numberText(points[i][2]);
    if (glyphCode == GlyphPerPoint) {
        Glyph* g = i < static_cast<int>(pointGlyphs.size()) ? pointGlyphs[i] : nullptr;
        line += std::string(" ") + (g ? Keyword(convertGlyphToCode(g)) : "POINT");
    }
    const kyrx::Vector<float, 3> white3(1.0f);
    const kyrx::Vector<float, 3>& colour = i < static_cast<int>(rgb.size()) ? rgb[i] : white3;
    auto valueAt = [](const std::vector<float>& v, int k) { return k < static_cast<int>(v.size()) ? v[k] : 0.0f; };
    switch (savedColour()) {
    case SavedColour::RGB:
        for (int k = 0; k < 3; ++k) line += " " + numberText(colour[k]);
        break;
    case SavedColour::Code:
        // The letter is worked out from the RGB triple and not taken from codes, so it follows the
        // colour the point has now.
        line += std::string(" ") + convertColorCode(convertRGBToColorCode(colour.front()));
        break;
    case SavedColour::Value:
    case SavedColour::Texture:
        line += " " + numberText(valueAt(values, i));
        break;
    case SavedColour::TextureST:
        line += " " + numberText(valueAt(values, i)) + " " + numberText(valueAt(valuesT, i));
        break;
    case SavedColour::None:
        break;
    }
    // In these modes only sizes that have a column slot are written, the axis sizes ahead of the
    // overall size.
    if (sizeMode == 8 || sizeMode == 9) {
        if (columnSlots[SlotSizeX] >= 0) line += " " + numberText(valueAt(sizesX, i));
        if (columnSlots[SlotSizeY] >= 0) line += " " + numberText(valueAt(sizesY, i));
        if (columnSlots[SlotSizeZ] >= 0) line += " " + numberText(valueAt(sizesZ, i));
        if (columnSlots[SlotSize] >= 0) line += " " + numberText(valueAt(sizes, i));
    } else if (sizeMode == SizeColumn) {
        line += " " + numberText(valueAt(sizes, i));
    }
    if (textMode == 1) {
        std::string quoted;
        quotedText(i < static_cast<int>(texts.size()) ? texts[i] : std::string(), quoted);
        line += " " + quoted;
    }
    for (const DataRepository& r : dataRepository) {
        // Only attributes of kind 1 take up a field in the record; writeTo checks the same kind
        // for unwritable texts.
        if (r.kind != 1) continue;
        if (r.isNumber()) {
            line += " " + numberText(r.store[0].number(i));
        } else {
            std::string quoted;
            quotedText(r.store[0].text(i), quoted);
            line += " " + quoted;
        }
    }
    std::fprintf(file, "%s\n", line.c_str());
}

// Writes this type's own header lines, then those of GeoData, then the records. A nonzero result
// from GeoData ends the writing before the first record.
int DataPoints::writeTo(std::FILE* file)
{
    CLocaleScope scope;
    // Texts the reader could not read back are refused before anything is written.
    for (int i = 0; i < numRecords; ++i) {
        std::string quoted;
        // The quoted result is thrown away, as only success matters here. writePoint quotes the
        // same texts again and can ignore the result because of this check.
        if (textMode == 1 && i < static_cast<int>(texts.size()) && !quotedText(texts[i], quoted)) return refuseText(i);
        for (const DataRepository& r : dataRepository)
            if (r.kind == 1 && !r.isNumber() && !quotedText(r.store[0].text(i), quoted)) return refuseText(i);
    }
    numColumns = 0;
    std::fprintf(file, "N_RECORDS %d\n", numRecords);
    if (glyphCode == GlyphPerPoint) {
        // The column is fixed at 4 because writePoint puts the glyph word right after x, y and z.
        // processField turns it back into slot 3.
        std::fputs("GLYPH COLUMN 4\n", file);
        // A glyphCode that names none of the nine shapes is written as POINT, so Keyword is asked
        // only for valid shape codes.
        numColumns = 1;
    } else if (glyphCode == PlainPoint || !convertGlyphCode(glyphCode + Pw::Con)) {
        std::fputs("GLYPH POINT\n", file);
    } else {
        std::fprintf(file, "GLYPH %s\n", Keyword(glyphCode + Pw::Con));
    }
    auto word = [this](int mode) { return Keyword(mode) ? Keyword(mode) : "OFF"; };
    std::fprintf(file, "DROP_LINE %s\n", word(dropLineMode));
    std::fprintf(file, "SHOW_POINT %s\n", word(showPointMode));
    const int result = GeoData::writeTo(file);
    if (result != 0) return result;
    for (int i = 0; i < numRecords; ++i) writePoint(file, i);
    return 0;
}

// ---------------------------------------------------------------------------
// Tcl

struct DataPointsWords {
    // Script indices count from 0, so a set of 5 points accepts 0 to 4.
    static bool validPoint(DataPoints& p, const CommandWords& w) { return w.integer(1) >= 0 && w.integer(1) < p.numRecords; }
    static int noPoint(DataPoints& p, const CommandWords& w) { return GeoData::noRecord(w, "point", p.numRecords); }

    // Gives an empty set its points. The count is checked before numRecords changes, so a refused
    // command leaves the object as it was.
    static int init(DataPoints& p, const CommandWords& w)
    {
        const int count = w.integer(1);
        if (p.numRecords > 0) return GeoData::refuseWord(w, "the set has " + std::to_string(p.numRecords) + " points already");
        if (count < 1) return GeoData::refuseWord(w, std::string("the count ") + w[1] + " is less than 1");
        if (!GeoData::initCountAllowed(w, count)) return TCL_ERROR;
        p.numRecords = count;
        // The -1 makes DataPoints::init keep the numRecords set just above.
        p.init(-1);
        return TCL_OK;
    }
    static int position(DataPoints& p, const CommandWords& w)
    {
        if (!validPoint(p, w)) return noPoint(p, w);
        p.points[w.integer(1)] = kyrx::Point<double>(w.real(2), w.real(3), w.real(4));
        // Extends the box by this one point instead of walking the whole set as recomputeBox does.
        // There is no beginBox here, so what the box already covered remains in it.
        p.boxAdd(p.points[w.integer(1)]);
        p.endBox();
        return TCL_OK;
    }
    static int color(DataPoints& p, const CommandWords& w)
    {
        if (!validPoint(p, w)) return noPoint(p, w);
        // The flag alone is not enough, since the write below indexes rgb.
        if (!p.ownsColors() || p.rgb.empty()) return GeoData::refuseWord(w, "the points have no colours of their own");
        for (int k = 0; k < 3; ++k) p.rgb[w.integer(1)][k] = static_cast<float>(w.real(2 + k));
        return TCL_OK;
    }
    static int size(DataPoints& p, const CommandWords& w)
    {
        if (!validPoint(p, w)) return noPoint(p, w);
        // init leaves hasSizes false, so a set made by the init command has its size commands
        // refused here.
        if (!p.hasSizes || static_cast<int>(p.sizes.size()) <= w.integer(1))
            return GeoData::refuseWord(w, "the points have no sizes of their own");
        p.sizes[w.integer(1)] = static_cast<float>(w.real(2));
        return TCL_OK;
    }
    static int dropline(DataPoints& p, const CommandWords& w)
    {
        // This word and showpoint are listed with ownCount in the table, and each tests its
        // argument count itself before reading w[1].
        if (w.count() < 1) return TCL_ERROR;
        p.dropLineMode = isTrue(w[1]) ? GeoData::Kw::On : GeoData::Kw::Off;
        return TCL_OK;
    }
    static int showpoint(DataPoints& p, const CommandWords& w)
    {
        if (w.count() < 1) return TCL_ERROR;
        p.showPointMode = isTrue(w[1]) ? GeoData::Kw::On : GeoData::Kw::Off;
        return TCL_OK;
    }

    static const CommandTable<DataPoints>& table()
    {
        static const CommandTable<DataPoints> words{
            {"init", 1, -1, "usage: init <count>", init},
            {"position", 4, -1, "usage: position <i> <x> <y> <z>", position},
            {"color", 4, -1, "usage: color <i> <r> <g> <b>", color},
            {"size", 2, -1, "usage: size <i> <s>", size},
            {"dropline", 1, -1, "usage: dropline <flag>", dropline, ownCount},
            {"showpoint", 1, -1, "usage: showpoint <flag>", showpoint, ownCount},
        };
        return words;
    }
};

// The variable exists for its initialiser, which enrols the command table during static
// initialisation. It passes the function, not the table.
[[maybe_unused]] const bool tableListed = enrolWords("DataPoints", &DataPointsWords::table);

// The type's own words are tried first, and GeoData gets the command only when run returns false.
// The names in this table therefore hide equal names in the base class.
int DataPoints::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (DataPointsWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return GeoData::perform(argc, argv, interp);
}

// Resets the set to numRecords white points at the origin with one constant size. A count of 0 or
// less keeps the present numRecords.
void DataPoints::init(int count)
{
    if (count > 0) numRecords = count;
    points.assign(numRecords, kyrx::Point<double>());
    sizeScale = 1.0f;
    sizeMode = SizeConstant;
    hasSizes = hasSizesX = hasSizesY = hasSizesZ = false;
    // The points get white triples of their own, and are coloured by them.
    colorMode = PerPointColor | RGBColor | OwnedRGB;
    rgb.assign(numRecords, kyrx::Vector<float, 3>(1.0f));
    codes.clear();
    tableColors.clear();
    values.clear();
    valuesT.clear();
    // Usp - Con is 8, the last entry of baseGlyph, so points made this way are drawn as glyphs,
    // unlike the plain points of a new object.
    glyphCode = Pw::Usp - Pw::Con;
    pointGlyphs.clear();
    // The declared attributes stay, but their contents are replaced by one column of numRecords
    // entries of the same kind, number or text.
    for (DataRepository& r : dataRepository) r.store.assign(1, DataColumn(r.isNumber() ? DataColumn::Number : DataColumn::Text, numRecords));
    if (hasTexts()) texts.assign(numRecords, std::string());
    recordCapacity = std::max(recordCapacity, numRecords);
    if (numRecords >= 2) pickableWhenSelected = 1;
    recomputeBox();
}

// An index out of range is ignored and a null text is stored as an empty one. The first text on a
// set without texts turns them on with mode 2, for which writePoint adds no text field.
void DataPoints::SetText(int index, const char* text)
{
    if (index < 0 || index >= numRecords) return;
    if (textMode == 0) {
        textMode = 2;
        texts.assign(numRecords, std::string());
    }
    if (static_cast<int>(texts.size()) < numRecords) texts.resize(numRecords);
    texts[index] = text ? text : "";
}
