/*
 * Holds what the entities share: colour and extrusion pairs, the change from object to world
 * coordinates, boxes, and the reading of VERTEX records. The object matrix is computed on first
 * use and then kept, so the extrusion must be fully read before gotoOCS or toWorld is called. Both
 * use that one matrix, which keeps boxes in line with what is drawn.
 */
#include "objects/dxf/DXF_entity.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

namespace {

typedef kyrx::Vector<double, 3> V3;

V3 cross(const V3& a, const V3& b)
{
    return V3(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

V3 normalised(const V3& v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0 ? V3(v[0] / l, v[1] / l, v[2] / l) : v;
}

} // namespace

DXF_entity::~DXF_entity() = default;

int DXF_entity::processEntry()
{
    if (DXF_thing::processEntry()) return 1;
    switch (groupCode) {
    case 62: {
        // 1 to 255 name a colour; 256 is the layer's colour; 0 (the
        // block's colour) and anything else leave the current colour.
        const int number = std::atoi(valueString.c_str());
        float rgb[3];
        hasColor = colorOf(number, rgb);
        // Decides whether takeLayerColor may later replace the colour.
        byLayer = number == 256;
        if (hasColor) color = kyrx::Color(rgb[0], rgb[1], rgb[2], 1.0f);
        return 1;
    }
    case 210:
    case 220:
    case 230:
        // Codes 210, 220 and 230 give axes 0, 1 and 2.
        extrusion[groupCode / 10 - 21] = static_cast<float>(realValue());
        return 1;
    default:
        return 0;
    }
}

void DXF_entity::takeLayerColor(const float* rgb)
{
    if (!byLayer) return;
    color = kyrx::Color(rgb[0], rgb[1], rgb[2], 1.0f);
    hasColor = true;
}

bool DXF_entity::gather(DXFBatch&, const float*) const { return false; }

void DXF_entity::applyColor() const
{
    // Without a colour nothing is set, and the entity draws in whatever colour is current.
    if (hasColor) glColor4f(color[0], color[1], color[2], color[3]);
}

void DXF_entity::computeOCS()
{
    // The arbitrary axis algorithm of the format.
    const V3 n(extrusion[0], extrusion[1], extrusion[2]);
    const double limit = 1.0 / 64.0;
    // Close to the z axis a cross product with z would shrink towards zero, so the y axis is used
    // there. For n = (0, 0, -1) this gives ax = (-1, 0, 0) and then ay = (0, 1, 0).
    const V3 ax = normalised(std::fabs(n[0]) < limit && std::fabs(n[1]) < limit ? cross(V3(0, 1, 0), n)
                                                                                : cross(V3(0, 0, 1), n));
    const V3 ay = normalised(cross(n, ax));
    ocsMatrix.assign(16, 0.0f);
    // glMultMatrixf reads the matrix by columns, so each axis fills one column; the fourth stays
    // without a translation.
    for (int i = 0; i < 3; ++i) {
        ocsMatrix[i] = static_cast<float>(ax[i]);
        ocsMatrix[4 + i] = static_cast<float>(ay[i]);
        ocsMatrix[8 + i] = static_cast<float>(n[i]);
    }
    ocsMatrix[15] = 1.0f;
}

void DXF_entity::gotoOCS()
{
    if (!hasOwnPlane()) return;
    if (ocsMatrix.empty()) computeOCS();
    glMultMatrixf(ocsMatrix.data());
}

kyrx::Point<double> DXF_entity::toWorld(const kyrx::Point<double>& p)
{
    if (!hasOwnPlane()) return p;
    if (ocsMatrix.empty()) computeOCS();
    const float* m = ocsMatrix.data();
    kyrx::Point<double> w;
    for (int i = 0; i < 3; ++i) w[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2];
    return w;
}

void DXF_entity::boxOf(const std::vector<kyrx::Point<double>>& points)
{
    for (std::size_t i = 0; i < points.size(); ++i) {
        const kyrx::Point<double> w = toWorld(points[i]);
        // The first point replaces the old box, which would otherwise be included. With no points
        // the box is left alone.
        if (i == 0)
            bbox.set(w);
        else
            bbox.expand(w);
    }
}

void DXF_entity::processVerticies()
{
    while (groupCode == 0 && valueString == "VERTEX" && !atEnd()) {
        DXF_VERTEX vertex;
        vertex.readFrom(dxf);
        if (vertex.hasValueOutOfRange()) outOfRange = true;
        vertices.push_back(vertex);
        // Makes the pair after SEQEND current, which DXF_POLYLINE::readFrom goes on from. Without
        // a SEQEND, the pair that ended the last vertex stays current.
        if (groupCode == 0 && valueString == "SEQEND") readNext();
    }
}
