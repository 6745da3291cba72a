#include "kyrx/x3d/X3DIndexedFaceSet.h"

#include "kyrx/x3d/ForgetRecordedState.h"
#include "kyrx/x3d/X3D.h"
#include "kyrx/x3d/X3DCoordinate.h"
#include "kyrx/x3d/X3DSmoothNormals.h"

#include "kyrx/glo/Immediate.h"

#include <GL/glu.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

namespace kyrx {

namespace {

bool Within(std::vector<int> const& list, std::size_t i) { return i < list.size(); }

/// A corner of a face being cut into triangles: its point and the position
/// of the index list whose normal, colour and texture coordinate it takes.
struct Corner {
    GLdouble xyz[3];
    std::size_t position;
};

struct Tessellation {
    std::function<void(std::size_t)> attributes;
    std::deque<Corner> corners;
};

void GLAPIENTRY TessBegin(GLenum type) { glBegin(type); }

void GLAPIENTRY TessEnd() { glEnd(); }

void GLAPIENTRY TessVertex(void* corner, void* tessellation)
{
    Corner const* c = static_cast<Corner const*>(corner);
    static_cast<Tessellation*>(tessellation)->attributes(c->position);
    glVertex3dv(c->xyz);
}

/// A corner where edges cross takes the attributes of the first corner
/// it lies between.
void GLAPIENTRY TessCombine(GLdouble xyz[3], void* neighbours[4], GLfloat*, void** made, void* tessellation)
{
    std::deque<Corner>& corners = static_cast<Tessellation*>(tessellation)->corners;
    corners.push_back(Corner{{xyz[0], xyz[1], xyz[2]}, static_cast<Corner const*>(neighbours[0])->position});
    *made = &corners.back();
}

void GLAPIENTRY TessError(GLenum) {}

/// Draws a face that may be concave as the triangles GLU's tessellator
/// cuts it into; attributes issues everything of a corner but its point.
/// Without a tessellator nothing is drawn.
void Tessellate(std::vector<Vector<float, 3u>> const& points, std::vector<std::size_t> const& positions,
                std::function<void(std::size_t)> attributes)
{
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return;
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(TessBegin));
    gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(TessEnd));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<Callback>(TessError));
    Tessellation tessellation{std::move(attributes), {}};
    std::deque<Corner>& corners = tessellation.corners;
    for (std::size_t k = 0; k < points.size(); ++k)
        corners.push_back(Corner{{points[k][0], points[k][1], points[k][2]}, positions[k]});
    gluTessBeginPolygon(tess, &tessellation);
    gluTessBeginContour(tess);
    for (std::size_t k = 0; k < points.size(); ++k)
        gluTessVertex(tess, corners[k].xyz, &corners[k]);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

} // namespace

X3DIndexedFaceSet::X3DIndexedFaceSet() : convex(true), creaseAngle(0.0f), model(nullptr) {}

X3DIndexedFaceSet::~X3DIndexedFaceSet() = default;

void X3DIndexedFaceSet::Load(Element element, X3D* model)
{
    this->model = model;
    LoadItem(element, "convex", convex);
    LoadItem(element, "creaseAngle", creaseAngle);
    LoadArray(element, "colorIndex", colorIndex);
    LoadArray(element, "coordIndex", coordIndex);
    LoadArray(element, "normalIndex", normalIndex);
    LoadArray(element, "texCoordIndex", texCoordIndex);
    X3DComposedGeometryNode::Load(element, model);
}

void X3DIndexedFaceSet::GenerateNormals()
{
    X3DCoordinate const* const points = coordinates();
    std::vector<Vector<float, 3u>> face;
    auto finish = [&]() {
        Vector<float, 3u> n(0.0f, 0.0f, 1.0f);
        // A face that may be concave takes its normal from all its edges
        // (Newell's sum), since three corners around a notch turn the
        // other way; a convex face from its first three that span one.
        Vector<float, 3u> sum(0.0f, 0.0f, 0.0f);
        for (std::size_t m = 0; !convex && face.size() >= 3 && m < face.size(); ++m) {
            Vector<float, 3u> const& a = face[m];
            Vector<float, 3u> const& b = face[(m + 1) % face.size()];
            sum += Vector<float, 3u>((a[1] - b[1]) * (a[2] + b[2]), (a[2] - b[2]) * (a[0] + b[0]),
                                     (a[0] - b[0]) * (a[1] + b[1]));
        }
        if (norm(sum) > 0.0f) {
            generatedNormals.push_back(normalize(ccw ? sum : -sum));
            face.clear();
            return;
        }
        for (std::size_t m = 0; m + 2 < face.size(); ++m) {
            Vector<float, 3u> const q = cross(face[m + 2] - face[m + 1], face[m] - face[m + 1]);
            if (norm(q) > 0.0f) {
                // Towards the side from which the points turn the way
                // "ccw" says: for clockwise faces the other way round.
                n = normalize(ccw ? q : -q);
                break;
            }
        }
        generatedNormals.push_back(n);
        face.clear();
    };
    for (int const v : coordIndex) {
        if (v == -1)
            finish();
        else if (points && points->contains(v))
            face.push_back(points->getValue(v));
    }
    finish();
}

void X3DIndexedFaceSet::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    bool const texIndices = texCoord && !texCoordIndex.empty();
    X3DCoordinate const* const points = coordinates();

    glPushAttrib(GL_LIGHTING_BIT | GL_POLYGON_BIT);
    if (color) {
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    }
    if (solid) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        glDisable(GL_CULL_FACE);
    }
    glFrontFace(ccw ? GL_CCW : GL_CW);

    if (!coordIndex.empty()) {
        bool const smooth = normalPerVertex && !normal;
        if (smooth && generatedNormals.empty())
            GenerateNormals();
        float const cosCrease = static_cast<float>(std::cos(static_cast<double>(creaseAngle)));
        // The faces around each point, for the smoothing of generated
        // normals.
        std::unique_ptr<X3DSmoothNormals> smoothed;
        if (smooth)
            smoothed.reset(new X3DSmoothNormals(coordIndex, generatedNormals, cosCrease,
                                                [points](int v) { return points && points->contains(v); }));
        // What one position of the index list gives its vertex besides its
        // point: normal, colour and texture coordinate.
        auto emit = [&](std::size_t i, int f) {
            int const v = coordIndex[i];
            if (normalPerVertex && normal) {
                ApplyNormal(Within(normalIndex, i) ? normalIndex[i] : v);
            } else if (smooth) {
                glo::Normal(smoothed->At(v, f));
            } else {
                std::size_t const face = static_cast<std::size_t>(f);
                ApplyNormal(Within(normalIndex, face) ? normalIndex[face] : f);
            }
            if (colorPerVertex)
                ApplyColor(Within(colorIndex, i) ? colorIndex[i] : v);
            else
                ApplyColor(Within(colorIndex, static_cast<std::size_t>(f)) ? colorIndex[static_cast<std::size_t>(f)] : f);
            if (texCoord)
                ApplyTexCoord(texIndices && Within(texCoordIndex, i) ? texCoordIndex[i] : v);
        };
        // The positions of the face being drawn, for a face set whose faces
        // may be concave: each is cut into triangles when it ends.
        std::vector<std::size_t> face;
        auto endFace = [&](int f) {
            if (face.size() > 3) {
                std::vector<Vector<float, 3u>> corners;
                for (std::size_t i : face)
                    corners.push_back(points->getValue(coordIndex[i]));
                glEnd();
                Tessellate(corners, face, [&](std::size_t i) { emit(i, f); });
                glBegin(GL_POLYGON);
            } else {
                for (std::size_t i : face) {
                    emit(i, f);
                    Draw(coordIndex[i]);
                }
            }
            face.clear();
        };
        int f = 0;
        glBegin(GL_POLYGON);
        for (std::size_t i = 0; i < coordIndex.size(); ++i) {
            int const v = coordIndex[i];
            if (v == -1) {
                if (!convex)
                    endFace(f);
                glEnd();
                ++f;
                glBegin(GL_POLYGON);
                continue;
            }
            if (!points)
                continue; // no points, nothing to draw
            if (!points->contains(v)) {
                Skipped("a coordinate index beyond the points");
                continue;
            }
            if (!convex) {
                face.push_back(i);
                continue;
            }
            emit(i, f);
            Draw(v);
        }
        if (!convex)
            endFace(f);
        glEnd();
    }
    glPopAttrib();
    ForgetRecordedState();

    if (model && model->getShowNormals() && !coordIndex.empty()) {
        glDisable(GL_LIGHTING);
        glBegin(GL_LINES);
        for (std::size_t i = 0; i < coordIndex.size(); ++i) {
            int const v = coordIndex[i];
            if (v == -1) {
                glEnd();
                glBegin(GL_LINES);
                continue;
            }
            if (!points || !points->contains(v))
                continue;
            Draw(v);
            DrawNormal(v, Within(normalIndex, i) ? normalIndex[i] : v);
        }
        glEnd();
    }
}

} // namespace kyrx
