/*
 * Holds what the shapes share: normal calculation and packing, the indexed mesh builder and the
 * marker drawing. Shapes fill a Mesh corner by corner through add, which reuses equal vertices,
 * and call drawMarker from draw when the mode is not 0.
 */
#include "objects/glyphs/Glyph.h"

#include "engine/draw/DeviceCoordinates.h"
#include "engine/draw/DrawStateScope.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

Glyph::~Glyph() = default;

void Glyph::CalcNormal(const kyrx::Point<double>& a, const kyrx::Point<double>& b, const kyrx::Point<double>& c,
                       double* normal, float zScale)
{
    // For a = (0,0,0), b = (1,0,0), c = (0,1,0) the result is (0,0,-1): the normal points to the
    // side from which a, b, c run clockwise.
    const double d1[3] = {c[0] - a[0], c[1] - a[1], (c[2] - a[2]) * zScale};
    const double d2[3] = {b[0] - a[0], b[1] - a[1], (b[2] - a[2]) * zScale};
    double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i) normal[i] = length > 0.0 ? n[i] / length : 0.0;
}

void Glyph::packNormal(const double* normal, short* packed)
{
    for (int i = 0; i < 3; ++i) packed[i] = static_cast<short>(normal[i] * 32767.0);
}

void Glyph::unpackNormal(const short* packed, float* normal)
{
    // 32767 becomes exactly 1, but 0 becomes 1/65535, not 0.
    for (int i = 0; i < 3; ++i) normal[i] = (2.0f * packed[i] + 1.0f) * (1.0f / 65535.0f);
}

const Glyph::Mesh* Glyph::mesh(float) const
{
    return nullptr;
}

void Glyph::Mesh::add(const float* vertex, const float* normal)
{
    // Position and normal must both match exactly, so a rim point shared by two differently lit
    // faces is stored twice. The search is linear, and 16-bit numbers limit a mesh to 65536
    // vertices.
    for (int i = 0; i < vertexCount(); ++i)
        if (std::equal(vertex, vertex + 3, &vertices[3 * i]) && std::equal(normal, normal + 3, &normals[3 * i])) {
            corners.push_back(static_cast<unsigned short>(i));
            return;
        }
    corners.push_back(static_cast<unsigned short>(vertexCount()));
    vertices.insert(vertices.end(), vertex, vertex + 3);
    normals.insert(normals.end(), normal, normal + 3);
}

void Glyph::Mesh::add(const double* vertex, const float* normal)
{
    const float v[3] = {static_cast<float>(vertex[0]), static_cast<float>(vertex[1]), static_cast<float>(vertex[2])};
    add(v, normal);
}

void Glyph::Mesh::addTriangle(const float* a, const float* b, const float* c, const float* normal)
{
    add(a, normal);
    add(b, normal);
    add(c, normal);
}

void Glyph::drawMarker(int mode, const Bitmap& filling, const Bitmap& outline)
{
    double x = 0.0, y = 0.0, z = 0.0;
    if (mode == 2) {
        if (!DeviceCoordinates::pushAtRaster(x, y, z)) return;
    } else {
        glRasterPos3d(0.0, 0.0, 0.0);
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Each row is two bytes, which the default alignment of 4 would read as padded.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(bitmapSize, bitmapSize, 8.0f, 8.0f, 0.0f, 0.0f, filling.bytes);
    {
        // A glyph is drawn without a frame's context: its own state.
        DrawStateScope state(DrawState::unattached());
        state.colour(0.0f, 0.0f, 0.0f, 1.0f);
        // The raster position takes on the current colour when it is set, so it is set again after
        // the change to black.
        glRasterPos3d(x, y, z);
        glBitmap(bitmapSize, bitmapSize, 8.0f, 8.0f, 0.0f, 0.0f, outline.bytes);
    }
    glPopClientAttrib();
    if (mode == 2) DeviceCoordinates::pop();
}
