#include "kyrx/image/TIFF_WriteContext.h"

#include "kyrx/Exception.h"
#include "kyrx/image/CodecFile.h"
#include "kyrx/image/VectorPixelFormat.h"

#include <cerrno>
#include <cstring>

namespace kyrx {
namespace image {

TIFF_WriteContext::TIFF_WriteContext(boost::filesystem::path const& path,
                                     std::string const& formatName, std::uint32_t width,
                                     std::uint32_t height, TiffLayout const& layout)
    : path_(path), layout_(layout), file_(new ReplacingFile(path))
{
    // libtiff writes the new file by its name; it takes the place of the
    // file at the path once it is whole.
    if (!file_->IsOpen())
        throw Exception(CodecMessage("Error opening file: ", path, file_->Failure()));
    errno = 0;
    tiff_ = OpenTiff(file_->TemporaryPath(), layout.bigEndian ? "wb" : "w", errors_);
    if (!tiff_)
        throw Exception(OpeningFailure(path, errno));

    std::uint16_t bits = 8;
    if (RGB16()(formatName) || RGBA16()(formatName) || L16()(formatName) || LA16()(formatName))
        bits = 16;
    bool grey = formatName.compare(0, 1, "L") == 0;
    bool alpha = formatName.find('A') != std::string::npos;
    std::uint16_t samples = static_cast<std::uint16_t>((grey ? 1 : 3) + (alpha ? 1 : 0));

    bool ok = TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) && TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, samples);
    if (alpha) {
        std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        ok = ok && TIFFSetField(tiff_, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    ok = ok && TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, height) && TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, bits) && TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_LZW) && TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The predictor belongs to the coding: it is set after it.
    if (layout.predictor)
        ok = ok && TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (layout.bottomUp)
        ok = ok && TIFFSetField(tiff_, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    if (layout.rowsPerStrip)
        ok = ok && TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    if (!ok)
        Fail();
    rowBytes_ = std::size_t(width) * samples * (bits / 8);
    if (layout.predictor && layout.rowsPerStrip != 1)
        row_.resize(rowBytes_);
}

TIFF_WriteContext::~TIFF_WriteContext()
{
    // Unless Close put the picture in its place, the file at the path is
    // left as it was.
    if (tiff_)
        TIFFClose(tiff_);
}

void TIFF_WriteContext::Fail()
{
    std::string message = errors_.message;
    if (tiff_) {
        TIFFClose(tiff_);
        tiff_ = nullptr;
    }
    file_->Discard();
    throw Exception(CodecMessage("Error writing image data: ", path_, message));
}

void TIFF_WriteContext::WriteRow(void const* data, std::uint32_t row)
{
    void* line = const_cast<void*>(data);
    // A strip of one row is encoded at once; libtiff's predictor then works
    // on a copy of its own.
    if (layout_.rowsPerStrip == 1) {
        if (TIFFWriteEncodedStrip(tiff_, row, line, tmsize_t(rowBytes_)) < 0)
            Fail();
        return;
    }
    // Line by line the predictor differences the row where it lies; without
    // it, libtiff's encoder leaves the row as it is.
    if (layout_.predictor) {
        std::memcpy(row_.data(), data, rowBytes_);
        line = row_.data();
    }
    if (TIFFWriteScanline(tiff_, line, row, 0) < 0)
        Fail();
}

void TIFF_WriteContext::Close()
{
    if (!TIFFFlush(tiff_))
        Fail();
    TIFFClose(tiff_);
    tiff_ = nullptr;
    if (!file_->Commit())
        throw Exception(CodecMessage("Error writing image data: ", path_, file_->Failure()));
}

} // namespace image
} // namespace kyrx
