/*
 * Wraps one framebuffer object around a stored target. The first Bind creates the name; Attach and
 * CheckStatus then pass the stored target, not the name, to OpenGL, so they act on whatever is
 * bound there. A missing extension entry point throws before it would be called, except in the
 * destructor, which skips the deletion. The Attach overloads without an attachment point pick one
 * and forward to those that take it.
 */
#include "kyrx/glo/Framebuffer.h"

#include "kyrx/glo/Error.h"
#include "kyrx/glo/Exception.h"
#include "kyrx/glo/Renderbuffer.h"
#include "kyrx/glo/Texture.h"

#include <GL/glew.h>

namespace kyrx {
namespace glo {

namespace {
char const* const FramebufferObject = "GL_EXT_framebuffer_object";

void RequireEntry(void const* entryPoint, char const* entry)
{
    Extension::Require(entryPoint, entry, FramebufferObject);
}
} // namespace

Framebuffer::Framebuffer(unsigned target) : Target(target) {}

Framebuffer::~Framebuffer()
{
    if (id != 0) {
        // A destructor must not throw, so a missing entry point is tested for here instead of
        // through RequireEntry.
        if (glDeleteFramebuffersEXT != nullptr)
            glDeleteFramebuffersEXT(1, &id);
        // Object's destructor runs after this one and asserts that the name is 0.
        id = 0;
    }
}

void Framebuffer::Bind()
{
    if (id == 0) {
        Init(FramebufferObject);
        RequireEntry(reinterpret_cast<void const*>(glGenFramebuffersEXT), "glGenFramebuffersEXT");
        glGenFramebuffersEXT(1, &id);
        Error();
        // Name 0 is the window's own framebuffer, so going on with it would send the drawing
        // there.
        if (id == 0)
            throw Exception("Unable to reserve FramebufferObject ID");
    }
    RequireEntry(reinterpret_cast<void const*>(glBindFramebufferEXT), "glBindFramebufferEXT");
    glBindFramebufferEXT(target, id);
    Error();
}

void Framebuffer::Bind(unsigned t)
{
    // The new target is kept: later Attach, CheckStatus and Unbind calls use it too.
    target = t;
    Bind();
}

void Framebuffer::Unbind()
{
    RequireEntry(reinterpret_cast<void const*>(glBindFramebufferEXT), "glBindFramebufferEXT");
    glBindFramebufferEXT(target, 0);
    Error();
}

void Framebuffer::Unbind(unsigned t)
{
    // This also changes the stored target, so a later Bind without an argument binds to t.
    target = t;
    Unbind();
}

bool Framebuffer::IsBound() const
{
    GLint bound = 0;
    // This query is the same as the one for the draw binding, so a framebuffer bound to the read
    // target alone is not seen.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    return static_cast<unsigned>(bound) == id;
}

char const* Framebuffer::StatusMessage(unsigned status)
{
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE_EXT:
        return "";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        return "Framebuffer: Incomplete Attachement";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        return "Framebuffer: Incomplete Missing Attachement";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        return "Framebuffer: Incomplete Draw Buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        return "Framebuffer: Incomplete Read Buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        return "Framebuffer: Unsupported";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE_EXT:
        return "Framebuffer: Incomplete Multisample";
    // Status 0 also ends here; OpenGL returns it when the status call itself fails, for example on
    // a bad target.
    default:
        return "Framebuffer: Undefined";
    }
}

void Framebuffer::CheckStatus() const
{
    RequireEntry(reinterpret_cast<void const*>(glCheckFramebufferStatusEXT),
                 "glCheckFramebufferStatusEXT");
    GLenum const status = glCheckFramebufferStatusEXT(target);
    if (status != GL_FRAMEBUFFER_COMPLETE_EXT)
        throw Exception(StatusMessage(status));
}

void Framebuffer::Attach(unsigned attachment, Texture const& texture, int level, int z)
{
    unsigned const textureTarget = texture.GetTarget();
    // A cube face goes through the 2-D call, but textureTarget still names the face, which tells
    // OpenGL which of the six to attach.
    switch (IsCubeMapFace(textureTarget) ? GL_TEXTURE_2D : textureTarget) {
    case GL_TEXTURE_1D:
        RequireEntry(reinterpret_cast<void const*>(glFramebufferTexture1DEXT), "glFramebufferTexture1DEXT");
        glFramebufferTexture1DEXT(target, attachment, textureTarget, texture.GetId(), level);
        break;
    case GL_TEXTURE_2D:
        RequireEntry(reinterpret_cast<void const*>(glFramebufferTexture2DEXT), "glFramebufferTexture2DEXT");
        glFramebufferTexture2DEXT(target, attachment, textureTarget, texture.GetId(), level);
        break;
    case GL_TEXTURE_3D:
        RequireEntry(reinterpret_cast<void const*>(glFramebufferTexture3DEXT), "glFramebufferTexture3DEXT");
        // Only a 3-D texture has layers to choose from, so z is used here and ignored by the other
        // cases.
        glFramebufferTexture3DEXT(target, attachment, textureTarget, texture.GetId(), level, z);
        break;
    default:
        throw Exception("Unsupported texture target");
    }
    Error();
}

void Framebuffer::Attach(Texture const& texture, int level, int z)
{
    Attach(GL_COLOR_ATTACHMENT0_EXT, texture, level, z);
}

void Framebuffer::Attach(unsigned attachment, Renderbuffer const& renderbuffer)
{
    RequireEntry(reinterpret_cast<void const*>(glFramebufferRenderbufferEXT),
                 "glFramebufferRenderbufferEXT");
    glFramebufferRenderbufferEXT(target, attachment, renderbuffer.GetTarget(), renderbuffer.GetId());
    Error();
}

void Framebuffer::Attach(Renderbuffer const& renderbuffer)
{
    switch (renderbuffer.GetInternalFormat()) {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH_COMPONENT32:
        Attach(GL_DEPTH_ATTACHMENT_EXT, renderbuffer);
        break;
    case GL_DEPTH_STENCIL_EXT:
    case GL_DEPTH24_STENCIL8_EXT:
        // One packed renderbuffer holds both depth and stencil, so the same name is attached at
        // two points.
        Attach(GL_DEPTH_ATTACHMENT_EXT, renderbuffer);
        Attach(GL_STENCIL_ATTACHMENT_EXT, renderbuffer);
        break;
    case GL_STENCIL_INDEX1_EXT:
    case GL_STENCIL_INDEX4_EXT:
    case GL_STENCIL_INDEX8_EXT:
    case GL_STENCIL_INDEX16_EXT:
        Attach(GL_STENCIL_ATTACHMENT_EXT, renderbuffer);
        break;
    // Any format not listed above counts as colour, so a further depth or stencil format needs a
    // case of its own.
    default:
        Attach(GL_COLOR_ATTACHMENT0_EXT, renderbuffer);
        break;
    }
}

} // namespace glo
} // namespace kyrx
