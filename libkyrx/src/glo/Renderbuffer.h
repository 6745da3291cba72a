#ifndef KYRX_GLO_RENDERBUFFER_H
#define KYRX_GLO_RENDERBUFFER_H

#include "kyrx/glo/Extension.h"
#include "kyrx/glo/InternalFormat.h"
#include "kyrx/glo/Object.h"
#include "kyrx/glo/Target.h"

namespace kyrx {
namespace glo {

/// An OpenGL renderbuffer (EXT_framebuffer_object) of one internal format.
/// It gets its name on the first Bind; Storage acts on the bound
/// renderbuffer, so callers Bind first.
class Renderbuffer : public Target, public InternalFormat, public Object, public Extension {
public:
    explicit Renderbuffer(unsigned internalFormat);
    Renderbuffer(Renderbuffer&& other) noexcept = default;
    ~Renderbuffer();

    void Bind();
    void Bind(unsigned target);
    void Unbind();
    void Unbind(unsigned target);

    void Storage(int width, int height);
    /// Multisampled storage (falls back to the extension's entry point where
    /// the core one is missing).
    void Storage(int samples, int width, int height);

    /// GL_MAX_RENDERBUFFER_SIZE_EXT.
    static int GetMaxSize();

    static Renderbuffer CreateDepthBuffer(unsigned internalFormat) { return Renderbuffer(internalFormat); }
    static Renderbuffer CreateStencilBuffer(unsigned internalFormat) { return Renderbuffer(internalFormat); }
};

} // namespace glo
} // namespace kyrx

#endif
