#ifndef KYRX_X3D_FORGETRECORDEDSTATE_H
#define KYRX_X3D_FORGETRECORDEDSTATE_H

#include <GL/glew.h>

namespace kyrx {

/// Called after an attribute pop while a display list may be recording.
/// Mesa's list compiler leaves out a glMaterial call whose values equal
/// the last ones it recorded, even when a pop in between restores other
/// values when the list runs; so a second shape with the same material
/// (or a USE of one) would be drawn with the restored material. Recording
/// a call of a list makes the compiler forget what it recorded; the name
/// 0 is never a list, so the call does nothing when the list runs. Drawn
/// without a recording (selection draws so), nothing is recorded and the
/// call, an error outside a list, is left out.
inline void ForgetRecordedState()
{
    GLint list = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    if (list != 0) glCallList(0);
}

} // namespace kyrx

#endif
