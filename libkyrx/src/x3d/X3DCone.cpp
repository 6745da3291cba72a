/*
 * Draws a cone as a polygon for the bottom and a quad strip for the side, taking the angles around
 * the rim from X3DCylinder::Steps. Callbacks passed to Steps are plain function pointers and
 * cannot capture, so radius and height travel in a Rim behind the void pointer.
 */
#include "kyrx/x3d/X3DCone.h"

#include "kyrx/x3d/X3DCylinder.h"

#include <GL/glew.h>

#include <cmath>

namespace kyrx {

namespace {

struct Rim {
    float r;
    float h;
};

} // namespace

X3DCone::~X3DCone() = default;

void X3DCone::Load(Element element, X3D* model)
{
    LoadItem(element, "solid", solid);
    LoadItem(element, "bottom", bottom);
    LoadItem(element, "side", side);
    LoadItem(element, "height", height);
    LoadItem(element, "bottomRadius", bottomRadius);
    X3DNode::Load(element, model);
}

void X3DCone::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    Rim rim = {bottomRadius, height};
    if (bottom) {
        glBegin(GL_POLYGON);
        glNormal3f(0, -1, 0);
        // Counting down makes the rim run counter-clockwise as seen from below, the side this cap
        // faces.
        X3DCylinder::Steps(
            false, 0.0f, [](float, float a, void* d) {
                Rim const& c = *static_cast<Rim*>(d);
                glTexCoord2f(std::cos(a) / 2 + 0.5f, -std::sin(a) / 2 + 0.5f);
                glVertex3f(c.r * std::cos(a), -c.h / 2, -c.r * std::sin(a));
            },
            &rim);
        glEnd();
    }
    if (side) {
        glBegin(GL_QUAD_STRIP);
        X3DCylinder::Steps(
            true, 2.005f, [](float t, float a, void* d) {
                Rim const& c = *static_cast<Rim*>(d);
                // Perpendicular to the slope: the edge from apex to rim is (r cos a, -h, -r sin
                // a), and its product with this vector is r - h * (r / h) = 0.
                glNormal3f(std::cos(a), c.r / c.h, -std::sin(a));
                glTexCoord2f(t / 2, 1);
                glVertex3f(0, c.h / 2, 0);
                glTexCoord2f(t / 2, 0);
                glVertex3f(c.r * std::cos(a), -c.h / 2, -c.r * std::sin(a));
            },
            &rim);
        glEnd();
    }
}

} // namespace kyrx
