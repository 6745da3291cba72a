/*
 * Keeps running weighted sums of the heights and alternates around one cell centre and refreshes
 * both means as each accepted sample arrives.
 */
#include "objects/terrain/XYZPointWAHandler.h"

#include "kyrx/math/Numeric.h"
#include "objects/terrain/XYZPointWA.h"

#include <GL/glew.h>

#include <cmath>

XYZPointWAHandler::XYZPointWAHandler(double x, double y) : centerX(x), centerY(y) {}

void XYZPointWAHandler::Add(QPN_Data& sample)
{
    XYZPointWA* wa = dynamic_cast<XYZPointWA*>(&sample);
    // A sample of another kind gets footprint 0, which no distance is below, so it is dropped.
    float footprint = wa ? wa->footprint : 0.0f;
    double dx = sample.x - centerX, dy = sample.y - centerY;
    float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // Written as a negated comparison so that a NaN distance or footprint is refused too. It also
    // keeps a zero footprint out of the division below.
    if (!(footprint > d) || kyrx::IsNan(sample.z)) return;
    double w = 1.0 - d / footprint;
    if (!(w > 0)) return;
    weightSum += w;
    weightedSum += w * sample.z;
    average = static_cast<float>(weightedSum / weightSum);
    if (!kyrx::IsNan(sample.alternate)) {
        weightedAlternateSum += w * sample.alternate;
        alternateData = static_cast<float>(weightedAlternateSum / weightSum);
    }
}

void XYZPointWAHandler::Draw()
{
    glBegin(GL_POINTS);
    glVertex3d(centerX, centerY, average);
    glEnd();
}
