#include "image/JPEG_ReadContext.h"

#include "Exception.h"

#include <cstring>

namespace kyrx {
namespace image {

JPEG_ReadContext::JPEG_ReadContext(boost::filesystem::path const& path, bool start)
    : path_(path)
{
    std::memset(&info, 0, sizeof info);
    file_ = OpenForReading(path);
    info.err = InstallJpegErrors(errors_);
    if (!Open(start)) {
        std::string message = errors_.message;
        jpeg_destroy_decompress(&info);
        throw Exception(CodecMessage("Error reading header: ", path_, message));
    }
}

JPEG_ReadContext::~JPEG_ReadContext()
{
    if (started_ && info.output_scanline == info.output_height)
        Finish();
    if (created_)
        jpeg_destroy_decompress(&info);
}

// These hold no object with a destructor: libjpeg may jump back to setjmp.
bool JPEG_ReadContext::Open(bool start)
{
    if (setjmp(errors_.jump))
        return false;
    jpeg_create_decompress(&info);
    created_ = true;
    jpeg_stdio_src(&info, file_.get());
    jpeg_read_header(&info, TRUE);
    jpeg_calc_output_dimensions(&info);
    if (start) {
        jpeg_start_decompress(&info);
        started_ = true;
    }
    return true;
}

bool JPEG_ReadContext::Read(JSAMPROW* rows)
{
    if (setjmp(errors_.jump))
        return false;
    while (info.output_scanline < info.output_height && !errors_.prematureEnd) {
        if (jpeg_read_scanlines(&info, rows + info.output_scanline, 1) != 1)
            break;
    }
    return true;
}

bool JPEG_ReadContext::Finish()
{
    if (setjmp(errors_.jump))
        return false;
    jpeg_finish_decompress(&info);
    return true;
}

void JPEG_ReadContext::ReadLines(JSAMPROW* rows)
{
    if (!Read(rows))
        throw Exception(CodecMessage("Error reading image data: ", path_, errors_.message));
    if (errors_.prematureEnd || info.output_scanline != info.output_height)
        throw Exception(CodecMessage("Error reading image data: ", path_,
                                     "Premature end of JPEG file"));
}

} // namespace image
} // namespace kyrx
