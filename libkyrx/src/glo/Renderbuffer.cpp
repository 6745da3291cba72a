/*
 * Wraps one renderbuffer whose name the first Bind creates. Storage then allocates memory in the
 * stored internal format for whatever is bound to the stored target, so Bind has to come first.
 * Missing extension entry points throw through Require, except in the destructor, which must not
 * throw and tests for null itself.
 */
#include "kyrx/glo/Renderbuffer.h"

#include "kyrx/glo/Error.h"
#include "kyrx/glo/Exception.h"

#include <GL/glew.h>

namespace kyrx {
namespace glo {

namespace {
char const* const FramebufferObject = "GL_EXT_framebuffer_object";
}

Renderbuffer::Renderbuffer(unsigned format) : Target(GL_RENDERBUFFER_EXT), InternalFormat(format) {}

Renderbuffer::~Renderbuffer()
{
    if (id != 0) {
        if (glDeleteRenderbuffersEXT != nullptr)
            glDeleteRenderbuffersEXT(1, &id);
        // Object's destructor asserts that the name is 0.
        id = 0;
    }
}

void Renderbuffer::Bind()
{
    Init(FramebufferObject);
    if (id == 0) {
        Require(reinterpret_cast<void const*>(glGenRenderbuffersEXT), "glGenRenderbuffersEXT",
                FramebufferObject);
        glGenRenderbuffersEXT(1, &id);
        Error();
        // Binding name 0 would unbind instead, leaving Storage nothing to allocate for.
        if (id == 0)
            throw Exception("Problem generating Renderbuffer id");
    }
    Require(reinterpret_cast<void const*>(glBindRenderbufferEXT), "glBindRenderbufferEXT",
            FramebufferObject);
    glBindRenderbufferEXT(target, id);
    Error();
}

void Renderbuffer::Bind(unsigned t)
{
    target = t;
    Bind();
}

void Renderbuffer::Unbind()
{
    Require(reinterpret_cast<void const*>(glBindRenderbufferEXT), "glBindRenderbufferEXT",
            FramebufferObject);
    glBindRenderbufferEXT(target, 0);
    Error();
}

void Renderbuffer::Unbind(unsigned t)
{
    target = t;
    Unbind();
}

void Renderbuffer::Storage(int width, int height)
{
    Require(reinterpret_cast<void const*>(glRenderbufferStorageEXT), "glRenderbufferStorageEXT",
            FramebufferObject);
    // A repeated call replaces the storage and loses its contents. A size above GetMaxSize raises
    // an OpenGL error, which does not throw here.
    glRenderbufferStorageEXT(target, internalFormat, width, height);
    Error();
}

void Renderbuffer::Storage(int samples, int width, int height)
{
    Init("GL_EXT_framebuffer_multisample");
    Init("GL_EXT_framebuffer_blit");
    if (glRenderbufferStorageMultisample != nullptr) {
        // OpenGL treats samples as a minimum and may allocate more; 0 gives single-sampled
        // storage.
        glRenderbufferStorageMultisample(target, samples, internalFormat, width, height);
    } else {
        // The core function is already known to be missing, so this throws only when both are.
        Require(reinterpret_cast<void const*>(glRenderbufferStorageMultisampleEXT),
                "glRenderbufferStorageMultisample", "GL_EXT_framebuffer_multisample");
        glRenderbufferStorageMultisampleEXT(target, samples, internalFormat, width, height);
    }
    Error();
}

int Renderbuffer::GetMaxSize()
{
    // The start value is what the caller gets if the query fails, since OpenGL then leaves the
    // variable untouched.
    GLint size = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &size);
    return static_cast<int>(size);
}

} // namespace glo
} // namespace kyrx
