/*
 * Answers the questions about a view that need arithmetic: the size of a pixel at a depth, and
 * where a scene point falls in the window. pointIsOnScreen builds on worldToWindow, which works
 * from the stored matrices and asks nothing of OpenGL's current state.
 */
#include "engine/draw/DrawContext.h"

#include "engine/draw/DrawState.h"

#include <GL/glu.h>

DrawState& DrawContext::state() const { return state_ ? *state_ : DrawState::unattached(); }

double DrawContext::pixelSizeAt(const kyrx::Point<double>& point) const
{
    const double size = view_.pixelSize;
    if (!view_.perspective)
        return size;
    const kyrx::Point<double>& centre = view_.screenCentre;
    const kyrx::Point<double>& eyeAt = view_.eyePoint;
    if (!centre.IsValid() || !eyeAt.IsValid())
        return size;
    // dot / d is the point's depth along the line of sight, and dividing by d again compares it
    // with the screen plane. With d 10, a point 20 deep gives dot 200, so 200 / 100 doubles the
    // size.
    double dot = 0;
    for (int i = 0; i < 3; ++i)
        dot += (centre[i] - eyeAt[i]) * (point[i] - eyeAt[i]);
    const double d = view_.distanceToScreen;
    return d != 0 ? size * dot / (d * d) : size;
}

bool DrawContext::worldToWindow(const kyrx::Point<double>& world, kyrx::Point<double>& window) const
{
    if (!hasProjection())
        return false;
    const kyrx::Point<double>& origin = view_.referencePoint;
    GLdouble wx, wy, wz;
    if (gluProject(world[0] - origin[0], world[1] - origin[1], world[2] - origin[2], view_.modelview,
                   view_.projection, view_.viewport, &wx, &wy, &wz) != GL_TRUE)
        return false;
    // gluProject counts y from the bottom: in a viewport 600 high, wy 100 becomes 500.
    window = kyrx::Point<double>(wx, view_.viewport[3] - wy, wz);
    return true;
}

bool DrawContext::pointIsOnScreen(const kyrx::Point<double>& world, double margin, double* depth) const
{
    kyrx::Point<double> p;
    if (!worldToWindow(world, p))
        return false;
    if (p[0] < -margin || p[0] > view_.width + margin || p[1] < -margin || p[1] > view_.height + margin)
        return false;
    if (depth)
        *depth = p[2];
    return true;
}
