#include "kyrx/image/JPEG_ReadContext.h"

#include "kyrx/Exception.h"
#include "kyrx/image/PictureSizeLimit.h"

#include <cstring>
#include <limits>

namespace kyrx {
namespace image {

JPEG_ReadContext::JPEG_ReadContext(boost::filesystem::path const& path, bool start)
    : path_(path)
{
    std::memset(&info, 0, sizeof info);
    file_ = OpenForReading(path);
    info.err = InstallJpegErrors(errors_);
    if (!Open()) {
        std::string message = errors_.message;
        jpeg_destroy_decompress(&info);
        throw Exception(CodecMessage("Error reading header: ", path_, message));
    }
    if (!start)
        return;
    try {
        Start();
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        jpeg_destroy_decompress(&info);
        throw;
    }
}

void JPEG_ReadContext::Start(J_COLOR_SPACE space)
{
    if (started_)
        return;
    if (space != JCS_UNKNOWN && !Recalculate(space))
        throw Exception(CodecMessage("Error reading header: ", path_, errors_.message));
    RequireFits();
    if (!Begin())
        throw Exception(CodecMessage("Error reading image data: ", path_, errors_.message));
}

JPEG_ReadContext::~JPEG_ReadContext()
{
    if (started_ && info.output_scanline == info.output_height)
        Finish();
    if (created_)
        jpeg_destroy_decompress(&info);
}

void JPEG_ReadContext::RequireFits()
{
    // With Huffman coding every block of 8 x 8 samples of every component
    // takes at least one bit; arithmetic coding has no such bound.
    std::uint64_t leastBytes = 0;
    if (!info.arith_code) {
        std::uint64_t blocks = 0;
        for (int i = 0; i < info.num_components; ++i)
            blocks += std::uint64_t(info.comp_info[i].width_in_blocks) * info.comp_info[i].height_in_blocks;
        leastBytes = blocks / 8;
    }
    PictureSizeLimit::Require(path_, info.output_width, info.output_height, unsigned(info.output_components),
                              leastBytes);
    // The decoder's own buffers (all coefficients of a progressive file) stay
    // within the limit too: past it, decompression fails instead.
    const std::uint64_t limit = PictureSizeLimit::Get();
    const std::uint64_t largest = std::uint64_t(std::numeric_limits<long>::max());
    info.mem->max_memory_to_use = long(limit < largest ? limit : largest);
}

// These hold no object with a destructor: libjpeg may jump back to setjmp.
bool JPEG_ReadContext::Open()
{
    if (setjmp(errors_.jump))
        return false;
    jpeg_create_decompress(&info);
    created_ = true;
    jpeg_stdio_src(&info, file_.get());
    jpeg_read_header(&info, TRUE);
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool JPEG_ReadContext::Recalculate(J_COLOR_SPACE space)
{
    if (setjmp(errors_.jump))
        return false;
    info.out_color_space = space;
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool JPEG_ReadContext::Begin()
{
    if (setjmp(errors_.jump))
        return false;
    jpeg_start_decompress(&info);
    started_ = true;
    return true;
}

bool JPEG_ReadContext::Read(JSAMPROW* rows, PagePrefetch* ahead, LinesDone const* done, void const* pixels)
{
    if (setjmp(errors_.jump))
        return false;
    while (info.output_scanline < info.output_height && !errors_.prematureEnd) {
        if (jpeg_read_scanlines(&info, rows + info.output_scanline, 1) != 1)
            break;
        if (ahead)
            ahead->Reached(rows[info.output_scanline - 1]);
        if (done && !errors_.prematureEnd)
            (*done)(pixels, info.output_scanline);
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

void JPEG_ReadContext::ReadLines(JSAMPROW* rows, PagePrefetch* ahead, LinesDone const* done, void const* pixels)
{
    if (!Read(rows, ahead, done, pixels))
        throw Exception(CodecMessage("Error reading image data: ", path_, errors_.message));
    if (errors_.prematureEnd)
        throw Exception(CodecMessage("Error reading image data: ", path_, errors_.ending));
    if (info.output_scanline != info.output_height)
        throw Exception(CodecMessage("Error reading image data: ", path_, "Premature end of JPEG file"));
}

} // namespace image
} // namespace kyrx
