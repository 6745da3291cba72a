#include "kyrx/image/JPEG_ReadContext.h"

#include "kyrx/Exception.h"
#include "kyrx/SizeLimit.h"
#include "kyrx/image/PictureSizeLimit.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace kyrx {
namespace image {

namespace {

SizeLimit& scanLimit()
{
    static SizeLimit limit(500);
    return limit;
}

// Called by the decoder as it goes, a scan's header read before the scan
// is decoded: past the limit the decoding ends.
void CountScans(j_common_ptr codec)
{
    if (!codec->is_decompressor)
        return;
    const std::uint64_t scans = std::uint64_t(reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number);
    const std::uint64_t limit = scanLimit().Get();
    if (scans <= limit)
        return;
    char text[JMSG_LENGTH_MAX];
    std::snprintf(text, sizeof text, "more than %llu scans, the limit of a progressive JPEG",
                  static_cast<unsigned long long>(limit));
    JpegFail(codec, text);
}

} // namespace


void JPEG_ReadContext::SetScanLimit(unsigned scans) { scanLimit().Set(scans); }

unsigned JPEG_ReadContext::DefaultScanLimit() { return unsigned(scanLimit().Default()); }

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
    std::memset(&progress_, 0, sizeof progress_);
    progress_.progress_monitor = CountScans;
    info.progress = &progress_;
    jpeg_stdio_src(&info, file_.get());
    // The EXIF segment, for the orientation of photos.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&info, TRUE);
    jpeg_calc_output_dimensions(&info);
    return true;
}

unsigned JPEG_ReadContext::Orientation() const
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 || std::memcmp(m->data, "Exif\0\0", 6) != 0)
            continue;
        // A TIFF structure: its byte order, 42, the offset of its first
        // directory; there, the count of entries of 12 bytes each (tag,
        // type, count, value).
        const JOCTET* tiff = m->data + 6;
        const std::size_t size = m->data_length - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
            return 1;
        auto u16 = [&](std::size_t at) -> unsigned {
            return little ? unsigned(tiff[at]) | unsigned(tiff[at + 1]) << 8 : unsigned(tiff[at]) << 8 | tiff[at + 1];
        };
        auto u32 = [&](std::size_t at) -> std::size_t {
            return little ? std::size_t(u16(at)) | std::size_t(u16(at + 2)) << 16
                          : std::size_t(u16(at)) << 16 | std::size_t(u16(at + 2));
        };
        if (u16(2) != 42)
            return 1;
        const std::size_t first = u32(4);
        if (first + 2 > size)
            return 1;
        const unsigned entries = u16(first);
        for (unsigned e = 0; e < entries; ++e) {
            const std::size_t at = first + 2 + std::size_t(e) * 12;
            if (at + 12 > size)
                return 1;
            // Orientation: one SHORT.
            if (u16(at) == 0x0112 && u16(at + 2) == 3 && u32(at + 4) == 1) {
                const unsigned value = u16(at + 8);
                return value >= 1 && value <= 8 ? value : 1;
            }
        }
        return 1;
    }
    return 1;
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

bool JPEG_ReadContext::Read(JSAMPROW* rows, LinesDone const* done, void const* pixels)
{
    if (setjmp(errors_.jump))
        return false;
    while (info.output_scanline < info.output_height && !errors_.prematureEnd) {
        if (jpeg_read_scanlines(&info, rows + info.output_scanline, 1) != 1)
            break;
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

void JPEG_ReadContext::ReadLines(JSAMPROW* rows, LinesDone const* done, void const* pixels)
{
    if (!Read(rows, done, pixels))
        throw Exception(CodecMessage("Error reading image data: ", path_, errors_.message));
    if (errors_.prematureEnd)
        throw Exception(CodecMessage("Error reading image data: ", path_, errors_.ending));
    if (info.output_scanline != info.output_height)
        throw Exception(CodecMessage("Error reading image data: ", path_, "Premature end of JPEG file"));
}

} // namespace image
} // namespace kyrx
