#ifndef KYRX_GLO_FRAMEBUFFER_H
#define KYRX_GLO_FRAMEBUFFER_H

#include "kyrx/glo/Extension.h"
#include "kyrx/glo/Object.h"
#include "kyrx/glo/Target.h"

namespace kyrx {
namespace glo {

class Renderbuffer;
class Texture;

/// An OpenGL framebuffer object (EXT_framebuffer_object), bound to
/// GL_FRAMEBUFFER_EXT or to the read or draw target. It gets its name on
/// the first Bind; CheckStatus and Attach act on the framebuffer bound to
/// the stored target, so callers Bind first.
///
/// Off-screen drawing: Bind; Bind a colour renderbuffer (GL_RGBA8), give
/// it Storage and Attach it; the same for a depth (GL_DEPTH_COMPONENT32)
/// or depth-stencil renderbuffer; CheckStatus; draw; read back; Unbind.
class Framebuffer : public Target, public Extension, public Object {
public:
    explicit Framebuffer(unsigned target);
    Framebuffer(Framebuffer&& other) noexcept = default;
    ~Framebuffer();

    void Bind();
    void Bind(unsigned target);
    /// Binds the window's own framebuffer to the target again.
    void Unbind();
    void Unbind(unsigned target);

    /// True when GL_FRAMEBUFFER_BINDING_EXT is this framebuffer.
    bool IsBound() const;

    /// Returns when complete; otherwise throws "Framebuffer: ..." naming
    /// the status. The framebuffer stays bound.
    void CheckStatus() const;

    /// Attaches a level (and, for 3-D textures, the layer z) of a 1-D,
    /// 2-D, cube-face or 3-D texture; other targets throw "Unsupported
    /// texture target".
    void Attach(unsigned attachment, Texture const& texture, int level = 0, int z = 0);
    void Attach(Texture const& texture, int level = 0, int z = 0);
    void Attach(unsigned attachment, Renderbuffer const& renderbuffer);
    /// The attachment follows the renderbuffer's internal format: depth,
    /// stencil, both (depth-stencil formats), else colour attachment 0.
    void Attach(Renderbuffer const& renderbuffer);

    /// The message CheckStatus throws for a status; empty for a complete one.
    static char const* StatusMessage(unsigned status);
};

} // namespace glo
} // namespace kyrx

#endif
