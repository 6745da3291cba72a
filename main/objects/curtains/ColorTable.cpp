/*
 * Keeps a curtain's colour table at 256 entries or more and sets it back to opaque black each time
 * it is sized.
 */
#include "objects/curtains/ColorTable.h"

#include "utilities/Report.h"

#include <new>

ColorTable::ColorTable(int n) : nColors(-1) { SetSize(n); }

void ColorTable::SetSize(int n)
{
    if (n < 256) n = 256;
    const std::array<unsigned char, 4> black{{0, 0, 0, 255}};
    if (n != nColors) {
        // Frees the old entries before the new ones are allocated, so the two are not in memory
        // together.
        std::vector<std::array<unsigned char, 4>>().swap(entries);
        try {
            entries.assign(static_cast<std::size_t>(n), black);
            nColors = n;
        } catch (const std::bad_alloc&) {
            reportError("Out of memory allocating space for curtain!");
            // No request equals 0 after the clamp, so the next call tries to allocate again.
            nColors = 0;
        }
        return;
    }
    for (auto& e : entries) e = black;
}

void ColorTable::Print() const
{
    ReportLine line(Severity::Notice);
    line << "ColorTable nColors: " << nColors;
    for (const auto& e : entries)
        line << " [" << int(e[0]) << ", " << int(e[1]) << ", " << int(e[2]) << ", " << int(e[3]) << "]";
}
