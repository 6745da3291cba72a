/*
 * Draws a sphere in immediate mode as strips running from the north pole to the south between
 * neighbouring meridians. Load reads the fields, and renderIn scales each unit direction by radius
 * to get the vertex, using the unscaled direction as its normal.
 */
#include "kyrx/x3d/X3DSphere.h"

#include "kyrx/math/Numeric.h"

#include <GL/glew.h>

#include <cmath>

namespace kyrx {

X3DSphere::~X3DSphere() = default;

void X3DSphere::Load(Element element, X3D* model)
{
    LoadItem(element, "solid", solid);
    LoadItem(element, "radius", radius);
    X3DNode::Load(element, model);
}

void X3DSphere::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    for (int lambda = -180; lambda < 180; lambda += 5) {
        double const l0 = Radians<float>(static_cast<float>(lambda));
        double const l1 = Radians<float>(static_cast<float>(lambda + 5));
        glBegin(GL_TRIANGLE_STRIP);
        for (int phi = 90; phi >= -90; phi -= 5) {
            double const p = Radians<float>(static_cast<float>(phi));
            float const t = (phi + 90) / 180.0f;
            // The eastern point comes before the western one, which makes the triangles
            // counterclockwise seen from outside; swapping them would turn the faces inward.
            double const n1[3] = {std::cos(p) * std::sin(l1), std::sin(p), std::cos(p) * std::cos(l1)};
            glNormal3f(static_cast<float>(n1[0]), static_cast<float>(n1[1]), static_cast<float>(n1[2]));
            // The eastern edge adds 5 degrees to 180: at lambda 175 s is 360/360 = 1, not 0, so
            // the last strip doesn't run back across the picture.
            glTexCoord2f((lambda + 185) / 360.0f, t);
            glVertex3f(static_cast<float>(radius * n1[0]), static_cast<float>(radius * n1[1]),
                       static_cast<float>(radius * n1[2]));
            double const n0[3] = {std::cos(p) * std::sin(l0), std::sin(p), std::cos(p) * std::cos(l0)};
            glNormal3f(static_cast<float>(n0[0]), static_cast<float>(n0[1]), static_cast<float>(n0[2]));
            glTexCoord2f((lambda + 180) / 360.0f, t);
            glVertex3f(static_cast<float>(radius * n0[0]), static_cast<float>(radius * n0[1]),
                       static_cast<float>(radius * n0[2]));
        }
        glEnd();
    }
}

} // namespace kyrx
