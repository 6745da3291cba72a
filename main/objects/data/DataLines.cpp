/*
 * Reads and writes polyline records and links a line to the track file a scene names. Header words
 * pass through processField; readFrom then sizes the arrays and takes each record in two steps,
 * readRecordValues for its NEW line and readPoints for its points, before it derives the
 * differences, normals and box. The lines, the per-record arrays and the data columns are matched
 * by record index alone, so they have to be trimmed together. Writing puts the fields in the same
 * order as reading expects them.
 */
#include "objects/data/DataLines.h"

#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/SceneFile.h"
#include "utilities/CLocale.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

// The words stand in the same order as the numbers in Lw; a word added to one needs its
// counterpart at the same place in the other.
const char* const* const DataLines::DataLinesNames = GeoData::makeKeywordTable({"LINE", "TUBE", "FACETS", "FACETS_NTH", "ROLL", "SHADING", "FLAT", "SMOOTH", "STRETCH_X", "STRETCH_Y"});

namespace {

// The attributes of the lines' pose wrappers: SIZE, TEXT, ROLL and the
// data attributes.
const int DataLineAttributeOrdering[] = {GeoData::Kw::Size, GeoData::Kw::Text, DataLines::Lw::Roll, GeoData::Kw::Data, -1};

// Taken at construction, and again when the header gives a count outside 3 to mostFacets.
const int defaultFacets = 20;
/// Tubes of more sides than the circle tables hold would put every ring
/// vertex on one point.
const int mostFacets = 60;

} // namespace

DataLines::DataLines()
    : GeoData(16, "DATA_LINES", DataLinesNames, 1, 0), lineMode(Kw::On), tubeMode(Kw::Off),
      shadingMode(Lw::Flat), highResPoint(0), facets(defaultFacets), stretchX(1.0f), stretchY(1.0f),
      hasRoll(false), dataType(0), trackFixes(0),
      trackLinesRead(0), trackFixesRead(0)
{
    degradation = Lw::FacetsNth;
    pickDepth = 2;
    circleTable(true);
}

DataLines::~DataLines() = default;

void DataLines::registerType() { ObjectType<DataLines>::registerAs("DataLines", "gdl", defaultContextMenu); }

ObjectRegistrationEntry* DataLines::getRegistrationEntry() { return ObjectType<DataLines>::entry(); }

// ---------------------------------------------------------------------------
// Header

int DataLines::processField(int keyword, char** line)
{
    const int n = getNumFields();
    // Gives -1 for a field the line does not have, so the cases below can ask for a word without
    // checking the field count first.
    auto word = [&](int i) { return i < n && line[i] ? Lookup(line[i], 1, 0) : -1; };
    switch (keyword) {
    case Lw::Line:
        lineMode = word(1);
        return 0;
    case Lw::Tube:
        tubeMode = word(1);
        // In "TUBE ON FACETS 12" the count is field 3. 12 is taken as it is, while 2, 61 or a
        // missing count is reported and becomes 20. Without the word FACETS, or with the tube off,
        // the count stays unchanged.
        if (tubeMode != Kw::Off && n > 2 && line[2] && std::strcmp(line[2], "FACETS") == 0) {
            const int count = n > 3 && line[3] ? static_cast<int>(parseLong(line[3])) : 0;
            if (count < 3 || count > mostFacets) {
                reportError(formatC("Invalid number of FACETS (%d.  Setting value to %d.", count, defaultFacets));
                facets = defaultFacets;
            } else {
                facets = count;
            }
        }
        return 0;
    case Lw::Roll:
        if (word(1) == Kw::Column) {
            // The header counts columns from 1 and the fields count from 0, so COLUMN 4 is kept as
            // 3. A missing number gives -1, with which readPoints stores no roll.
            columnSlots[SlotOwn] = (n > 2 && line[2] ? static_cast<int>(parseLong(line[2])) : 0) - 1;
            hasRoll = true;
        } else {
            reportError("Expecting COLUMN after ROLL.  Ignoring ROLL line.");
        }
        return 0;
    case Lw::Shading: {
        const int shading = word(1);
        // A word that is no keyword makes the header line fail with 1. A keyword other than FLAT
        // or SMOOTH is only reported and the mode stays; line[1] exists for that message, because
        // word() gives -1 without it.
        if (shading < 0) return 1;
        if (shading == Lw::Flat || shading == Lw::Smooth)
            shadingMode = shading;
        else
            reportError("Expecting FLAT or SMOOTH for SHADING line.  Ignoring " + std::string(line[1]) + " in SHADING line.");
        return 0;
    }
    case Lw::StretchX:
        // A refused number leaves the stretch at its earlier value, and reading goes on.
        if (!refusesHeaderNumbers(1, 1, "a stretch")) stretchX = ConvertFloatAt(1);
        return 0;
    case Lw::StretchY:
        if (!refusesHeaderNumbers(1, 1, "a stretch")) stretchY = ConvertFloatAt(1);
        return 0;
    default:
        return GeoData::processField(keyword, line);
    }
}

// ---------------------------------------------------------------------------
// Reading

void DataLines::readRecordValues(LineRecord& line, int record, UnfitField& unfit)
{
    if (checkLineLength(unfit)) return;
    // Fields 0 and 1 are NEW and the point count. From there the position moves over colour, size,
    // text and data values, in the order in which writeLine puts them, so a change to one method
    // needs the same change in the other.
    int at = 2;
    if (colorMode & PerRecordColor) {
        if (colorMode & AttributeColor) {
            checkFloatField(at, "a value", unfit);
            if (!line.values.empty()) line.values[0] = ConvertFloat(at);
        } else if (colorMode & RGBColor) {
            for (int k = 0; k < 3; ++k) {
                checkFloatField(at + k, "a colour", unfit);
                const float v = ConvertFloatAt(at + k);
                if (!line.colors.empty()) line.colors[0][k] = v;
            }
            // The three fields are passed even when the record has no colour array, since the size
            // and the text are looked for right after them.
            at += 3;
        } else if (colorMode & CodeColor) {
            // A missing code counts as 'P'. Code and palette colour are stored side by side, so
            // that the two arrays tell the same colour.
            const int code = convertColorCode(at < getNumFields() && GetFields()[at] ? GetFields()[at][0] : 'P');
            ++at;
            if (!line.colorCodes.empty()) line.colorCodes[0] = code;
            if (!line.colors.empty())
                for (int k = 0; k < 3; ++k) line.colors[0][k] = Object::palette[code][k];
        }
    }
    if (sizeMode == SizePerRecord && record < static_cast<int>(sizes.size())) {
        checkFloatField(at, "a size", unfit);
        sizes[record] = ConvertFloat(at);
    }
    if (textMode == 2 && record < static_cast<int>(texts.size())) {
        texts[record] = at < getNumFields() && GetFields()[at] ? GetFields()[at] : "";
        ++at;
    }
    for (DataRepository& r : dataRepository) {
        // Attributes of kind 2 have their value on this NEW line, one field each. The others have
        // a value per point, so their column for this record is given its length here, before
        // readPoints fills it.
        if (r.kind == 2) {
            if (r.isNumber() && !(r.type & 0x1000)) checkFloatField(at, "a value", unfit);
            convertData(GetFields(), r, 0, record, at++);
        } else if (record < static_cast<int>(r.store.size()))
            r.store[record].resize(static_cast<int>(line.numPoints));
    }
}

bool DataLines::readPoints(LineRecord& line, int record, int count, UnfitField& unfit)
{
    const bool colourPerPoint = LineRecord::perPoint(colorMode);
    for (int k = 0; k < count; ++k) {
        char** f = NextLine(1, 0);
        const bool nextRecord = f && std::strcmp(f[0], "NEW") == 0;
        if (!f || nextRecord) {
            // The record ends with the points read; a NEW line begins the next.
            reportError(formatC("File ended while looking for point %d.  Line truncated.", k + 1));
            // If 5 points were announced and a NEW line comes after 3, k is 3, and both the record
            // and its per-point columns are cut to 3 so that their lengths stay equal.
            line.truncate(static_cast<unsigned>(k), colorMode);
            for (DataRepository& r : dataRepository)
                if (r.kind == 1 && record < static_cast<int>(r.store.size())) r.store[record].resize(k);
            // False tells readFrom that the current fields already are the next NEW line; fetching
            // another line would lose that record's start.
            return !nextRecord;
        }
        // A number that does not fit is only noted, and the loop goes on: the remaining point
        // lines have to be used up, or the next record would be looked for among them.
        checkPointLine(unfit);
        // A cut line ends the reading: the record goes, with the rest.
        if (unfit.cut) return true;
        if (line.hasRoll) checkFloatField(columnSlots[SlotOwn], "a value", unfit);
        // A coordinate without a column is 0, which lets a file give only some of x, y and z.
        for (int c = 0; c < 3; ++c) line.points[k][c] = columnSlots[c] >= 0 ? ConvertFloatAt(columnSlots[c]) : 0.0f;
        if (line.hasRoll && columnSlots[SlotOwn] >= 0) line.roll[k] = ConvertFloatAt(columnSlots[SlotOwn]);
        if (line.hasSizes && columnSlots[SlotSize] >= 0) line.pointSizes[k] = ConvertFloatAt(columnSlots[SlotSize]);
        if (colourPerPoint) {
            if (!line.colors.empty())
                for (int c = 0; c < 3; ++c)
                    if (columnSlots[SlotRed + c] >= 0) line.colors[k][c] = ConvertFloatAt(columnSlots[SlotRed + c]);
            const int value = columnSlots[SlotValue];
            if (value >= 0) {
                if (colorMode & CodeColor) {
                    const int code = convertColorCode(value < getNumFields() && f[value] ? f[value][0] : 'P');
                    if (!line.colorCodes.empty()) line.colorCodes[k] = code;
                    if (!line.colors.empty())
                        for (int c = 0; c < 3; ++c) line.colors[k][c] = Object::palette[code][c];
                } else if (!line.values.empty()) {
                    line.values[k] = ConvertFloatAt(value);
                }
            }
            // This comes after the value column and goes to the same array, so the S column wins
            // where both are given.
            if (columnSlots[SlotS] >= 0 && !line.values.empty()) line.values[k] = ConvertFloatAt(columnSlots[SlotS]);
            if (columnSlots[SlotT] >= 0 && !line.valuesT.empty()) line.valuesT[k] = ConvertFloatAt(columnSlots[SlotT]);
        }
        for (DataRepository& r : dataRepository)
            if (r.kind == 1) convertData(f, r, record, k, r.column);
    }
    return true;
}

// Replaces per-point number columns by their differences along the line. A type with a bit of
// 0xc000 gets one pass, and 0x8000 adds a second over the result of the first.
void DataLines::differentiate()
{
    auto once = [](float* v, int n) {
        if (!v || n < 3) return;
        // Each result needs the old value before it, which the loop has already overwritten in v,
        // hence the copy. The values 1, 4, 9, 16 become 0, 4, 6, 0: half the distance between the
        // two neighbours, and 0 at the ends. Fewer than three values stay as they are.
        std::vector<float> old(v, v + n);
        for (int i = 1; i < n - 1; ++i) v[i] = (old[i + 1] - old[i - 1]) / 2.0f;
        v[0] = v[n - 1] = 0.0f;
    };
    for (DataRepository& r : dataRepository) {
        if (r.kind != 1 || !(r.type & 0xc000)) continue;
        for (DataColumn& column : r.store) {
            float* v = column.floats();
            const int n = column.size();
            once(v, n);
            if (r.type & 0x8000) {
                once(v, n);
                if (n > 1) v[1] = 0.0f;
                if (n > 0) v[n - 1] = 0.0f;
            }
        }
    }
}

// Answers 1 when the header fails or memory runs out before the first record. Trouble in a later
// record shortens or drops data and still answers 0, with numRecords telling how much was kept.
int DataLines::readFrom(std::FILE* file)
{
    if (Object::readFrom(file)) return 1;
    const long left = recordsLeftInFile(6);
    // The announced count is lowered before arrays are sized by it, so a huge number in a short
    // file does not decide how much memory is asked for.
    if (numRecords > left) numRecords = static_cast<int>(left);
    try {
        convertDataFields();
        // The mode has to be final here, because every LineRecord below is built from colorMode.
        if ((colorMode & RGBColor) && !(colorMode & TableLookup)) colorMode |= OwnedRGB;
        // With a size column the sizes belong to the points and are held in the records, so the
        // per-record array is emptied again after the allocation.
        if (sizeMode & SizeColumn) hasSizes = false;
        allocateRecordArrays();
        if (sizeMode & SizeColumn) sizes.clear();
        lines.clear();
        lines.reserve(numRecords);
    } catch (const std::bad_alloc&) {
        reportError(formatC("Out of memory for %d lines of ", numRecords) + GetLabel() + ".");
        return 1;
    }
    const int announced = numRecords;
    bool pending = false;
    for (int r = 0; r < announced; ++r) {
        // After a record that a NEW line ended early, that line is still in the fields and is used
        // without reading on.
        char** f = pending ? GetFields() : NextLine(0, 0);
        pending = false;
        // Records left out for a number no float holds leave no entry:
        // the record read goes to the next one.
        const int kept = static_cast<int>(lines.size());
        // A count from the file is held to the point lines the file can hold.
        const int points = recordPointCount(f, kept);
        // A count of 0 ends the reading; the records before it are kept.
        if (points == 0) break;
        try {
            lines.emplace_back(new LineRecord(points, colorMode, sizeMode, tubeMode != Kw::Off, facets, hasRoll));
        } catch (const std::bad_alloc&) {
            reportError(formatC("Out of memory for line %d.  Truncated number of records to %d", r, kept));
            break;
        }
        LineRecord& line = *lines.back();
        UnfitField unfit;
        readRecordValues(line, kept, unfit);
        if (!unfit.cut && !readPoints(line, kept, points, unfit)) pending = true;
        if (unfit.what) {
            // The message names r, the place in the file, while storage goes by kept. If record 2
            // is left out, record 3 also gets index 2 and overwrites the sizes, texts and data
            // values stored there. A pending NEW line survives the continue.
            reportRecordLeftOut(r, unfit);
            lines.pop_back();
            if (unfit.cut) break;
            continue;
        }
        projectXY(line.points, 0);
    }
    DeleteFields();
    numRecords = static_cast<int>(lines.size());
    // The per-record arrays hold exactly the lines read.
    auto fit = [this](auto& v) {
        // This only shrinks: an array the modes left empty must stay empty, because other code
        // compares the index with its size to see whether there is a value.
        if (static_cast<int>(v.size()) > numRecords) v.resize(numRecords);
    };
    fit(sizes);
    fit(texts);
    fit(sizesX);
    fit(sizesY);
    fit(sizesZ);
    for (DataRepository& r : dataRepository) {
        // A per-record attribute has a single column with one value for each record; a per-point
        // attribute has one column for each record, so there the list of columns is cut.
        if (r.perRecordStore)
            r.store[0].resize(numRecords);
        else
            fit(r.store);
    }
    // The columns need their final lengths by now, since the last value of each is treated as an
    // end point.
    differentiate();
    clearReadingFlags();
    setGeographic(0);
    CalcAllNormals();
    setNumLines(static_cast<unsigned>(numRecords));
    setIndexedAttributeOrdering(PosableWrapperSupport::attributeCount, wrapperNames, DataLineAttributeOrdering);
    // The pointers lead into the strings of wrapperNames, and attributeNames leads into this
    // vector. Whoever changes either vector has to rebuild the chain in this order, or the names
    // would dangle.
    wrapperNamePointers.clear();
    for (const std::string& name : wrapperNames) wrapperNamePointers.push_back(name.c_str());
    PosableWrapperSupport::attributeNames = wrapperNamePointers.data();
    recomputeBox();
    reportPointsOutOfBox();
    return 0;
}

void DataLines::recomputeBox()
{
    beginBox();
    for (const auto& line : lines)
        for (unsigned k = 0; k < line->numPoints; ++k) boxAdd(line->points[k]);
    endBox();
}

// ---------------------------------------------------------------------------
// Writing

void DataLines::writeLine(std::FILE* file, int r)
{
    LineRecord& line = *lines[r];
    // The count written is that of the points held now, so a record cut short while reading is
    // saved with its real length.
    std::string text = formatC("NEW %u", line.numPoints);
    if (colorMode & PerRecordColor) {
        if ((colorMode & AttributeColor) && !line.values.empty())
            text += " " + numberText(line.values[0]);
        else if ((colorMode & RGBColor) && !line.colors.empty())
            for (int c = 0; c < 3; ++c) text += " " + numberText(line.colors[0][c]);
        else if ((colorMode & CodeColor) && !line.colorCodes.empty())
            text += std::string(" ") + convertColorCode(line.colorCodes[0]);
    }
    if (sizeMode == SizePerRecord) text += " " + numberText(r < static_cast<int>(sizes.size()) ? sizes[r] : 1.0f);
    std::string quoted;
    if (textMode == 2) {
        quotedText(r < static_cast<int>(texts.size()) ? texts[r] : std::string(), quoted);
        text += " " + quoted;
    }
    for (const DataRepository& d : dataRepository) {
        if (d.kind != 2) continue;
        if (d.isNumber()) {
            text += " " + numberText(d.store[0].number(r));
        } else {
            quotedText(d.store[0].text(r), quoted);
            text += " " + quoted;
        }
    }
    std::fprintf(file, "%s\n", text.c_str());
    const SavedColour colour = savedColour();
    const bool perPoint = LineRecord::perPoint(colorMode);
    for (unsigned k = 0; k < line.numPoints; ++k) {
        text = numberText(line.points[k][0]) + " " + numberText(line.points[k][1]) + " " + numberText(line.points[k][2]);
        // Roll comes directly after x, y and z because writeTo announces it as column 4. Colour,
        // size and data values follow.
        if (hasRoll) text += " " + numberText(line.hasRoll ? line.roll[k] : 0.0f);
        // A record with one colour for the whole line has its value at index 0, which is repeated
        // for every point; an empty array gives 0.
        auto entry = [&](const std::vector<float>& v) { return v.empty() ? 0.0f : v[perPoint ? std::min<std::size_t>(k, v.size() - 1) : 0]; };
        switch (colour) {
        case SavedColour::RGB:
            for (int c = 0; c < 3; ++c) text += " " + numberText(line.colors.empty() ? 1.0f : line.colors[perPoint ? k : 0][c]);
            break;
        case SavedColour::Code:
            text += std::string(" ") + convertColorCode(line.colorCodes.empty() ? 8 : line.colorCodes[perPoint ? k : 0]);
            break;
        case SavedColour::Value:
        case SavedColour::Texture:
            text += " " + numberText(entry(line.values));
            break;
        case SavedColour::TextureST:
            text += " " + numberText(entry(line.values)) + " " + numberText(entry(line.valuesT));
            break;
        case SavedColour::None:
            break;
        }
        if ((sizeMode & SizeColumn) && columnSlots[SlotSize] >= 0)
            text += " " + numberText(line.hasSizes ? line.pointSizes[k] : 1.0f);
        for (const DataRepository& d : dataRepository) {
            if (d.kind != 1) continue;
            const DataColumn& column = d.store[r];
            if (column.isNumber()) {
                text += " " + numberText(column.number(static_cast<int>(k)));
            } else {
                quotedText(column.text(static_cast<int>(k)), quoted);
                text += " " + quoted;
            }
        }
        std::fprintf(file, "%s\n", text.c_str());
    }
}

int DataLines::writeTo(std::FILE* file)
{
    CLocaleScope scope;
    std::string quoted;
    for (int r = 0; r < numRecords; ++r) {
        // All texts are tried before the first line is written, so one that cannot be quoted stops
        // the save before this method has put anything into the file.
        if (textMode == 2 && r < static_cast<int>(texts.size()) && !quotedText(texts[r], quoted)) return refuseText(r);
        for (const DataRepository& d : dataRepository) {
            if (d.isNumber()) continue;
            // For a per-record attribute only row r of the shared column belongs to this record;
            // otherwise the record has a column of its own, which is checked from end to end.
            const DataColumn& column = d.perRecordStore ? d.store[0] : d.store[r];
            for (int k = d.perRecordStore ? r : 0; k < (d.perRecordStore ? r + 1 : column.size()); ++k)
                if (!quotedText(column.text(k), quoted)) return refuseText(r);
        }
    }
    // A mode without a keyword, such as the -1 of a missing word, is written as OFF.
    auto word = [this](int mode) { return Keyword(mode) ? Keyword(mode) : "OFF"; };
    // Counts the columns after x, y and z, and starts again with each save. Roll is the first of
    // them, so it is announced as 1 + 3 = 4.
    numColumns = 0;
    std::fprintf(file, "N_RECORDS %d\n", numRecords);
    std::fprintf(file, "LINE %s\n", word(lineMode));
    // FACETS is written only beside a tube that is on, the one case in which processField reads
    // it.
    if (tubeMode != Kw::Off)
        std::fprintf(file, "TUBE %s FACETS %d\n", word(tubeMode), facets);
    else
        std::fprintf(file, "TUBE %s\n", word(tubeMode));
    if (hasRoll) {
        ++numColumns;
        std::fprintf(file, "ROLL COLUMN %d\n", numColumns + 3);
    }
    std::fprintf(file, "SHADING %s\n", word(shadingMode));
    // A stretch of 1 is what the constructor sets, so it can be left out of the file.
    if (stretchX != 1.0f) std::fprintf(file, "STRETCH_X %s\n", numberText(stretchX).c_str());
    if (stretchY != 1.0f) std::fprintf(file, "STRETCH_Y %s\n", numberText(stretchY).c_str());
    // Line data carry neither a text nor sizes along x, y and z per point:
    // the shared header leaves those columns out.
    const int savedTextMode = textMode;
    const std::vector<int> savedSlots = columnSlots;
    if (textMode == 1) textMode = 0;
    for (int slot : {SlotSizeX, SlotSizeY, SlotSizeZ, SlotText}) columnSlots[slot] = -1;
    const int result = GeoData::writeTo(file);
    // Both are put back before the result is looked at, so a failed header leaves the object
    // unchanged too, and writeLine tests the original size column.
    textMode = savedTextMode;
    columnSlots = savedSlots;
    if (result != 0) return result;
    for (int r = 0; r < numRecords; ++r) writeLine(file, r);
    return 0;
}

Object* DataLines::LoadXML(XmlNode node, const boost::filesystem::path& dir, kyrx::netcdf::File file)
{
    Object* self = GeoData::LoadXML(node, dir, file);
    if (!node) return self;
    if (auto a = node.GetFirstAttribute("size")) {
        // A size no float holds leaves the size as it was.
        const double size = parseDouble(a.Value().c_str());
        if (fitsFloat(size)) {
            sizeScale = static_cast<float>(size);
            sizeMode = SizeConstant;
        } else {
            reportError("DataLines: the size " + a.Value() + " does not fit a float; the size stays as it was.");
        }
    }
    // The type has to be known before the file is opened, since it decides whether the line
    // becomes geographic. With a type other than "Remus" the file is opened, but
    // idleEveryCycleWanted stays false.
    if (auto a = node.GetFirstAttribute("datafile")) dataFile = a.Value();
    if (auto a = node.GetFirstAttribute("datatype"))
        if (a.Value() == "Remus") dataType = 1;
    if (!dataFile.empty()) {
        const boost::filesystem::path path = SceneFile::ResolvePart(dir, dataFile.string());
        // A named pipe is opened without waiting for its writer.
        dataFileHandle = std::make_unique<kyrx::StreamFileReader>(2047);
        // The counts belong to one track file and start again with it, so that messages name the
        // right line and fix.
        trackLinesRead = trackFixesRead = 0;
        if (!dataFileHandle->Open(path)) {
            // Without the reader isFollowingTrack answers false. The path is still kept below, so
            // saving the scene writes the datafile again.
            dataFileHandle.reset();
            reportError("DataLines: error opening datafile: " + dataFile.string());
        } else if (dataType == 1) {
            setGeographic(1);
        }
        // The line keeps the name of the file it follows.
        dataFile = path;
    }
    return self;
}

void DataLines::SaveXMLattributes(XmlElement& element, const boost::filesystem::path& dir)
{
    GeoData::SaveXMLattributes(element, dir);
    // LoadXML switches to SizeConstant when it finds a size, so writing one in another mode would
    // override the sizes from the data file at the next load.
    if (sizeMode == SizeConstant) element.set("size", sizeScale);
    if (!dataFile.empty())
        element.set("datafile", SceneFile::SavedName(dir, dataFile).string());
    if (dataType == 1) element.set("datatype", "Remus");
}

// ---------------------------------------------------------------------------
// Read access

std::vector<kyrx::Point<double>>* DataLines::getPointArray(unsigned line)
{
    // The range is checked here because getPoints answers a reference and has no way to report a
    // line that does not exist.
    return line < lines.size() ? &getPoints(line) : nullptr;
}

bool DataLines::getPoint(unsigned point, double* xyz, unsigned line)
{
    // The line is tested first, as the second test already reaches into it. On false xyz keeps
    // what it held.
    if (line >= lines.size() || point >= lines[line]->numPoints) return false;
    for (int c = 0; c < 3; ++c) xyz[c] = lines[line]->points[point][c];
    return true;
}

unsigned DataLines::addLine(const Points& points)
{
    const unsigned line = static_cast<unsigned>(lines.size());
    const unsigned count = static_cast<unsigned>(points.size());
    // The index asked for is that of the last point, 4 for five points, because the copy below
    // needs a place for each of them. With no point or one, index 1 is asked for and the surplus
    // points are cut off again.
    insertItem(1, count > 1 ? count - 1 : 1, line);
    LineRecord& record = *lines[line];
    if (count < record.numPoints) record.truncate(count, colorMode);
    std::copy(points.begin(), points.end(), record.points.begin());
    // The box comes first: updatePoints ends by firing objectChanged, and whoever listens should
    // find the box with the new line in it.
    recomputeBox();
    updatePoints(static_cast<int>(line), 0, static_cast<int>(count) - 1);
    return line;
}
