// The anchor of a view: what of it is drawn in the other windows.
#include "engine/pose/PosableStateBase.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// The flag pole over the point at window position (x, y from the top) and
// depth, with the centre mark, drawn in the window's pixels.
void drawFlagPole(int width, int height, const kyrx::Point<double>& at, bool pole, bool centre)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const double x = at[0], y = height - at[1], z = 1 - 2 * at[2];
    if (pole) {
        glBegin(GL_LINES);
        glVertex3d(x, y, z);
        glVertex3d(x, y + 36.5, z);
        glEnd();
        glBegin(GL_LINE_STRIP);
        glVertex3d(x - 3.5, y + 43.5, z);
        glVertex3d(x + 3.5, y + 43.5, z);
        glVertex3d(x - 3.5, y + 36.5, z);
        glVertex3d(x + 3.5, y + 36.5, z);
        glEnd();
    }
    if (centre) {
        glBegin(GL_QUADS);
        glVertex3d(x - 3.5, y - 3.5, z);
        glVertex3d(x + 3.5, y - 3.5, z);
        glVertex3d(x + 3.5, y + 3.5, z);
        glVertex3d(x - 3.5, y + 3.5, z);
        glEnd();
    }
    glFlush();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

int ViewManager::DrawIn(Window3D* w)
{
    if (!anchorVisible || !w || !w->getViewInfo() || !w->getPoseInfo() || !posable)
        return 1;
    ViewManager* drawing = w->getViewInfo();
    const float drawingScale = static_cast<float>(w->getPoseInfo()->getScale(PoseMask::CurrentScale));
    const kyrx::Point<double> origin = w->getPoseInfo()->getPosition(PoseMask::CurrentPosition);
    const double viewedScale = posable->getScale(PoseMask::CurrentScale);
    const kyrx::Point<double> reference = posable->getPosition(PoseMask::CurrentPosition);
    const bool inside = drawingScale < viewedScale;

    glPushMatrix();
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (inside && !anchorMinimized) {
        // The cross at the point the view looks at, turned with its heading.
        const float k = static_cast<float>(0.13 / viewedScale);
        const double heading = posable->getOrientationAxis(PoseMask::CurrentOrientation)[1];
        glPushMatrix();
        glTranslated(reference[0] - origin[0], reference[1] - origin[1], reference[2] - origin[2]);
        glRotated(-heading, 0, 0, 1);
        glLineWidth(2);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0)
                glColor4f(0.5f, 0.5f, 0.5f, 0.8f * 0.5f);
            else
                glColor4f(1, 1, 1, 0.5f);
            glBegin(GL_LINES);
            glVertex3f(0, 0, k);
            glVertex3f(0, 0, -k);
            glVertex3f(k, 0, 0);
            glVertex3f(-k, 0, 0);
            glEnd();
        }
        glPopMatrix();
    }
    kyrx::Point<double> at;
    if (drawing->plotWorldPoint(reference, at)) {
        glColor4f(1, 1, 1, 0.5f);
        glLineWidth(2);
        drawFlagPole(w->getWidth(), w->getHeight(), at, true, true);
    }
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_ONE, GL_ZERO);
    glLineWidth(1);
    glPopMatrix();
    return 1;
}
