#include "kyrx/image/PNG_ReadHandle.h"

#include "kyrx/Exception.h"
#include "kyrx/image/PictureSizeLimit.h"

#include <boost/make_shared.hpp>

#include <new>
#include <string>
#include <vector>

namespace kyrx {
namespace image {

namespace {

/// The most that deflate, the coding of the pixel data, expands: a match
/// of 258 bytes in two bits.
const std::uint64_t kDeflateRatio = 1032;

} // namespace

PNG_ReadHandle::PNG_ReadHandle(boost::filesystem::path const& path)
    : PNG_Handle(path, false)
{
    file_ = OpenForReading(path);
    png_byte signature[8];
    if (std::fread(signature, 1, 8, file_.get()) != 8) {
        file_.reset();
        throw Exception("Error reading header: " + path.native());
    }
    if (png_sig_cmp(signature, 0, 8) != 0) {
        file_.reset();
        throw Exception("Doesn't seem to be a PNG file: " + path.native());
    }
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink_, PngErrorExit, PngWarning);
    if (png_) {
        info_ = png_create_info_struct(png_);
        endInfo_ = png_create_info_struct(png_);
    }
    if (!png_ || !info_ || !endInfo_)
        throw Exception(CodecMessage("Error reading header: ", path, "out of memory"));
    if (!ReadHeader())
        throw Exception(CodecMessage("Error reading header: ", path, ErrorMessage()));
}

// Holds no object with a destructor: libpng may jump back to the setjmp.
bool PNG_ReadHandle::ReadHeader()
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_init_io(png_, file_.get());
    png_set_sig_bytes(png_, 8);
    // Only the header, the palette, the transparency and the pixel data
    // make the rows delivered; every other chunk is skipped unread. libpng
    // would take the memory a text, calibration or palette-suggestion chunk
    // claims before reading it (its chunk limit only warns of an ancillary
    // chunk), and a few dozen bytes can claim a gigabyte.
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png_, info_);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png_, info_, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    fileBitDepth = depth;
    fileRowBytes = png_get_rowbytes(png_, info_);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png_);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png_);
    if (png_get_valid(png_, info_, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png_);
    if (depth < 8)
        png_set_packing(png_);
    if (depth == 16)
        png_set_strip_16(png_);
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    width = png_get_image_width(png_, info_);
    height = png_get_image_height(png_, info_);
    bitDepth = png_get_bit_depth(png_, info_);
    colorType = png_get_color_type(png_, info_);
    return true;
}

bool PNG_ReadHandle::ReadRows(png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_read_image(png_, rows);
    return true;
}

template <class F>
typename Raster<Pixel<F>>::Ptr PNG_ReadHandle::Load()
{
    typedef Raster<Pixel<F>> R;
    const int expectedType = F().HasLuminance()
        ? (F().HasAlpha() ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
        : (F().HasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    if (bitDepth != 8 || colorType != expectedType || png_get_rowbytes(png_, info_) != std::size_t(width) * sizeof(Pixel<F>))
        throw Exception(CodecMessage("Error reading image data: ", path_,
                                     "the file does not hold " + F().String() + " pixels"));
    typename R::Ptr raster;
    std::vector<png_bytep> rows;
    // Every row is filtered and deflated: the file holds at least its bytes
    // divided by the most that deflate can expand.
    PictureSizeLimit::Require(path_, width, height, sizeof(Pixel<F>), height * fileRowBytes / kDeflateRatio);
    try {
        raster = boost::make_shared<R>();
        raster->Allocate(width, height);
        rows = FileOrderRows(*raster);
    } catch (std::bad_alloc const&) {
        throw Exception(CodecMessage("Error reading image data: ", path_, "out of memory"));
    }
    if (!ReadRows(rows.data())) {
        // Where the rows stopped, in a file whose rows come in order.
        std::string where;
        if (png_get_interlace_type(png_, info_) == PNG_INTERLACE_NONE)
            where = " at row " + std::to_string(png_get_current_row_number(png_) + 1) + " of " + std::to_string(height);
        throw Exception(CodecMessage("Error reading image data: ", path_, ErrorMessage() + where));
    }
    return raster;
}

template Raster<Pixel<L8>>::Ptr PNG_ReadHandle::Load<L8>();
template Raster<Pixel<LA8>>::Ptr PNG_ReadHandle::Load<LA8>();
template Raster<Pixel<RGB8>>::Ptr PNG_ReadHandle::Load<RGB8>();
template Raster<Pixel<RGBA8>>::Ptr PNG_ReadHandle::Load<RGBA8>();

} // namespace image
} // namespace kyrx
