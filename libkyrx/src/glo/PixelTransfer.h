#ifndef KYRX_GLO_PIXELTRANSFER_H
#define KYRX_GLO_PIXELTRANSFER_H

// Pixel transfers between rasters and OpenGL: the OpenGL format and type
// of a pixel format, and framebuffer read-back into a raster.

#include "kyrx/glo/Error.h"
#include "kyrx/glo/PushClientAttrib.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/Raster.h"

#include <GL/glew.h>

#include <string>
#include <utility>

namespace kyrx {
namespace glo {

/// The OpenGL pixel format (from the format's name) and component type
/// (from its channel size) of a pixel format of the library; an unknown
/// name gives format 0.
template <class F>
std::pair<unsigned int, unsigned int> PixelFormat()
{
    F const format;
    std::string const name = format.String();
    unsigned int glFormat = 0;
    if (name == "RGB8" || name == "RGB16")
        glFormat = GL_RGB;
    else if (name == "RGBA8" || name == "RGBA16")
        glFormat = GL_RGBA;
    else if (name == "L8" || name == "L16")
        glFormat = GL_LUMINANCE;
    else if (name == "LA8" || name == "LA16")
        glFormat = GL_LUMINANCE_ALPHA;
    unsigned int const type = format.ChannelSize() == 1 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT;
    return std::make_pair(glFormat, type);
}

/// Rasters have no row padding: pixel rows go to and from OpenGL with an
/// alignment of 1 and no row length or skips of their own, and the pixel
/// store state is restored afterwards.
class UnpackTightly {
public:
    UnpackTightly() : guard(GL_CLIENT_PIXEL_STORE_BIT)
    {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
        glPixelStorei(GL_UNPACK_SKIP_IMAGES, 0);
    }

private:
    PushClientAttrib guard;
};

class PackTightly {
public:
    PackTightly() : guard(GL_CLIENT_PIXEL_STORE_BIT)
    {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    }

private:
    PushClientAttrib guard;
};

/// Reads the block of the current read buffer whose lower left corner is at
/// window (x, y) into the raster, which the caller has sized: exactly
/// columns by rows pixels, tightly packed; raster row 0 gets the lowest
/// window row.
template <class F>
void ReadPixels(kyrx::Raster<kyrx::Pixel<F>>& raster, int x, int y)
{
    if (raster.GetColumns() == 0 || raster.GetRows() == 0)
        return;
    std::pair<unsigned int, unsigned int> const formatAndType = PixelFormat<F>();
    PackTightly guard;
    glReadPixels(x, y, static_cast<GLsizei>(raster.GetColumns()), static_cast<GLsizei>(raster.GetRows()),
                 formatAndType.first, formatAndType.second, raster.raw());
    Error();
}

} // namespace glo
} // namespace kyrx

#endif
