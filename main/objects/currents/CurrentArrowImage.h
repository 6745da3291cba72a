#ifndef KYRX_OBJECTS_CURRENTS_CURRENTARROWIMAGE_H
#define KYRX_OBJECTS_CURRENTS_CURRENTARROWIMAGE_H

#include "engine/texture/ImageMap.h"

#include <functional>
#include <memory>

namespace kyrx {
namespace glo {
class Framebuffer;
class Renderbuffer;
} // namespace glo
} // namespace kyrx

/// The 1024 × 1024 picture a current layer draws its arrows into, laid
/// over the layer's grid as an image texture that other objects can use.
/// The arrows are drawn off screen, in a framebuffer of the image's own,
/// and copied into the texture, so that redrawing the picture never
/// touches a window's buffers or matrices.
class CurrentArrowImage : public ImageMap {
public:
    static constexpr int size = 1024;

    CurrentArrowImage();
    ~CurrentArrowImage() override;

    /// Draws a new picture in grid units (x from 0 to columns, y from 0 to
    /// rows): the off-screen buffer is cleared to white at half alpha,
    /// draw() runs with the view set up, and the result is copied into the
    /// texture. Nothing happens without a current OpenGL context; false
    /// when no picture was made.
    bool redraw(int columns, int rows, const std::function<void()>& draw);
    /// Pictures made so far.
    int getRedrawCount() const { return redraws; }

private:
    std::unique_ptr<kyrx::glo::Framebuffer> framebuffer;
    std::unique_ptr<kyrx::glo::Renderbuffer> colour;
    bool failed;
    int redraws;
};

#endif
