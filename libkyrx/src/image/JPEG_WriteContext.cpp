/*
 * Compresses rows of samples into a JPEG through libjpeg, into a file opened here or a stream the
 * caller supplies. The constructors zero the libjpeg struct and install the error manager; Write
 * then runs Encode, which makes the libjpeg calls from create to finish, and turns its false
 * return into an exception. The flags created_, ownsFile_ and done_ record how far this got, and
 * the destructor acts on them.
 */
#include "kyrx/image/JPEG_WriteContext.h"

#include "kyrx/Exception.h"

#include <cstring>
#include <string>

namespace kyrx {
namespace image {

JPEG_WriteContext::JPEG_WriteContext(boost::filesystem::path const& path, std::uint32_t width,
                                     std::uint32_t height)
    : path_(path), width_(width), height_(height)
{
    std::memset(&info, 0, sizeof info);
    file_ = OpenForWriting(path);
    stream_ = file_.get();
    ownsFile_ = true;
    info.err = InstallJpegErrors(errors_);
}

JPEG_WriteContext::JPEG_WriteContext(std::FILE* stream, std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), stream_(stream)
{
    std::memset(&info, 0, sizeof info);
    info.err = InstallJpegErrors(errors_);
}

JPEG_WriteContext::~JPEG_WriteContext()
{
    if (created_)
        jpeg_destroy_compress(&info);
    // Unless the picture was written whole, the file it was to replace is
    // left as it was.
    if (!done_ && ownsFile_)
        file_.reset();
}

// Holds no object with a destructor: libjpeg may jump back to the setjmp.
bool JPEG_WriteContext::Encode(int components, J_COLOR_SPACE space, JSAMPROW* rows, int quality)
{
    if (setjmp(errors_.jump))
        return false;
    jpeg_create_compress(&info);
    // Set only once the create call has returned, so the destructor does not destroy a struct
    // whose creation failed.
    created_ = true;
    jpeg_stdio_dest(&info, stream_);
    info.image_width = width_;
    info.image_height = height_;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    // This has to follow jpeg_set_defaults, which would otherwise put the default tables back.
    if (quality != kDefaultQuality)
        jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg advances next_scanline itself: with three rows the loop passes rows[0], rows[1] and
    // rows[2], then ends.
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, rows + info.next_scanline, 1);
    jpeg_finish_compress(&info);
    return true;
}

void JPEG_WriteContext::Write(int components, J_COLOR_SPACE space, JSAMPROW* rows, int quality)
{
    if (!Encode(components, space, rows, quality))
        throw Exception(ownsFile_ ? CodecMessage("Error writing image data: ", path_, errors_.message)
                              : std::string(errors_.message));
    std::string failure;
    if (ownsFile_ && !CloseWritten(file_, failure))
        throw Exception(CodecMessage("Error writing image data: ", path_, failure));
    done_ = true;
}

} // namespace image
} // namespace kyrx
