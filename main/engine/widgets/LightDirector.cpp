/*
 * Draws a lit ball with a needle that points along the light's direction, and turns pointer motion
 * into a new direction. DrawIn saves the projection of each ordinary drawing; renderPickableObject
 * reuses it to draw for picking, and HandleInput uses it to find the ball on the screen, so a
 * drawing has to come before either. pickAction starts a drag by pushing the director on the
 * mediator, HandleInput writes the light's pose while the drag lasts, and RemovalNotify clears the
 * drag flag.
 */
#include "engine/widgets/LightDirector.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/QPN_Light.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

void solidSphere(double radius, int slices, int stacks)
{
    GLUquadric* q = gluNewQuadric();
    if (!q)
        return;
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, radius, slices, stacks);
    gluDeleteQuadric(q);
}

kyrx::Point<double> viewAngles(Window3D* window)
{
    PosableStateBase* view = window ? window->getPoseInfo() : nullptr;
    return view ? view->getOrientationAxis(PoseMask::CurrentOrientation) : kyrx::Point<double>(0, 0, 0);
}

PosableStateBase* lightPose(QPN_Light* light)
{
    return light ? light->getPosable() : nullptr;
}

} // namespace

LightDirector::LightDirector(Window3D* w, const double* at)
    : Interactor("lightDirector", 1), Pickable(0x2), light(w ? w->getLight() : nullptr), window(w),
      position{at[0], at[1], at[2]}, ballRadius(30), knobRadius(15), needleLength(80), flags(Visible)
{
    for (int i = 0; i < 16; ++i)
        projection[i] = (i % 5 == 0) ? 1 : 0;
}

void LightDirector::setVisible(bool visible)
{
    if (visible)
        flags |= Visible;
    else
        flags &= ~Visible;
}

void LightDirector::DrawIn(Window3D* in)
{
    // A window that had no light yet at construction is asked again at each drawing.
    if (!light && window)
        light = window->getLight();
    PosableStateBase* pose = lightPose(light);
    if (!pose || !isVisible())
        return;
    const kyrx::Point<double> L = pose->getPosition(PoseMask::CurrentPosition);
    const float length = static_cast<float>(std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]));
    // The projection of an ordinary drawing places the director on the
    // screen during a drag; a selection pass must not replace it.
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    if (mode == GL_RENDER)
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPushAttrib(GL_LIGHTING_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
    glColor3f(0.7f, 0.7f, 0.7f);
    glLineWidth(2);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    glPushMatrix();
    glScalef(0.00032f, 0.00032f, 0.00032f);
    const kyrx::Point<double> angles = viewAngles(in ? in : window);
    // Pitch comes before the translation and so swings the centre about the widget origin: at
    // pitch 90 the centre (400, 400, 0) moves to (400, 0, 400). Heading comes after it and turns
    // the ball in place.
    glRotated(angles[0], 1, 0, 0);
    glTranslated(position[0], position[1], position[2]);
    glRotated(angles[1], 0, 1, 0);
    glPushMatrix();
    // Together these two calls take light coordinates (x, y, z) to (x, z, -y), so the light's z
    // points up. The needle gets the same mapping from its swapped y and z and the mirrored z axis
    // below.
    glRotatef(90, 1, 0, 0);
    glScalef(1, -1, -1);
    light->Draw();
    glPopMatrix();
    glScalef(1, 1, -1);
    solidSphere(ballRadius, 8, 6);
    if (length > 0) {
        // Scales the needle to needleLength whatever the light's distance; a light at the origin
        // has no direction and gets the ball alone.
        const float k = needleLength / length;
        const float e[3] = {static_cast<float>(L[0]) * k, static_cast<float>(L[2]) * k, static_cast<float>(L[1]) * k};
        glColor3f(2.4f, 2.4f, 1.8f);
        glBegin(GL_LINES);
        glVertex3f(0, 0, 0);
        glVertex3fv(e);
        glEnd();
        glTranslatef(e[0], e[1], e[2]);
        solidSphere(knobRadius, 8, 6);
    }
    glPopMatrix();
    glPopAttrib();
}

void LightDirector::renderPickableObject(const DrawContext& context)
{
    Window3D* in = Window3D::drawnIn(context);
    Scene3D* scene = Scene3D::mainScene;
    if (!scene || !scene->AreWidgetsVisible() || in != window)
        return;
    glMatrixMode(GL_PROJECTION);
    // Multiplied, not loaded, so that a pick matrix already in the projection stays in effect.
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    DrawIn(in);
    glPopMatrix();
}

int LightDirector::pickAction(unsigned short, InputInfo* info, unsigned int*, int)
{
    Window3D* in = info ? Window3D::cast(info->window) : nullptr;
    if (!in || !in->getMediator())
        return 0;
    flags |= Dragging;
    in->getMediator()->PushInteractor(this, -1);
    return 1;
}

void LightDirector::RemovalNotify(InputMediator*)
{
    // HandleInput reports the end of a drag with -1 and leaves the flag to be cleared here.
    flags &= ~Dragging;
}

int LightDirector::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom)
        return code == EventCode::Break ? -1 : 0;
    if (!info || !(code & EventCode::IntValue))
        return 0;
    if (code & EventCode::Button1)
        return (code & EventCode::ButtonUp) ? -1 : 0;
    if (!(code & EventCode::Motion))
        return 0;
    Window3D* w = Window3D::cast(info->window);
    PosableStateBase* pose = lightPose(light);
    if (!w || !pose || !w->getViewInfo())
        return 0;

    const kyrx::Point<double> angles = viewAngles(w);
    GLint viewport[4];
    GLdouble modelview[16];
    // The matrix stack serves as a calculator here: pitch and scale suffice to find the centre,
    // because heading turns the ball about that very point.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotated(angles[0], 1, 0, 0);
    glScalef(0.000336f, 0.000336f, 0.000336f);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    double sx = 0, sy = 0, sz = 0;
    gluProject(position[0], position[1], position[2], modelview, projection, viewport, &sx, &sy, &sz);
    glPopMatrix();

    // The trackball radius is a third of the smaller side: in a 900 by 600 viewport it is 200
    // pixels, so a pointer 100 pixels right of the centre gives nx = 0.5.
    const float r = static_cast<float>(viewport[2] < viewport[3] ? viewport[2] : viewport[3]) / 3;
    if (!(r > 0))
        return 1;
    const float nx = static_cast<float>((info->x.intValue - sx) / r);
    const float ny = static_cast<float>(((viewport[3] - info->y.intValue) - sy) / r);
    const float h = nx * nx + ny * ny;
    // Depth towards the viewer on a flattened ball: 0.3 at the centre, about 0.26 at nx = 0.5, and
    // 0 from the rim outwards.
    const float nz = h < 1 ? static_cast<float>(0.3 * std::sqrt(1 - h)) : 0.0f;

    // Undoes the view's pitch. At pitch 0 the angle is 90 degrees, so pointer-up becomes the
    // light's z; at pitch 90 it is 0 and pointer-up becomes the light's y. The second rotation
    // undoes the heading.
    const double a = (90 - angles[0]) * 3.1415926535 / 180;
    const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
    const float ny1 = ny * ca - nz * sa;
    const float nz1 = ny * sa + nz * ca;
    const double b = angles[1] * -3.1415926535 / 180;
    const float cb = static_cast<float>(std::cos(b)), sb = static_cast<float>(std::sin(b));
    const float nx2 = nx * cb - ny1 * sb;
    const float ny2 = nx * sb + ny1 * cb;
    // The vector is stored without normalizing, which DrawIn allows for by dividing by its length.
    pose->setPosition(nx2, ny2, nz1, PoseMask::CurrentPosition);
    return 1;
}
