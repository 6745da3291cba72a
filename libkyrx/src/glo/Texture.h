#ifndef KYRX_GLO_TEXTURE_H
#define KYRX_GLO_TEXTURE_H

#include "kyrx/glo/InternalFormat.h"
#include "kyrx/glo/Object.h"
#include "kyrx/glo/PixelTransfer.h"
#include "kyrx/glo/Target.h"

#include <vector>

namespace kyrx {
namespace glo {

/// An OpenGL texture. It gets its name on the first Bind; Image, SubImage
/// and Parameter act on the texture bound to the stored target, so callers
/// Bind first. Bind and Unbind with a target change the stored target.
class Texture : public Target, public InternalFormat, public Object {
public:
    Texture(unsigned target, unsigned internalFormat);
    Texture(Texture&& other) noexcept = default;
    ~Texture();

    void Bind();
    void Bind(unsigned target);
    void Unbind();
    void Unbind(unsigned target);

    /// The image call of the stored target (1-D, 2-D and cube faces, 3-D);
    /// any other target throws "Unsupported texture target". The internal
    /// format is stored first in any case.
    void Image(int level, int internalFormat, int width, int height, int depth, int border,
               unsigned format, unsigned type, void const* data);
    /// Allocates level 0 in the stored internal format, without data.
    void Image(int width, int height, int depth, unsigned format, unsigned type);

    /// Uploads an L8, LA8, RGB8 or RGBA8 raster; raster row 0 becomes
    /// texture row 0. No mipmaps are built.
    template <class F>
    void Image(kyrx::Raster<kyrx::Pixel<F>> const& raster, int level = 0)
    {
        std::pair<unsigned, unsigned> const formatAndType = PixelFormat<F>();
        UnpackTightly guard;
        Image(level, static_cast<int>(internalFormat), static_cast<int>(raster.GetColumns()),
              static_cast<int>(raster.GetRows()), 0, 0, formatAndType.first, formatAndType.second,
              raster.raw());
    }

    /// The sub-image call of the stored target.
    void SubImage(int level, int x, int y, int z, int width, int height, int depth,
                  unsigned format, unsigned type, void const* data);

    /// Replaces the block at (x, y) by an RGB8 or RGBA8 raster.
    template <class F>
    void SubImage(kyrx::Raster<kyrx::Pixel<F>> const& raster, int level, int x, int y)
    {
        std::pair<unsigned, unsigned> const formatAndType = PixelFormat<F>();
        UnpackTightly guard;
        SubImage(level, x, y, 0, static_cast<int>(raster.GetColumns()),
                 static_cast<int>(raster.GetRows()), 0, formatAndType.first, formatAndType.second,
                 raster.raw());
    }

    void Parameter(unsigned parameter, int value);
    void Parameter(unsigned parameter, float value);
    /// Vector parameters must hold as many values as the parameter takes
    /// (four for GL_TEXTURE_BORDER_COLOR, else one); fewer throw.
    void Parameter(unsigned parameter, std::vector<int> const& values);
    void Parameter(unsigned parameter, std::vector<float> const& values);

    void WrapS(int mode);
    void WrapT(int mode);
    void MagFilter(int filter);
    void MinFilter(int filter);
};

} // namespace glo
} // namespace kyrx

#endif
