#ifndef KYRX_IMAGE_PNG_HANDLE_H
#define KYRX_IMAGE_PNG_HANDLE_H

#include "kyrx/image/CodecErrors.h"
#include "kyrx/image/CodecFile.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>

#include <png.h>

namespace kyrx {
namespace image {

/// libpng structures and the open file of one reading or writing call.
/// Libpng's fatal errors come back through the sink as a failed call (see
/// CodecErrors.h); the destructor frees the structures, then closes the file.
class PNG_Handle {
public:
    PNG_Handle(PNG_Handle const&) = delete;
    PNG_Handle& operator=(PNG_Handle const&) = delete;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t bitDepth = 0;
    std::int32_t colorType = 0;

protected:
    PNG_Handle(boost::filesystem::path const& path, bool writing);
    ~PNG_Handle();

    /// The libpng message of the last fatal error.
    std::string ErrorMessage() const { return sink_.message; }

    boost::filesystem::path path_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_infop endInfo_ = nullptr;
    FilePtr file_;
    PngErrorSink sink_;

private:
    bool writing_;
};

} // namespace image
} // namespace kyrx

#endif
