#ifndef KYRX_IMAGE_JPEG_WRITECONTEXT_H
#define KYRX_IMAGE_JPEG_WRITECONTEXT_H

#include "image/CodecErrors.h"
#include "image/CodecFile.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>

namespace kyrx {
namespace image {

/// One encoding into a new JPEG file with the library's default settings.
/// Unless Write completed, the destructor removes the file it created.
class JPEG_WriteContext {
public:
    JPEG_WriteContext(boost::filesystem::path const& path, std::uint32_t width, std::uint32_t height);
    ~JPEG_WriteContext();
    JPEG_WriteContext(JPEG_WriteContext const&) = delete;
    JPEG_WriteContext& operator=(JPEG_WriteContext const&) = delete;

    jpeg_compress_struct info;

    /// Encodes with `components` samples per pixel (1 grey, 3 RGB), the
    /// file's top line from rows[0], then closes the file; throws on failure.
    void Write(int components, J_COLOR_SPACE space, JSAMPROW* rows);

private:
    bool Encode(int components, J_COLOR_SPACE space, JSAMPROW* rows);

    boost::filesystem::path path_;
    std::uint32_t width_;
    std::uint32_t height_;
    JpegErrorManager errors_;
    FilePtr file_;
    bool created_ = false;
    bool done_ = false;
};

} // namespace image
} // namespace kyrx

#endif
