/*
 * Keeps preparation from running far ahead of the renderer by waiting on the previous piece's
 * fence before placing a new one.
 */
#include "engine/draw/DrawingPace.h"

DrawingPace::~DrawingPace()
{
    if (drawing_) glDeleteSync(drawing_);
}

void DrawingPace::handOn()
{
    if (!GLEW_VERSION_3_2 && !GLEW_ARB_sync) {
        glFinish();
        return;
    }
    if (drawing_) {
        glClientWaitSync(drawing_, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        glDeleteSync(drawing_);
    }
    drawing_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
}
