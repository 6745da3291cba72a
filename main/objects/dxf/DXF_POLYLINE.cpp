/*
 * Reads a polyline with its vertices and draws polygon meshes and polyface meshes through a
 * display list. The flags choose the path: 16 is a grid of vertices, 64 a run of points followed
 * by faces that number them. The index arithmetic in emitMesh and the normal methods relies on
 * counts that isDrawable has accepted, so that test must come first. The first Draw compiles the
 * list and later ones call it.
 */
#include "objects/dxf/DXF_POLYLINE.h"

#include "engine/draw/DrawStateScope.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

// Refers to engine-wide state, so one polyline's warning silences that of all the others.
bool& DXF_POLYLINE::warn = engineContext.polylineWarned;

namespace {

typedef kyrx::Vector<float, 3> V3;

// Gives the unit vector of a x b. Parallel or zero inputs have no direction and return the zero
// vector instead of dividing by 0.
V3 unitCross(const V3& a, const V3& b)
{
    V3 n(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
    const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return l > 0 ? V3(n[0] / l, n[1] / l, n[2] / l) : n;
}

ReportOnce badMeshes;

} // namespace

DXF_POLYLINE::~DXF_POLYLINE()
{
    // Zero means that no list was ever made. The delete needs the list's OpenGL context to be
    // current.
    if (displayList) glDeleteLists(displayList, 1);
}

int DXF_POLYLINE::readFrom(std::FILE*)
{
    // Kept as a named function because the SEQEND record's pairs go through it as well.
    auto take = [this](int code, const char* v) {
        switch (code) {
        case 70:
            flags = std::atoi(v);
            break;
        case 71:
            meshM = std::atoi(v);
            break;
        case 72:
            meshN = std::atoi(v);
            break;
        }
    };
    readPairs(take);
    processVerticies();
    // The SEQEND record's own pairs are read as the polyline's.
    if (groupCode != 0) {
        // processVerticies has already stepped past SEQEND, so the first of its pairs is current
        // and must be taken here before readPairs goes on.
        if (!processEntry()) take(groupCode, valueString.c_str());
        readPairs(take);
    }
    // The points come first: with meshM = 8, vertices 0 to 7 are points and the faces start at
    // index 8.
    if (flags & 64) firstFace = meshM;
    if (!vertices.empty()) bbox.set(kyrx::Point<double>(vertices[0].getPoint()));
    // Every point of the mesh is in its box.
    const int points = flags & 64 ? std::min<int>(firstFace, static_cast<int>(vertices.size()))
                                  : static_cast<int>(vertices.size());
    // For a polyface mesh the loop stops before the face records, whose own points are not part of
    // the shape and would stretch the box.
    for (int i = 1; i < points; ++i) bbox.expand(kyrx::Point<double>(vertices[i].getPoint()));
    return 0;
}

const kyrx::Point<float>& DXF_POLYLINE::P(int row, int column) const
{
    // Rows lie one after another: with meshN = 4, row 2 and column 1 is vertex 9. Nothing is
    // checked here.
    return vertices[static_cast<std::size_t>(row) * meshN + column].getPoint();
}

bool DXF_POLYLINE::isDrawable() const
{
    // Normals need a neighbour in both directions, hence at least 2 by 2. The product is taken in
    // long long because large counts from the file could overflow an int and pass the comparison.
    if (flags & 16)
        return meshM >= 2 && meshN >= 2 && static_cast<long long>(meshM) * meshN <= static_cast<long long>(vertices.size());
    // firstFace may equal the vertex count; such a mesh has points but no faces.
    if (flags & 64) return firstFace >= 0 && firstFace <= static_cast<int>(vertices.size());
    return false;
}

std::uint64_t DXF_POLYLINE::drawnVertices() const
{
    if (!isDrawable()) return 0;
    // Counts four for each face record, whether it names three vertices or four.
    if (flags & 64) return 4 * (vertices.size() - static_cast<std::size_t>(firstFace));
    const std::uint64_t M = static_cast<std::uint64_t>(meshM), N = static_cast<std::uint64_t>(meshN);
    // Follows the strips of emitMesh, two vertices per column. A 3 by 4 mesh with flag 32 alone
    // has two strips of 8 + 2 vertices, 20 in all.
    return (M - 1) * (2 * N + (flags & 32 ? 2 : 0)) + (flags & 1 ? 2 * N : 0);
}

void DXF_POLYLINE::computeMeshNormals()
{
    const int M = meshM, N = meshN;
    normals.assign(static_cast<std::size_t>(M) * N, V3(0.0f));
    for (int i = 0; i < M; ++i)
        for (int m = 0; m < N; ++m) {
            // The slope is taken across both neighbours, or to the single one at an edge. With N =
            // 4, column 0 uses 0 and 1, column 2 uses 1 and 3, and column 3 uses 2 and 3. Rows
            // work the same way with c and d.
            const int a = m == N - 1 ? m - 1 : m == 0 ? m
                                                      : m - 1;
            const int b = m == N - 1 ? m : m + 1;
            const int c = i == M - 1 ? i - 1 : i == 0 ? i
                                                      : i - 1;
            const int d = i == M - 1 ? i : i + 1;
            const V3 u = P(i, b) - P(i, a), w = P(d, m) - P(c, m);
            // The order sets the side the normal points to: rows going along y and columns along x
            // give (0, 0, -1).
            normals[static_cast<std::size_t>(i) * N + m] = unitCross(w, u);
        }
}

void DXF_POLYLINE::computeFaceNormals()
{
    const int total = static_cast<int>(vertices.size());
    // One entry per face record, found at n - firstFace. A face that fails the test keeps its zero
    // vector, so that later faces stay at their own index.
    normals.assign(static_cast<std::size_t>(total - firstFace), V3(0.0f));
    for (int n = firstFace; n < total; ++n) {
        const DXF_VERTEX& f = vertices[n];
        int i[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            // The sign plays no part in naming the vertex, and numbers count from 1: -3 means
            // vertices[2].
            i[k] = std::abs(f.getIndex(k + 1));
            valid = valid && i[k] >= 1 && i[k] <= firstFace;
        }
        if (!valid) continue;
        const V3 a = vertices[i[1] - 1].getPoint() - vertices[i[0] - 1].getPoint();
        const V3 b = vertices[i[2] - 1].getPoint() - vertices[i[1] - 1].getPoint();
        normals[n - firstFace] = unitCross(a, b);
    }
}

void DXF_POLYLINE::emitMesh()
{
    if (flags & 16) {
        computeMeshNormals();
        const int M = meshM, N = meshN;
        auto vertex = [&](int row, int column) {
            glNormal3fv(&normals[static_cast<std::size_t>(row) * N + column][0]);
            const kyrx::Point<float>& p = P(row, column);
            glVertex3f(p[0], p[1], p[2]);
        };
        for (int j = 0; j + 1 < M; ++j) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int l = 0; l < N; ++l) {
                vertex(j, l);
                vertex(j + 1, l);
            }
            // Repeating column 0 joins the last column to the first.
            if (flags & 32) {
                vertex(j, 0);
                vertex(j + 1, 0);
            }
            glEnd();
        }
        // One more strip runs from the last row back to row 0.
        if (flags & 1) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int k = 0; k < N; ++k) {
                vertex(M - 1, k);
                vertex(0, k);
            }
            glEnd();
        }
    } else {
        computeFaceNormals();
        const int total = static_cast<int>(vertices.size());
        for (int n = firstFace; n < total; ++n) {
            const DXF_VERTEX& f = vertices[n];
            bool valid = true;
            // The fourth number may be 0, which makes a triangle, but the first three may not. A
            // face that passes has therefore also passed the test in computeFaceNormals.
            for (int k = 1; k <= 4; ++k) valid = valid && std::abs(f.getIndex(k)) <= firstFace;
            for (int k = 1; k <= 3; ++k) valid = valid && f.getIndex(k) != 0;
            if (!valid) {
                badMeshes.report("face", Severity::Warning, "Polyface mesh face names a vertex that is not there; face skipped.");
                continue;
            }
            glBegin(GL_POLYGON);
            glNormal3fv(&normals[n - firstFace][0]);
            for (int k = 1; k <= 4; ++k) {
                const int v = std::abs(f.getIndex(k));
                if (v == 0) continue;
                const kyrx::Point<float>& p = vertices[v - 1].getPoint();
                glVertex3f(p[0], p[1], p[2]);
            }
            glEnd();
        }
    }
}

void DXF_POLYLINE::Draw(float, const DrawContext& context)
{
    if (!(flags & 16) && !(flags & 64)) {
        if (!warn) {
            reportError("Polyline with flag " + std::to_string(flags) + " not supported");
            warn = true;
        }
        return;
    }
    if (!isDrawable()) {
        badMeshes.report("mesh", Severity::Warning,
                         "Polygon mesh of " + std::to_string(meshM) + " x " + std::to_string(meshN) + " with " +
                             std::to_string(vertices.size()) + " vertices cannot be drawn.");
        return;
    }
    if (needsCompile) {
        needsCompile = false;
        if (!displayList) displayList = glGenLists(1);
        if (!displayList) return;
        if (flags & 64)
            reportDebug("DXF_POLYLINE::Draw first face: " + std::to_string(firstFace) +
                        " total vertecies: " + std::to_string(vertices.size()));
        // GL_COMPILE records the calls without running them, so the mesh shows from the next Draw
        // on. The list holds its own copy of the values, and needsCompile is not set again, so
        // later changes to the vertices would not be seen.
        glNewList(displayList, GL_COMPILE);
        emitMesh();
        glEndList();
        return;
    }
    // The list holds the normals; the guard the lighting of both faces.
    DrawStateScope state(context);
    state.lightModelTwoSide(true);
    state.keepNormal();
    glCallList(displayList);
}
