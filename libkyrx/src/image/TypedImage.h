#ifndef KYRX_IMAGE_TYPEDIMAGE_H
#define KYRX_IMAGE_TYPEDIMAGE_H

#include "kyrx/image/ImageFile.h"
#include "kyrx/image/Info.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

namespace kyrx {

/// A cheap, shareable handle to a raster: copies share one raster, which
/// lives as long as any holder. An empty image holds no raster.
template <class P>
class TypedImage {
public:
    typedef P PixelType;
    typedef kyrx::Raster<P> RasterType;

    TypedImage() {}

    /// Shares the given raster.
    explicit TypedImage(boost::shared_ptr<RasterType> const& raster) : raster_(raster) {}

    /// A new raster: a copy of one of the same format, else a conversion.
    template <class Q>
    explicit TypedImage(kyrx::Raster<Q> const& raster)
        : raster_(boost::make_shared<RasterType>(raster))
    {
    }

    /// Replaces the held raster by the picture in the file, converted to this
    /// image's pixels. On failure the exception passes on and the image is
    /// left as it was; other holders of the old raster keep it.
    void Load(boost::filesystem::path const& path) { *this = image::load<TypedImage>(path); }

    /// Writes the picture to the file (kind by extension), replacing it.
    void Save(boost::filesystem::path const& path) const { image::save(*this, path); }

    /// The file's size and layout, without loading it; independent of this
    /// image's content.
    image::Info GetInfo(boost::filesystem::path const& path) const { return image::info(path); }

    /// The held raster; the image must not be empty.
    RasterType& GetRaster() { return *raster_; }
    RasterType const& GetRaster() const { return *raster_; }
    operator RasterType const&() const { return *raster_; }

    /// The held raster's bytes; the image must not be empty.
    void const* raw() const { return raster_->raw(); }

    explicit operator bool() const { return static_cast<bool>(raster_); }

private:
    boost::shared_ptr<RasterType> raster_;
};

} // namespace kyrx

#endif
