/*
 * Collects a hull's quads in per-section arrays and draws them from there. A hull starts with
 * begin, then each section is opened before its quads, because quad appends to the last section.
 * The box grows along the way, in hull coordinates.
 */
#include "objects/vessels/HullArrays.h"

#include "engine/draw/ClientArrays.h"

#include <GL/glew.h>

void HullArrays::begin(const Sizes& sizes)
{
    made = true;
    madeOf = sizes;
    sections.clear();
    bounded = false;
}

void HullArrays::section(float x, float y, float z) { sections.push_back(Section{x, y, z, {}, {}}); }

void HullArrays::quad(float nx, float ny, float nz, const float* a, const float* b, const float* c, const float* d)
{
    Section& s = sections.back();
    for (const float* v : {a, b, c, d}) {
        // The normal is repeated for each corner, as OpenGL reads one normal per vertex.
        s.normals.insert(s.normals.end(), {nx, ny, nz});
        s.vertices.insert(s.vertices.end(), v, v + 3);
        const kyrx::Point<double> at(s.x + v[0], s.y + v[1], s.z + v[2]);
        // The first vertex sets the box afresh, since box_ may still hold the former hull's.
        if (bounded)
            box_.expand(at);
        else
            box_.set(at);
        bounded = true;
    }
}

const float* HullArrays::lastNormal() const
{
    for (auto s = sections.rbegin(); s != sections.rend(); ++s)
        if (!s->normals.empty()) return &s->normals[s->normals.size() - 3];
    return nullptr;
}

void HullArrays::draw() const
{
    {
        ClientArrays arrays(false, true);
        for (const Section& s : sections) {
            glPushMatrix();
            glTranslatef(s.x, s.y, s.z);
            glNormalPointer(GL_FLOAT, 0, s.normals.data());
            glVertexPointer(3, GL_FLOAT, 0, s.vertices.data());
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(s.vertices.size() / 3));
            glPopMatrix();
        }
    }
    // Drawing from a normal array leaves the current normal undefined.
    if (const float* normal = lastNormal()) glNormal3fv(normal);
}
