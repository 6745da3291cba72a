#include "engine/input/Pk_Slider3.h"

#include "engine/scene/Scene3D.h"

#include <GL/gl.h>

#include <cmath>

Pk_Slider3::Pk_Slider3(float x, float y, float z, float rx, float ry, float rz, float r, bool withCone)
    : position{x, y, z}, rotation{rx, ry, rz}, radius(r), cone(withCone), ringColor{0.5f, 0.5f, 0.5f},
      notchColor{0.3f, 0.3f, 0.3f}, inactiveColor{120, 120, 120}, highlightColor{220, 70, 90}, highlight(0),
      azimuth(0), azimuthVelocity(0)
{
    for (int i = 0; i < 73; ++i) {
        const double a = i * 5.0 * M_PI / 180.0;
        ringX[i] = static_cast<float>(std::sin(a));
        ringZ[i] = static_cast<float>(std::cos(a));
    }
}

namespace {

template <class T>
void setColour(T (&colour)[3], T r, T g, T b)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
}

} // namespace

void Pk_Slider3::SetRingColor(float r, float g, float b)
{
    setColour(ringColor, r, g, b);
}

void Pk_Slider3::SetNotchColor(float r, float g, float b)
{
    setColour(notchColor, r, g, b);
}

void Pk_Slider3::SetInactiveColor(short r, short g, short b)
{
    setColour(inactiveColor, r, g, b);
}

void Pk_Slider3::SetHighlightColor(short r, short g, short b)
{
    setColour(highlightColor, r, g, b);
}

float Pk_Slider3::updateAzimuth()
{
    return advanceAzimuth(Scene3D::mainScene ? Scene3D::mainScene->timeForLastFrame() : 40);
}

float Pk_Slider3::advanceAzimuth(double milliseconds)
{
    const float rate = azimuthVelocity * 0.5f;
    float a = static_cast<float>(azimuth + milliseconds * rate / 400.0);
    while (a > 360)
        a -= 360;
    while (a < -360)
        a += 360;
    azimuth = a;
    return azimuth;
}

void Pk_Slider3::Draw()
{
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(rotation[0], 1, 0, 0);
    glRotatef(rotation[1], 0, 1, 0);
    glRotatef(rotation[2], 0, 0, 1);
    const float inner = radius * 0.9f;
    // The band, with a notch every 30 degrees.
    glColor3fv(ringColor);
    glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < 73; ++i) {
        glNormal3f(0, 1, 0);
        glVertex3f(ringX[i] * radius, 0, ringZ[i] * radius);
        glVertex3f(ringX[i] * inner, 0, ringZ[i] * inner);
    }
    glEnd();
    glColor3fv(notchColor);
    glBegin(GL_LINES);
    for (int i = 0; i < 72; i += 6) {
        glVertex3f(ringX[i] * radius, 0.5f, ringZ[i] * radius);
        glVertex3f(ringX[i] * inner, 0.5f, ringZ[i] * inner);
    }
    glEnd();
    // The pointer at the azimuth velocity on the ring.
    glPushName(2);
    glPushMatrix();
    glRotatef(azimuthVelocity, 0, 1, 0);
    const short* c = highlight ? highlightColor : inactiveColor;
    glColor3ub(static_cast<GLubyte>(c[0] & 0xff), static_cast<GLubyte>(c[1] & 0xff), static_cast<GLubyte>(c[2] & 0xff));
    const float w = radius * 0.08f;
    glBegin(GL_TRIANGLES);
    glVertex3f(-w, 1, radius + w);
    glVertex3f(w, 1, radius + w);
    glVertex3f(0, 1, inner - w);
    glEnd();
    glPopMatrix();
    glPopName();
    glPopMatrix();
}
