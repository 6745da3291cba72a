/*
 * Reads point size and lighting from the current GL context when built and writes both back when
 * destroyed.
 */
#include "objects/charts/ChartDrawState.h"

#include <GL/glew.h>

ChartDrawState::ChartDrawState() : pointSize(1.0f), lighting(false)
{
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
}

ChartDrawState::~ChartDrawState()
{
    glPointSize(pointSize);
    if (lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}
