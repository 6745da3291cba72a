// How line data draw themselves: the tube rings computed when points
// change, the colour of each segment end, segments of line and tube, the
// fast pass with its point and facet steps, the refining pass of ten
// segments per call, handles and the trailing time window.
#include "objects/data/DataLines.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/texture/TextureMap.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

using Vec3 = kyrx::Vector<float, 3>;

Vec3 difference(const kyrx::Point<double>& a, const kyrx::Point<double>& b)
{
    return Vec3(static_cast<float>(a[0] - b[0]), static_cast<float>(a[1] - b[1]), static_cast<float>(a[2] - b[2]));
}

} // namespace

// The tables are filled on the first call and shared by all lines. The angles are multiples of one
// step, so updatePoints finds a corner by index without calling sin or cos for it.
const float* DataLines::circleTable(bool sine)
{
    // Entry i holds sin and cos of i times 6 degrees; entry 60 repeats 0.
    static float tables[2][61];
    static bool made = false;
    if (!made) {
        const float step = static_cast<float>(2.0 * M_PI / 60.0);
        for (int i = 0; i < 60; ++i) {
            tables[0][i] = std::sin(i * step);
            tables[1][i] = std::cos(i * step);
        }
        tables[0][60] = tables[0][0];
        tables[1][60] = tables[1][0];
        made = true;
    }
    return tables[sine ? 0 : 1];
}

// Takes the cross product of a and b and scales it to length 1. For parallel or very short
// vectors, whose product is shorter than 0.0001, it returns false and leaves the unscaled product
// in out; updatePoints goes on with that value.
bool DataLines::CalcNormal(const Vec3& a, const Vec3& b, Vec3& out)
{
    out = Vec3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (length < 0.0001f) return false;
    for (int i = 0; i < 3; ++i) out[i] /= length;
    return true;
}

// The scale multiplies sizes from a point column but not sizes per record, which are used as they
// stand. A record without a size gets radius 0, which collapses its rings onto the line.
float DataLines::tubeRadius(int line, const LineRecord& record, int point) const
{
    if (sizeMode == SizeConstant) return sizeScale;
    if (sizeMode == SizePerRecord) return line < static_cast<int>(sizes.size()) ? sizes[line] : 0.0f;
    if ((sizeMode & SizeColumn) && record.hasSizes) return sizeScale * record.pointSizes[point];
    return 0.0f;
}

// Recomputes the rings of points first to last, both clipped to the record, so callers may pass
// index - 1 or index + 1 at either end. A ring's direction comes from the segments on both sides
// of its point, so a moved point also changes its neighbours' rings.
void DataLines::updatePoints(int line, int first, int last)
{
    if (line >= 0 && line < static_cast<int>(lines.size()) && lines[line]->hasRings) {
        LineRecord& record = *lines[line];
        const int n = static_cast<int>(record.numPoints);
        const std::vector<kyrx::Point<double>>& P = record.points;
        const float* circX = circleTable(true);
        const float* circY = circleTable(false);
        const int f = record.facets;
        // Corners are taken from the 60-entry circle at whole steps: 6 facets give a spacing of 10
        // entries, or 60 degrees.
        const int spacing = f > 0 ? 60 / f : 0;
        // With roll, sine and cosine trade places in a and b below, so the corners run round the
        // ring the other way. The opposite sign makes up for this in the flat normals, which
        // depend on corner order.
        const float m = record.hasRoll ? 32767.0f : -32767.0f;
        Vec3 previousUp(0.0f, 0.0f, 1.0f);
        for (int j = std::max(first, 0); j <= last && j < n; ++j) {
            Vec3 d(0.0f);
            if (j >= 1) d += difference(P[j], P[j - 1]);
            if (j < n - 1) d += difference(P[j + 1], P[j]);
            // Coincident neighbours, or a path that doubles back exactly, leave no direction; the
            // x axis stands in so that the cross products below have something to work with.
            if (d[0] == 0.0f && d[1] == 0.0f && d[2] == 0.0f) d = Vec3(1.0f, 0.0f, 0.0f);
            const float s = d[0] * d[0] + d[1] * d[1];
            Vec3 ref(0.0f, 0.0f, 1.0f);
            // A steep direction is nearly parallel to z, so the up vector of the ring before
            // serves as reference. If d is exactly vertical, the x part is set too: d = (0, 0, 2)
            // with up (0, 0, 1) gives ref (2, 0, 1), side (0, 1, 0) and up (1, 0, 0).
            if (!(std::fabs(d[2]) < s)) {
                ref = previousUp;
                if (s == 0.0f) ref[0] = d[2];
            }
            Vec3 side, up;
            CalcNormal(d, ref, side);
            CalcNormal(side, d, up);
            previousUp = up;
            const float r = tubeRadius(line, record, j);
            float* ring = record.ring(static_cast<unsigned>(j));
            short* normals = record.ringNormal(static_cast<unsigned>(j));
            const float c = record.hasRoll ? std::cos(record.roll[j]) : 1.0f;
            const float sn = record.hasRoll ? std::sin(record.roll[j]) : 0.0f;
            for (int k = 0; k < f; ++k) {
                const int t = k * spacing;
                float a = circX[t], b = circY[t];
                // The stretch factors act on rings with roll and are applied before the turn, so
                // the flattened shape turns as a whole.
                if (record.hasRoll) {
                    const float sx = circX[t] * stretchX, sy = circY[t] * stretchY;
                    a = sy * c + sx * sn;
                    b = sx * c - sy * sn;
                }
                for (int i = 0; i < 3; ++i) ring[3 * k + i] = static_cast<float>(P[j][i]) + (up[i] * a + side[i] * b) * r;
                if (shadingMode == Lw::Smooth)
                    for (int i = 0; i < 3; ++i)
                        normals[3 * k + i] = static_cast<short>((up[i] * circX[t] + side[i] * circY[t]) * m);
            }
            if (shadingMode != Lw::Smooth) {
                // Normal k belongs to the facet between corners k - 1 and k, and normal 0 to the
                // closing one. This matches the quad strip in DrawShadedRing, where flat shading
                // takes a quad's colour from its last vertex.
                for (int k = 0; k < f; ++k) {
                    const int before = k == 0 ? f - 1 : k - 1;
                    const int at = k == 0 ? 0 : k;
                    const Vec3 e(ring[3 * before] - ring[3 * at], ring[3 * before + 1] - ring[3 * at + 1],
                                 ring[3 * before + 2] - ring[3 * at + 2]);
                    Vec3 normal;
                    CalcNormal(d, e, normal);
                    for (int i = 0; i < 3; ++i) normals[3 * k + i] = static_cast<short>(normal[i] * m);
                }
            }
        }
    }
    // Sent even when the record has no rings or the line is out of range, so callers can rely on
    // updatePoints as their change notice.
    fireObjectChanged();
}

void DataLines::CalcAllNormals()
{
    if (tubeMode == Kw::Off) return;
    for (int r = 0; r < static_cast<int>(lines.size()); ++r)
        updatePoints(r, 0, static_cast<int>(lines[r]->numPoints) - 1);
}

// On shows in both passes, Transient just in the fast pass and Fragile just in the refining pass;
// other modes show in neither.
bool DataLines::modeShows(int mode, bool lowRes) const
{
    return mode == Kw::On || (mode == Kw::Transient && lowRes) || (mode == Kw::Fragile && !lowRes);
}

// The tests run in order of precedence: constant, table, texture, then the record's own colours.
// An entry past the end of its array is clamped to the last one, and an empty table or colour
// array leaves the current GL colour as it was.
void DataLines::setSegmentColour(LineRecord& line, int entry)
{
    if (colorMode & ConstantColor) {
        glColor3fv(constantRGB());
    } else if (colorMode & TableLookup) {
        if (!line.tableColors.empty()) glColor4ubv(line.tableColors[std::min<std::size_t>(entry, line.tableColors.size() - 1)].data());
    } else if (colorMode & TextureColor) {
        glColor3f(1.0f, 1.0f, 1.0f);
        if ((colorMode & PerPointColor) && !line.values.empty()) {
            const std::size_t e = std::min<std::size_t>(entry, line.values.size() - 1);
            if ((colorMode & SecondTexture) && e < line.valuesT.size())
                glTexCoord2f(line.values[e], line.valuesT[e]);
            else if (boost::shared_ptr<TextureMap> texture = GetCurrentTexture())
                texture->SetHeight(line.values[e]);
        }
    } else if (!line.colors.empty()) {
        glColor3fv(line.colors[std::min<std::size_t>(entry, line.colors.size() - 1)].front());
    }
}

// When picking, the point number is pushed above the record number that DrawLowRes loads, so a hit
// names both. The pop must match the push.
void DataLines::DrawHandle(const DrawContext& context, int line, int point)
{
    if (!editable || line < 0 || line >= numRecords || point < 0 || point >= static_cast<int>(lines[line]->numPoints))
        return;
    if (picking) glPushName(static_cast<GLuint>(point));
    int style = 3;
    if (line == selectedLine) style = point == selectedPoint ? 1 : 2;
    drawPointHandle(context, lines[line]->points[point], style, point == 0 ? 13.0f : 9.0f);
    if (picking) glPopName();
}

// Draws the piece from point i to point i + step as line, tube or both. It adds the handle of
// point i but not of the end point, so the passes draw a line's last handle themselves.
void DataLines::DrawShadedRing(const DrawContext& context, int line, int i, bool lowRes, int step, int facetStep)
{
    LineRecord& record = *lines[line];
    const int j = i + step;
    if (i < 0 || j >= static_cast<int>(record.numPoints)) return;
    if (selected && selectedLine >= 0) DrawHandle(context, line, i);
    // In a selected object just the handles can be picked, not the lines and tubes.
    if (picking && selected) return;
    const bool perPoint = LineRecord::perPoint(colorMode);
    const int a = perPoint ? i : 0, b = perPoint ? j : 0;
    const bool texture = (colorMode & TextureColor) != 0;
    if (texture) EnableTexture(perPoint ? 3 : 0);
    const GLenum shade = shadingMode == Lw::Smooth ? GL_SMOOTH : GL_FLAT;
    if (modeShows(lineMode, lowRes)) {
        glShadeModel(shade);
        if (sizeMode == SizePerRecord && line < static_cast<int>(sizes.size())) glLineWidth(sizes[line]);
        glBegin(GL_LINES);
        glNormal3f(0.0f, 0.0f, 1.0f);
        setSegmentColour(record, a);
        glVertex3dv(record.points[i].front());
        setSegmentColour(record, b);
        glVertex3dv(record.points[j].front());
        glEnd();
    }
    if (record.hasRings && modeShows(tubeMode, lowRes)) {
        glShadeModel(shade);
        const bool outline = selected && !wireframe;
        if (outline) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        const float* A = record.ring(static_cast<unsigned>(i));
        const float* B = record.ring(static_cast<unsigned>(j));
        const short* nA = record.ringNormal(static_cast<unsigned>(i));
        const short* nB = record.ringNormal(static_cast<unsigned>(j));
        const bool smooth = shadingMode == Lw::Smooth;
        // Emits corner k of both rings. With flat shading the normal of ring A stays current for
        // both vertices, so the whole facet is lit alike.
        auto pair = [&](int k) {
            setSegmentColour(record, a);
            if (!picking) glNormal3sv(nA + 3 * k);
            glVertex3fv(A + 3 * k);
            setSegmentColour(record, b);
            if (!picking && smooth) glNormal3sv(nB + 3 * k);
            glVertex3fv(B + 3 * k);
        };
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k < record.facets; k += std::max(facetStep, 1)) pair(k);
        // Repeating corner 0 closes the tube, whatever corner the facet step ended on.
        pair(0);
        glEnd();
        if (outline) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    if (texture) DisableTexture();
}

// A detail of 0 keeps all points and facets, and larger values coarsen. At 0.75 the point step is
// 2.1 / 0.6 = 3.5, cut to 3. With 12 facets and detail 1 the facet step is (12 / 3 - 1) + 1 = 4,
// which leaves three corners.
void DataLines::lowResSteps(float detail, int& pointStep, int& facetStep) const
{
    pointStep = 1;
    facetStep = 1;
    if (degradation == Kw::Nth || degradation == Lw::FacetsNth || degradation == Kw::On)
        pointStep = static_cast<int>(2.1 / (2.1 - 2.0 * static_cast<double>(detail)));
    if (degradation == Lw::Facets || degradation == Lw::FacetsNth || degradation == Kw::On)
        facetStep = static_cast<int>((facets / 3 - 1) * detail + 1.0f);
    if (pointStep < 1) pointStep = 1;
    if (facetStep < 1) facetStep = 1;
}

void DataLines::beginLinesPass(DrawStateScope& state) const
{
    // Each segment sets its shading, a record's line width and the outline
    // of a selected tube.
    beginPass(state, {DrawState::Item::ShadeModel, DrawState::Item::LineWidth, DrawState::Item::PolygonMode});
    if (sizeMode == SizeConstant) state.lineWidth(sizeScale);
}

void DataLines::DrawLowRes(float detail, const DrawContext& context)
{
    // Picking needs every point, so both steps become 1. The segments are then drawn with lowRes
    // false, so what can be picked is what the refined picture shows.
    if (picking) detail = 0.0f;
    int pointStep, facetStep;
    lowResSteps(detail, pointStep, facetStep);
    DrawStateScope state(context);
    beginLinesPass(state);
    for (int r = 0; r < numRecords; ++r) {
        if (picking) glLoadName(static_cast<GLuint>(r));
        int n = static_cast<int>(lines[r]->numPoints), start = 0;
        if (trailingActive()) {
            updateTrailingIndexes(r);
            start = trailingFirst;
            n = std::min(trailingLast + 1, n);
        }
        // The last step is shortened so that the line still ends on its last point: 10 points at
        // step 4 give 0 to 4, 4 to 8 and 8 to 9.
        for (int i = start; i + 1 < n; i += pointStep)
            DrawShadedRing(context, r, i, !picking, i + pointStep < n ? pointStep : n - 1 - i, facetStep);
        if (n > start && selected && selectedLine >= 0) DrawHandle(context, r, n - 1);
    }
    // The refining pass starts over after each fast pass.
    ResetHighRes();
}

// Returns 0 while there may be more to draw and 1 once all lines are done. Moving on to the next
// line does not count towards the ten segments.
int DataLines::DrawHighRes(int eye, const DrawContext& context)
{
    if (highResDone) return 1;
    if (highResNext >= numRecords) {
        highResDone = 1;
        return 1;
    }
    DrawStateScope state(context);
    beginLinesPass(state);
    int line = highResNext;
    int point = static_cast<int>(highResPoint);
    int last = trailingActive() ? trailingLast : static_cast<int>(lines[line]->numPoints) - 1;
    for (int count = 0; count < 10 && line < numRecords;) {
        if (point >= last) {
            if (selected && selectedLine >= 0 && last >= 0) DrawHandle(context, line, last);
            if (++line >= numRecords) break;
            if (trailingActive()) {
                updateTrailingIndexes(line);
                point = trailingFirst;
                last = trailingLast;
            } else {
                point = 0;
                last = static_cast<int>(lines[line]->numPoints) - 1;
            }
            continue;
        }
        DrawShadedRing(context, line, point, false, 1, 1);
        ++point;
        ++count;
    }
    // Progress is kept for eye 2 or the dominant eye; a call for the other eye leaves the stored
    // place alone.
    if (eye == 2 || eye == context.dominantEye()) {
        highResNext = line;
        highResPoint = static_cast<unsigned>(point);
    }
    return 0;
}

void DataLines::ResetHighRes()
{
    highResPoint = 0;
    GeoData::ResetHighRes();
    if (trailingActive()) {
        updateTrailingIndexes(0);
        highResPoint = static_cast<unsigned>(trailingFirst);
    }
}

void DataLines::updateTrailingIndexes(int line)
{
    const int n = line >= 0 && line < numRecords ? static_cast<int>(lines[line]->numPoints) : 0;
    const float* times = nullptr;
    int have = 0;
    if (n > 0 && timeAttribute >= 0 && timeAttribute < static_cast<int>(dataRepository.size())) {
        DataRepository& r = dataRepository[timeAttribute];
        if (!r.perRecordStore && line < static_cast<int>(r.store.size())) {
            times = r.store[line].floats();
            have = r.store[line].size();
        }
    }
    // Without a per-point time column, times is null and the count 0. Otherwise the shorter of
    // points and times bounds the window.
    moveTrailingIndexes(times, std::min(n, have));
}

// Table colours are stored per record, so a changed texture means looking them up again from the
// values. Other colour modes keep nothing here that depends on it.
void DataLines::UpdateTexture(boost::shared_ptr<TextureMap>&)
{
    if (!(colorMode & AttributeColor)) return;
    const float base = tableBase();
    for (auto& line : lines) refreshTableColours(line->tableColors, line->values, base);
}
