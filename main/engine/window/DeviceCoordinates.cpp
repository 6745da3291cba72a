/*
 * Brackets drawing given straight in clip coordinates, keeping the caller's two matrices on GL's
 * stacks meanwhile.
 */
#include "engine/window/DeviceCoordinates.h"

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
    // Leaves modelview as the current mode, whichever the caller had.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
