/*
 * Sizes a panel's vertex storage and prints it: n segments take n + 1 boundary vertices, so 4
 * segments hold 5, while a panel without segments holds none.
 */
#include "objects/curtains/Panel.h"

#include "utilities/Report.h"

#include <new>

Panel::Panel(int n) : startColumn(0), nSegs(-1), maxHeight(0) { SetSize(n); }

void Panel::SetSize(int n)
{
    if (n == nSegs) return;
    // Swapping with an empty vector gives the old memory back before the new is asked for; a
    // resize therefore keeps no vertex.
    std::vector<std::array<float, 3>>().swap(vertices);
    nSegs = n;
    maxHeight = 0;
    if (n <= 0) {
        nSegs = 0;
        return;
    }
    try {
        vertices.assign(static_cast<std::size_t>(n) + 1, std::array<float, 3>{{0.0f, 0.0f, 0.0f}});
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating space for curtain!");
        nSegs = 0;
    }
}

void Panel::Print() const
{
    ReportLine line(Severity::Notice);
    line << "Panel startColumn: " << startColumn << " nSegs: " << nSegs << " maxHeight: " << maxHeight;
    for (const auto& v : vertices) line << " [" << v[0] << ", " << v[1] << ", " << v[2] << "]";
}
