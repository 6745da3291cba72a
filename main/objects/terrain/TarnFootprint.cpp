/*
 * Cuts the view frustum with a level plane under the terrain and turns the resulting four-sided
 * outline into strips of grid rows for a callback to draw. The calls build on each other:
 * renderingBounds computes the outlines, generateBoundingLines selects one and finds the two edges
 * that leave its lowest vertex, and renderWithinBounds climbs those edges row by row. The climb
 * uses up the edge state kept in the members, so each scan needs its own generateBoundingLines
 * first. Drawing the patch under the viewer sets nearPatchDrawn, which the caller must clear
 * before the patch can be drawn again.
 */
#include "objects/terrain/TarnFootprint.h"

#include "utilities/Report.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const float steepSlope = 40.0f;

int truncInt(double v)
{
    // Half the range of an int leaves room for the steps and margins that the callers add to the
    // result.
    if (!(v > -2147483648.0)) return std::numeric_limits<int>::min() / 2;
    if (!(v < 2147483647.0)) return std::numeric_limits<int>::max() / 2;
    return static_cast<int>(v);
}

// The point of the segment a -> b at height h (x and y).
void atHeight(const double* a, const double* b, double h, double* out)
{
    double dz = b[2] - a[2];
    double t = dz != 0 ? (h - a[2]) / dz : 0.0;
    out[0] = a[0] + t * (b[0] - a[0]);
    out[1] = a[1] + t * (b[1] - a[1]);
}

void copyXY(const double* from, double* to)
{
    to[0] = from[0];
    to[1] = from[1];
}

} // namespace

TarnFootprint::TarnFootprint()
    : nearPatchDrawn(false), footprints{}, activeFootprint(0), fullFootprint(false), minRow(0),
      maxRow(0), leftFrom(0), leftTo(0), leftDir(-1), leftSlope(0), leftIntercept(0), rightFrom(0),
      rightTo(0), rightDir(1), rightSlope(0), rightIntercept(0)
{
}

// In each footprint vertices 0 and 1 are the far edge and 2 and 3 the near one; 0 and 3 come from
// the left window edge, 1 and 2 from the right. Footprint 0 is the whole outline, 1 its near part
// and 2 its far part. The scan relies on this order, since it walks the vertices as a ring.
bool TarnFootprint::renderingBounds(const TarnViewInfo& v, const Grid& g, float detail, double hint)
{
    activeFootprint = 0;
    bool full = true;
    bool horizon = false;
    if (!v.eyeValid) {
        reportError("Failed eyepoint determination.\nScale might be zero!");
        return false;
    }
    const double(*C)[3] = v.corner;
    const double* E = v.eye;
    double s = g.scale == 0 ? 1.0 : g.scale;
    double H = s * (g.boxBottom + g.originZ);
    double T = s * g.boxTop + H;
    double alpha = v.alpha;
    double p[4][2];

    // The far edge.
    const double *A, *B, *Cc, *D;
    // Three cases by the height of the far face: the plane crosses it, lies below it, or lies
    // above its upper edge. In the second, an eye above the plane looks past the horizon, and
    // frustum corners stand in for the missing crossing points.
    if (H <= C[3][2] && H >= C[1][2]) {
        A = C[3], B = C[1], Cc = C[7], D = C[5];
    } else if (H <= C[3][2]) {
        if (T < E[2] && T < C[1][2]) return false;
        if (E[2] <= H) {
            A = C[0], Cc = C[4];
        } else {
            horizon = true;
            A = C[3], Cc = C[7];
        }
        B = C[1], D = C[5];
    } else {
        if (E[2] < H) return false;
        A = C[2], B = C[3], Cc = C[6], D = C[7];
    }
    if (!horizon) {
        atHeight(A, B, H, p[0]);
        atHeight(Cc, D, H, p[1]);
    } else if (alpha <= 0) {
        copyXY(B, p[0]);
        copyXY(D, p[1]);
    } else {
        copyXY(A, p[0]);
        copyXY(Cc, p[1]);
    }

    // The near edge.
    const double *nA = nullptr, *nC = nullptr;
    if (alpha >= 0 && v.underPlaneZ < 0) {
        nA = C[4], nC = C[0];
        if (horizon) {
            copyXY(C[4], p[2]);
            copyXY(C[0], p[3]);
            full = false;
        }
    } else if (alpha < 0 && v.abovePlaneZ > 0) {
        nA = C[6], nC = C[2];
    } else {
        if (!horizon) {
            atHeight(C[4], C[5], H, p[2]);
            atHeight(C[0], C[1], H, p[3]);
        } else {
            copyXY(C[5], p[2]);
            copyXY(C[1], p[3]);
        }
        full = false;
    }
    // Widens the near edge about its middle to the width the frustum has at height H. With the eye
    // at 100, the near corners at 90 and H = 50, k is 40 / 20 = 2; two widths are added at either
    // end and the edge becomes five times as wide, as (100 - 50) / (100 - 90) requires.
    if (full) {
        double dz = E[2] - nA[2];
        double k = dz != 0 ? (nA[2] - H) / (2 * dz) : 0.0;
        if (!(k > 0)) k = 0;
        for (int i = 0; i < 2; ++i) {
            double d = nA[i] - nC[i];
            p[2][i] = nA[i] + k * d;
            p[3][i] = nC[i] - k * d;
        }
    }
    fullFootprint = full;

    float q[4][2];
    for (int i = 0; i < 4; ++i) {
        q[i][0] = static_cast<float>((p[i][0] - g.originX) / g.cellSize);
        q[i][1] = static_cast<float>((p[i][1] - g.originY) / g.cellSize);
        footprints[0][i][0] = q[i][0];
        footprints[0][i][1] = q[i][1];
    }

    // The split between the near and the far part.
    double a = std::fabs(alpha);
    // The depth of the near part in cells; more detail makes it shorter. With centerToEye 1000,
    // cells of 10, a level view, hint 0.5 and detail 1 it is (250 + 90) * 0.5 = 170.
    double d = (2.5 * v.centerToEye / g.cellSize + 90 - a) * (1 - (hint * 0.5 + 0.25) * detail);
    if (d < a + 20) d = a + 20;
    if (a < 70) d *= g.zoneExtension;
    auto split = [&](const float* from, const float* to, float* out) {
        double ex = to[0] - from[0], ey = to[1] - from[1];
        double len = std::sqrt(ex * ex + ey * ey);
        double f = len > 0 ? d / len : 1.0;
        // The near part takes the whole side when it is shorter than d, or when the view is
        // neither full nor on the horizon; the far part then shrinks to a line.
        if (f >= 1 || (!full && !horizon)) {
            out[0] = to[0];
            out[1] = to[1];
        } else {
            out[0] = static_cast<float>(from[0] + f * ex);
            out[1] = static_cast<float>(from[1] + f * ey);
        }
    };
    float S1[2], S2[2];
    split(q[2], q[1], S1);
    split(q[3], q[0], S2);
    const float* far[4] = {q[0], q[1], S1, S2};
    const float* nearPart[4] = {S2, S1, q[2], q[3]};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) {
            footprints[2][i][k] = far[i][k];
            footprints[1][i][k] = nearPart[i][k];
        }
    return true;
}

// The line gives the column as a function of the row, since the scan goes by rows. From column 10,
// row 0 to column 30, row 10 the slope is 2 and the intercept 10, so row 5 lies at column 20.
void TarnFootprint::calcBoundingLine(int i, int j, float& slope, float& intercept) const
{
    float dr = row(j) - row(i);
    if (dr == 0) {
        // A level edge: as steep as can be, at its end's column.
        slope = std::numeric_limits<float>::max();
        intercept = col(j);
        return;
    }
    slope = (col(j) - col(i)) / dr;
    intercept = (col(i) * row(j) - col(j) * row(i)) / dr;
}

float TarnFootprint::edgeColumn(float slope, float intercept, int upper, float r) const
{
    if (std::fabs(slope) >= steepSlope) return col(upper);
    return slope * r + intercept;
}

bool TarnFootprint::generateBoundingLines(int f, const Grid& g)
{
    activeFootprint = f;
    minRow = maxRow = truncInt(row(0));
    int b = 0;
    float minCol = col(0), maxCol = col(0);
    for (int i = 1; i < 4; ++i) {
        int r = truncInt(row(i));
        // The lowest row wins, and among equal rows the smallest column, so b is the lower left
        // start of both edges.
        if (r <= minRow && !(r == minRow && !(col(i) < col(b)))) {
            minRow = r;
            b = i;
        }
        maxRow = std::max(maxRow, r);
        minCol = std::min(minCol, col(i));
        maxCol = std::max(maxCol, col(i));
    }
    if (minCol > g.cols || maxCol < 0 || minRow > g.rows || maxRow < 0) return false;
    leftTo = (b + 3) & 3;
    rightTo = (b + 1) & 3;
    leftDir = -1;
    rightDir = 1;
    // The direction is swapped together with the target, so that each side keeps walking its own
    // way round the ring.
    if (col(rightTo) < col(leftTo)) {
        std::swap(leftTo, rightTo);
        std::swap(leftDir, rightDir);
    }
    leftFrom = rightFrom = b;
    // A level bottom edge has no rows to climb, so the side starts at that edge's other end.
    if (truncInt(row(leftTo)) == truncInt(row(leftFrom))) {
        leftFrom = leftTo;
        leftTo = (leftTo + leftDir + 4) & 3;
    }
    calcBoundingLine(leftFrom, leftTo, leftSlope, leftIntercept);
    if (truncInt(row(rightTo)) == truncInt(row(rightFrom))) {
        rightFrom = rightTo;
        rightTo = (rightTo + rightDir + 4) & 3;
    }
    calcBoundingLine(rightFrom, rightTo, rightSlope, rightIntercept);
    return true;
}

void TarnFootprint::renderWithinBounds(int f, int step, int rowFrom, int rowTo, const TarnViewInfo& v,
                                       const Grid& g, const Strip& strip)
{
    if (step < 1) step = 1;
    if (rowTo < 0 || rowTo > g.rows) rowTo = g.rows;
    if (rowFrom < 0) rowFrom = 0;
    int start = std::max(rowFrom, minRow);
    int end = maxRow < rowTo ? maxRow : rowTo - 1;
    if (end < 0) end = 0;
    if (step > 1) {
        // Coarse rows sit on multiples of the step, whatever row the view starts at: with step 4,
        // row 13 becomes 12.
        start -= start % step;
        end -= end % step;
    }
    float leftTurn = row(leftTo), rightTurn = row(rightTo);
    float left = edgeColumn(leftSlope, leftIntercept, leftTo, static_cast<float>(start));
    float right = edgeColumn(rightSlope, rightIntercept, rightTo, static_cast<float>(start)) + step;
    int colFrom = std::max(0, truncInt(left));
    int colTo = std::min(g.cols, truncInt(right));

    // The full-resolution patch under the viewer.
    bool patch = f == 0 || f == 1;
    int eyeCol = truncInt((v.position[0] - g.originX) / g.cellSize);
    int eyeRow = truncInt((v.position[1] - g.originY) / g.cellSize);
    int pc1 = std::clamp(eyeCol - 3, 0, g.cols), pc2 = std::clamp(eyeCol + 4, 0, g.cols);
    int pr1 = std::clamp(eyeRow - 3, 0, g.rows), pr2 = std::clamp(eyeRow + 3, 0, g.rows);
    if (patch && !nearPatchDrawn) {
        // The patch rows that the scan does not reach: those below its first
        // row and those above its last; all of them when it covers the patch.
        bool drew = false;
        if (pr1 < start) {
            for (int r = pr1; r < std::min(start, pr2); ++r) strip(r, pc1, pc2, 1);
            drew = true;
        }
        if (end < pr2) {
            for (int r = std::max(end, pr1); r < pr2; ++r) strip(r, pc1, pc2, 1);
            drew = true;
        }
        if (!drew)
            for (int r = pr1; r < pr2; ++r) strip(r, pc1, pc2, 1);
        nearPatchDrawn = true;
    }

    int r = start;
    for (; r <= end; r += step) {
        bool leftTurned = false;
        // Past the upper vertex of its edge the side moves on to the next one, until the outline
        // no longer rises.
        while (leftTurn < r) {
            int next = (leftTo + leftDir + 4) & 3;
            if (!(row(next) > leftTurn)) break;
            leftFrom = leftTo;
            leftTo = next;
            calcBoundingLine(leftFrom, leftTo, leftSlope, leftIntercept);
            leftTurned = true;
            leftTurn = row(leftTo);
        }
        while (r > rightTurn && rightTo != leftTo) {
            int next = (rightTo + rightDir + 4) & 3;
            if (!(row(next) > rightTurn)) break;
            rightFrom = rightTo;
            rightTo = next;
            calcBoundingLine(rightFrom, rightTo, rightSlope, rightIntercept);
            rightTurn = row(rightTo);
        }
        float fr = static_cast<float>(r);
        float newLeft = edgeColumn(leftSlope, leftIntercept, leftTo, fr);
        if (leftTurned && std::fabs(leftSlope) < steepSlope) newLeft -= 1;
        float newRight;
        if (std::fabs(rightSlope) >= steepSlope)
            newRight = std::max(col(rightFrom), col(rightTo)) + 1;
        else
            newRight = edgeColumn(rightSlope, rightIntercept, rightTo, fr) + step;
        // The strip drawn below spans the previous row and this one, so it takes the wider of the
        // edges at both.
        int from = truncInt(std::min(newLeft, left));
        int to = truncInt(std::max(newRight, right)) + step;
        left = newLeft;
        right = newRight;
        if (step > 1) {
            from -= from % step;
            to -= to % step;
        }
        if (to < from) std::swap(from, to);
        colFrom = std::max(0, from);
        colTo = std::min(g.cols, to);
        if (patch && r >= pr1 && r < pr2) {
            colFrom = std::min(colFrom, pc1);
            colTo = std::max(colTo, pc2);
        }
        if (r > 0) strip(r - step, colFrom, colTo, step);
    }
    // The loop draws each strip one step late, so the strip above the last scanned row is still
    // due here.
    if (r - step < g.rows) strip(r - step, colFrom, colTo, step);
    if (step == 1 && r < g.rows) strip(r, colFrom, colTo, step);
}
