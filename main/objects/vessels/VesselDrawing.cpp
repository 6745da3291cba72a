// The live vessel's overlays, in the vessel's frame: the sounder beam
// with its depth, the predictor, the rudder and the cross-track line.
#include "objects/vessels/Vessel.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "engine/pose/PosableStateBase.h"
#include "objects/vessels/VesselPredictor.h"
#include "utilities/CLocale.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

void Vessel::DrawLowRes(float detail, const DrawContext& context)
{
    BasicVessel::DrawLowRes(detail, context);
    DrawStateScope state(context);
    state.keepColour();
    state.disable(GL_LIGHTING);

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
        if (const TextPainter* painter = context.hasView() ? context.textPainter() : nullptr) {
            const double s = context.viewScale();
            const double pitch = context.pitch();
            if (d != 0 && s > 0.002 && s < 0.1 && pitch < 30) {
                const std::string text = formatC("Depth: %.1fm", d);
                painter->printAt(ox, oy, oz - 3, text.c_str(), 1, GLUT_BITMAP_HELVETICA_18, 25, -20, true);
            }
        }
    }

    const DataSource* rudder = getSource("rudder");
    if (rudder) {
        if (aidsRead().showPredictor && getPredictor()) getPredictor()->DrawLowRes(detail, context);
        const float shownRudderAngle = receivers->shownRudderAngle;
        if (toggle == 0 && std::isfinite(shownRudderAngle)) {
            const float L = partLength[Hull];
            glPushMatrix();
            glTranslatef(rudder->offset[0], rudder->offset[1], rudder->offset[2]);
            glRotatef(shownRudderAngle, 0, 0, 1);
            // Yellow, then a broad black line over it.
            const float widths[2] = {2, 8}, shades[2] = {1, 0};
            for (int i = 0; i < 2; ++i) {
                state.lineWidth(widths[i]);
                glColor3f(shades[i], shades[i], 0);
                glBegin(GL_LINE_STRIP);
                glVertex3f(0, 0, 0);
                glVertex3f(0, -L / 2, 0);
                glEnd();
            }
            glPopMatrix();
        }
    }

    if (aidsRead().showCrosstrack && getCrosstrackPath()) {
        // From the vessel to the foot of the error on the path, in the
        // scene frame relative to the viewer.
        kyrx::Point<double> p = posable->getPosition(PoseMask::CurrentPosition);
        p = p - context.referencePoint();
        glPushMatrix();
        glLoadIdentity();
        glTranslated(p[0], p[1], p[2]);
        state.lineWidth(2);
        glColor3f(0.6f, 0.8f, 0.9f);
        glBegin(GL_LINE_STRIP);
        glVertex3f(0, 0, 0);
        glVertex3f(-aids->crosstrackX, -aids->crosstrackY, 0);
        glEnd();
        glPopMatrix();
    }
}
