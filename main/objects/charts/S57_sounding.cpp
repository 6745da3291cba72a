/*
 * Draws a group of chart soundings as small points with their depths written beside them in metres
 * and tenths. Depths are kept as whole decimetres, one per vertex, and turned into figures when
 * drawn or asked for. They are taken from the points as read when the group is placed; otherwise
 * SetAttributes takes them from the feature's geometry, so placing must come before the
 * attributes.
 */
#include "objects/charts/S57_sounding.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "engine/model/ObjectType.h"
#include "objects/charts/S57.h"

#include "kyrx/ogr/MultiPoint.h"
#include "kyrx/ogr/Point.h"

#include <GL/glew.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

S57_sounding::S57_sounding()
{
    pointSize = 3.0;
}

S57_sounding::~S57_sounding() = default;

void S57_sounding::registerType() { ObjectType<S57_sounding>::registerAs("S57_sounding", "", defaultContextMenu); }

ObjectRegistrationEntry* S57_sounding::getRegistrationEntry() { return ObjectType<S57_sounding>::entry(); }

namespace {

// A depth in metres as signed decimetres: truncated, and below zero only
// for a drying height of a decimetre or more. The small tolerance keeps a
// charted 1.4 (held as 1.39999...) at 1.4.
int toDecimetres(double depth)
{
    // Working on the magnitude truncates toward zero on both sides: 12.37 becomes 123 and -0.37
    // becomes -3. A drying height of 0.05 gives 0, which leaves no sign to print.
    const double magnitude = std::fabs(depth);
    const long decimetres = static_cast<long>((magnitude + 1e-6) * 10.0);
    return static_cast<int>(depth < 0.0 ? -decimetres : decimetres);
}

} // namespace

void S57_sounding::figures(int decimetres, char* whole, char* tenths)
{
    const int magnitude = std::abs(decimetres);
    // The sign is taken from the undivided value because the division can lose it: -3 must give
    // "-0" and "3", while -3 / 10 is plain 0.
    std::snprintf(whole, 16, "%s%d", decimetres < 0 ? "-" : "", magnitude / 10);
    std::snprintf(tenths, 4, "%d", magnitude % 10);
}

void S57_sounding::splitDepth(double depth, std::string& whole, std::string& tenths)
{
    char w[16], t[4];
    figures(toDecimetres(depth), w, t);
    whole = w;
    tenths = t;
}

void S57_sounding::placedFrom(const ChartProjector::Points& read, std::size_t first, std::size_t count)
{
    // A group's points are read with their heights turned into -Z, and
    // its position last: the depths are the vertices' Z as read.
    depthsPlaced = false;
    // Depths are taken here just for a plain group whose points match the vertices one for one,
    // the position aside: 4 points read go with 3 vertices. Otherwise the flag stays false and
    // SetAttributes finds them.
    if (linear || closed || count == 0 || vertices.size() != count - 1) return;
    depthCount = static_cast<std::uint32_t>(vertices.size());
    decimetres.reset(depthCount ? new int[depthCount] : nullptr);
    for (std::size_t i = 0; i < depthCount; ++i) decimetres[i] = toDecimetres(-read.z[first + i]);
    depthsPlaced = true;
}

void S57_sounding::SetAttributes(kyrx::ogr::Feature feature, const S57_LayerInfo& row, int index)
{
    S57_object::SetAttributes(feature, row, index);
    if (depthsPlaced) return;
    // The depths come from the geometry itself, in double precision; the
    // stored vertices only hold them as single-precision offsets. They are
    // copied out in one pass, into buffers that serve every feature.
    static std::vector<double> xs, ys, depths;
    // The buffer outlives the call; without this, a feature whose geometry is no group of points
    // would take the depths of the one before it.
    depths.clear();
    if (kyrx::ogr::MultiPoint group = feature.GetGeometry()) {
        const std::size_t n = static_cast<std::size_t>(group.size());
        xs.resize(n);
        ys.resize(n);
        depths.resize(n);
        group.getPoints(xs.data(), ys.data(), depths.data());
    }
    depthCount = static_cast<std::uint32_t>(vertices.size());
    decimetres.reset(depthCount ? new int[depthCount] : nullptr);
    // A vertex beyond the copied points falls back on its own Z, negated because depths are stored
    // as -Z.
    for (std::size_t i = 0; i < depthCount; ++i)
        decimetres[i] = toDecimetres(i < depths.size() ? depths[i] : -static_cast<double>(vertices[i][2]));
}

std::vector<std::string> S57_sounding::parts(bool whole) const
{
    std::vector<std::string> written;
    char w[16], t[4];
    for (std::size_t i = 0; i < depthCount; ++i) {
        figures(decimetres[i], w, t);
        written.emplace_back(whole ? w : t);
    }
    return written;
}

std::vector<std::string> S57_sounding::getWholeParts() const { return parts(true); }

std::vector<std::string> S57_sounding::getFractionParts() const { return parts(false); }

std::vector<int> S57_sounding::getWholeWidths() const
{
    std::vector<int> widths;
    for (const std::string& w : getWholeParts()) widths.push_back(TextPainter::width(w.c_str(), GLUT_BITMAP_HELVETICA_12));
    return widths;
}

bool S57_sounding::drawsItself(const ChartBatch&)
{
    return true;
}

void S57_sounding::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    state.disable(GL_LIGHTING);
    applyDimmed(colour);
    const TextPainter* printer = context.textPainter();
    // The counts can differ while vertices are placed but their depths are not yet read, so the
    // figures stop at the shorter one.
    const std::size_t n = std::min<std::size_t>(vertices.size(), depthCount);
    if (printer)
        for (std::size_t i = 0; i < n; ++i) {
            const kyrx::Point<float>& v = vertices[i];
            char whole[16], tenths[4];
            figures(decimetres[i], whole, tenths);
            printer->printOver(v[0], v[1], v[2], whole, 1, GLUT_BITMAP_HELVETICA_12, -8, 0);
            // The tenths begin where the whole metres end, and 8 lower: a whole part 14 wide runs
            // from -8 to 6, so the digit starts at 6.
            printer->printOver(v[0], v[1], v[2], tenths, 1, GLUT_BITMAP_HELVETICA_10,
                               TextPainter::width(whole, GLUT_BITMAP_HELVETICA_12) - 8, -8);
        }
    state.pointSize(static_cast<GLfloat>(pointSize));
    glBegin(GL_POINTS);
    for (const kyrx::Point<float>& v : vertices) glVertex3f(v[0], v[1], v[2]);
    glEnd();
}
