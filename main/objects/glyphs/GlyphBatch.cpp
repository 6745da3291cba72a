#include "objects/glyphs/GlyphBatch.h"

#include <GL/glew.h>

namespace {

// Vertices gathered before a draw: a few megabytes.
const size_t batchVertices = 1 << 17;

} // namespace

GlyphBatch::GlyphBatch(Colour c) : colour(c), flat(true) {}

void GlyphBatch::add(const Glyph::Mesh& mesh, const float* at, const float* scale, const void* c)
{
    if (!vertices.empty() && (mesh.flat != flat || vertices.size() / 3 + mesh.count() > batchVertices)) flush();
    flat = mesh.flat;
    const int n = mesh.count();
    const float* v = mesh.vertices.data();
    const float* m = mesh.normals.data();
    // The frame's scale turns normals by its inverse; OpenGL normalises
    // them after. A uniform scale leaves their direction, a flat one has
    // no inverse.
    bool turn = scale && !(scale[0] == scale[1] && scale[1] == scale[2]) && scale[0] != 0.0f && scale[1] != 0.0f &&
                scale[2] != 0.0f;
    const size_t first = vertices.size();
    vertices.resize(first + 3 * n);
    normals.resize(first + 3 * n);
    float* out = vertices.data() + first;
    float* normal = normals.data() + first;
    for (int i = 0; i < 3 * n; i += 3)
        for (int k = 0; k < 3; ++k) {
            out[i + k] = at[k] + (scale ? scale[k] * v[i + k] : v[i + k]);
            normal[i + k] = turn ? m[i + k] / scale[k] : m[i + k];
        }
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
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 3));
    glPopClientAttrib();
    vertices.clear();
    normals.clear();
    bytes.clear();
    floats.clear();
}
