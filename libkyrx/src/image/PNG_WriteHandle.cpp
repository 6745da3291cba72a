/*
 * Writes one raster to a PNG file through libpng. The constructor opens the output and creates the
 * structures; Save then builds a table of row pointers into the caller's pixels, without copying
 * them, and passes it to Write, which runs libpng under a setjmp. A false return from Write or a
 * failed close becomes an exception, and done_ tells the destructor whether Save got to its end.
 */
#include "kyrx/image/PNG_WriteHandle.h"

#include "kyrx/Exception.h"

#include <new>
#include <vector>

namespace kyrx {
namespace image {

PNG_WriteHandle::PNG_WriteHandle(boost::filesystem::path const& path)
    : PNG_Handle(path, true)
{
    file_ = OpenForWriting(path);
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink_, PngErrorExit, PngWarning);
    if (png_)
        info_ = png_create_info_struct(png_);
    // A throwing constructor never reaches this class's own destructor, so file_ is reset here;
    // the base destructor still runs and frees png_ if it was created.
    if (!png_ || !info_) {
        file_.reset();
        throw Exception(CodecMessage("Error writing image data: ", path, "out of memory"));
    }
    png_init_io(png_, file_.get());
}

PNG_WriteHandle::~PNG_WriteHandle()
{
    // Unless the picture was written whole, the file it was to replace is
    // left as it was.
    if (!done_)
        file_.reset();
}

// Holds no object with a destructor: libpng may jump back to the setjmp.
bool PNG_WriteHandle::Write(png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_set_IHDR(png_, info_, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png_, info_, rows);
    png_write_png(png_, info_,
                  PNG_TRANSFORM_IDENTITY | (bitDepth == 16 ? PNG_TRANSFORM_SWAP_ENDIAN : 0),
                  nullptr);
    return true;
}

void PNG_WriteHandle::Save(void const* data, std::int32_t bytesPerPixel)
{
    if (width == 0 || height == 0)
        throw Exception(CodecMessage("Error writing image data: ", path_, "the image is empty"));
    std::vector<png_bytep> rows;
    try {
        rows.resize(height);
    } catch (std::bad_alloc const&) {
        throw Exception(CodecMessage("Error writing image data: ", path_, "out of memory"));
    }
    png_bytep bytes = static_cast<png_bytep>(const_cast<void*>(data));
    // Widened before multiplying: 4 bytes times a width of 2^30 is 2^32, which a 32-bit product
    // would wrap to 0.
    std::size_t rowBytes = std::size_t(bytesPerPixel) * width;
    // With a height of 3, rows[0] points at raster row 2 and rows[2] at raster row 0.
    for (std::uint32_t k = 0; k < height; ++k)
        rows[k] = bytes + rowBytes * (height - 1 - k);
    if (!Write(rows.data()))
        throw Exception(CodecMessage("Error writing image data: ", path_, ErrorMessage()));
    std::string failure;
    if (!CloseWritten(file_, failure))
        throw Exception(CodecMessage("Error writing image data: ", path_, failure));
    done_ = true;
}

} // namespace image
} // namespace kyrx
