/*
 * Draws a cylinder from two polygon caps and a quad strip, all fed by Steps, which walks the rim
 * and hands each angle to a callback. X3DCone uses the same walk. One Rim is shared by the three
 * parts, and its y is changed between them, so their order matters.
 */
#include "kyrx/x3d/X3DCylinder.h"

#include <GL/glew.h>

#include <cmath>

namespace kyrx {

namespace {

struct Rim {
    float r;
    float y;
    float sign;
};

} // namespace

X3DCylinder::~X3DCylinder() = default;

void X3DCylinder::Steps(bool up, float limit, void (*each)(float, float, void*), void* data)
{
    double const pi = 3.14159265358979323846;
    if (up) {
        // Rounding in the float sums carries the twentieth step just past 2. A limit of 2.0
        // therefore gives 20 points, enough for a polygon that closes itself, while 2.005 lets in
        // the 21st that a strip needs to meet its start.
        for (float t = 0.0f; t <= limit; t = static_cast<float>(t + 0.1))
            each(t, static_cast<float>((t + 0.5) * pi), data);
    } else {
        // The limit plays no part in this direction; the walk ends once t falls below zero.
        for (float t = 2.0f; t >= 0.0f; t = static_cast<float>(t - 0.1))
            each(t, static_cast<float>((t - 0.5) * pi), data);
    }
}

void X3DCylinder::Load(Element element, X3D* model)
{
    LoadItem(element, "solid", solid);
    LoadItem(element, "bottom", bottom);
    LoadItem(element, "side", side);
    LoadItem(element, "top", top);
    LoadItem(element, "height", height);
    LoadItem(element, "radius", radius);
    X3DNode::Load(element, model);
}

void X3DCylinder::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    float const h = height / 2.0f;
    Rim rim = {radius, h, 1.0f};
    if (top) {
        glBegin(GL_POLYGON);
        glNormal3f(0, 1, 0);
        Steps(
            true, 2.0f, [](float, float a, void* d) {
                Rim const& c = *static_cast<Rim*>(d);
                glTexCoord2f(std::cos(a) / 2 + 0.5f, std::sin(a) / 2 + 0.5f);
                glVertex3f(c.r * std::cos(a), c.y, -c.r * std::sin(a));
            },
            &rim);
        glEnd();
    }
    if (bottom) {
        rim.y = -h;
        glBegin(GL_POLYGON);
        glNormal3f(0, -1, 0);
        // Runs the opposite way round from the top cap, so that this one is counter-clockwise when
        // seen from below.
        Steps(
            false, 0.0f, [](float, float a, void* d) {
                Rim const& c = *static_cast<Rim*>(d);
                glTexCoord2f(std::cos(a) / 2 + 0.5f, -std::sin(a) / 2 + 0.5f);
                glVertex3f(c.r * std::cos(a), c.y, -c.r * std::sin(a));
            },
            &rim);
        glEnd();
    }
    if (side) {
        // The bottom cap may have left y at -h. The strip takes y for its upper edge and -y for
        // its lower, so without this reset the two would be swapped.
        rim.y = h;
        glBegin(GL_QUAD_STRIP);
        Steps(
            true, 2.005f, [](float t, float a, void* d) {
                Rim const& c = *static_cast<Rim*>(d);
                glNormal3f(std::cos(a), 0, -std::sin(a));
                glTexCoord2f(t / 2, 1);
                glVertex3f(c.r * std::cos(a), c.y, -c.r * std::sin(a));
                glTexCoord2f(t / 2, 0);
                glVertex3f(c.r * std::cos(a), -c.y, -c.r * std::sin(a));
            },
            &rim);
        glEnd();
    }
}

} // namespace kyrx
