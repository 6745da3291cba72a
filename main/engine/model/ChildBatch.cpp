/*
 * Asks OpenGL for its current state, so an answer holds only for the moment of the call and needs
 * a current context.
 */
#include "engine/model/ChildBatch.h"

#include "engine/draw/DrawState.h"

#include <GL/glew.h>

namespace {

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

bool ChildBatch::matricesAlone()
{
    if (integer(GL_RENDER_MODE) != GL_RENDER || integer(GL_LIST_INDEX) != 0 || integer(GL_CURRENT_PROGRAM) != 0 ||
        integer(GL_MATRIX_MODE) != GL_MODELVIEW)
        return false;
    for (GLenum mode : {GL_FOG, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
        if (DrawState::isEnabled(mode)) return false;
    // The number of clip planes depends on the OpenGL implementation; their names follow
    // GL_CLIP_PLANE0 in sequence.
    const GLint planes = integer(GL_MAX_CLIP_PLANES);
    for (GLint i = 0; i < planes; ++i)
        if (DrawState::isEnabled(static_cast<GLenum>(GL_CLIP_PLANE0 + i))) return false;
    return true;
}
