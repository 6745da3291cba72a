// Line data changed while shown: points and lines inserted, moved and
// deleted, the attributes pose wrappers read and write, the object's pose
// baked into its points, its Tcl words and the live track.
#include "objects/data/DataLines.h"

#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateWrapper.h"
#include "utilities/CLocale.h"
#include "utilities/FloatRange.h"
#include "utilities/Report.h"
#include "utilities/SmartValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Data columns follow the three fixed attributes, so attribute 5 is dataRepository[2].
enum WrapperAttribute { SizeAttribute = 0,
                        TextAttribute = 1,
                        RollAttribute = 2,
                        FirstDataAttribute = 3 };

// Passes a strdup copy, so the value never points into the buffer of a string that may be
// temporary.
void setText(SmartValue& value, const std::string& text)
{
    value.set(strdup(text.c_str()), 0);
}

} // namespace

// A line out of range yields one shared empty vector. It is cleared each time because the caller
// gets a writable reference and may have added points to it.
std::vector<kyrx::Point<double>>& DataLines::getPoints(unsigned line)
{
    static std::vector<kyrx::Point<double>> none;
    if (line >= lines.size()) {
        none.clear();
        return none;
    }
    return lines[line]->points;
}

// Returns -1 for a line that does not exist, which stepTrack uses to tell that the track has no
// line yet.
int DataLines::getNumPoints(unsigned line)
{
    return line < lines.size() ? static_cast<int>(lines[line]->numPoints) : -1;
}

// A negative attribute means the associative one. Null comes back unless the attribute is a
// numeric column of kind 1 with a value per point, so the fixed attributes and per-record columns
// give null.
float* DataLines::getAttributeValues(unsigned line, int attribute)
{
    const int k = (attribute < 0 ? getAssociativeAttribute() : attribute) - FirstDataAttribute;
    if (k < 0 || k >= numDataAttributes || line >= lines.size()) return nullptr;
    DataRepository& r = dataRepository[k];
    if (!r.isNumber() || r.kind != 1 || r.perRecordStore || line >= r.store.size()) return nullptr;
    return r.store[line].floats();
}

// ---------------------------------------------------------------------------
// Points and lines

void DataLines::fillNewLine(LineRecord& line)
{
    // With one colour per record, each pass of the loop writes entry 0 again.
    const bool perPoint = LineRecord::perPoint(colorMode);
    for (unsigned k = 0; k < line.numPoints; ++k) {
        // The points lie on a diagonal, (0, 0, 0), (1, 1, 1) and so on, so each segment has a
        // length and a direction until real positions arrive.
        line.points[k] = kyrx::Point<double>(k, k, k);
        const unsigned e = perPoint ? k : 0;
        if (!line.tableColors.empty()) {
            // The colour-table colours come with the refresh after insertion.
        } else if (colorMode & CodeColor) {
            if (e < line.colorCodes.size()) line.colorCodes[e] = 0;
            if (e < line.colors.size()) line.colors[e] = kyrx::Vector<float, 3>(Object::palette[0]);
        } else if (colorMode & TextureColor) {
            if (e < line.values.size()) line.values[e] = 0.0f;
            if (e < line.valuesT.size()) line.valuesT[e] = 0.0f;
        } else if (e < line.colors.size()) {
            line.colors[e] = kyrx::Vector<float, 3>(0.0f);
        }
        // A height value equals the point's z, which is k for these points.
        if ((colorMode & AttributeColor) && (colorMode & AsHeightColor) && e < line.values.size())
            line.values[e] = perPoint ? static_cast<float>(k) : 0.0f;
        if (line.hasSizes) line.pointSizes[k] = 1.0f;
    }
}

// Kind 1 inserts a line and kind 0 a point; other kinds return false. For a line, index is the
// number of its last point rather than a position, and a line number past the end creates the
// lines in between as well.
bool DataLines::insertItem(int kind, unsigned index, unsigned line)
{
    if (kind == 1) {
        const unsigned n = static_cast<unsigned>(lines.size());
        const unsigned pos = line < n ? line : n;
        const unsigned count = line < n ? n + 1 : line + 1;
        // Index 0 counts as 1, so a new line has at least two points; index 4 gives five points.
        const int points = static_cast<int>(index == 0 ? 1 : index) + 1;
        for (unsigned k = pos; k < (line < n ? pos + 1 : count); ++k) {
            // The record is built for the current colour, size, tube and roll modes, so these must
            // be set before a line is inserted.
            std::unique_ptr<LineRecord> fresh(new LineRecord(points, colorMode, sizeMode, tubeMode != Kw::Off, facets, hasRoll));
            fillNewLine(*fresh);
            lines.insert(lines.begin() + k, std::move(fresh));
        }
        GeoData::insertRecord(line);
        // The data columns of the new lines hold a value per point.
        for (DataRepository& r : dataRepository)
            if (!r.perRecordStore)
                for (unsigned k = pos; k < count && k < r.store.size(); ++k)
                    if (k == pos || k >= n) r.store[k].resize(static_cast<int>(lines[k]->numPoints));
        for (unsigned k = pos; k < count; ++k)
            for (unsigned p = 0; p < lines[k]->numPoints; ++p) boxAdd(lines[k]->points[p]);
        endBox();
        // The first new line is handled here and lines appended after it in the loop below, which
        // skips pos so as not to do it twice.
        updatePoints(static_cast<int>(pos), 0, points - 1);
        for (unsigned k = n; k < count; ++k)
            if (k != pos) updatePoints(static_cast<int>(k), 0, static_cast<int>(lines[k]->numPoints) - 1);
        UpdateTexture();
        return true;
    }
    if (kind != 0 || line >= lines.size()) return false;
    LineRecord& record = *lines[line];
    const int last = static_cast<int>(record.numPoints) - 1;
    record.insertPoint(index, facets, colorMode);
    if ((colorMode & AttributeColor) && (colorMode & AsHeightColor) && index < record.tableColors.size() &&
        index < record.values.size()) {
        // The table is looked up at the object's z plus the point's value, the same sum
        // modifyPoint uses.
        const unsigned char* c = GetColorAtValue(static_cast<float>(GetPosition(2)) + record.values[index]);
        std::copy(c, c + 4, record.tableColors[index].begin());
    }
    // Per-point columns of kind 1 get an entry at the same index, so that values stay lined up
    // with their points.
    for (DataRepository& r : dataRepository)
        if (r.kind == 1 && !r.perRecordStore && line < r.store.size()) r.store[line].insertPosition(static_cast<int>(index));
    // An index past the end can add several points: with 4 points and index 6, points 4, 5 and 6
    // are added to the box.
    for (unsigned p = std::min<unsigned>(index, static_cast<unsigned>(last + 1)); p < record.numPoints && p <= index; ++p)
        boxAdd(record.points[p]);
    endBox();
    // When points are appended, the former last point gains a following segment, so its ring
    // changes too. In the middle, the rings on both sides of the new point change.
    if (static_cast<int>(index) > last)
        updatePoints(static_cast<int>(line), last - 1, static_cast<int>(index));
    else
        updatePoints(static_cast<int>(line), static_cast<int>(index) - 1, static_cast<int>(index) + 1);
    // The selection stays on the same point: with point 4 selected, an insertion at 2 or at 4
    // moves the selection to 5.
    if (static_cast<int>(line) == selectedLine && static_cast<int>(index) <= selectedPoint) ++selectedPoint;
    UpdateTexture();
    return true;
}

// The last remaining line is not deleted, and a line keeps at least two points; both cases return
// false. A point or line number out of range with kind 0 returns true and changes nothing.
bool DataLines::deleteItem(int kind, unsigned index, unsigned line)
{
    if (kind == 1) {
        if (line >= lines.size() || lines.size() < 2) return false;
        GeoData::deleteRecord(line);
        lines.erase(lines.begin() + line);
        fireObjectChanged();
        return true;
    }
    if (kind != 0) return false;
    if (line >= lines.size() || index >= lines[line]->numPoints) return true;
    LineRecord& record = *lines[line];
    if (record.numPoints < 3) return false;
    record.deletePoint(index, colorMode);
    for (DataRepository& r : dataRepository)
        if (r.kind == 1 && !r.perRecordStore && line < r.store.size()) r.store[line].deletePosition(static_cast<int>(index));
    // The point that followed now has the deleted point's index, so index - 1 and index are the
    // two whose direction changed.
    updatePoints(static_cast<int>(line), static_cast<int>(index) - 1, static_cast<int>(index) + 1);
    // A selected point after the deleted one moves down with its index; if the deleted point was
    // itself selected, no point stays selected.
    if (static_cast<int>(line) == selectedLine) {
        if (selectedPoint > static_cast<int>(index))
            --selectedPoint;
        else if (selectedPoint == static_cast<int>(index))
            selectedPoint = -1;
    }
    return true;
}

// Moves one point and brings the box, height colour and tube rings into line with it. It returns
// false and changes nothing when the line, the point or xyz is missing.
bool DataLines::modifyPoint(unsigned point, const float* xyz, long&, unsigned line)
{
    if (line >= lines.size() || !xyz || point >= lines[line]->numPoints) return false;
    LineRecord& record = *lines[line];
    record.points[point] = kyrx::Point<double>(xyz[0], xyz[1], xyz[2]);
    boxAdd(record.points[point]);
    endBox();
    if ((colorMode & AttributeColor) && (colorMode & AsHeightColor) && LineRecord::perPoint(colorMode) &&
        point < record.values.size()) {
        // In height colouring the value is the z coordinate, so a move changes the colour as well.
        // For z 5 in an object at z -100 the table is read at -95.
        record.values[point] = xyz[2];
        if (point < record.tableColors.size()) {
            const unsigned char* c = GetColorAtValue(static_cast<float>(GetPosition(2)) + xyz[2]);
            std::copy(c, c + 4, record.tableColors[point].begin());
        }
    }
    // updatePoints sends the change notice itself, so just the case without tubes sends it here.
    if (tubeMode != Kw::Off)
        updatePoints(static_cast<int>(line), static_cast<int>(point) - 1, static_cast<int>(point) + 1);
    else
        fireObjectChanged();
    setEdited(1);
    return true;
}

// The coordinates pass through float on the way to the other overload, so a moved point keeps
// about seven digits. The mask is cut down to CurrentPosition whether or not the move succeeded.
bool DataLines::modifyPoint(unsigned point, const kyrx::Point<double>& p, long& mask, unsigned line)
{
    const float xyz[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    const bool done = modifyPoint(point, xyz, mask, line);
    mask &= PoseMask::CurrentPosition;
    return done;
}

// Size and colour are each applied just when the set keeps them per record; rgb may be null to
// leave the colour alone. The change notice goes out in either case.
void DataLines::modifyLineAttrs(float size, const float* rgb, unsigned line)
{
    if (line >= lines.size()) return;
    if (sizeMode == SizePerRecord && line < sizes.size()) sizes[line] = size;
    if ((colorMode & PerRecordColor) && (colorMode & RGBColor) && rgb && !lines[line]->colors.empty())
        lines[line]->colors[0] = kyrx::Vector<float, 3>(rgb[0], rgb[1], rgb[2]);
    fireObjectChanged();
}

// ---------------------------------------------------------------------------
// Attributes of wrappers

DataColumn* DataLines::dataColumn(int k, int line, int point, int& at)
{
    DataRepository& r = dataRepository[k];
    at = r.perRecordStore ? line : point;
    if (r.perRecordStore) return &r.store[0];
    return line < static_cast<int>(r.store.size()) ? &r.store[line] : nullptr;
}

// Returns 0 when value was filled and 1 otherwise. The wrapper's index 2 is the line and index 0
// the point, whose fraction is cut off, so 2.7 addresses point 2.
int DataLines::getAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute)
{
    if (!wrapper) return 1;
    const int line = wrapper->getIntegerIndex(2);
    const int point = static_cast<int>(wrapper->getFloatIndex(0));
    if (line < 0 || line >= numRecords) return 1;
    LineRecord& record = *lines[line];
    const bool atPoint = point >= 0 && point < static_cast<int>(record.numPoints);
    switch (attribute) {
    case SizeAttribute:
        if (!value.readsAsNumber(false)) return 1;
        // The lookup falls back to the common scale when neither a per-record nor a per-point size
        // applies.
        if (sizeMode == SizePerRecord && line < static_cast<int>(sizes.size()))
            value.set(sizes[line]);
        else if ((sizeMode & SizeColumn) && record.hasSizes && atPoint)
            value.set(record.pointSizes[point]);
        else
            value.set(sizeScale);
        return 0;
    case TextAttribute:
        setText(value, hasTexts() && line < static_cast<int>(texts.size()) ? texts[line] : std::string("<none>"));
        return 0;
    case RollAttribute:
        if (!hasRoll || !record.hasRoll)
            setText(value, "<none>");
        else if (atPoint)
            value.set(record.roll[point]);
        else
            return 1;
        return 0;
    default:
        break;
    }
    const int k = attribute - FirstDataAttribute;
    if (k < 0 || k >= numDataAttributes) return 1;
    const DataRepository& r = dataRepository[k];
    int at;
    const DataColumn* column = dataColumn(k, line, point, at);
    if (!column) return 1;
    if (!column->isNumber()) {
        setText(value, column->text(at));
        return 0;
    }
    // With a fractional point index, a per-point number is interpolated if the base class can do
    // it. If that fails, the stored value at the truncated index is used.
    if (!r.perRecordStore && wrapper->getIndexType(0) == SmartMemory::Float &&
        InterpolationSupport::getAttribute(wrapper, value, attribute) == 0)
        return 0;
    value.set(column->number(at));
    return 0;
}

// Writes the addressed line or point and then passes the change to InterpolationSupport, whose
// result is returned. The early returns of 1 come before anything has changed.
int DataLines::setAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute)
{
    if (!wrapper) return 1;
    const int line = wrapper->getIntegerIndex(2);
    const int point = static_cast<int>(wrapper->getFloatIndex(0));
    if (line < 0 || line >= numRecords) return 1;
    LineRecord& record = *lines[line];
    const bool atPoint = point >= 0 && point < static_cast<int>(record.numPoints);
    const std::string text = value.asString() ? value.asString() : "";
    // A number refuses a text that is no number (1, nothing changed).
    switch (attribute) {
    case TextAttribute:
        if (text == "<none>") break;
        // The first text written creates an empty one for each line, so that texts can be indexed
        // by line number.
        if (!hasTexts()) {
            textMode = 2;
            texts.assign(numRecords, std::string());
        }
        if (line < static_cast<int>(texts.size())) texts[line] = text;
        break;
    case RollAttribute:
        if (text == "<none>") break;
        if (!value.readsAsNumber(false)) return 1;
        // Roll is created for all lines at once, because hasRoll is one flag for the whole set
        // while the values lie in each record.
        if (!hasRoll) {
            hasRoll = true;
            for (auto& l : lines) l->addRoll();
        }
        if (atPoint) record.roll[point] = value.asFloat();
        fireObjectChanged();
        break;
    case SizeAttribute:
        if (sizeMode == SizePerRecord && line < static_cast<int>(sizes.size())) {
            sizes[line] = value.asFloat();
            updatePoints(line, 0, static_cast<int>(record.numPoints) - 1);
        } else if ((sizeMode & SizeColumn) && record.hasSizes) {
            if (atPoint) record.pointSizes[point] = value.asFloat();
            updatePoints(line, point, point);
        } else {
            // The scale is shared, so setting it through one wrapper changes the rings of all
            // lines.
            sizeScale = value.asFloat();
            for (int r = 0; r < numRecords; ++r) updatePoints(r, 0, static_cast<int>(lines[r]->numPoints) - 1);
        }
        fireObjectChanged();
        break;
    default: {
        const int k = attribute - FirstDataAttribute;
        if (k < 0 || k >= numDataAttributes) return 1;
        int at;
        DataColumn* column = dataColumn(k, line, point, at);
        if (!column) return 1;
        // The position is checked against the column itself, since a column need not be as long as
        // its line.
        if (at < 0 || at >= column->size()) return 1;
        if (column->isNumber() && !value.readsAsNumber(false)) return 1;
        if (column->isNumber())
            column->setNumber(at, value.asFloat());
        else
            column->setText(at, text);
        break;
    }
    }
    return InterpolationSupport::setAttribute(wrapper, value, attribute);
}

// Size, text and roll cannot be associative; the data columns from attribute 3 on are passed to
// the base class.
bool DataLines::requestAssociativeAttribute(int attribute)
{
    if (attribute < FirstDataAttribute) return false;
    return InterpolationSupport::requestAssociativeAttribute(attribute);
}

// Takes the time span from the first and last values of a line's column, so the values are
// expected to be in time order. With values from 10 to 60, scale 2 and offset 5, the span is 25 to
// 125.
void DataLines::resetTimeBoundsOnAttribute(PosableStateWrapper* wrapper, int attribute, double offset, double scale)
{
    const int k = attribute - FirstDataAttribute;
    if (!wrapper || k < 0 || k >= numDataAttributes) return;
    const int line = wrapper->getIntegerIndex(2);
    const DataRepository& r = dataRepository[k];
    if (r.kind != 1 || r.perRecordStore || !r.isNumber() || line < 0 || line >= numRecords ||
        line >= static_cast<int>(r.store.size()))
        return;
    const DataColumn& column = r.store[line];
    // A column may be shorter than its line, so the last value is taken from the shorter of the
    // two.
    const int n = std::min(static_cast<int>(lines[line]->numPoints), column.size());
    if (n <= 0) return;
    bbox.start = column.number(0) * scale + offset;
    bbox.end = column.number(n - 1) * scale + offset;
    if (parent) parent->setBBoxStale();
}

void DataLines::updateWrapper(PosableStateWrapper* wrapper, long& mask)
{
    InterpolationSupport::updateWrapper(wrapper, mask);
}

// Multiplies scale, heading and position into the points and then resets them in the pose.
// Notifications are held back from the first change to the flush, when points and pose agree
// again.
void DataLines::applyTransformsToPoints()
{
    PosableStateBase* pose = getPosable();
    if (!pose) return;
    pose->AccumulateNotifications();
    double f = 1.0;
    // The factor is read before the pose is set back to 1, and stays 1 when the pose has no scale.
    if (pose->supportMask(PoseMask::CurrentScale) & PoseMask::Scale) {
        f = pose->getScale(PoseMask::CurrentScale);
        pose->setScale(1.0, PoseMask::CurrentScale);
    }
    double h = 0.0;
    if (pose->supportMask(PoseMask::CurrentOrientation) & PoseMask::Heading) {
        h = pose->getOrientationAxis(PoseMask::CurrentOrientation)[1] * M_PI / 180.0;
        pose->setOrientation(OrientationInfo(), PoseMask::CurrentOrientation);
    }
    const float c = static_cast<float>(std::cos(h)), s = static_cast<float>(std::sin(h));
    for (auto& line : lines) {
        for (unsigned k = 0; k < line->numPoints; ++k) {
            kyrx::Point<double>& p = line->points[k];
            // A positive heading turns clockwise seen from above. With heading 90, scale 2 and
            // position (10, 0, 0), the point (0, 1, 3) turns to (1, 0, 3) and ends at (12, 0, 6).
            const float x = c * static_cast<float>(p[0]) + s * static_cast<float>(p[1]);
            const float y = -s * static_cast<float>(p[0]) + c * static_cast<float>(p[1]);
            const kyrx::Point<double> at = pose->getPosition(PoseMask::CurrentPosition);
            p = kyrx::Point<double>(at[0] + f * x, at[1] + f * y, at[2] + f * p[2]);
        }
    }
    // The position may be cleared only after the loop, which reads it for each point.
    pose->setPosition(0.0, 0.0, 0.0, PoseMask::CurrentPosition);
    pose->FlushNotifications();
    // Box and rings are rebuilt from the new points, because boxAdd can take in points but does
    // not know that old ones have moved.
    recomputeBox();
    for (int r = 0; r < numRecords; ++r) updatePoints(r, 0, static_cast<int>(lines[r]->numPoints) - 1);
}

// ---------------------------------------------------------------------------
// Tcl

struct DataLinesWords {
    // Word 1 holds the line number in the words that address a line.
    static bool validLine(DataLines& d, const CommandWords& w) { return w.integer(1) >= 0 && w.integer(1) < d.numRecords; }

    static int applyTransforms(DataLines& d, const CommandWords&)
    {
        d.applyTransformsToPoints();
        return TCL_OK;
    }
    static int noLine(DataLines& d, const CommandWords& w) { return GeoData::noRecord(w, "line", d.numRecords); }
    // Works just on an empty set, and checks the count before Init allocates anything.
    static int init(DataLines& d, const CommandWords& w)
    {
        if (d.numRecords != 0) return GeoData::refuseWord(w, "the set has " + std::to_string(d.numRecords) + " lines already");
        if (!GeoData::initCountAllowed(w, w.integer(1))) return TCL_ERROR;
        return d.Init(w.integer(1)) == 0 ? TCL_OK : TCL_ERROR;
    }
    // The coordinates of point k start at word 2 + 3 * k: words 2 to 4 for the first point and 5
    // to 7 for the second. Further points of the line are left alone.
    static int position(DataLines& d, const CommandWords& w)
    {
        if (!validLine(d, w)) return noLine(d, w);
        LineRecord& line = *d.lines[w.integer(1)];
        if (line.numPoints < 2) return GeoData::refuseWord(w, std::string("line ") + w[1] + " has fewer than two points");
        for (int k = 0; k < 2; ++k) {
            line.points[k] = kyrx::Point<double>(w.real(2 + 3 * k), w.real(3 + 3 * k), w.real(4 + 3 * k));
            d.boxAdd(line.points[k]);
        }
        d.endBox();
        return TCL_OK;
    }
    static int color(DataLines& d, const CommandWords& w)
    {
        if (!validLine(d, w)) return noLine(d, w);
        LineRecord& line = *d.lines[w.integer(1)];
        // Only a triple of the line's own changes; palette entries and table
        // colours are shared.
        if (!(d.colorMode & GeoData::OwnedRGB) || line.colors.empty())
            return GeoData::refuseWord(w, "the lines have no colours of their own");
        line.colors[0] = kyrx::Vector<float, 3>(static_cast<float>(w.real(2)), static_cast<float>(w.real(3)), static_cast<float>(w.real(4)));
        return TCL_OK;
    }
    // The sizes array can be shorter than the number of lines, or empty, so it is checked apart
    // from the line number.
    static int size(DataLines& d, const CommandWords& w)
    {
        if (!validLine(d, w)) return noLine(d, w);
        if (w.integer(1) >= static_cast<int>(d.sizes.size())) return GeoData::refuseWord(w, "the lines have no sizes of their own");
        d.sizes[w.integer(1)] = static_cast<float>(w.real(2));
        return TCL_OK;
    }

    static const CommandTable<DataLines>& table()
    {
        static const CommandTable<DataLines> words{
            {"applyTransforms", 0, -1, "usage: applyTransforms", applyTransforms},
            {"init", 1, -1, "usage: init <n>", init},
            {"position", 7, -1, "usage: position <line> <x0> <y0> <z0> <x1> <y1> <z1>", position},
            {"color", 4, -1, "usage: color <line> <r> <g> <b>", color},
            {"size", 2, -1, "usage: size <line> <s>", size},
        };
        return words;
    }
};

// Runs during static initialisation, for its effect of listing the table; the variable itself is
// not read here.
[[maybe_unused]] const bool tableListed = enrolWords("DataLines", &DataLinesWords::table);

// The words of this class are tried first, and a word the table does not handle goes on to
// GeoData.
int DataLines::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (DataLinesWords::table().run(*this, argc, argv, 0, interp, code)) return code;
    return GeoData::perform(argc, argv, interp);
}

// Sets up n lines of two points each, shown as plain lines with a size and an RGB colour of their
// own. It returns 1 if there are lines already; n of 0 or less sets the modes, makes no lines and
// returns 0.
int DataLines::Init(int n)
{
    if (numRecords != 0) return 1;
    tubeMode = Kw::Off;
    lineMode = Kw::On;
    sizeMode = SizePerRecord;
    hasSizes = true;
    // The modes are set before the records are built, since each LineRecord is laid out for them.
    // OwnedRGB is what lets the color word change a line.
    colorMode = PerRecordColor | RGBColor | OwnedRGB;
    degradation = Kw::None;
    if (n > 0) {
        numRecords = n;
        lines.clear();
        for (int r = 0; r < n; ++r) lines.emplace_back(new LineRecord(2, colorMode, sizeMode, false, facets, false));
        sizes.assign(n, 1.0f);
        if (hasTexts()) texts.assign(n, std::string());
        for (DataRepository& r : dataRepository) {
            const DataColumn::Kind kind = r.isNumber() ? DataColumn::Number : DataColumn::Text;
            // A per-record column holds n entries in one store, a per-point column one store of
            // two entries for each line.
            if (r.perRecordStore)
                r.store.assign(1, DataColumn(kind, n));
            else
                r.store.assign(n, DataColumn(kind, 2));
        }
        recordCapacity = std::max(recordCapacity, n);
        setNumLines(static_cast<unsigned>(n));
        recomputeBox();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Live track

void DataLines::Idle(double time)
{
    Object::Idle(time);
    if (dataFileHandle && dataType == 1) stepTrack();
}

namespace {

// The start of comma-separated field i of a fix line, its leading blanks
// passed over; null past the end of the line.
const char* trackField(const char* line, int i)
{
    for (; i > 0; --i) {
        line = std::strchr(line, ',');
        if (!line) return nullptr;
        ++line;
    }
    return line + std::strspn(line, " \t");
}

} // namespace

void DataLines::stepTrack()
{
    char* buffer = nullptr;
    std::size_t length = 0;
    const kyrx::StreamFileReader::Result read = dataFileHandle->NextOrLast(buffer, length);
    if (read == kyrx::StreamFileReader::End) {
        // Dropping the reader at the end of the data also stops Idle from calling here again.
        dataFileHandle.reset();
        return;
    }
    // A pipe whose next line has not come whole goes on in a later cycle.
    if (read == kyrx::StreamFileReader::Waiting || read == kyrx::StreamFileReader::Passing) return;
    // Counted before lines are rejected, so that the line number in a message matches the file.
    ++trackLinesRead;
    // A line longer than the fix format allows is passed over whole.
    if (read == kyrx::StreamFileReader::LongLine) return;
    double latitude, longitude, depth;
    float value;
    int got;
    {
        // The C locale makes sscanf read a point as the decimal sign whatever the user's locale
        // is, which matters in a comma-separated line.
        CLocaleScope scope;
        got = std::sscanf(buffer, "%lf, %lf, %*i:%*i:%*f, %lf, %*f, %f,", &latitude, &longitude, &depth, &value);
    }
    // The starred conversions are not counted, so a complete fix gives 4: "45.0, -30.0, 12:05:10,
    // 100, 0, 7.5" yields latitude 45, longitude -30, depth 100 and value 7.5.
    if (got != 4) return;
    ++trackFixesRead;
    // A position, depth or value that no float holds (nan and inf among
    // them) leaves out the fix.
    for (int field : {0, 1, 3, 5}) {
        const char* word = trackField(buffer, field);
        if (!word || !unfitForFloat(word)) continue;
        reportError(unfitNumberMessage(getClassName(), "fix", trackFixesRead, dataFile.filename().string(), trackLinesRead,
                                       std::string(word, std::strcspn(word, ", \t\r\n")),
                                       field == 5 ? "a value" : "a coordinate"));
        return;
    }
    if (getNumPoints(0) == -1) {
        // Tube and colour mode come before insertLine, so that the new record has rings and a
        // texture value per point.
        tubeMode = Kw::On;
        colorMode = PerPointColor | TextureColor;
        insertLine(0, 0);
        setNumLines(static_cast<unsigned>(numRecords));
        trackFixes = 0;
    }
    double x = longitude, y = latitude;
    // The projection works in place, with longitude as x and latitude as y.
    projectXY(1, &x, &y, 0);
    // Each fix becomes the next point of line 0, its value the point's
    // texture coordinate; the new line's two points take the first fix.
    LineRecord& line = *lines[0];
    unsigned at;
    if (trackFixes < 2) {
        at = static_cast<unsigned>(trackFixes);
        // The second point sits on the first until the next fix overwrites it, so the line does
        // not run off to a placeholder position.
        if (trackFixes == 0) line.points[1] = kyrx::Point<double>(x, y, -depth);
    } else {
        // From the third fix on, points are appended: the third goes to index 2. The reference to
        // the record stays valid, because insertItem with kind 0 adds no line.
        at = line.numPoints;
        insertItem(0, at, 0);
    }
    line.points[at] = kyrx::Point<double>(x, y, -depth);
    if (at < line.values.size()) line.values[at] = value;
    if (trackFixes == 0 && line.values.size() > 1) line.values[1] = value;
    ++trackFixes;
    // The ring before the new point is redone too, as its direction now includes the new segment.
    updatePoints(0, static_cast<int>(at) - 1, static_cast<int>(at));
    boxAdd(line.points[at]);
    endBox();
}
