#ifndef KYRX_TESTSUPPORT_OFFSCREENCONTEXT_H
#define KYRX_TESTSUPPORT_OFFSCREENCONTEXT_H

#include <GL/glew.h>

#include <memory>
#include <string>

namespace kyrx {
namespace test {

/// An OpenGL context of its own on an off-screen GLX pbuffer (or, where the
/// server offers no pbuffer, on a small window that is never mapped), for
/// tests that need GL. All contexts share one connection to $DISPLAY.
/// Construction never throws: a context that could not be made reports
/// why through error(), and valid() is false.
class OffscreenContext {
public:
    /// Makes a compatibility-profile context with 8-bit RGB, a 24-bit depth
    /// and an 8-bit stencil buffer over a single-buffered drawable of the
    /// given size. With `share`, display lists and textures are shared with
    /// that context.
    explicit OffscreenContext(int width = 256, int height = 256,
                              OffscreenContext const* share = nullptr);
    ~OffscreenContext();
    OffscreenContext(OffscreenContext const&) = delete;
    OffscreenContext& operator=(OffscreenContext const&) = delete;

    bool valid() const;
    /// Why the context could not be made; empty when valid.
    std::string const& error() const { return error_; }

    /// Makes this context current on the calling thread; the first time
    /// any context is made current, GLEW is initialised. False (with
    /// error() set) when that fails.
    bool makeCurrent();

    int width() const { return width_; }
    int height() const { return height_; }

    /// The process-wide context that the GL test fixture uses, made on
    /// first use (256 by 256).
    static OffscreenContext& Default();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    int width_;
    int height_;
};

} // namespace test
} // namespace kyrx

#endif
