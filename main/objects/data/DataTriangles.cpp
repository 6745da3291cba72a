/*
 * Reads, edits and writes sets of point strips whose successive points form triangles, and works
 * out a normal for each vertex. The header comes first, because the modes it sets (colour, fill,
 * normals, size, text) decide which fields readRecordValues and readRecord take from the lines
 * that follow. readFrom keeps the records that fit, then derives normals and box from their
 * points. writeTo puts out the header and the records in the same field order. The Tcl words
 * change the same records, and a change of points must be followed by new normals and a new box.
 */
#include "objects/data/DataTriangles.h"

#include "engine/model/ObjectType.h"
#include "objects/glyphs/Glyph.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

const char* const* const DataTriangles::DataTrianglesNames = GeoData::makeKeywordTable({"FILL", "NORMALS", "SCALE_Z", "RIGHT_HANDED", "LEFT_HANDED", "UP", "DOWN", "FAN"});

namespace {

/// The slots of the normal columns.
const int SlotNormalX = 15;

} // namespace

// These values stand for header lines a file leaves out: filled triangles, right-handed normals,
// no fan and an unscaled normal z.
DataTriangles::DataTriangles()
    : GeoData(18, "DATA_TRIANGLES", DataTrianglesNames, 1, 0), fill(Kw::On), normalsMode(Tw::RightHanded),
      fan(Kw::Off), normalZScale(1.0f)
{
    pickDepth = 2;
    degradation = Kw::Off;
    dataAttributesHidden = true;
}

DataTriangles::~DataTriangles() = default;

void DataTriangles::registerType()
{
    ObjectType<DataTriangles>::registerAs("DataTriangles", "gdt", defaultContextMenu);
}

ObjectRegistrationEntry* DataTriangles::getRegistrationEntry() { return ObjectType<DataTriangles>::entry(); }

// Returns 0 for a line that was dealt with and 1 for a column that could not be assigned. Keywords
// not handled here go to GeoData.
int DataTriangles::processField(int keyword, char** line)
{
    const int n = getNumFields();
    // Field 0 is the keyword itself, so the first word of a line is field 1. A missing word gives
    // -1, the same as in the record lines.
    auto word = [&](int i) { return i < n && line[i] ? Lookup(line[i], 1, 0) : -1; };
    switch (keyword) {
    case Tw::Fill:
        fill = word(1);
        return 0;
    case Tw::Fan:
        fan = word(1);
        return 0;
    case Tw::Normals: {
        // A SCALE_Z factor no float holds leaves the normals as they were.
        for (int i = 2; i + 1 < n; ++i)
            if (line[i] && std::strcmp(line[i], "SCALE_Z") == 0 && refusesHeaderNumbers(i + 1, 1, "a scale")) return 0;
        normalsMode = word(1);
        int at = 2;
        if (normalsMode == Kw::XYZColumns)
            for (int i = 0; i < 3; ++i)
                if (assignColumn(at, SlotNormalX + i, Tw::Normals, -1)) return 1;
        // SCALE_Z counts only with a field behind it. In NORMALS XYZ_COLUMNS 4 5 6 SCALE_Z 2 there
        // are 7 fields and at stands at 5, which leaves exactly the two needed.
        if (n - at >= 2 && line[at] && std::strcmp(line[at], "SCALE_Z") == 0) normalZScale = ConvertFloatAt(at + 1);
        return 0;
    }
    default:
        return GeoData::processField(keyword, line);
    }
}

// ---------------------------------------------------------------------------
// Reading

void DataTriangles::readRecordValues(TriangleRecord& record, int index, UnfitField& unfit)
{
    if (checkLineLength(unfit)) return;
    // Fields 0 and 1 are NEW and the point count. The optional ones follow in a fixed order:
    // colour, fill, normals, size, text. writeRecord must keep to that order, since nothing on the
    // line names a field. With an RGB colour, fill is field 5.
    int at = 2;
    if (colorMode & PerRecordColor) {
        if (colorMode & AttributeColor) {
            checkFloatField(at, "a value", unfit);
            if (!record.values.empty()) record.values[0] = ConvertFloat(at);
        } else if (colorMode & RGBColor) {
            for (int k = 0; k < 3; ++k) {
                checkFloatField(at + k, "a colour", unfit);
                if (!record.colors.empty()) record.colors[0][k] = ConvertFloatAt(at + k);
            }
            at += 3;
        } else if (colorMode & CodeColor) {
            // A missing colour code is read as P. The palette colour is stored beside the code
            // where the record has a colour array, so the two must be changed together.
            const int code = convertColorCode(at < getNumFields() && GetFields()[at] ? GetFields()[at][0] : 'P');
            ++at;
            if (!record.codes.empty()) record.codes[0] = code;
            if (!record.colors.empty()) record.colors[0] = kyrx::Vector<float, 3>(Object::palette[code]);
        }
    }
    if (fill == Kw::PerRecord) record.fill = at < getNumFields() && GetFields()[at] ? Lookup(GetFields()[at++], 1, 0) : -1;
    if (normalsMode == Kw::PerRecord)
        record.normalsMode = at < getNumFields() && GetFields()[at] ? Lookup(GetFields()[at++], 1, 0) : -1;
    // The index is the record's place among those kept, not its place in the file, so sizes and
    // texts stay in step with triangles when a record is left out.
    if (sizeMode == SizePerRecord && index < static_cast<int>(sizes.size())) {
        checkFloatField(at, "a size", unfit);
        sizes[index] = ConvertFloat(at);
    }
    if (textMode == 2 && index < static_cast<int>(texts.size())) texts[index] = at < getNumFields() && GetFields()[at] ? GetFields()[at] : "";
}

// Reads up to count point lines. Returns false only when a NEW line came too early: that line is
// then still in the fields, and the caller must use it as the start of the next record instead of
// reading another.
bool DataTriangles::readRecord(TriangleRecord& record, int index, int count, UnfitField& unfit)
{
    const bool perPoint = (colorMode & PerPointColor) != 0;
    const float height = static_cast<float>(GetPosition(2));
    for (int k = 0; k < count; ++k) {
        char** f = NextLine(1, 0);
        if (!f || std::strcmp(f[0], "NEW") == 0) {
            reportError(formatC("File ended while looking for point %d.  Record %d truncated.", k + 1, index));
            // The points read so far are kept. If 5 were announced and NEW comes in place of the
            // fourth, k is 3 and the record ends with 3 points.
            record.truncate(k, colorMode);
            return !f;
        }
        checkPointLine(unfit);
        // A cut line ends the reading: the record goes, with the rest.
        if (unfit.cut) return true;
        if (normalsMode == Kw::XYZColumns)
            for (int c = 0; c < 3; ++c) checkFloatField(columnSlots[SlotNormalX + c], "a value", unfit);
        // A coordinate with no column assigned becomes 0.
        for (int c = 0; c < 3; ++c) record.points[k][c] = columnSlots[c] >= 0 ? ConvertFloatAt(columnSlots[c]) : 0.0f;
        if (perPoint && (colorMode & RGBColor) && !record.colors.empty())
            for (int c = 0; c < 3; ++c)
                if (columnSlots[SlotRed + c] >= 0) record.colors[k][c] = ConvertFloatAt(columnSlots[SlotRed + c]);
        const int value = columnSlots[SlotValue];
        if (perPoint && value >= 0) {
            if (colorMode & CodeColor) {
                const int code = convertColorCode(value < getNumFields() && f[value] ? f[value][0] : 'P');
                if (!record.codes.empty()) record.codes[k] = code;
                if (!record.colors.empty()) record.colors[k] = kyrx::Vector<float, 3>(Object::palette[code]);
            } else if ((colorMode & AttributeColor) && !record.values.empty()) {
                record.values[k] = ConvertFloatAt(value);
                if (!record.tableColors.empty()) {
                    // With colouring by height the object's z position is added for the lookup
                    // only; the record keeps the value as read.
                    const unsigned char* c = GetColorAtValue(record.values[k] + ((colorMode & AsHeightColor) ? height : 0.0f));
                    std::copy(c, c + 4, record.tableColors[k].begin());
                }
            }
        }
        if (normalsMode == Kw::XYZColumns) {
            double n[3];
            for (int c = 0; c < 3; ++c) n[c] = ConvertFloatAt(columnSlots[SlotNormalX + c]);
            // The scale goes in before the length is taken, so the normal still ends with length
            // 1. With a scale of 2, (3, 0, 2) becomes (3, 0, 4), of length 5, and then (0.6, 0,
            // 0.8).
            n[2] *= normalZScale;
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A normal of length zero stays zero instead of being divided by its length.
            for (int c = 0; c < 3; ++c) n[c] = length > 0.0 ? n[c] / length : 0.0;
            Glyph::packNormal(n, record.normals[k].data());
        }
        if (!record.texCoords.empty()) {
            if (columnSlots[SlotS] >= 0) record.texCoords[k][0] = ConvertFloatAt(columnSlots[SlotS]);
            if (columnSlots[SlotT] >= 0) record.texCoords[k][1] = ConvertFloatAt(columnSlots[SlotT]);
        }
    }
    return true;
}

int DataTriangles::readFrom(std::FILE* file)
{
    if (Object::readFrom(file)) return 1;
    if ((colorMode & RGBColor) && !(colorMode & (TableLookup | TextureColor))) colorMode |= OwnedRGB;
    const long left = recordsLeftInFile(6);
    // The announced count is lowered before memory is set aside, so a count far beyond the file's
    // size does not decide how much is reserved.
    if (numRecords > left) numRecords = static_cast<int>(left);
    reportNotice(formatC("%d triangle records", numRecords));
    try {
        allocateRecordArrays();
        triangles.clear();
        triangles.reserve(numRecords);
    } catch (const std::bad_alloc&) {
        reportError("Error allocating memory for triangles");
        return 1;
    }
    const int announced = numRecords;
    bool pending = false;
    for (int i = 0; i < announced; ++i) {
        // After a record that ended early the NEW line is already in the fields; reading on would
        // skip that record.
        char** f = pending ? GetFields() : NextLine(1, 0);
        pending = false;
        // Records left out for a number no float holds leave no entry:
        // the record read goes to the next one.
        const int kept = static_cast<int>(triangles.size());
        // A count from the file is held to the point lines the file can hold.
        const int points = recordPointCount(f, kept);
        // A point count of zero ends the reading, and the records before it are kept.
        if (points == 0) break;
        try {
            triangles.emplace_back(new TriangleRecord(points, colorMode));
        } catch (const std::bad_alloc&) {
            // Running out of memory here is no failure of the whole read: the records already held
            // go on to the steps after the loop.
            reportError(formatC("Error allocating memory for triangles.  Truncated number of records to %d", kept));
            break;
        }
        TriangleRecord& record = *triangles.back();
        UnfitField unfit;
        readRecordValues(record, kept, unfit);
        if (!unfit.cut && !readRecord(record, kept, points, unfit)) pending = true;
        // This test comes after the point lines have been read, so a record that is dropped has
        // also used up its lines. pending keeps its value through the continue, and an early NEW
        // line is still taken as the next record.
        if (unfit.what) {
            reportRecordLeftOut(i, unfit);
            triangles.pop_back();
            if (unfit.cut) break;
            continue;
        }
        projectXY(record.points, 0);
    }
    DeleteFields();
    numRecords = static_cast<int>(triangles.size());
    // These arrays may have been sized for the announced count, so they are cut to the records
    // kept.
    if (static_cast<int>(sizes.size()) > numRecords) sizes.resize(numRecords);
    if (static_cast<int>(texts.size()) > numRecords) texts.resize(numRecords);
    setGeographic(0);
    // Normals and box are worked out from the projected points, so both follow the loop. Normals
    // read from the file are not replaced.
    if (normalsMode != Kw::XYZColumns) CalcAllNormals();
    recomputeBox();
    reportPointsOutOfBox();
    return 0;
}

// Goes through the points of all records again instead of adding the changed ones, so the box can
// also shrink.
void DataTriangles::recomputeBox()
{
    beginBox();
    for (const auto& record : triangles)
        for (const kyrx::Point<double>& p : record->points) boxAdd(p);
    endBox();
}

// ---------------------------------------------------------------------------
// Normals

void DataTriangles::CalcAllNormals()
{
    for (int i = 0; i < static_cast<int>(triangles.size()); ++i) updatePoints(i, 0, triangles[i]->numPoints - 1);
}

// Works out the normals of vertices first to last of one record. A moved point p changes the
// triangles p-2 to p, and through them the normals of vertices p-2 to p+2, so that is the range to
// pass for it. The ends are clipped to the record.
void DataTriangles::updatePoints(int index, int first, int last)
{
    if (index < 0 || index >= static_cast<int>(triangles.size())) return;
    TriangleRecord& record = *triangles[index];
    const int n = record.numPoints;
    // Fewer than three points make no triangle; their normals are set to zero.
    if (n < 3) {
        for (auto& normal : record.normals) normal = {0, 0, 0};
        return;
    }
    const int mode = normalsMode == Kw::PerRecord ? record.normalsMode : normalsMode;
    // Triangle j holds points j, j+1 and j+2, so vertex k belongs to triangles k-2 to k, and the
    // last triangle is n-3. With 6 points and only vertex 3 asked for, triangles 1 to 3 are
    // needed.
    const int from = std::max(0, first - 2);
    const int to = std::min(n - 3, last);
    // The triangle normals of the walk: the winding alternates along a strip.
    std::vector<std::array<double, 3>> faces(std::max(0, to - from + 1));
    for (int j = from; j <= to; ++j) {
        // Odd triangles of a strip run the other way round, and left-handed mode swaps both cases.
        // Right-handed, triangle 0 is taken as a, c, b and triangle 1 as a, b, c; left-handed, the
        // reverse.
        const bool flipped = (mode == Tw::LeftHanded) != (j % 2 == 1);
        const kyrx::Point<double>& a = record.points[j];
        const kyrx::Point<double>& b = record.points[j + 1];
        const kyrx::Point<double>& c = record.points[j + 2];
        double* normal = faces[j - from].data();
        if (flipped)
            Glyph::CalcNormal(a, b, c, normal, Object::lastHeightExaggeration);
        else
            Glyph::CalcNormal(a, c, b, normal, Object::lastHeightExaggeration);
        // UP and DOWN start from the right-handed winding and then turn each normal whose z points
        // the wrong way, whatever the order of its points. A z of 0 is left as it is.
        if ((mode == Tw::Up && normal[2] < 0) || (mode == Tw::Down && normal[2] > 0))
            for (int k = 0; k < 3; ++k) normal[k] = -normal[k];
    }
    // Each vertex takes the mean of the triangles that hold it.
    for (int k = std::max(0, first); k <= last && k < n; ++k) {
        double sum[3] = {0, 0, 0};
        int count = 0;
        // Vertices near the ends belong to fewer triangles: in a strip of 4 points the counts are
        // 1, 2, 2 and 1.
        for (int j = k - 2; j <= k; ++j) {
            if (j < from || j > to) continue;
            for (int c = 0; c < 3; ++c) sum[c] += faces[j - from][c];
            ++count;
        }
        // The factor is 32767 divided by the count, so it takes the mean and scales it to a short
        // in one step. For face normals of length 1 no component can overflow. The mean is not
        // stretched back to length 1: (1, 0, 0) and (0, 0, 1) give 16383 in x and in z.
        const double factor = count == 1 ? 32767.0 : count == 2 ? 16383.5
            : count == 3                                        ? 10922.3
                                                                : 0.0;
        for (int c = 0; c < 3; ++c) record.normals[k][c] = static_cast<short>(sum[c] * factor);
    }
}

void DataTriangles::useNewHeightExaggeration(float exaggeration)
{
    Object::useNewHeightExaggeration(exaggeration);
    // Computed normals depend on Object::lastHeightExaggeration, so they are renewed after the
    // base class has had the new value. Normals given in the file stay as read.
    if (!triangles.empty() && normalsMode != Kw::XYZColumns) CalcAllNormals();
}

// ---------------------------------------------------------------------------
// Writing

void DataTriangles::writeRecord(std::FILE* file, int index)
{
    TriangleRecord& record = *triangles[index];
    std::string text = formatC("NEW %d", record.numPoints);
    if (colorMode & PerRecordColor) {
        if ((colorMode & AttributeColor) && !record.values.empty())
            text += " " + numberText(record.values[0]);
        else if ((colorMode & RGBColor) && !record.colors.empty())
            for (int c = 0; c < 3; ++c) text += " " + numberText(record.colors[0][c]);
        else if ((colorMode & CodeColor) && !record.codes.empty())
            text += std::string(" ") + convertColorCode(record.codes[0]);
    }
    auto word = [this](int keyword) { return std::string(Keyword(keyword) ? Keyword(keyword) : "ON"); };
    if (fill == Kw::PerRecord) text += " " + word(record.fill);
    if (normalsMode == Kw::PerRecord) text += " " + word(record.normalsMode);
    // A record with no entry gets the size 1, because leaving the field out would make the reader
    // take the next field for the size.
    if (sizeMode == SizePerRecord) text += " " + numberText(index < static_cast<int>(sizes.size()) ? sizes[index] : 1.0f);
    if (textMode == 2) {
        std::string quoted;
        quotedText(index < static_cast<int>(texts.size()) ? texts[index] : std::string(), quoted);
        text += " " + quoted;
    }
    std::fprintf(file, "%s\n", text.c_str());
    const bool perPoint = (colorMode & PerPointColor) != 0;
    const SavedColour colour = savedColour();
    for (int k = 0; k < record.numPoints; ++k) {
        text = numberText(record.points[k][0]) + " " + numberText(record.points[k][1]) + " " + numberText(record.points[k][2]);
        // The normals are held as shorts, with 32767 standing for 1, and are divided back to the
        // range -1 to 1.
        if (normalsMode == Kw::XYZColumns)
            for (int c = 0; c < 3; ++c) text += " " + numberText(record.normals[k][c] / 32767.0f);
        // A colour held once for the record sits in entry 0, so each point line that needs a
        // colour repeats that one.
        const int e = perPoint ? k : 0;
        switch (colour) {
        case SavedColour::RGB:
            // If the array a colour column needs is empty, a fixed value is written in its place,
            // so the point lines keep the columns the header announces. The cases below do the
            // same.
            for (int c = 0; c < 3; ++c) text += " " + numberText(record.colors.empty() ? 1.0f : record.colors[e][c]);
            break;
        case SavedColour::Code:
            text += std::string(" ") + convertColorCode(record.codes.empty() ? 8 : record.codes[e]);
            break;
        case SavedColour::Value:
            text += " " + numberText(record.values.empty() ? 0.0f : record.values[e]);
            break;
        case SavedColour::Texture:
            text += " " + numberText(record.texCoords.empty() ? 0.0f : record.texCoords[k][0]);
            break;
        case SavedColour::TextureST:
            text += " " + numberText(record.texCoords.empty() ? 0.0f : record.texCoords[k][0]) + " " +
                numberText(record.texCoords.empty() ? 0.0f : record.texCoords[k][1]);
            break;
        case SavedColour::None:
            break;
        }
        std::fprintf(file, "%s\n", text.c_str());
    }
}

int DataTriangles::writeTo(std::FILE* file)
{
    CLocaleScope scope;
    std::string quoted;
    // The texts are tried before the first line is written, so a text that cannot be quoted is
    // refused with nothing yet put into the file.
    for (int i = 0; textMode == 2 && i < static_cast<int>(texts.size()); ++i)
        if (!quotedText(texts[i], quoted)) return refuseText(i);
    auto word = [this](int keyword) { return Keyword(keyword) ? Keyword(keyword) : "ON"; };
    numColumns = 0;
    std::fprintf(file, "N_RECORDS %d\n", numRecords);
    std::fprintf(file, "FILL %s\n", word(fill));
    // SCALE_Z is not written with the columns: readRecord has already applied it to these normals,
    // and a factor in the header would scale z a second time at the next reading.
    if (normalsMode == Kw::XYZColumns) {
        // The normals follow x, y and z; they are written as they are used.
        std::fputs("NORMALS XYZ_COLUMNS 4 5 6\n", file);
        // The three normal columns are counted before GeoData::writeTo runs, as they stand between
        // the coordinates and the colour columns on each point line.
        numColumns = 3;
    } else {
        std::fprintf(file, "NORMALS %s\n", Keyword(normalsMode) ? Keyword(normalsMode) : "RIGHT_HANDED");
    }
    std::fprintf(file, "FAN %s\n", Keyword(fan) ? Keyword(fan) : "OFF");
    // Point lines carry no text and no sizes of their own.
    const int savedTextMode = textMode;
    const int savedSizeMode = sizeMode;
    if (textMode == 1) textMode = 0;
    if (sizeMode != SizePerRecord && sizeMode != SizeConstant) sizeMode = SizeConstant;
    const int result = GeoData::writeTo(file);
    // Both modes were changed only for the base class's header. They are put back before the
    // result is looked at, so a failed write leaves the object as it was, and writeRecord sees the
    // real modes.
    textMode = savedTextMode;
    sizeMode = savedSizeMode;
    if (result != 0) return result;
    for (int i = 0; i < numRecords; ++i) writeRecord(file, i);
    return 0;
}

// ---------------------------------------------------------------------------
// Tcl

struct DataTrianglesWords {
    // Word 1 is the record number, counted from 0. The other words must make this test before they
    // index triangles, because the number comes straight from the command.
    static bool validRecord(DataTriangles& t, const CommandWords& w) { return w.integer(1) >= 0 && w.integer(1) < t.numRecords; }

    static int noRecord(DataTriangles& t, const CommandWords& w) { return GeoData::noRecord(w, "record", t.numRecords); }

    static int init(DataTriangles& t, const CommandWords& w)
    {
        const int n = w.integer(1);
        // Only an empty set can be set up, so existing records are not replaced. After init 0 the
        // set is still empty and init may be used again.
        if (t.numRecords > 0) return GeoData::refuseWord(w, "the set has " + std::to_string(t.numRecords) + " records already");
        if (n < 0) return GeoData::refuseWord(w, std::string("the count ") + w[1] + " is negative");
        if (!GeoData::initCountAllowed(w, n)) return TCL_ERROR;
        t.colorMode = GeoData::PerPointColor | GeoData::RGBColor | GeoData::OwnedRGB;
        t.normalsMode = DataTriangles::Tw::RightHanded;
        t.numRecords = n;
        t.triangles.clear();
        for (int i = 0; i < n; ++i) t.triangles.emplace_back(new TriangleRecord(4, t.colorMode));
        t.hasSizes = true;
        t.sizes.assign(n, 1.0f);
        if (t.hasTexts()) t.texts.assign(n, std::string());
        // The capacity is only raised here, never lowered below what it already was.
        t.recordCapacity = std::max(t.recordCapacity, n);
        t.CalcAllNormals();
        t.recomputeBox();
        return TCL_OK;
    }
    // Only a record of four points with colours of its own can be set.
    static bool quad(DataTriangles& t, int i, bool colours)
    {
        TriangleRecord& r = *t.triangles[i];
        // Asking for four colours keeps out records that hold a single colour for all their
        // points, where writing to entries 1 to 3 would run past the array.
        return r.numPoints == 4 && (!colours || ((t.colorMode & GeoData::OwnedRGB) && r.colors.size() == 4));
    }
    static int position(DataTriangles& t, const CommandWords& w)
    {
        if (!validRecord(t, w)) return noRecord(t, w);
        if (!quad(t, w.integer(1), false)) return GeoData::refuseWord(w, std::string("record ") + w[1] + " is not of four points");
        TriangleRecord& r = *t.triangles[w.integer(1)];
        // The coordinates start at word 2 and each point takes three words, so point 3 is read
        // from words 11, 12 and 13.
        for (int k = 0; k < 4; ++k) r.points[k] = kyrx::Point<double>(w.real(2 + 3 * k), w.real(3 + 3 * k), w.real(4 + 3 * k));
        t.CalcAllNormals();
        t.recomputeBox();
        return TCL_OK;
    }
    static int color(DataTriangles& t, const CommandWords& w)
    {
        if (!validRecord(t, w)) return noRecord(t, w);
        if (!quad(t, w.integer(1), true))
            return GeoData::refuseWord(w, std::string("record ") + w[1] + " has no four colours of its own");
        TriangleRecord& r = *t.triangles[w.integer(1)];
        // The words are laid out as for position: blue of point 1 is word 2 + 3 + 2 = 7. Normals
        // and box depend on the points alone and need no update here.
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c) r.colors[k][c] = static_cast<float>(w.real(2 + 3 * k + c));
        return TCL_OK;
    }
    static int size(DataTriangles& t, const CommandWords& w)
    {
        if (!validRecord(t, w)) return noRecord(t, w);
        // The sizes array can be shorter than the record count, so a valid record number is not
        // enough to index it.
        if (w.integer(1) >= static_cast<int>(t.sizes.size())) return GeoData::refuseWord(w, "the records have no sizes of their own");
        t.sizes[w.integer(1)] = static_cast<float>(w.real(2));
        return TCL_OK;
    }

    static const CommandTable<DataTriangles>& table()
    {
        // Built at the first call and shared by all objects of the type. The 13 for position and
        // color is the record number plus four groups of three numbers.
        static const CommandTable<DataTriangles> words{
            {"init", 1, -1, "usage: init <n>", init},
            {"position", 13, -1, "usage: position <r> <x0> <y0> <z0> <x1> <y1> <z1> <x2> <y2> <z2> <x3> <y3> <z3>", position},
            {"color", 13, -1, "usage: color <r> <r0> <g0> <b0> <r1> <g1> <b1> <r2> <g2> <b2> <r3> <g3> <b3>", color},
            {"size", 2, -1, "usage: size <r> <s>", size},
        };
        return words;
    }
};

// The constant exists for its initialiser, which enrols the table when the program starts; its
// value is not read here.
[[maybe_unused]] const bool tableListed = enrolWords("DataTriangles", &DataTrianglesWords::table);

// The words of this type are tried first, so they take precedence over GeoData words of the same
// name. When run finds its word, code carries the result; otherwise the whole command is passed on
// unchanged.
int DataTriangles::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (DataTrianglesWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return GeoData::perform(argc, argv, interp);
}
