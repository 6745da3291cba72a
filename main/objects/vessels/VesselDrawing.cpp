// The live vessel's overlays, in the vessel's frame: the sounder beam
// with its depth, the predictor, the rudder and the cross-track line.
#include "objects/vessels/Vessel.h"

#include "engine/pose/PosableStateBase.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "objects/vessels/VesselPredictor.h"
#include "utilities/CLocale.h"

#include "kyrx/glo/KeepColour.h"
#include "kyrx/glo/PushAttrib.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

void Vessel::DrawLowRes(float detail, const DrawContext& context)
{
    Window3D* window = context.transitionalWindow();
    BasicVessel::DrawLowRes(detail, context);
    // The colour is kept apart from the lighting attributes: popped
    // together, the material may stay at the last colour drawn.
    kyrx::glo::KeepColour colour;
    kyrx::glo::PushAttrib saved(GL_POINT_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);

    const DataSource* sounder = getSource("sounder");
    if (sounder && std::isfinite(receivers->shownDepth)) {
        const float ox = sounder->offset[0], oy = sounder->offset[1], oz = sounder->offset[2];
        const float d = receivers->shownDepth, w = std::min(d, partWidth[Hull] / 3), a = 2 * d;
        // The diagonals cross at the depth below the sounder; the plumb
        // line reaches ten times as deep.
        glColor3f(0.9f, 0.8f, 0.3f);
        glBegin(GL_LINES);
        glVertex3f(ox, oy, oz);
        glVertex3f(ox, oy, oz - 5 * a);
        glVertex3f(ox - w, oy, oz);
        glVertex3f(ox + w, oy, oz - a);
        glVertex3f(ox + w, oy, oz);
        glVertex3f(ox - w, oy, oz - a);
        glVertex3f(ox, oy - w, oz);
        glVertex3f(ox, oy + w, oz - a);
        glVertex3f(ox, oy + w, oz);
        glVertex3f(ox, oy - w, oz - a);
        glEnd();
        PosableStateBase* view = window ? window->getPoseInfo() : nullptr;
        if (view) {
            const double s = view->getScale(PoseMask::CurrentScale);
            const double pitch = view->getOrientationAxis(PoseMask::CurrentOrientation)[0];
            if (d != 0 && s > 0.002 && s < 0.1 && pitch < 30) {
                const std::string text = formatC("Depth: %.1fm", d);
                window->printAt(ox, oy, oz - 3, text.c_str(), 1, GLUT_BITMAP_HELVETICA_18, 25, -20, true);
            }
        }
    }

    const DataSource* rudder = getSource("rudder");
    if (rudder) {
        if (aidsRead().showPredictor && getPredictor()) getPredictor()->DrawLowRes(detail, context);
        // The predictor leaves the light on; the overlays are unlit.
        glDisable(GL_LIGHTING);
        const float shownRudderAngle = receivers->shownRudderAngle;
        if (toggle == 0 && std::isfinite(shownRudderAngle)) {
            const float L = partLength[Hull];
            glPushMatrix();
            glTranslatef(rudder->offset[0], rudder->offset[1], rudder->offset[2]);
            glRotatef(shownRudderAngle, 0, 0, 1);
            // Yellow, then a broad black line over it.
            const float widths[2] = {2, 8}, shades[2] = {1, 0};
            for (int i = 0; i < 2; ++i) {
                glLineWidth(widths[i]);
                glColor3f(shades[i], shades[i], 0);
                glBegin(GL_LINE_STRIP);
                glVertex3f(0, 0, 0);
                glVertex3f(0, -L / 2, 0);
                glEnd();
            }
            glPopMatrix();
            glLineWidth(1);
        }
    }

    if (aidsRead().showCrosstrack && getCrosstrackPath()) {
        // From the vessel to the foot of the error on the path, in the
        // scene frame relative to the viewer.
        kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
        if (window && window->getViewInfo()) p = p - window->getViewInfo()->getReferencePoint();
        glPushMatrix();
        glLoadIdentity();
        glTranslated(p[0], p[1], p[2]);
        glLineWidth(2);
        glColor3f(0.6f, 0.8f, 0.9f);
        glBegin(GL_LINE_STRIP);
        glVertex3f(0, 0, 0);
        glVertex3f(-aids->crosstrackX, -aids->crosstrackY, 0);
        glEnd();
        glPopMatrix();
    }
}
