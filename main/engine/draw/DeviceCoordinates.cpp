/*
 * Swaps the projection and model-view matrices for identities and back through OpenGL's matrix
 * stacks, so each push needs one pop.
 */
#include "engine/draw/DeviceCoordinates.h"

#include <GL/glew.h>

void DeviceCoordinates::push()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void DeviceCoordinates::pop()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool DeviceCoordinates::pushAtRaster(double& x, double& y, double& z)
{
    glRasterPos3d(x, y, z);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    // Leaves before push, so a caller pops only after true.
    if (!valid)
        return false;
    GLdouble pos[4];
    GLint viewport[4];
    glGetDoublev(GL_CURRENT_RASTER_POSITION, pos);
    glGetIntegerv(GL_VIEWPORT, viewport);
    push();
    // In a viewport 800 wide, raster x 600 gives 2 * 600 / 800 - 1 = 0.5.
    x = viewport[2] > 0 ? 2.0 * pos[0] / viewport[2] - 1.0 : 0.0;
    y = viewport[3] > 0 ? 2.0 * pos[1] / viewport[3] - 1.0 : 0.0;
    z = -1.0;
    glRasterPos3d(x, y, z);
    return true;
}
