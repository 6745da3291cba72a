/*
 * Keeps the parallel arrays of one data line in step while points are inserted, removed or cut
 * off. The constructor chooses from the colour mode which colour arrays are filled; the others
 * stay empty, and later methods skip a colour array that is empty. The record does not store the
 * colour mode, so callers must pass the same one to each later call. Rings and ring normals only
 * get zeros here, no geometry.
 */
#include "objects/data/LineRecord.h"

#include <algorithm>

namespace {

// Inserts entry `at` of an array whose entries are `width` values wide: with 8 facets a ring entry
// is 24 floats, so entry 2 starts at float 48. The entry must not start beyond the end of the
// array.
template <class T>
void openAt(std::vector<T>& v, unsigned at, const T& value, std::size_t width = 1)
{
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(at * width), width, value);
}

// An entry that does not lie wholly inside the array is left alone, so deletePoint can pass colour
// arrays that are empty.
template <class T>
void closeAt(std::vector<T>& v, unsigned at, std::size_t width = 1)
{
    if ((at + 1) * width > v.size()) return;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(at * width), v.begin() + static_cast<std::ptrdiff_t>((at + 1) * width));
}

// Copies into a fresh vector reserved for the count, because a vector that grows by itself may
// take far more room than one more entry needs. Pointers into the old storage are invalid
// afterwards.
template <class T>
void reserveExactly(std::vector<T>& v, std::size_t count)
{
    if (v.capacity() < count) {
        std::vector<T> grown;
        grown.reserve(count);
        grown.assign(v.begin(), v.end());
        v.swap(grown);
    }
}

} // namespace

LineRecord::LineRecord(int count, int colorMode, int sizeMode, bool tube, int f, bool withRoll)
    : numPoints(count > 0 ? static_cast<unsigned>(count) : 0), points(numPoints), hasRings(tube), facets(f),
      hasRoll(withRoll), hasSizes((sizeMode & 1) != 0)
{
    if (hasRings) {
        rings.assign(static_cast<std::size_t>(numPoints) * facets * 3, 0.0f);
        ringNormals.assign(static_cast<std::size_t>(numPoints) * facets * 3, 0);
    }
    if (hasRoll) roll.assign(numPoints, 0.0f);
    if (hasSizes) pointSizes.assign(numPoints, 1.0f);
    const unsigned n = perPoint(colorMode) ? numPoints : 1;
    // Table lookup is tested before texture, and texture before plain RGB, so a mode with both
    // 0x100 and 0x80 gets tableColors and no texture coordinates.
    if (colorMode & 0x100) {
        tableColors.assign(n, {255, 255, 255, 255});
    } else if (colorMode & 0x80) {
        values.assign(n, 0.0f);
        if (colorMode & 0x400) valuesT.assign(n, 0.0f);
    } else {
        colors.assign(n, kyrx::Vector<float, 3>(1.0f));
        if (colorMode & 0x40) colorCodes.assign(n, 11);
    }
    // Attribute colours also need the number behind each colour; the check leaves values alone
    // when the texture branch has made it.
    if ((colorMode & 0x10) && values.empty()) values.assign(n, 0.0f);
}

void LineRecord::reserve(unsigned count, int colorMode)
{
    reserveExactly(points, count);
    if (hasRings) {
        reserveExactly(rings, static_cast<std::size_t>(count) * facets * 3);
        reserveExactly(ringNormals, static_cast<std::size_t>(count) * facets * 3);
    }
    if (hasRoll) reserveExactly(roll, count);
    if (hasSizes) reserveExactly(pointSizes, count);
    if (perPoint(colorMode)) {
        // A count of 0 makes the call do nothing, so unused colour arrays take no room.
        reserveExactly(colors, colors.empty() ? 0 : count);
        reserveExactly(colorCodes, colorCodes.empty() ? 0 : count);
        reserveExactly(tableColors, tableColors.empty() ? 0 : count);
        reserveExactly(values, values.empty() ? 0 : count);
        reserveExactly(valuesT, valuesT.empty() ? 0 : count);
    }
}

bool LineRecord::insertPoint(unsigned index, int ringFacets, int colorMode)
{
    const unsigned n = numPoints;
    // With 5 points, index 2 opens one entry at 2 (count 6), while index 7 appends entries 5, 6
    // and 7 (count 8).
    const unsigned pos = index < n ? index : n;
    const unsigned count = index < n ? n + 1 : index + 1;
    // A new facet count changes the width of each ring entry, so the old rings are dropped for
    // zeros and have to be computed again.
    if (hasRings && ringFacets != facets) {
        facets = ringFacets;
        rings.assign(static_cast<std::size_t>(n) * facets * 3, 0.0f);
        ringNormals.assign(static_cast<std::size_t>(n) * facets * 3, 0);
    }
    // Growth gives every array room for exactly the new count.
    if (capacity() < count) reserve(count, colorMode);
    const bool colourPerPoint = perPoint(colorMode);
    const unsigned end = index < n ? pos + 1 : count;
    // Runs upwards because each appended point continues from the two before it, which may have
    // been added by this same loop: after x = 3 and 4 come 5 and 6.
    for (unsigned k = pos; k < end; ++k) {
        // Two reference points and their weights: before the first point,
        // twice the old first minus the old second; inside, the midpoint of
        // the neighbours; at the end, the straight continuation.
        int i0, i1;
        double w0, w1;
        if (k == pos && pos < n) {
            if (pos == 0) {
                i0 = 1, i1 = 0, w0 = -1.0, w1 = 2.0;
            } else {
                i0 = static_cast<int>(pos) - 1, i1 = static_cast<int>(pos), w0 = 0.5, w1 = 0.5;
            }
        } else {
            i0 = static_cast<int>(k) - 2, i1 = static_cast<int>(k) - 1, w0 = -1.0, w1 = 2.0;
        }
        const unsigned have = static_cast<unsigned>(points.size());
        // With fewer than two points there is nothing to continue from; the roll then stays 0 and
        // the size 1.
        const bool placed = i0 >= 0 && i1 >= 0 && static_cast<unsigned>(i0) < have && static_cast<unsigned>(i1) < have;
        kyrx::Point<double> p;
        float r = 0.0f, size = 1.0f;
        if (placed) {
            for (int c = 0; c < 3; ++c) p[c] = points[i0][c] * w0 + points[i1][c] * w1;
            if (hasRoll) r = static_cast<float>(roll[i0] * w0 + roll[i1] * w1);
            if (hasSizes) size = static_cast<float>(pointSizes[i0] * w0 + pointSizes[i1] * w1);
        }
        // The colour comes from the point after the new one, or for an
        // appended point from the one before it.
        const unsigned neighbour = k == pos && pos < n ? pos : (k > 0 ? k - 1 : 0);
        openAt(points, k, p);
        if (hasRings) {
            openAt(rings, k, 0.0f, static_cast<std::size_t>(facets) * 3);
            openAt(ringNormals, k, short(0), static_cast<std::size_t>(facets) * 3);
        }
        if (hasRoll) openAt(roll, k, r);
        if (hasSizes) openAt(pointSizes, k, size);
        if (colourPerPoint) {
            auto open = [k, neighbour](auto& v) {
                if (v.empty()) return;
                // Copied by value, since a vector's insert of repeated values must not be given a
                // reference into that same vector.
                auto value = v[std::min<std::size_t>(neighbour, v.size() - 1)];
                openAt(v, k, value);
            };
            open(colors);
            open(colorCodes);
            open(tableColors);
            open(values);
            open(valuesT);
            // With height as the attribute, the neighbour's value would be wrong for the new
            // point, so its own z replaces it.
            if ((colorMode & 0x10) && (colorMode & 0x1000) && k < values.size()) values[k] = static_cast<float>(p[2]);
        }
        ++numPoints;
    }
    return true;
}

bool LineRecord::deletePoint(unsigned index, int colorMode)
{
    if (index >= numPoints) return false;
    closeAt(points, index);
    if (hasRings) {
        closeAt(rings, index, static_cast<std::size_t>(facets) * 3);
        closeAt(ringNormals, index, static_cast<std::size_t>(facets) * 3);
    }
    if (hasRoll) closeAt(roll, index);
    if (hasSizes) closeAt(pointSizes, index);
    // Without a colour per point the single entry belongs to the whole line and must outlive its
    // points.
    if (perPoint(colorMode)) {
        closeAt(colors, index);
        closeAt(colorCodes, index);
        closeAt(tableColors, index);
        closeAt(values, index);
        closeAt(valuesT, index);
    }
    --numPoints;
    return true;
}

void LineRecord::truncate(unsigned count, int colorMode)
{
    if (count >= numPoints) return;
    numPoints = count;
    points.resize(count);
    if (hasRings) {
        rings.resize(static_cast<std::size_t>(count) * facets * 3);
        ringNormals.resize(static_cast<std::size_t>(count) * facets * 3);
    }
    if (hasRoll) roll.resize(count);
    if (hasSizes) pointSizes.resize(count);
    if (perPoint(colorMode)) {
        // Resizing an empty array would fill it with zeros and make it look in use.
        for (auto* v : {&values, &valuesT})
            if (!v->empty()) v->resize(count);
        if (!colors.empty()) colors.resize(count);
        if (!colorCodes.empty()) colorCodes.resize(count);
        if (!tableColors.empty()) tableColors.resize(count);
    }
}

void LineRecord::addRoll()
{
    // Returning early keeps the angles of a line that already has them.
    if (hasRoll) return;
    hasRoll = true;
    roll.assign(numPoints, 0.0f);
}
