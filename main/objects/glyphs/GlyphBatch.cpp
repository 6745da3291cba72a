#include "objects/glyphs/GlyphBatch.h"

#include <GL/glew.h>

namespace {

// Vertices gathered before a draw: a few megabytes.
const size_t batchVertices = 1 << 17;

} // namespace

GlyphBatch::GlyphBatch(Colour c) : colour(c), flat(true) {}

void GlyphBatch::add(const Glyph::Mesh& mesh, const float* at, const float* scale, const void* c)
{
    const int n = mesh.vertexCount();
    if (!vertices.empty() && (mesh.flat != flat || vertices.size() / 3 + n > batchVertices)) flush();
    flat = mesh.flat;
    const float* v = mesh.vertices.data();
    const float* m = mesh.normals.data();
    // The frame's scale turns normals by its inverse; OpenGL normalises
    // them after. A uniform scale leaves their direction, a flat one has
    // no inverse.
    const bool turn = scale && !(scale[0] == scale[1] && scale[1] == scale[2]) && scale[0] != 0.0f &&
                      scale[1] != 0.0f && scale[2] != 0.0f;
    const size_t first = vertices.size();
    const unsigned base = static_cast<unsigned>(first / 3);
    vertices.resize(first + 3 * n);
    normals.resize(first + 3 * n);
    float* out = vertices.data() + first;
    float* normal = normals.data() + first;
    for (int i = 0; i < 3 * n; i += 3)
        for (int k = 0; k < 3; ++k) {
            out[i + k] = at[k] + (scale ? scale[k] * v[i + k] : v[i + k]);
            normal[i + k] = turn ? m[i + k] / scale[k] : m[i + k];
        }
    for (unsigned short corner : mesh.corners) corners.push_back(base + corner);
    if (colour == Colour::Bytes) {
        const unsigned char* rgba = static_cast<const unsigned char*>(c);
        for (int i = 0; i < n; ++i) bytes.insert(bytes.end(), rgba, rgba + 4);
    } else if (colour == Colour::Floats) {
        const float* rgb = static_cast<const float*>(c);
        for (int i = 0; i < n; ++i) floats.insert(floats.end(), rgb, rgb + 3);
    }
}

void GlyphBatch::flush()
{
    if (vertices.empty()) return;
    glShadeModel(flat ? GL_FLAT : GL_SMOOTH);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    if (colour == Colour::Bytes) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, bytes.data());
    } else if (colour == Colour::Floats) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, floats.data());
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(corners.size()), GL_UNSIGNED_INT, corners.data());
    glPopClientAttrib();
    // A colour array leaves the current colour undefined: it becomes the
    // last glyph's, as after drawing the glyphs one by one. Mesa then lit
    // the next shape sent between glBegin and glEnd (a GLU sphere drawn
    // after the batch) in a colour of before the batch, once, in the
    // program's first picture; an empty glBegin and glEnd after the colour
    // puts it right.
    if (colour != Colour::Current) {
        if (colour == Colour::Bytes)
            glColor4ubv(&bytes[bytes.size() - 4]);
        else
            glColor3fv(&floats[floats.size() - 3]);
        glBegin(GL_POINTS);
        glEnd();
    }
    vertices.clear();
    corners.clear();
    normals.clear();
    bytes.clear();
    floats.clear();
}
