#ifndef KYRX_IMAGE_JPEG_WRITECONTEXT_H
#define KYRX_IMAGE_JPEG_WRITECONTEXT_H

#include "kyrx/image/CodecErrors.h"
#include "kyrx/image/CodecFile.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kyrx {
namespace image {

/// One encoding into a JPEG file with the library's default settings, or
/// with those and a quality of its own.
class JPEG_WriteContext {
public:
    /// The quality that leaves the default settings as they are.
    static const int kDefaultQuality = -1;

    /// Opens the file (OpenForWriting); unless Write completes, the file at
    /// the path is left as it was.
    JPEG_WriteContext(boost::filesystem::path const& path, std::uint32_t width, std::uint32_t height);
    /// Encodes into a stream that the caller opened; it stays open, and
    /// what a failure leaves in it is the caller's to remove.
    JPEG_WriteContext(std::FILE* stream, std::uint32_t width, std::uint32_t height);
    ~JPEG_WriteContext();
    JPEG_WriteContext(JPEG_WriteContext const&) = delete;
    JPEG_WriteContext& operator=(JPEG_WriteContext const&) = delete;

    jpeg_compress_struct info;

    /// Encodes with `components` samples per pixel (1 grey, 3 RGB), the
    /// file's top line from rows[0], then closes the file it created. A
    /// quality from 0 to 100 replaces the default one, with tables that
    /// baseline decoders take. Throws on failure: "Error writing image data:
    /// <path>: <libjpeg's message>", or for a stream libjpeg's message alone.
    void Write(int components, J_COLOR_SPACE space, JSAMPROW* rows, int quality = kDefaultQuality);

    /// Writes the pixels of a grey (L8) or colour (RGB8) raster, its last
    /// row as the file's top line.
    template <class P>
    void Write(Raster<P> const& raster, J_COLOR_SPACE space, int quality = kDefaultQuality)
    {
        std::vector<JSAMPROW> lines = FileOrderRows(raster);
        Write(int(sizeof(P)), space, lines.data(), quality);
    }

private:
    bool Encode(int components, J_COLOR_SPACE space, JSAMPROW* rows, int quality);

    boost::filesystem::path path_;
    std::uint32_t width_;
    std::uint32_t height_;
    JpegErrorManager errors_;
    FilePtr file_;
    std::FILE* stream_ = nullptr;
    bool created_ = false;
    bool ownsFile_ = false;
    bool done_ = false;
};

} // namespace image
} // namespace kyrx

#endif
