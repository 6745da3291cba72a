#ifndef KYRX_GLO_KEEPCOLOUR_H
#define KYRX_GLO_KEEPCOLOUR_H

#include <GL/glew.h>

namespace kyrx {
namespace glo {

/// Keeps the current colour (and the rest of the current attributes) for
/// the guard's scope. While colours are tracked (GL_COLOR_MATERIAL), the
/// colour left behind also becomes the material of what is drawn next.
/// Popping the current attributes alone does not bring the colour back on
/// every GL: where the drawing pushed and popped the lighting attributes in
/// between, its last colour may stay. So the colour is also set back.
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
    }
    KeepColour(KeepColour const&) = delete;
    KeepColour& operator=(KeepColour const&) = delete;

private:
    GLfloat colour_[4];
};

} // namespace glo
} // namespace kyrx

#endif
