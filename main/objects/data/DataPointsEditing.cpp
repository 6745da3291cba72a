// Point data changed after loading: points inserted, deleted and moved,
// and the attributes pose wrappers read and write at a point.
#include "objects/data/DataPoints.h"

#include "engine/model/ObjectCollection.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateWrapper.h"
#include "objects/glyphs/Glyph.h"
#include "utilities/SmartValue.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The attribute numbers of the points' wrappers before the data attributes.
enum WrapperAttribute { SizeAttribute = 0,
                        TextAttribute = 1,
                        GlyphAttribute = 2,
                        FirstDataAttribute = 3 };

// A new entry at `at` with a copy of entry `from` (an array in use only).
template <class T>
void openEntry(std::vector<T>& v, int at, int from)
{
    // An empty array is not in use and stays empty. An array shorter than the insertion index is
    // left alone as well.
    if (v.empty() || at > static_cast<int>(v.size())) return;
    // A source outside the array falls back to the last entry, so with three entries, at = 3 and
    // from = -1, the last one is repeated at the end.
    const T copy = from >= 0 && from < static_cast<int>(v.size()) ? v[from] : v.back();
    v.insert(v.begin() + at, copy);
}

// An index outside the array changes nothing, so empty and shorter arrays can be passed without a
// check by the caller.
template <class T>
void closeEntry(std::vector<T>& v, int at)
{
    if (at >= 0 && at < static_cast<int>(v.size())) v.erase(v.begin() + at);
}

} // namespace

std::vector<kyrx::Point<double>>& DataPoints::getPoints(unsigned)
{
    return points;
}

int DataPoints::getNumPoints(unsigned line)
{
    return line == 0 ? numRecords : -1;
}

float* DataPoints::getAttributeValues(unsigned line, int attribute)
{
    // A negative attribute stands for the associative one. Data attributes are numbered from 3, so
    // attribute 4 is column 1, and the numbers for size, text and glyph come out negative and give
    // null.
    const int k = (attribute < 0 ? getAssociativeAttribute() : attribute) - FirstDataAttribute;
    if (line != 0 || k < 0 || k >= numDataAttributes) return nullptr;
    DataRepository& r = dataRepository[k];
    if (!r.isNumber() || r.store.empty()) return nullptr;
    return r.store[0].floats();
}

void DataPoints::openPointEntry(int at, int from)
{
    // Every per-point array in use keeps one entry per point.
    openEntry(rgb, at, from);
    openEntry(codes, at, from);
    openEntry(tableColors, at, from);
    openEntry(values, at, from);
    openEntry(valuesT, at, from);
    openEntry(pointGlyphs, at, from);
}

// Inserts before the point at index, or fills the set up to index when it lies past the end. With
// 3 points, index 1 makes one point (pos 1, end 2), while index 5 makes points 3, 4 and 5 (pos 3,
// end 6).
bool DataPoints::insertItem(int kind, unsigned index, unsigned)
{
    if (kind != 0) return false;
    const int n = numRecords;
    const int pos = std::min(static_cast<int>(index), n);
    const int count = std::max(static_cast<int>(index), n) + 1;
    points.resize(n);
    // The new point from its neighbours, in the indexes before the insertion.
    kyrx::Point<double> p;
    int from = -1;
    // A weighted sum of two points. Weights 0.5 and 0.5 give the midpoint; 2 and -1 step past a by
    // the distance from b to a, so x values 1 and 3 give -1.
    auto line = [](const kyrx::Point<double>& a, double wa, const kyrx::Point<double>& b, double wb) {
        return kyrx::Point<double>(a[0] * wa + b[0] * wb, a[1] * wa + b[1] * wb, a[2] * wa + b[2] * wb);
    };
    // A point put between two others goes halfway. One put at either end continues the line of the
    // two nearest points, which needs at least two points; with fewer, p keeps its default value.
    if (pos < n) {
        if (pos == 0) {
            if (n >= 2) p = line(points[0], 2.0, points[1], -1.0);
            from = 0;
        } else {
            p = line(points[pos - 1], 0.5, points[pos], 0.5);
            from = pos;
        }
    } else {
        if (n >= 2) p = line(points[n - 1], 2.0, points[n - 2], -1.0);
        from = n - 1;
    }
    // The per-point entries are opened with the neighbour's values.
    const int end = pos < n ? pos + 1 : count;
    // The first new entry copies the neighbour, and each later one copies the entry made just
    // before it. The neighbour's index is still valid here because openEntry reads its source
    // before it inserts.
    for (int k = pos, source = from; k < end; ++k, source = k - 1) {
        if (k > pos) {
            // Further points continue from the two before them, new ones included: after x values
            // 0, 1 and 2, index 5 adds 3, 4 and 5.
            p = k >= 2 ? line(points[k - 1], 2.0, points[k - 2], -1.0) : kyrx::Point<double>();
        }
        points.insert(points.begin() + k, p);
        openPointEntry(k, source);
        // With colouring by height the value must follow the new point's own z, so it replaces the
        // one copied from the neighbour.
        if ((colorMode & AttributeColor) && (colorMode & AsHeightColor) && k < static_cast<int>(values.size()))
            values[k] = static_cast<float>(p[2]);
    }
    GeoData::insertRecord(index);
    for (int k = pos; k < end; ++k) boxAdd(points[k]);
    endBox();
    if (numRecords >= 2) pickableWhenSelected = 1;
    UpdateTexture();
    fireObjectChanged();
    return true;
}

// The last remaining point cannot be deleted. The index is checked against numRecords before the
// base class is called, and the point arrays are then closed at that same index.
bool DataPoints::deleteItem(int kind, unsigned index, unsigned)
{
    if (kind != 0 || static_cast<int>(index) >= numRecords || numRecords <= 1) return false;
    const int at = static_cast<int>(index);
    GeoData::deleteRecord(index);
    closeEntry(points, at);
    closeEntry(pointGlyphs, at);
    closeEntry(rgb, at);
    closeEntry(codes, at);
    closeEntry(tableColors, at);
    closeEntry(values, at);
    closeEntry(valuesT, at);
    fireObjectChanged();
    return true;
}

bool DataPoints::modifyPoint(unsigned index, const float* xyz, long&, unsigned line)
{
    if (line != 0 || static_cast<int>(index) >= numRecords || !xyz) return false;
    points[index] = kyrx::Point<double>(xyz[0], xyz[1], xyz[2]);
    boxAdd(points[index]);
    endBox();
    // The stored value is the plain z, while the colour is looked up with the object's own z
    // position added: z 10 at position 5 stores 10 and takes the colour for 15.
    if ((colorMode & AttributeColor) && (colorMode & AsHeightColor) && index < values.size()) {
        values[index] = xyz[2];
        const unsigned char* c = GetColorAtValue(xyz[2] + static_cast<float>(GetPosition(2)));
        if (index < tableColors.size()) std::copy(c, c + 4, tableColors[index].begin());
    }
    fireObjectChanged();
    return true;
}

// Goes through the float version, so coordinates are rounded to float: 16777217 is stored as
// 16777216. The mask is reduced to the position bit whether or not the point was changed.
bool DataPoints::modifyPoint(unsigned index, const kyrx::Point<double>& p, long& mask, unsigned line)
{
    const float xyz[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    const bool done = modifyPoint(index, xyz, mask, line);
    mask &= PoseMask::CurrentPosition;
    return done;
}

// Returns 0 when the value was set and 1 when it was not. The wrapper's index is cut to a whole
// record, so 2.7 reads record 2 unless a data column is interpolated below.
int DataPoints::getAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute)
{
    if (!wrapper) return 1;
    const int r = static_cast<int>(wrapper->getFloatIndex(0));
    if (r < 0 || r >= numRecords) return 1;
    switch (attribute) {
    case SizeAttribute:
        value.set((sizeMode & SizeColumn) && r < static_cast<int>(sizes.size()) ? sizes[r] : sizeScale);
        return 0;
    case TextAttribute:
        if (!hasTexts())
            value.set(strdup("<none>"), 0);
        else
            value.set(strdup(r < static_cast<int>(texts.size()) ? texts[r].c_str() : ""), 0);
        return 0;
    case GlyphAttribute: {
        const char* word = "POINT";
        if (glyphCode == GlyphPerPoint) {
            Glyph* g = r < static_cast<int>(pointGlyphs.size()) ? pointGlyphs[r] : nullptr;
            if (g) word = Keyword(convertGlyphToCode(g));
        } else if (glyphCode != PlainPoint) {
            // glyphCode holds the distance from Pw::Con, so the keyword number is found by adding
            // it back; setAttribute subtracts it in the same way.
            word = Keyword(glyphCode + Pw::Con);
        }
        value.set(strdup(word ? word : "POINT"), 0);
        return 0;
    }
    default:
        break;
    }
    const int k = attribute - FirstDataAttribute;
    if (k < 0 || k >= numDataAttributes) return 1;
    const DataColumn& column = dataRepository[k].store[0];
    // Text columns are answered here, before interpolation is tried, because there is nothing
    // between two texts.
    if (!column.isNumber()) {
        value.set(strdup(column.text(r).c_str()), 0);
        return 0;
    }
    // Only a float index asks for interpolation. When that does not succeed, the number of the
    // whole record r is given instead.
    if (wrapper->getIndexType(0) == SmartMemory::Float && InterpolationSupport::getAttribute(wrapper, value, attribute) == 0)
        return 0;
    value.set(column.number(r));
    return 0;
}

int DataPoints::setAttribute(PosableStateWrapper* wrapper, SmartValue& value, int attribute)
{
    if (!wrapper) return 1;
    const int r = static_cast<int>(wrapper->getFloatIndex(0));
    if (r < 0 || r >= numRecords) return 1;
    // A number refuses a text that is no number (1, nothing changed).
    switch (attribute) {
    case SizeAttribute:
        if (!value.readsAsNumber(false)) return 1;
        // The same test as in getAttribute picks the target. Without a size of its own for the
        // point, the new number becomes the common scale and so changes the size of the other
        // points too.
        if ((sizeMode & SizeColumn) && r < static_cast<int>(sizes.size()))
            sizes[r] = value.asFloat();
        else
            sizeScale = value.asFloat();
        fireObjectChanged();
        break;
    case TextAttribute:
        SetText(r, value.asString());
        break;
    case GlyphAttribute: {
        const std::string word = value.asString() ? value.asString() : "";
        int code = Lookup(word.c_str(), 0, 1);
        // A word not found whole is tried again by its first three letters, so SPHERE is looked up
        // as SPH.
        if (code < 0) code = Lookup(word.substr(0, 3).c_str(), 1, 1);
        const bool shape = code >= Pw::Con && code <= Pw::Usp;
        if (code == Pw::Point || shape) {
            // With a glyph for each point only point r changes, and only for a shape word.
            // Otherwise the word sets the glyph of the whole set, with POINT giving plain points.
            if (glyphCode == GlyphPerPoint) {
                if (shape && r < static_cast<int>(pointGlyphs.size())) pointGlyphs[r] = convertGlyphCode(code);
            } else {
                glyphCode = shape ? code - Pw::Con : PlainPoint;
            }
        }
        fireObjectChanged();
        break;
    }
    default: {
        const int k = attribute - FirstDataAttribute;
        if (k < 0 || k >= numDataAttributes) return 1;
        DataColumn& column = dataRepository[k].store[0];
        if (column.isNumber() && !value.readsAsNumber(false)) return 1;
        if (column.isNumber())
            column.setNumber(r, value.asFloat());
        else
            column.setText(r, value.asString() ? value.asString() : "");
        break;
    }
    }
    return InterpolationSupport::setAttribute(wrapper, value, attribute);
}

// Size, text and glyph cannot become the associative attribute; getAttributeValues relies on data
// columns starting at FirstDataAttribute.
bool DataPoints::requestAssociativeAttribute(int attribute)
{
    if (attribute < FirstDataAttribute) return false;
    return InterpolationSupport::requestAssociativeAttribute(attribute);
}

void DataPoints::resetTimeBoundsOnAttribute(PosableStateWrapper*, int attribute, double offset, double scale)
{
    const int k = attribute - FirstDataAttribute;
    if (k < 0 || k >= numDataAttributes || numRecords <= 0) return;
    const DataColumn& column = dataRepository[k].store[0];
    if (!column.isNumber()) return;
    // The bounds come from the first and last records, not from a search for the extremes, so the
    // column has to be in rising order and the scale positive for start to precede end. A column
    // from 10 to 50 with scale 2 and offset 100 gives 120 to 200.
    bbox.start = column.number(0) * scale + offset;
    bbox.end = column.number(numRecords - 1) * scale + offset;
    if (parent) parent->setBBoxStale();
}

void DataPoints::updateWrapper(PosableStateWrapper* wrapper, long& mask)
{
    InterpolationSupport::updateWrapper(wrapper, mask);
}
