/*
 * Holds the ring's geometry, colours and angles and draws them. The constructor computes the ring
 * points from the radius, and Draw replays them together with the pointer. Draw shows the azimuth
 * velocity and the highlight, but neither azimuth nor elevation: those are values for the owner to
 * read. A drag changes the velocity, and updateAzimuth has to be called frame by frame to turn it
 * into azimuth.
 */
#include "engine/input/Pk_Slider3.h"

#include "engine/input/Pk_Pointer.h"
#include "engine/scene/Scene3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

const double pi = 3.141592653589793;

// Taking the array by reference fixes its length at three at compile time, and one T for all
// arguments rules out mixing shorts with floats.
template <class T>
void setColour(T (&colour)[3], T r, T g, T b)
{
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
}

/// A solid cone along +z from its base at the origin, as GLUT draws one.
void solidCone(double base, double height, int slices, int stacks)
{
    GLUquadric* q = gluNewQuadric();
    if (!q)
        return;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluCylinder(q, base, 0, height, slices, stacks);
    glPushMatrix();
    // A GLU disk faces +z; the half turn makes the base face away from the cone's tip, so that it
    // is lit from outside.
    glRotatef(180, 1, 0, 0);
    gluDisk(q, 0, base, slices, 1);
    glPopMatrix();
    gluDeleteQuadric(q);
}

} // namespace

Pk_Slider3::Pk_Slider3(float x, float y, float z, float rx, float ry, float rz, float r, bool withCone)
    : highlight(0), elevation(0), firstIdentifier(-1), secondIdentifier(-1), position{x, y, z},
      rotation{rx, ry, rz}, radius(r), pointer(new Pk_Pointer(r)), inactiveColor{250, 140, 160},
      highlightColor{220, 70, 90}, ringColor{0.75f, 0.75f, 0.7f}, notchColor{0.65f, 0.65f, 0.6f}, azimuth(0),
      azimuthVelocity(0), velocityFactor(0.5f), cone(withCone)
{
    CalculateAngles();
}

Pk_Slider3::~Pk_Slider3()
{
    delete pointer;
}

void Pk_Slider3::CalculateAngles()
{
    for (int k = 0; k <= 72; ++k) {
        // Even points stand at 5k degrees and odd ones at 5k - 2.5: 0, 2.5, 10, 12.5 and so on.
        // The last, k = 72, comes to 360 degrees and closes the ring.
        const double turn = (k % 2 == 0 ? 10.0 * k : 10.0 * k - 5) / 720;
        const double phi = turn * 2 * pi;
        const float s = static_cast<float>(std::sin(phi)), c = static_cast<float>(std::cos(phi));
        ringPoints[k][0] = radius * s;
        ringPoints[k][1] = 0;
        ringPoints[k][2] = radius * c;
        ringNormals[k][0] = s;
        ringNormals[k][1] = 0;
        ringNormals[k][2] = c;
    }
}

void Pk_Slider3::setRingColor(float r, float g, float b)
{
    setColour(ringColor, r, g, b);
}

void Pk_Slider3::setRingNotchColor(float r, float g, float b)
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

void Pk_Slider3::setIdentifier(short first, short second)
{
    firstIdentifier = first;
    secondIdentifier = second;
}

float Pk_Slider3::getElevation(float delta)
{
    // A delta of 20 lowers the elevation by 10. The limits below also pull in a value that
    // setElevation left outside them.
    elevation = static_cast<float>(elevation + delta * -0.5f);
    if (elevation < -30)
        elevation = -30;
    if (elevation > 90)
        elevation = 90;
    return elevation;
}

float Pk_Slider3::updateAzimuth()
{
    // Without a main scene a frame counts as 40 milliseconds.
    return advanceAzimuth(Scene3D::mainScene ? Scene3D::mainScene->timeForLastFrame() : 40);
}

float Pk_Slider3::advanceAzimuth(double milliseconds)
{
    const float rate = azimuthVelocity * velocityFactor;
    // With velocity 20 and factor 0.5 the rate is 10, so a frame of 40 milliseconds adds 1 degree.
    float a = static_cast<float>(azimuth + milliseconds * rate / 400.0);
    // Wrapping keeps the sign: 361 becomes 1 and -361 becomes -1, while exactly 360 stays.
    while (a > 360)
        a -= 360;
    while (a < -360)
        a += 360;
    azimuth = a;
    return azimuth;
}

void Pk_Slider3::Draw()
{
    // Sign-widened, so that -1 is pushed as 0xFFFFFFFF.
    glPushName(static_cast<GLuint>(static_cast<int>(firstIdentifier)));
    glPushName(static_cast<GLuint>(static_cast<int>(secondIdentifier)));
    const bool lightingWasOff = !glIsEnabled(GL_LIGHTING);
    if (lightingWasOff) {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }
    glShadeModel(GL_SMOOTH);
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    // OpenGL applies the last rotation first, so the slider is turned about x, then y, then z.
    glRotatef(rotation[2], 0, 0, 1);
    glRotatef(rotation[1], 0, 1, 0);
    glRotatef(rotation[0], 1, 0, 0);

    glPushName(2);
    glPushMatrix();
    glRotatef(azimuthVelocity, 0, 1, 0);
    // The half turn brings the pointer from y -20..0 to 0..20, the height of the ring band, and
    // leaves it at +z when the velocity is 0.
    glRotatef(180, 0, 0, 1);
    const short* c = highlight ? highlightColor : inactiveColor;
    glColor3ub(static_cast<GLubyte>(c[0] & 0xff), static_cast<GLubyte>(c[1] & 0xff),
               static_cast<GLubyte>(c[2] & 0xff));
    pointer->DrawPointer();
    glPopMatrix();
    glPopName();

    if (cone) {
        glPushName(3);
        glColor3f(0.85f, 0.85f, 1.0f);
        glPushMatrix();
        // Turns the cone's axis from +z to -y, so its tip points down from the ring's centre.
        glRotatef(90, 1, 0, 0);
        solidCone(17, 50, 12, 2);
        glPopMatrix();
    }

    glShadeModel(GL_SMOOTH);
    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k <= 72; ++k) {
        glColor3fv(k % 2 == 0 ? ringColor : notchColor);
        glNormal3fv(ringNormals[k]);
        glVertex3f(ringPoints[k][0], ringPoints[k][1] + 20, ringPoints[k][2]);
        glVertex3fv(ringPoints[k]);
    }
    glEnd();

    glPopName();
    glPopMatrix();
    if (lightingWasOff)
        glDisable(GL_LIGHTING);
}
