#include "engine/model/Segment.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

float Segment::circle[Segment::ringSize][3];
float Segment::cap[Segment::ringSize * Segment::capLatitudes][3];
bool Segment::tablesBuilt = false;

namespace {

const double twoPi = 6.283185307179586;
const float white[4] = {1, 1, 1, 1};

const float* rgbaOf(const std::shared_ptr<kyrx::Color>& c)
{
    return c ? &(*c)[0] : white;
}

// A radius that was never given draws as none.
float radius(const float* r)
{
    return r ? *r : 0.0f;
}

} // namespace

void Segment::buildTables()
{
    for (int i = 0; i < ringSize - 1; ++i) {
        circle[i][0] = static_cast<float>(std::sin(i * 0.10471976));
        circle[i][1] = 0;
        circle[i][2] = static_cast<float>(std::cos(i * 0.10471976));
    }
    std::copy(circle[0], circle[0] + 3, circle[ringSize - 1]);
    for (int i = 0; i < ringSize; ++i)
        for (int j = 0; j < capLatitudes; ++j) {
            float* e = cap[i * capLatitudes + j];
            e[0] = static_cast<float>(std::cos(j * 0.15707964) * std::sin(i * 0.10471976));
            e[1] = static_cast<float>(-std::sin(j * 0.15707964));
            e[2] = static_cast<float>(std::cos(j * 0.15707964) * std::cos(i * 0.10471976));
        }
    tablesBuilt = true;
}

Segment::Segment()
    : start(0, 0, 0), end(0, 0, 0), startCap(NoCap), endCap(NoCap), length(0), heading(0), pitch(0),
      startWidth(nullptr), startHeight(nullptr), endWidth(nullptr), endHeight(nullptr)
{
    if (!tablesBuilt) buildTables();
}

Segment::~Segment() = default;

void Segment::setPositions(const kyrx::Point<float>& a, const kyrx::Point<float>& b)
{
    start = a;
    end = b;
    calculateTransforms();
}

void Segment::calculateTransforms()
{
    const float dx = end[0] - start[0], dy = end[1] - start[1], dz = end[2] - start[2];
    length = std::sqrt(dx * dx + dy * dy + dz * dz);
    heading = (dx == 0 && dy == 0) ? 0.0f : static_cast<float>(std::atan2(dy, dx) / twoPi * 360 - 90);
    // Two points that coincide have no direction: the segment lies flat.
    if (length > 0)
        pitch = static_cast<float>(std::asin(std::max(-1.0f, std::min(1.0f, dz / length))) / twoPi * 360);
    else
        pitch = 0;
}

void Segment::setColor(std::shared_ptr<kyrx::Color>& a, std::shared_ptr<kyrx::Color>& b)
{
    if (a) startColor = a;
    if (b) endColor = b;
}

void Segment::setCapTypes(SegmentCapType a, SegmentCapType b)
{
    startCap = a;
    endCap = b;
}

void Segment::setScales(float* sw, float* sh, float* ew, float* eh)
{
    if (sw) startWidth = sw;
    if (sh) startHeight = sh;
    if (ew) endWidth = ew;
    if (eh) endHeight = eh;
}

int Segment::ringStep(float detail)
{
    return static_cast<int>(18 * detail) + 1;
}

void Segment::DrawStartPoint(const DrawContext&, const float* rgba)
{
    glColor4fv(rgba ? rgba : rgbaOf(startColor));
    glVertex3f(start[0], start[1], start[2]);
}

void Segment::DrawEndPoint(const DrawContext&, const float* rgba)
{
    glColor4fv(rgba ? rgba : rgbaOf(endColor));
    glVertex3f(end[0], end[1], end[2]);
}

void Segment::DrawPoints(const DrawContext& context, const float* startRgba, const float* endRgba)
{
    DrawStartPoint(context, startRgba);
    DrawEndPoint(context, endRgba);
}

void Segment::Draw(float detail, const DrawContext& context)
{
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    DrawPoints(context, nullptr, nullptr);
    glEnd();
    glEnable(GL_LIGHTING);
    if (!(detail < 0.5f)) return;

    const int step = ringStep(detail);
    const float sw = radius(startWidth), sh = radius(startHeight);
    const float ew = radius(endWidth), eh = radius(endHeight);
    glPushMatrix();
    glTranslatef(start[0], start[1], start[2]);
    glRotatef(heading, 0, 0, 1);
    glRotatef(pitch, 1, 0, 0);
    glColor4fv(rgbaOf(startColor));
    drawCap(detail, startCap, &sw, &sh);
    glScalef(1, length, 1);
    glBegin(GL_QUAD_STRIP);
    auto pair = [&](int i) {
        const float* e = circle[i];
        glColor4fv(rgbaOf(startColor));
        glNormal3f(sw * e[0], e[1], sh * e[2]);
        glVertex3f(sw * e[0], e[1], sh * e[2]);
        glColor4fv(rgbaOf(endColor));
        glNormal3f(ew * e[0], e[1], eh * e[2]);
        glVertex3f(ew * e[0], e[1] + 1, eh * e[2]);
    };
    int last = 0;
    for (int i = 0; i < ringSize; i += step) {
        pair(i);
        last = i;
    }
    if (last < ringSize - 1) pair(ringSize - 1);
    glEnd();
    glPopMatrix();

    glPushMatrix();
    glTranslatef(end[0], end[1], end[2]);
    glRotatef(heading, 0, 0, 1);
    glRotatef(pitch, 1, 0, 0);
    glRotatef(180, 0, 0, 1);
    glColor4fv(rgbaOf(endColor));
    drawCap(detail, endCap, &ew, &eh);
    glPopMatrix();
}

void Segment::drawCap(float detail, SegmentCapType type, const float* w, const float* h)
{
    const float r = std::min(*w, *h);
    const int step = ringStep(detail);
    const int latitudeStep = static_cast<int>(detail * 2 * 7 / 3) + 1;
    if (type == FlatCap) {
        glNormal3f(0, -1, 0);
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0, 0, 0);
        for (int i = 0; i < ringSize - step; i += step) {
            const float* e = circle[i];
            glVertex3f(*w * e[0], e[1], *h * e[2]);
        }
        glVertex3f(*w * circle[0][0], circle[0][1], *h * circle[0][2]);
        glEnd();
    } else if (type == RoundedCap) {
        drawRoundedCap(step, latitudeStep, *w, *h, r);
    }
}

// The rounded cap is the quadrilateral strips between neighbouring columns
// of the cap table (each from the rim to the pole), closed by the strip from
// the last column back to the first. Each point is its own normal. The
// strips go to OpenGL in one call, each quadrilateral (v0, v1, v2, v3) as the
// triangles (v2, v0, v3) and (v0, v1, v3), which is how OpenGL draws a
// quadrilateral strip: the triangles and their points are those of the
// strips drawn one by one, each column's points sent once.
void Segment::drawRoundedCap(int step, int latitudeStep, float w, float h, float r)
{
    // The columns and latitudes of the last step asked for, and the
    // triangles over them, made again only for another step.
    static int madeStep = 0, madeLatitudeStep = 0;
    static std::vector<int> columns, latitudes;
    static std::vector<GLushort> triangles;
    static std::vector<GLfloat> points;
    if (step != madeStep || latitudeStep != madeLatitudeStep) {
        madeStep = step;
        madeLatitudeStep = latitudeStep;
        columns.clear();
        latitudes.clear();
        int i = 0;
        for (; i < ringSize - step; i += step) columns.push_back(i);
        columns.push_back(i);
        for (int j = 0; j < capLatitudes; j += latitudeStep) latitudes.push_back(j);
        const int n = static_cast<int>(columns.size()), l = static_cast<int>(latitudes.size());
        const GLushort pole = static_cast<GLushort>(n * l);
        triangles.clear();
        for (int c = 0; c < n; ++c) {
            const int a = c * l, b = (c + 1) % n * l;
            // The strip's points in order: a and b at each latitude, then
            // the pole twice.
            auto at = [&](int v) { return v / 2 < l ? static_cast<GLushort>((v % 2 ? b : a) + v / 2) : pole; };
            for (int q = 0; q < l; ++q) {
                const GLushort v0 = at(2 * q), v1 = at(2 * q + 1), v2 = at(2 * q + 2), v3 = at(2 * q + 3);
                triangles.insert(triangles.end(), {v2, v0, v3, v0, v1, v3});
            }
        }
        points.resize(3 * (static_cast<std::size_t>(pole) + 1));
    }
    GLfloat* p = points.data();
    for (int m : columns)
        for (int j : latitudes) {
            const float* k = cap[m * capLatitudes + j];
            *p++ = w * k[0];
            *p++ = r * k[1];
            *p++ = h * k[2];
        }
    p[0] = 0;
    p[1] = -r;
    p[2] = 0;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    glNormalPointer(GL_FLOAT, 0, points.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles.size()), GL_UNSIGNED_SHORT, triangles.data());
    glPopClientAttrib();
    // The normal the strips drawn one by one left current.
    glNormal3f(0, -r, 0);
}
