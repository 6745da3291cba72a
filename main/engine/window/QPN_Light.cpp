#include "engine/window/QPN_Light.h"

#include <GL/gl.h>

namespace {

void set4(float* to, float a, float b, float c, float d)
{
    to[0] = a;
    to[1] = b;
    to[2] = c;
    to[3] = d;
}

} // namespace

QPN_Light::QPN_Light()
    : direction{-1, -1, 1},
      lightPosition{-1, -1, 1, 0},
      shininess(128),
      fogStart(0),
      fogEnd(1),
      fogDensity(1),
      fogMode(GL_LINEAR)
{
    set4(materialDiffuse, 1, 1, 1, 1);
    set4(materialSpecular, 0.5f, 0.5f, 0.5f, 1);
    set4(lightAmbient, 0.1f, 0.1f, 0.1f, 1);
    set4(lightDiffuse, 0.8f, 0.8f, 0.8f, 1);
    set4(lightSpecular, 0.8f, 0.8f, 0.8f, 1);
    set4(fogColor, 0, 0, 0, 0);
}

void QPN_Light::copyDirection()
{
    set4(lightPosition, direction[0], direction[1], direction[2], 0);
}

void QPN_Light::Init()
{
    glFogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
    update();
    copyDirection();
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void QPN_Light::loadLight() const
{
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
}

void QPN_Light::Draw()
{
    copyDirection();
    loadLight();
}

void QPN_Light::update()
{
    glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
    loadLight();
    glFogi(GL_FOG_MODE, fogMode);
    glFogfv(GL_FOG_COLOR, fogColor);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    glFogf(GL_FOG_DENSITY, fogDensity);
}
