#ifndef KYRX_GLO_KEEPCOLOUR_H
#define KYRX_GLO_KEEPCOLOUR_H

#include <GL/glew.h>

namespace kyrx {
namespace glo {

/// Keeps the current colour (and the rest of the current attributes) for
/// the guard's scope. While colours are tracked (GL_COLOR_MATERIAL), the
/// colour left behind also becomes the material of what is drawn next.
/// Popping the current attributes alone does not bring the material back on
/// every GL: Mesa restores the colour but leaves the tracked material at the
/// drawing's last colour, and setting a colour equal to the current one does
/// not update the material either. So the colour is set back and, while it
/// is tracked, the tracking is switched off and on, which makes the colour
/// the material at once.
/// Not for a drawing that is being compiled into a display list.
class KeepColour {
public:
    KeepColour()
    {
        glGetFloatv(GL_CURRENT_COLOR, colour_);
        glPushAttrib(GL_CURRENT_BIT);
    }
    ~KeepColour()
    {
        glPopAttrib();
        glColor4fv(colour_);
        if (glIsEnabled(GL_COLOR_MATERIAL)) {
            glDisable(GL_COLOR_MATERIAL);
            glEnable(GL_COLOR_MATERIAL);
        }
    }
    KeepColour(KeepColour const&) = delete;
    KeepColour& operator=(KeepColour const&) = delete;

private:
    GLfloat colour_[4];
};

} // namespace glo
} // namespace kyrx

#endif
