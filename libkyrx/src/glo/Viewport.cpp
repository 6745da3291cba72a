/*
 * Hands a viewport to OpenGL, reads the current one back and tests points against it.
 */
#include "kyrx/glo/Viewport.h"

#include "kyrx/glo/Error.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace kyrx {
namespace glo {

void Viewport::Apply() const
{
    glViewport(x, y, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    Error();
}

void Viewport::ApplyPick(double px, double py, double pickWidth, double pickHeight) const
{
    GLint viewport[4] = {x, y, static_cast<GLint>(width), static_cast<GLint>(height)};
    // This multiplies onto the current matrix, so it has to come before the projection is
    // multiplied on.
    gluPickMatrix(px, py, pickWidth, pickHeight, viewport);
    Error();
}

void Viewport::Query()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    x = viewport[0];
    y = viewport[1];
    width = static_cast<unsigned>(viewport[2]);
    height = static_cast<unsigned>(viewport[3]);
    Error();
}

bool Viewport::Contains(int px, int py) const
{
    // Widened so that negative corners add correctly: -10 + 5u in 32 bits would give 4294967291,
    // not -5.
    long long const left = x, bottom = y;
    return left <= px && px <= left + width && bottom <= py && py <= bottom + height;
}

} // namespace glo
} // namespace kyrx
