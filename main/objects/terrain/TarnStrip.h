#ifndef KYRX_TERRAIN_TARNSTRIP_H
#define KYRX_TERRAIN_TARNSTRIP_H

#include "objects/terrain/TarnGrid.h"

#include <algorithm>

/// Draws the surface between grid row `row` and `row + step` over columns
/// colFrom up to colTo - 1 with a column step, into out, which takes
/// begin(), end(), normal(const short* n), colourHeight(double) and
/// vertex(float x, float y, float z) (local coordinates). Only cells that
/// hold data make vertices; runs of empty columns close the strip. The last
/// column colTo - 1 is always visited. With colourByAlternate each vertex
/// gets the cell's alternate value as its colour height; with a colour
/// function, the height that it answers for (column, row, value).
struct NoStripColour {
    double operator()(int, int, float) const { return 0; }
};
template <class Out, class Colour = NoStripColour>
void drawTarnStrip(const TarnGrid& g, Out& out, int row, int colFrom, int colTo, int step,
                   bool colourByAlternate, const Colour* colour = nullptr)
{
    if (!g.hasGrid()) return;
    if (step < 1) step = 1;
    if (row < 0) row = 0;
    int row2 = row + step;
    if (row2 >= g.rows) row2 = g.rows - 1;
    if (row >= row2) return;
    colFrom = std::max(colFrom, 0);
    colTo = std::min(colTo, g.cols);
    const float cs = g.cellSize;
    const float y1 = row * cs, y2 = row2 * cs;
    bool open = false;
    int c = colFrom;
    while (c < colTo) {
        float v1 = g.GetValue(c, row), v2 = g.GetValue(c, row2);
        if (v1 > 0 || v2 > 0) {
            if (!open) {
                out.begin();
                open = true;
            }
            float x = c * cs;
            if (v1 > 0) {
                out.normal(g.normalAt(c, row));
                if (colourByAlternate) out.colourHeight(g.GetAlternate(c, row));
                if (colour) out.colourHeight((*colour)(c, row, v1));
                out.vertex(x, y1, v1);
            }
            if (v2 > 0) {
                out.normal(g.normalAt(c, row2));
                if (colourByAlternate) out.colourHeight(g.GetAlternate(c, row2));
                if (colour) out.colourHeight((*colour)(c, row2, v2));
                out.vertex(x, y2, v2);
            }
        } else if (open) {
            out.end();
            open = false;
        }
        if (c + step < colTo - 1)
            c += step;
        else if (c < colTo - 1)
            c = colTo - 1;
        else
            break;
    }
    if (open) out.end();
}

#endif
