// The curtain's panels: column normals, the vertices between columns, the
// panel textures of the samples (colour-table data through the colour
// table's nodes) and the drawing of panels as textured quadrilaterals that
// span more columns as the scene asks for less detail.
#include "objects/curtains/Curtain.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/texture/Clut.h"
#include "engine/texture/TextureMap.h"

#include "utilities/Report.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Doubles from 1, so 300 gives 512, and 0 or a negative number gives 1. The limit of 2^30 keeps
// the shift within an int.
int powerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

} // namespace

// Takes the path's direction at a column from its two neighbours, or from itself and its one
// neighbour at the ends, and turns it by a quarter. A path running east, dx = 20 and dy = 0, gets
// the normal (0, 1, 0).
void Curtain::CalculateNormals()
{
    if (columns.empty()) return;
    const int n = static_cast<int>(columns.size());
    // A single column has no direction, so it gets a fixed normal along x, which boundary() then
    // uses to lay out its strip.
    if (n == 1) {
        columns[0].normal[0] = 1.0f;
        columns[0].normal[1] = columns[0].normal[2] = 0.0f;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // a and b are the columns on either side of i. With five columns, i = 0 uses 0 and 1, i =
        // 2 uses 1 and 3, and i = 4 uses 3 and 4.
        const int a = i == 0 ? 0 : (i == n - 1 ? n - 2 : i - 1);
        const int b = i == 0 ? 1 : (i == n - 1 ? n - 1 : i + 1);
        const float dx = static_cast<float>(columnPositions[b][0] - columnPositions[a][0]);
        const float dy = static_cast<float>(columnPositions[b][1] - columnPositions[a][1]);
        const float length = std::sqrt(dx * dx + dy * dy);
        float* normal = columns[i].normal;
        if (length > 0) {
            normal[0] = -dy / length;
            normal[1] = dx / length;
            // This relies on the loop going upwards, so that the normal of column i - 1 is already
            // set.
            normal[2] = 0.0f;
        } else if (i > 0) {
            // Neighbours in one place: the direction of the column before.
            for (int j = 0; j < 3; ++j) normal[j] = columns[i - 1].normal[j];
        } else {
            normal[0] = 1.0f;
            normal[1] = normal[2] = 0.0f;
        }
    }
}

// Cuts the columns into full panels and a last one with the remainder. 1100 columns give (1100 +
// 511) / 512 = 3 panels, of 512, 512 and 76 columns.
bool Curtain::BuildPanelSurfaces()
{
    releasePanels();
    if (columns.empty()) return false;
    nCols = static_cast<int>(columns.size());
    const int count = (nCols + panelWidth - 1) / panelWidth;
    try {
        panels.reserve(static_cast<std::size_t>(count));
        for (int j = 0; j < count; ++j)
            panels.emplace_back(j + 1 < count ? panelWidth : nCols - (count - 1) * panelWidth);
    } catch (const std::bad_alloc&) {
        reportError("Out of memory allocating space for curtain!");
        releasePanels();
        return false;
    }
    // Set only when all panels exist, because the texture and drawing loops run up to nPanels.
    nPanels = count;
    int start = 0;
    for (Panel& panel : panels) {
        if (!BuildSegments(panel, start)) return false;
        // The next panel starts at the column after this panel's last.
        start += panel.nSegs;
    }
    return true;
}

// Boundaries run from 0 to n, one more than the columns, and each column lies between two of them.
// Columns at x = 0, 10 and 20 have boundaries at -5, 5, 15 and 25.
void Curtain::boundary(int c, float* vertex) const
{
    const int n = static_cast<int>(columnPositions.size());
    if (n == 1) {
        // A lone column: a strip one unit wide across its normal.
        const float* normal = columns[0].normal;
        // The two ends lie half a unit to either side along the path. With the normal (1, 0) they
        // are y + 0.5 and y - 0.5.
        const float side = c == 0 ? 0.5f : -0.5f;
        vertex[0] = static_cast<float>(columnPositions[0][0] - side * normal[1]);
        vertex[1] = static_cast<float>(columnPositions[0][1] + side * normal[0]);
        vertex[2] = static_cast<float>(columnPositions[0][2]);
        return;
    }
    const kyrx::Point<double>* p = columnPositions.data();
    if (c == 0) {
        vertex[0] = static_cast<float>(p[0][0] + (p[0][0] - p[1][0]) / 2);
        vertex[1] = static_cast<float>(p[0][1] + (p[0][1] - p[1][1]) / 2);
        vertex[2] = static_cast<float>(p[0][2]);
    } else if (c >= n) {
        vertex[0] = static_cast<float>(p[n - 1][0] + (p[n - 1][0] - p[n - 2][0]) / 2);
        vertex[1] = static_cast<float>(p[n - 1][1] + (p[n - 1][1] - p[n - 2][1]) / 2);
        vertex[2] = static_cast<float>(p[n - 1][2]);
    } else {
        vertex[0] = static_cast<float>((p[c - 1][0] + p[c][0]) / 2);
        vertex[1] = static_cast<float>((p[c - 1][1] + p[c][1]) / 2);
        // The height is not averaged: it is that of the column which starts at this boundary, and
        // DrawPanel reads it as that column's top.
        vertex[2] = static_cast<float>(p[c][2]);
    }
}

bool Curtain::BuildSegments(Panel& panel, int start)
{
    if (panel.nSegs <= 0) return false;
    panel.startColumn = start;
    // A panel of nSegs columns has nSegs + 1 vertices. Its last one is the same boundary as the
    // first of the next panel, so panels meet without a gap.
    for (int i = 0; i <= panel.nSegs && start + i <= nCols; ++i) boundary(start + i, panel.vertex(i));
    return true;
}

// Fills one texel per sample, with columns across and depth down. It runs on loading and again
// whenever the colour table changes.
void Curtain::BuildPanelTexture(Panel& panel)
{
    // The deepest column sets the texture's height. It is worked out while it is still 0 and kept
    // for later rebuilds.
    if (panel.maxHeight == 0)
        for (int j = 0; j < panel.nSegs; ++j) panel.maxHeight = std::max(panel.maxHeight, columns[panel.startColumn + j].nSteps);
    // Both sides are rounded up to a power of two, so 300 columns use 300 of 512 texels. DrawPanel
    // scales its texture coordinates to leave the rest out.
    const int width = powerOfTwoAtLeast(panel.nSegs);
    const int height = powerOfTwoAtLeast(panel.maxHeight);
    try {
        if (panel.panelTexture)
            panel.panelTexture->SetSize(width, height);
        else
            panel.panelTexture.reset(new PanelTexture(width, height));
    } catch (const std::bad_alloc&) {
        panel.panelTexture.reset();
    }
    PanelTexture* texture = panel.panelTexture.get();
    // Without pixels there is nothing to fill. DrawPanel also draws a panel that has no texture.
    if (!texture || texture->pixels.empty()) {
        if (texture && texture->width == 0) panel.panelTexture.reset();
        return;
    }
    for (int j = 0; j < panel.nSegs; ++j) {
        const ColumnData& column = columns[panel.startColumn + j];
        for (int k = 0; k < column.nSteps && k < texture->height; ++k) {
            // A column with no indices holds its colours directly, and the others go through the
            // colour table.
            const unsigned char* c = column.indices.empty() ? &column.colors[static_cast<std::size_t>(k) * 4]
                                                            : colorTable.entries[column.indices[k]].data();
            unsigned char* t = texture->texel(j, k);
            for (int b = 0; b < 4; ++b) t[b] = c[b];
        }
    }
    texture->changed();
}

// Only CLUT data takes its colours from the table, so RGB and RGBA curtains ignore the change. The
// table is filled first, then each panel's texture is made again from it.
void Curtain::UpdateTexture(boost::shared_ptr<TextureMap>& texture)
{
    if (!texture || texture->Type() != 0 || dataType != 0) return;
    Clut* clut = dynamic_cast<Clut*>(texture.get());
    if (!clut) return;
    const int nodes = clut->GetNumEntries();
    // SetSize blackens the whole table, so with 100 nodes the entries 100 to 255 stay opaque black
    // instead of keeping old colours.
    colorTable.SetSize(nodes);
    for (int i = 0; i < nodes && i < colorTable.nColors; ++i)
        if (const unsigned char* c = clut->GetColorAtIndex(i))
            for (int b = 0; b < 4; ++b) colorTable.entries[i][b] = c[b];
    createProgress("Texturing panels...");
    for (int k = 0; k < nPanels; ++k) {
        BuildPanelTexture(panels[k]);
        updateProgress(k * 100.0 / nPanels, "");
    }
    killProgress();
}

void Curtain::releasePanels()
{
    panels.clear();
    nPanels = 0;
}

int Curtain::strideFor(float detail) const
{
    if (degradation == 6) return 1; // OFF
    // The stride doubles with each eighth of detail. A detail of 0 gives level 1 and stride 2, and
    // 0.5 gives int(3.999) + 1 = 4 and stride 16. Subtracting 0.001 keeps an exact eighth in the
    // lower level.
    const int level = static_cast<int>(8 * detail - 0.001f) + 1;
    if (level <= 0) return 1;
    // Past 2^30 every panel is one quadrilateral anyway.
    return level >= 30 ? (1 << 30) : (1 << level);
}

void Curtain::DrawLowRes(float detail, const DrawContext& context)
{
    if (panels.empty()) return;
    DrawStateScope state(context);
    // The columns' normals and the panels' texture coordinates, and the
    // texture a panel binds (named at its first bind).
    state.keepCurrent();
    state.keepTexture(GL_TEXTURE_2D);
    state.enable(GL_LIGHTING);
    // The band can be seen from either side, so back faces are lit as well.
    state.lightModelTwoSide(true);
    // Each quadrilateral has a single normal, so there is nothing to shade between.
    state.shadeModel(GL_FLAT);
    state.colour(1.0f, 1.0f, 1.0f, 1.0f);
    state.enable(GL_ALPHA_TEST);
    state.alphaFunc(GL_ALWAYS, 0.0f);
    state.enable(GL_BLEND);
    state.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // GL_REPLACE shows the samples' colours as they are, while GL_MODULATE multiplies them by the
    // lighting.
    state.textureEnvMode(useLighting ? GL_MODULATE : GL_REPLACE);
    const int stride = strideFor(detail);
    // Panels before firstPanel are left out, and a negative value counts as 0.
    for (int j = std::max(firstPanel, 0); j < nPanels; ++j) DrawPanel(panels[j], stride, context);
}

void Curtain::DrawPanel(Panel& panel, int stride, const DrawContext& context)
{
    if (panel.nSegs <= 0) return;
    if (stride < 1) stride = 1;
    PanelTexture* texture = panel.panelTexture.get();
    double sScale = 1.0;
    DrawStateScope state(context);
    if (texture) {
        state.enable(GL_TEXTURE_2D);
        texture->Bind();
        sScale = 1.0 / texture->width;
    }
    int col = panel.startColumn;
    // h leads to the middle column of the quadrilateral, whose height stands for all the columns
    // it spans.
    int h = stride / 2;
    glBegin(GL_QUADS);
    for (int e = 0; e < panel.nSegs; e += stride) {
        int f = e + stride;
        // The last quadrilateral is shortened to end with the panel: 10 columns at stride 4 are
        // drawn as 0 to 4, 4 to 8 and 8 to 10, the last with h = 1.
        if (f > panel.nSegs || f < e) {
            stride = panel.nSegs - e;
            f = panel.nSegs;
            h = stride / 2;
        }
        const ColumnData& column = columns[col];
        glNormal3fv(column.normal);
        // Only the part of the texture this column fills is shown: 300 samples in a height of 512
        // end at t = 0.586.
        const float t = texture ? static_cast<float>(column.nSteps) / texture->height : 1.0f;
        const float* a = panel.vertex(e);
        const float* b = panel.vertex(f);
        // Half a step is added so that samples sit in the middle of their texels. With a step of
        // 2, a first sample at 100, five samples and h = 0, the strip runs from 101 to 91.
        const double top = panel.vertex(e + h)[2] + zStep / 2;
        const double bottom = top - (column.nSteps + h) * zStep;
        glTexCoord2d(e * sScale, 0.0);
        glVertex3d(a[0], a[1], top);
        glTexCoord2d(e * sScale, t);
        glVertex3d(a[0], a[1], bottom);
        glTexCoord2d(f * sScale, t);
        glVertex3d(b[0], b[1], bottom);
        glTexCoord2d(f * sScale, 0.0);
        glVertex3d(b[0], b[1], top);
        col += stride;
    }
    glEnd();
}

int Curtain::DrawHighRes(int pass, const DrawContext& context)
{
    if (!highResDone) {
        DrawLowRes(0.0f, context);
        // Other passes draw without setting the flag, so the curtain is still drawn when the
        // dominant eye's pass or pass 2 comes. After that it stays done until ResetHighRes.
        if (pass == context.dominantEye() || pass == 2) highResDone = 1;
    }
    return 1;
}

void Curtain::ResetHighRes() { highResDone = 0; }
