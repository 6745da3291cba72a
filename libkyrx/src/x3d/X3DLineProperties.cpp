/*
 * Turns line attributes into OpenGL line width and stipple state. Load brings the values into
 * range so that renderIn can use them unchecked; the state set is not restored here.
 */
#include "kyrx/x3d/X3DLineProperties.h"

#include <GL/glew.h>

namespace kyrx {

unsigned short const X3DLineProperties::stipplings[17] = {
    0xFFFF, 0xFFFF, 0x3F3F, 0x1111, 0x11FF, 0x24FF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

X3DLineProperties::~X3DLineProperties() = default;

void X3DLineProperties::Load(Element element, X3D* model)
{
    LoadItem(element, "applied", applied);
    LoadItem(element, "linetype", linetype);
    LoadItem(element, "linewidthScaleFactor", linewidthScaleFactor);
    // Keeps the later index into the 17 stipplings within bounds.
    if (linetype < 1 || linetype > 16)
        linetype = 1;
    // Written as a negated comparison so that NaN, which fails every ordering test, also becomes
    // 0.
    if (!(linewidthScaleFactor >= 0.0f))
        linewidthScaleFactor = 0.0f;
    X3DNode::Load(element, model);
}

void X3DLineProperties::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    if (!applied)
        return;
    glLineWidth(linewidthScaleFactor);
    if (linetype != 1) {
        // The cast drops the fraction, so 2.7 repeats each pattern bit 2 times; OpenGL raises a
        // factor of 0 to 1.
        glLineStipple(static_cast<GLint>(linewidthScaleFactor), stipplings[linetype]);
        glEnable(GL_LINE_STIPPLE);
    }
}

} // namespace kyrx
