/*
 * Holds one curtain column's samples in one of two byte arrays, chosen by the data type, and
 * leaves the count at 0 when no samples are kept.
 */
#include "objects/curtains/ColumnData.h"

#include "utilities/Report.h"

#include <new>

ColumnData::ColumnData(int n) : normal{0.0f, 0.0f, 0.0f}, nSteps(0) { SetSize(n, 0); }

void ColumnData::SetSize(int n, int dataType)
{
    nSteps = n;
    // Both arrays are emptied first, so a column that changes type keeps nothing of the other one.
    std::vector<unsigned char>().swap(indices);
    std::vector<unsigned char>().swap(colors);
    if (n <= 0) {
        nSteps = n < 0 ? 0 : n;
        return;
    }
    try {
        if (dataType == 0)
            indices.assign(static_cast<std::size_t>(n), 0);
        else
            colors.assign(static_cast<std::size_t>(n) * 4, 0);
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating color table for curtain!");
        // Curtain::readColumns compares this count with the one it asked for to notice the
        // failure.
        nSteps = 0;
    }
}

void ColumnData::Print() const
{
    ReportLine line(Severity::Notice);
    line << " normal: [" << normal[0] << ", " << normal[1] << ", " << normal[2] << "]"
         << " nSteps: " << nSteps;
    for (unsigned char i : indices) line << " " << static_cast<int>(i);
}
