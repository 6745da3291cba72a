/*
 * Renders a square picture off screen and copies it into the image's texture. The constructor only
 * fills the pixels with a blank starting picture, because no OpenGL context need exist yet; the
 * first redraw builds the texture and the framebuffer, and later ones reuse both. Each redraw sets
 * up its own view, runs the caller's drawing, copies the result and puts the OpenGL state back.
 */
#include "objects/currents/CurrentArrowImage.h"

#include "utilities/Report.h"

#include "kyrx/glo/Framebuffer.h"
#include "kyrx/glo/Renderbuffer.h"

#include <GL/glew.h>
#include <GL/glx.h>

#include <cstring>

CurrentArrowImage::CurrentArrowImage() : failed(false), redraws(0)
{
    width = height = size;
    UseMipmaps(false);
    allowCacheing(false);
    if (allocateImage()) {
        // White at half alpha: the clear colour of every picture.
        for (std::size_t i = 0; i + 3 < ownPixels.size(); i += 4) {
            std::memset(&ownPixels[i], 255, 3);
            ownPixels[i + 3] = 128;
        }
        loaded = 1;
    }
}

CurrentArrowImage::~CurrentArrowImage() = default;

bool CurrentArrowImage::redraw(int columns, int rows, const std::function<void()>& draw)
{
    if (failed || !glXGetCurrentContext() || columns < 1 || rows < 1) return false;
    try {
        // The copy at the end overwrites part of a texture whose storage must already exist, so
        // the texture is built first.
        if (!built) Build();
        if (!framebuffer) {
            framebuffer.reset(new kyrx::glo::Framebuffer(GL_FRAMEBUFFER_EXT));
            colour.reset(new kyrx::glo::Renderbuffer(GL_RGBA8));
            framebuffer->Bind();
            colour->Bind();
            colour->Storage(size, size);
            framebuffer->Attach(*colour);
            framebuffer->CheckStatus();
        } else {
            framebuffer->Bind();
        }
    } catch (const std::exception& e) {
        if (framebuffer) framebuffer->Unbind();
        reportError(std::string("Current layer arrow image: ") + e.what());
        // Nothing clears this flag, so the error is reported once and later calls return at the
        // first test.
        failed = true;
        return false;
    }
    // The offscreen picture saves the whole of what it changes, the viewport,
    // clear colour and read buffer with it, which no drawing's guard holds.
    glPushAttrib(GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_ENABLE_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With 256 columns, a grid cell becomes 1024 / 256 = 4 pixels wide.
    glOrtho(0, columns, 0, rows, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClearColor(1, 1, 1, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLineWidth(1);
    draw();
    // Bound only after draw(), which may bind another texture: the copy goes to the one bound now.
    Bind();
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size, size);
    // The attribute stack does not hold matrices, so both are popped by hand.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    framebuffer->Unbind();
    ++redraws;
    return true;
}
