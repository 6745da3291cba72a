/*
 * Sizes the arrays of one triangle record from its colour mode and can later cut them to a shorter
 * common length.
 */
#include "objects/data/TriangleRecord.h"

// A negative count becomes 0. The arrays are sized from the member numPoints, which must stay
// declared before them.
TriangleRecord::TriangleRecord(int n, int colorMode) : numPoints(n > 0 ? n : 0), points(numPoints), normals(numPoints, {0, 0, 0}), fill(5), normalsMode(40)
{
    const bool perPoint = (colorMode & 0x1) != 0;
    const int entries = perPoint ? numPoints : 1;
    if ((colorMode & 0x80) && perPoint) texCoords.assign(numPoints, {0.0f, 0.0f});
    if (!(colorMode & 0x100) && !(colorMode & 0x80)) {
        colors.assign(entries, kyrx::Vector<float, 3>(1.0f));
        if (colorMode & 0x40) codes.assign(entries, 11);
    }
    if (colorMode & 0x100) tableColors.assign(entries, {255, 255, 255, 255});
    if (colorMode & 0x10) values.assign(entries, 0.0f);
}

// A count that is negative or not smaller changes nothing; without a colour per point, the
// record's single colour entry is kept.
void TriangleRecord::truncate(int count, int colorMode)
{
    if (count >= numPoints || count < 0) return;
    numPoints = count;
    points.resize(count);
    normals.resize(count);
    if (!texCoords.empty()) texCoords.resize(count);
    if (colorMode & 0x1) {
        if (!colors.empty()) colors.resize(count);
        if (!codes.empty()) codes.resize(count);
        if (!tableColors.empty()) tableColors.resize(count);
        if (!values.empty()) values.resize(count);
    }
}
