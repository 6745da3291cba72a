/*
 * Creates, binds, fills and configures OpenGL textures. Bind generates the name on first use and
 * binds it to the stored target; the image and parameter calls then act on whatever texture is
 * bound to that target, never on the stored id. The stored target also selects the 1-D, 2-D or 3-D
 * image call. Calls that bind, fill or configure end in Error().
 */
#include "kyrx/glo/Texture.h"

#include "kyrx/glo/Error.h"
#include "kyrx/glo/Exception.h"
#include "kyrx/glo/Extension.h"

#include <GL/glew.h>

namespace kyrx {
namespace glo {

namespace {

enum class Dimensions { One,
                        Two,
                        Three,
                        None };

// GL_TEXTURE_CUBE_MAP itself ends in None, because its images are given face by face; the six
// faces and the cube proxy count as 2-D.
Dimensions DimensionsOf(unsigned target)
{
    if (IsCubeMapFace(target))
        return Dimensions::Two;
    switch (target) {
    case GL_TEXTURE_1D:
    case GL_PROXY_TEXTURE_1D:
        return Dimensions::One;
    case GL_TEXTURE_2D:
    case GL_PROXY_TEXTURE_2D:
    case GL_PROXY_TEXTURE_CUBE_MAP:
        return Dimensions::Two;
    case GL_TEXTURE_3D:
    case GL_PROXY_TEXTURE_3D:
        return Dimensions::Three;
    default:
        return Dimensions::None;
    }
}

} // namespace

Texture::Texture(unsigned target, unsigned internalFormat)
    : Target(target), InternalFormat(internalFormat)
{
}

Texture::~Texture()
{
    // An id of 0 stands for no name, as before the first Bind. Deleting a name needs a current
    // OpenGL context.
    if (id != 0) {
        glDeleteTextures(1, &id);
        id = 0;
    }
}

void Texture::Bind()
{
    Bind(target);
}

void Texture::Bind(unsigned t)
{
    // Stored before anything can throw, so the target stays changed even when no name could be
    // generated.
    target = t;
    if (id == 0) {
        glGenTextures(1, &id);
        Error();
        if (id == 0)
            throw Exception("Problem generating texture id");
    }
    // The first bind of a name fixes its kind in OpenGL, so a 2-D texture cannot later be bound as
    // a 3-D one.
    glBindTexture(target, id);
    Error();
}

void Texture::Unbind()
{
    Unbind(target);
}

void Texture::Unbind(unsigned t)
{
    target = t;
    // Binding 0 releases whatever texture is bound to this target, even if it is another one.
    glBindTexture(target, 0);
    Error();
}

void Texture::Image(int level, int format, int width, int height, int depth, int border,
                    unsigned pixelFormat, unsigned type, void const* data)
{
    internalFormat = static_cast<unsigned>(format);
    switch (DimensionsOf(target)) {
    case Dimensions::One:
        glTexImage1D(target, level, format, width, border, pixelFormat, type, data);
        break;
    case Dimensions::Two:
        glTexImage2D(target, level, format, width, height, border, pixelFormat, type, data);
        break;
    case Dimensions::Three:
        // GLEW loads this entry point at run time and its pointer may be null, so it is checked
        // before the call. The 1-D and 2-D calls belong to OpenGL 1.1 and need no check.
        Extension::Require(reinterpret_cast<void const*>(glTexImage3D), "glTexImage3D", "OpenGL 1.2");
        glTexImage3D(target, level, format, width, height, depth, border, pixelFormat, type, data);
        break;
    case Dimensions::None:
        throw Exception("Unsupported texture target");
    }
    Error();
}

void Texture::Image(int width, int height, int depth, unsigned pixelFormat, unsigned type)
{
    // Sizes beyond the dimensions of the target are ignored, so a 2-D caller can pass a depth of
    // 0.
    Image(0, static_cast<int>(internalFormat), width, height, depth, 0, pixelFormat, type, nullptr);
}

void Texture::SubImage(int level, int x, int y, int z, int width, int height, int depth,
                       unsigned pixelFormat, unsigned type, void const* data)
{
    switch (DimensionsOf(target)) {
    case Dimensions::One:
        glTexSubImage1D(target, level, x, width, pixelFormat, type, data);
        break;
    case Dimensions::Two:
        glTexSubImage2D(target, level, x, y, width, height, pixelFormat, type, data);
        break;
    case Dimensions::Three:
        Extension::Require(reinterpret_cast<void const*>(glTexSubImage3D), "glTexSubImage3D",
                           "OpenGL 1.2");
        glTexSubImage3D(target, level, x, y, z, width, height, depth, pixelFormat, type, data);
        break;
    case Dimensions::None:
        throw Exception("Unsupported texture target");
    }
    Error();
}

void Texture::Parameter(unsigned parameter, int value)
{
    glTexParameteri(target, parameter, value);
    Error();
}

void Texture::Parameter(unsigned parameter, float value)
{
    glTexParameterf(target, parameter, value);
    Error();
}

namespace {

void CheckValueCount(unsigned parameter, std::size_t count)
{
    // OpenGL gets a bare pointer and reads four values for a border colour: three throw here,
    // while four or five pass. An empty vector throws for every parameter.
    std::size_t const needed = parameter == GL_TEXTURE_BORDER_COLOR ? 4 : 1;
    if (count < needed)
        throw Exception("Too few values for texture parameter");
}

} // namespace

void Texture::Parameter(unsigned parameter, std::vector<int> const& values)
{
    CheckValueCount(parameter, values.size());
    glTexParameteriv(target, parameter, values.data());
    Error();
}

void Texture::Parameter(unsigned parameter, std::vector<float> const& values)
{
    CheckValueCount(parameter, values.size());
    glTexParameterfv(target, parameter, values.data());
    Error();
}

void Texture::WrapS(int mode)
{
    Parameter(GL_TEXTURE_WRAP_S, mode);
}

void Texture::WrapT(int mode)
{
    Parameter(GL_TEXTURE_WRAP_T, mode);
}

void Texture::MagFilter(int filter)
{
    Parameter(GL_TEXTURE_MAG_FILTER, filter);
}

void Texture::MinFilter(int filter)
{
    Parameter(GL_TEXTURE_MIN_FILTER, filter);
}

} // namespace glo
} // namespace kyrx
