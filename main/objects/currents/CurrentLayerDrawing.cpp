// How a layer shows its field: plain arrows, crawling streaks, or arrows
// drawn into an image texture.
#include "objects/currents/CurrentLayer.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/scene/Scene3D.h"
#include "objects/currents/CurrentArrowImage.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Each draw here also moves the streaks on by one point, since drawStreaks advances their phases.
// The ArrowImage type draws no field of its own at this place; refreshArrowImage fills its
// texture.
void CurrentLayer::DrawLowRes(float detail, const DrawContext& context)
{
    {
        // The material follows every colour set while colours are tracked,
        // lit or not: the colour the arrows found is put back, and the
        // material with it, so that what is drawn next keeps its own colours.
        DrawStateScope state(context);
        state.keepColour();
        state.disable(GL_LIGHTING);
        state.disable(GL_TEXTURE_2D);
        if (displayType == Streaks) {
            state.lineWidth(lineWidth);
            glNormal3f(0, 0, 1);
            drawStreaks();
        } else if (displayType == Arrows) {
            DrawBoringArrows(context);
        }
        drawPlacementMarkers(context);
    }
    // Called after the scope above has closed, so the base class starts from the lighting,
    // texturing and colour that were found.
    ObjectCollection::DrawLowRes(detail, context);
}

// Picks step t, its successor n and the weight f of n. With times 0 and 3600 and a layer time of
// 900, t is 0, n is 1 and f is 0.25, so callers take three quarters of step t and one quarter of
// step n. At the last step n equals t, and f no longer matters.
void CurrentLayer::arrowBlend(int& t, int& n, float& f) const
{
    const int steps = field.getNumTimes();
    t = std::min(std::max(timeIndex, 0), std::max(steps - 1, 0));
    n = t + 1 < steps ? t + 1 : t;
    const std::vector<double>& times = field.getTimes();
    // With no times at all, t and n are both 0, and the tests on n and span keep the empty list
    // from being read.
    const double span = n == t ? 0 : times[static_cast<std::size_t>(n)] - times[static_cast<std::size_t>(t)];
    f = span > 0 ? static_cast<float>((layerTime - times[static_cast<std::size_t>(t)]) / span) : 1.0f;
    // Before the first step the arrows show it: the blend is not carried
    // on past the two steps it lies between.
    f = std::min(std::max(f, 0.0f), 1.0f);
}

// Draws in layer-local coordinates, with the tail on the cell's corner. With cells of 100, row 2
// and column 3 start at (300, 200); U = 0.5 and scale 100 put the tip at x = 350.
void CurrentLayer::DrawBoringArrows(const DrawContext& context)
{
    if (field.empty()) return;
    DrawStateScope state(context);
    state.lineWidth(3);
    state.enable(GL_LINE_SMOOTH);
    state.enable(GL_POINT_SMOOTH);
    int t, n;
    float f;
    arrowBlend(t, n, f);
    glNormal3f(0, 0, 1);
    // GL_LEQUAL lets the tip points, drawn later at the depth of the line ends, pass the depth
    // test.
    state.depthFunc(GL_LEQUAL);
    const float size = static_cast<float>(field.getCellSize());
    const float z = static_cast<float>(GetPosition(2));
    const int rows = field.getNumRows(), cols = field.getNumCols();
    // One pass gathers the tips, so the heights are asked once per cell.
    std::vector<float> tips;
    glBegin(GL_LINES);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Only step t decides: a cell that is still there and moves at step n gets no arrow
            // until t moves on.
            if (field.uAt(t, r, c) == 0 && field.vAt(t, r, c) == 0) continue;
            const float h = getZ(r, c, t) - z;
            const float U = field.uAt(t, r, c) * (1 - f) + field.uAt(n, r, c) * f;
            const float V = field.vAt(t, r, c) * (1 - f) + field.vAt(n, r, c) * f;
            const float x = c * size, y = r * size;
            glColor3fv(tailColor.data());
            glVertex3f(x, y, h);
            glColor3fv(headColor.data());
            glVertex3f(x + U * scale, y + V * scale, h);
            // Stored flat as x, y, z, which is why the loop over the points goes in threes.
            tips.insert(tips.end(), {x + U * scale, y + V * scale, h});
        }
    glEnd();
    state.lineWidth(1);
    state.pointSize(4);
    glColor3fv(headColor.data());
    glBegin(GL_POINTS);
    for (std::size_t i = 0; i + 2 < tips.size(); i += 3) glVertex3fv(&tips[i]);
    glEnd();
}

// ---------------------------------------------------------------- streaks

void CurrentLayer::prepareStreaks()
{
    const double size = field.getCellSize();
    // The stride is in whole cells: a spacing of 250 over cells of 100 gives 2. A spacing no
    // larger than a cell leaves the stride as it was.
    if (spacing > size) stride = std::max(1, static_cast<int>(spacing / size));
    const std::vector<double>& times = field.getTimes();
    // Only the first two times are measured, and trace divides by this for every step, so it
    // relies on evenly spaced times. A gap below one second truncates to 0 and is refused here.
    timeStep = times.size() >= 2 ? static_cast<int>(times[1] - times[0]) : 0;
    if (timeStep < 1) {
        reportWarning("CurrentLayer " + GetLabel() + ": streaks need two model times at least a second apart; none drawn");
        return;
    }
    // genPts sizes the trace arrays, so it has to run before trace fills them. Every trace is
    // filled once, so the first draw already has points.
    genPts(stride);
    const long first = static_cast<long>(field.firstTime());
    for (int i = 0; i < getNumTraces(); ++i) trace(i, first);
}

// Sets one seed per block of step × step cells, shifted at random by up to 0.4 of a block either
// way so that no regular pattern shows. With step 2, cells of 100 and column 4, x falls between
// 320 and 480. The step must be at least 1, or the loops would not end.
void CurrentLayer::genPts(int step)
{
    seedX.clear();
    seedY.clear();
    phase.clear();
    const float size = static_cast<float>(field.getCellSize());
    for (int r = 0; r < field.getNumRows(); r += step)
        for (int c = 0; c < field.getNumCols(); c += step) {
            const int j1 = std::rand() % 1000, j2 = std::rand() % 1000;
            const float x = static_cast<float>(((j1 * 0.8 / 999 - 0.4) * step + c) * size);
            const float y = static_cast<float>(((j2 * 0.8 / 999 - 0.4) * step + r) * size);
            seedX.push_back(std::max(0.0f, x));
            seedY.push_back(std::max(0.0f, y));
            // Phases from 0 to 23 spread the streaks along their traces, so they do not all
            // restart in the same draw. The highest reads up to point 30, inside the 32 of a
            // trace.
            phase.push_back(std::rand() % 24);
        }
    traceX.assign(seedX.size(), {});
    traceY.assign(seedX.size(), {});
    traceZ.assign(seedX.size(), {});
    ReportLine(Severity::Info) << "NUMBER of Traces :  " << seedX.size();
}

// Follows the flow from seed i in 32 points 240 seconds apart and stores the path for drawStreaks.
// Velocities are blended between steps in time but not between cells.
void CurrentLayer::trace(int i, long time)
{
    if (i < 0 || i >= getNumTraces() || timeStep < 1) return;
    const std::size_t s = static_cast<std::size_t>(i);
    const int last = field.getNumTimes() - 1;
    const float size = static_cast<float>(field.getCellSize());
    const int rows = field.getNumRows(), cols = field.getNumCols();
    // Points past the grid, however far and whatever they hold, stay on
    // its first or last row or column.
    auto cellOf = [](float v, float cell, int count) {
        const long long k = cellIndex(static_cast<double>(v) / cell);
        return k <= 0 ? 0 : static_cast<int>(std::min<long long>(k, count - 1));
    };
    float x = seedX[s], y = seedY[s];
    // The path starts 8 points, or 1920 seconds, before the given time, though not before the
    // first model time.
    long e = time - static_cast<long>(field.firstTime()) - 8L * streakStep;
    if (e < 0) e = 0;
    const int k0 = static_cast<int>(std::min<long>(e / timeStep, last));
    const float z = static_cast<float>(GetPosition(2));
    const float z0 = getZ(cellOf(y, size, rows), cellOf(x, size, cols), k0);
    int row = 0, col = 0;
    for (int j = 0; j < traceLength; ++j) {
        long k = e / timeStep, k1 = k + 1;
        // Past the last step both indices name it, so its field is held and the weights still add
        // up to 1.
        if (k >= last) k = k1 = last;
        traceX[s][static_cast<std::size_t>(j)] = x;
        traceY[s][static_cast<std::size_t>(j)] = y;
        const float f = static_cast<float>(e % timeStep) / timeStep;
        // Row and column are fixed before x and y move, so both components come from the same
        // cell.
        row = cellOf(y, size, rows);
        col = cellOf(x, size, cols);
        const int a = static_cast<int>(k), b = static_cast<int>(k1);
        x += (1 - f) * field.uAt(a, row, col) * streakStep + f * field.uAt(b, row, col) * streakStep;
        y += (1 - f) * field.vAt(a, row, col) * streakStep + f * field.vAt(b, row, col) * streakStep;
        e += streakStep;
    }
    // Heights are asked only for the first and last cell and run linearly between them. The result
    // lies one unit above the level and is made layer-local: z0 = -10 and z1 = -6 give -7 minus z
    // at point 16.
    const float z1 = getZ(row, col, k0);
    for (int j = 0; j < traceLength; ++j)
        traceZ[s][static_cast<std::size_t>(j)] = j * (z1 - z0) / traceLength + z0 + 1 - z;
}

// Shows a window of 8 points of each trace, coloured along the ramp, and slides it on by one point
// per draw, which makes the streaks crawl.
void CurrentLayer::drawStreaks()
{
    const long now = static_cast<long>(layerTime);
    for (int i = 0; i < getNumTraces(); ++i) {
        const std::size_t s = static_cast<std::size_t>(i);
        glBegin(GL_LINE_STRIP);
        for (int m = 0; m < streakLength; ++m) {
            const std::size_t p = static_cast<std::size_t>(phase[s] + m);
            glColor3fv(colorRamp[static_cast<std::size_t>(m)].data());
            glVertex3f(traceX[s][p], traceY[s][p], traceZ[s][p]);
        }
        glEnd();
        // Phase 24 is the last that fits, reading points 24 to 31. After it the window goes back
        // to point 2 on a trace computed anew for the present time, so changes in the flow appear
        // as the streaks restart.
        if (++phase[s] > traceLength - streakLength) {
            phase[s] = 2;
            trace(i, now);
        }
    }
}

// ---------------------------------------------------------------- arrow image

void CurrentLayer::prepareArrowImage()
{
    report(Severity::Info, "Layer::LoadXML - configuring texture arrows");
    generatedTexture.reset(new CurrentArrowImage);
    const double size = field.getCellSize();
    // The scale comes from the extent of the whole grid, so it follows both the cell size and the
    // number of cells.
    generatedTexture->SetRef(GetPosition(0), GetPosition(1),
                             static_cast<float>(size * field.getNumCols() / CurrentArrowImage::size),
                             static_cast<float>(size * field.getNumRows() / CurrentArrowImage::size));
    generatedTexture->SetLabel(generatedLabel);
    // A second such image stays the layer's own: the label is taken.
    if (Scene3D::mainScene) Scene3D::mainScene->AddTexture(generatedTexture);
}

// Does nothing until prepareArrowImage has made the image.
void CurrentLayer::refreshArrowImage()
{
    if (!generatedTexture || field.empty()) return;
    int t, n;
    float f;
    arrowBlend(t, n, f);
    // The lambda holds t, n and f by reference, so it must have run by the time this method
    // returns.
    generatedTexture->redraw(field.getNumCols(), field.getNumRows(), [&]() {
        glColor4f(0, 0, 0, 1);
        glBegin(GL_LINES);
        for (int r = 0; r < field.getNumRows(); ++r)
            for (int c = 0; c < field.getNumCols(); ++c) {
                if (field.uAt(t, r, c) == 0 && field.vAt(t, r, c) == 0) continue;
                const float U = field.uAt(t, r, c) * (1 - f) + field.uAt(n, r, c) * f;
                const float V = field.vAt(t, r, c) * (1 - f) + field.vAt(n, r, c) * f;
                glColor3fv(tailColor.data());
                // Vertices count in cells here, not scene units: U = 0.5 with scale 2 puts the tip
                // one column beyond the tail.
                glVertex2f(static_cast<float>(c), static_cast<float>(r));
                glColor3fv(headColor.data());
                glVertex2f(c + scale * U, r + scale * V);
            }
        glEnd();
    });
}
