#include "kyrx/image/Tiff.h"

#include "kyrx/Exception.h"
#include "kyrx/image/CodecErrors.h"
#include "kyrx/image/CodecFile.h"
#include "kyrx/image/CodecSupport.h"
#include "kyrx/image/GeoTiff.h"
#include "kyrx/image/Orientation.h"
#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/image/TIFF_WriteContext.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace kyrx {
namespace image {

namespace {

/// The open read handle of one call, closed on every way out.
typedef boost::shared_ptr<TIFF> TiffPtr;

TiffPtr OpenForReading(boost::filesystem::path const& path, TiffErrorSink& errors)
{
    RequireExisting(path);
    TIFF* tiff = OpenTiff(path, "r", errors);
    if (!tiff) {
        // libtiff names the file at the start of some of its messages.
        std::string why = errors.message;
        const std::string named = path.native() + ": ";
        if (why.compare(0, named.size(), named) == 0)
            why.erase(0, named.size());
        throw Exception(CodecMessage("Error opening file: ", path, why));
    }
    return TiffPtr(tiff, TIFFClose);
}

bool GetSize(TIFF* tiff, std::uint32_t& width, std::uint32_t& height)
{
    std::uint32_t w = 0, h = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) != 1)
        return false;
    width = w;
    height = h;
    return true;
}

/// The fewest bytes a file needs for its pixel data: the bytes of the
/// samples divided by the most that the file's compression can expand;
/// 0 for compressions without such a bound (fax codings and others).
std::uint64_t LeastDataBytes(TIFF* tiff, std::uint32_t width, std::uint32_t height)
{
    std::uint16_t scheme = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &scheme);
    if (scheme == COMPRESSION_JPEG) {
        // Huffman coding spends at least one bit on every block of 8 x 8
        // samples; counted for one component only, as the others may be
        // subsampled.
        return std::uint64_t(width) * height / (64 * 8);
    }
    std::uint16_t compression = COMPRESSION_NONE, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    std::uint64_t ratio = 0;
    switch (compression) {
    case COMPRESSION_NONE:
        ratio = 1;
        break;
    case COMPRESSION_PACKBITS:
        ratio = 64; // a run of 128 bytes in two
        break;
    case COMPRESSION_LZW:
        ratio = 4096; // a code of at least 9 bits for at most 4096 bytes
        break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        ratio = 1032; // a match of 258 bytes in two bits
        break;
    default:
        return 0;
    }
    const std::uint64_t rowBytes = (std::uint64_t(width) * bits * samples + 7) / 8;
    return rowBytes * height / ratio;
}

/// libtiff's RGBA interface multiplies the colours by an alpha that the file
/// marks as unassociated; marked as associated in the handle (the file is
/// not touched) it hands the samples over as they are stored, which is what
/// unassociated alpha means.
void KeepStoredColours(TIFF* tiff)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || count == 0 || !kinds ||
        kinds[0] != EXTRASAMPLE_UNASSALPHA)
        return;
    // The first extra sample is the one the interface takes as alpha.
    std::vector<std::uint16_t> marked(kinds, kinds + count);
    marked[0] = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, count, marked.data());
}

/// Whether the file marks its first extra sample as associated alpha: its
/// colours are stored already multiplied by their alpha.
bool AssociatedAlpha(TIFF* tiff)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    return TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && count > 0 && kinds &&
        kinds[0] == EXTRASAMPLE_ASSOCALPHA;
}

/// libtiff hands associated alpha over as stored, colours multiplied by
/// their alpha; a raster holds each colour as it is whatever its alpha, so
/// the product is divided out again (rounded, and no colour above 255 where
/// a file stores one larger than its alpha). Fully transparent pixels keep
/// the colour they have, which is black in a well-formed file.
/// Whether the file's first extra sample is marked as unspecified data (a
/// near-infrared band beside red, green and blue, as aerial and satellite
/// pictures carry it). libtiff's RGBA interface takes such a sample as
/// associated alpha when there are more than three samples; GDAL, and the
/// TIFF format itself, take it as no alpha.
bool UnspecifiedExtraSample(TIFF* tiff)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    return TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && count > 0 && kinds &&
        kinds[0] == EXTRASAMPLE_UNSPECIFIED;
}

/// One pixel's colours divided by its alpha.
void DivideOutAlpha(unsigned char* p)
{
    const unsigned alpha = p[3];
    if (alpha == 0 || alpha == 255)
        return;
    for (int c = 0; c < 3; ++c) {
        const unsigned value = (unsigned(p[c]) * 255 + alpha / 2) / alpha;
        p[c] = static_cast<unsigned char>(value > 255 ? 255 : value);
    }
}

void DivideOutAlpha(Raster<Pixel<RGBA8>>& raster)
{
    const std::size_t count = std::size_t(raster.GetColumns()) * raster.GetRows();
    unsigned char* p = static_cast<unsigned char*>(raster.raw());
    for (std::size_t i = 0; i < count; ++i, p += 4)
        DivideOutAlpha(p);
}

std::uint32_t Packed(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
}

/// The value that makes a stored sample unsigned: signed 16-bit samples run
/// from -32768 (the darkest) to 32767, and with the sign bit flipped keep
/// that order from 0 to 65535, as ImageMagick reads them; 0 for samples
/// that are unsigned already.
unsigned SignFlip(TIFFRGBAImage const* img)
{
    std::uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(img->tif, TIFFTAG_SAMPLEFORMAT, &format);
    return format == SAMPLEFORMAT_INT && img->bitspersample == 16 ? 0x8000u : 0u;
}

/// Grey of 8 or 16 bits, alone or with alpha, stored contiguously.
/// libtiff's own routines for 16-bit grey and for 8-bit grey with alpha
/// step over the part of a tile that lies beyond the picture's right edge
/// by pixels instead of samples, which garbles the last column of tiles,
/// and the 16-bit one drops the alpha sample. 16-bit samples are reduced
/// to their high byte, as libtiff does for grey, signed ones after their
/// sign bit is flipped.
template <class Sample>
void PutGrey(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t, std::uint32_t, std::uint32_t w, std::uint32_t h,
             std::int32_t fromskew, std::int32_t toskew, unsigned char* pp)
{
    const int samples = img->samplesperpixel;
    const bool whiteIsZero = img->photometric == PHOTOMETRIC_MINISWHITE;
    const bool alpha = img->alpha != 0 && samples >= 2;
    const int shift = sizeof(Sample) == 2 ? 8 : 0;
    const unsigned flip = SignFlip(img);
    const Sample* wp = reinterpret_cast<const Sample*>(pp);
    for (; h > 0; --h) {
        for (std::uint32_t x = w; x > 0; --x, wp += samples) {
            const unsigned stored = (unsigned(wp[0]) ^ flip) >> shift;
            const unsigned grey = whiteIsZero ? 255 - stored : stored;
            *cp++ = Packed(grey, grey, grey, alpha ? (unsigned(wp[1]) ^ flip) >> shift : 255);
        }
        cp += toskew;
        wp += std::ptrdiff_t(fromskew) * samples;
    }
}

/// Colour samples to 8 bits: 8-bit ones as they are, unsigned 16-bit ones
/// as libtiff reduces them, signed 16-bit ones by the high byte of their
/// unsigned twin.
unsigned Colour8(std::uint8_t v) { return v; }
unsigned Colour8(std::uint16_t v) { return (unsigned(v) + 128) / 257; }
unsigned SignedColour8(std::uint16_t v) { return (unsigned(v) ^ 0x8000u) >> 8; }

/// RGB, alone or with alpha, stored contiguously, each sample reduced by
/// `colour`: for the layouts libtiff's routine reads wrong (signed samples
/// taken as unsigned, unspecified extra samples taken as alpha). Alpha is
/// the fourth sample where the image has alpha.
template <class Sample, unsigned (*colour)(Sample)>
void PutRGB(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t, std::uint32_t, std::uint32_t w, std::uint32_t h,
            std::int32_t fromskew, std::int32_t toskew, unsigned char* pp)
{
    const int samples = img->samplesperpixel;
    const bool alpha = img->alpha != 0 && samples >= 4;
    const Sample* wp = reinterpret_cast<const Sample*>(pp);
    for (; h > 0; --h) {
        for (std::uint32_t x = w; x > 0; --x, wp += samples)
            *cp++ = Packed(colour(wp[0]), colour(wp[1]), colour(wp[2]), alpha ? colour(wp[3]) : 255);
        cp += toskew;
        wp += std::ptrdiff_t(fromskew) * samples;
    }
}

/// The same in separate planes.
template <class Sample, unsigned (*colour)(Sample)>
void PutRGBPlanes(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t, std::uint32_t, std::uint32_t w,
                  std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* r, unsigned char* g,
                  unsigned char* b, unsigned char* a)
{
    const Sample* wr = reinterpret_cast<const Sample*>(r);
    const Sample* wg = reinterpret_cast<const Sample*>(g);
    const Sample* wb = reinterpret_cast<const Sample*>(b);
    const Sample* wa = img->alpha && a ? reinterpret_cast<const Sample*>(a) : nullptr;
    for (; h > 0; --h) {
        for (std::uint32_t x = 0; x < w; ++x)
            *cp++ = Packed(colour(wr[x]), colour(wg[x]), colour(wb[x]), wa ? colour(wa[x]) : 255);
        cp += toskew;
        wr += w + fromskew;
        wg += w + fromskew;
        wb += w + fromskew;
        if (wa)
            wa += w + fromskew;
    }
}

void PutCMYKAlpha8(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t, std::uint32_t, std::uint32_t w,
                   std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* pp)
{
    const int samples = img->samplesperpixel;
    for (; h > 0; --h) {
        for (std::uint32_t x = w; x > 0; --x, pp += samples) {
            const unsigned k = 255 - pp[3];
            *cp++ = Packed(k * (255 - pp[0]) / 255, k * (255 - pp[1]) / 255, k * (255 - pp[2]) / 255, pp[4]);
        }
        cp += toskew;
        pp += std::ptrdiff_t(fromskew) * samples;
    }
}

/// Gives the layouts that libtiff's conversion gets wrong (alpha dropped,
/// partial tiles garbled, signed samples taken as unsigned, unspecified
/// extra samples taken as alpha) a routine of our own. Answers false, with
/// the reason, for signed 16-bit samples in a layout that has none.
bool MendConversion(TIFFRGBAImage& img, char* reason)
{
    const bool grey = img.photometric == PHOTOMETRIC_MINISBLACK || img.photometric == PHOTOMETRIC_MINISWHITE;
    // Extra samples of unspecified data are no alpha: the routines below
    // read none, and RGB ones get a routine that passes them over.
    const bool noAlpha = img.alpha && UnspecifiedExtraSample(img.tif);
    if (noAlpha)
        img.alpha = 0;
    if (SignFlip(&img)) {
        if (grey && img.isContig)
            img.put.contig = PutGrey<std::uint16_t>;
        else if (img.photometric == PHOTOMETRIC_RGB && img.samplesperpixel >= 3 && img.isContig)
            img.put.contig = PutRGB<std::uint16_t, SignedColour8>;
        else if (img.photometric == PHOTOMETRIC_RGB && img.samplesperpixel >= 3)
            img.put.separate = PutRGBPlanes<std::uint16_t, SignedColour8>;
        else {
            std::snprintf(reason, 1024,
                          "Sorry, can not handle signed 16-bit samples with PhotometricInterpretation=%d",
                          int(img.photometric));
            return false;
        }
        return true;
    }
    const bool rgb = img.photometric == PHOTOMETRIC_RGB && img.samplesperpixel >= 3;
    const bool deep = img.bitspersample == 16;
    if (noAlpha && rgb && (deep || img.bitspersample == 8)) {
        if (img.isContig)
            img.put.contig = deep ? PutRGB<std::uint16_t, Colour8> : PutRGB<std::uint8_t, Colour8>;
        else
            img.put.separate = deep ? PutRGBPlanes<std::uint16_t, Colour8> : PutRGBPlanes<std::uint8_t, Colour8>;
        return true;
    }
    if (!img.isContig)
        return true;
    std::uint16_t inks = INKSET_CMYK;
    TIFFGetFieldDefaulted(img.tif, TIFFTAG_INKSET, &inks);
    if (grey && img.bitspersample == 16)
        img.put.contig = PutGrey<std::uint16_t>;
    else if (grey && img.bitspersample == 8 && (img.alpha || noAlpha) && img.samplesperpixel >= 2)
        img.put.contig = PutGrey<std::uint8_t>;
    else if (img.alpha && img.photometric == PHOTOMETRIC_SEPARATED && inks == INKSET_CMYK &&
             img.bitspersample == 8 && img.samplesperpixel >= 5)
        img.put.contig = PutCMYKAlpha8;
    return true;
}

/// libtiff refuses some layouts (palettes of 16-bit indexes, for one) with
/// no more than "Sorry, can not handle image"; that reason is completed
/// with the layout it refused.
void NameRefusedLayout(TIFF* tiff, std::string& reason)
{
    if (reason != "Sorry, can not handle image")
        return;
    std::uint16_t photometric = 0, samples = 1, bits = 1, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    reason += " with PhotometricInterpretation=" + std::to_string(photometric) + ", " + std::to_string(samples) +
        (samples == 1 ? " sample" : " samples") + " of " + std::to_string(bits) + " bits" +
        (planar == PLANARCONFIG_SEPARATE ? " in separate planes" : "");
}

/// The empty value of a GeoTIFF's cells (its GDAL_NODATA tag) and which of
/// its samples are compared with it: all but those marked as alpha.
struct EmptyCells {
    double value = 0;
    std::vector<bool> compared;
};

/// The cells of a file that it marks as empty; false for a file without a
/// no-data value or without a sample to compare.
bool FindEmptyCells(TIFF* tiff, EmptyCells& empty)
{
    if (!GeoTiff::NoData(tiff, empty.value))
        return false;
    std::uint16_t samples = 1, count = 0;
    std::uint16_t* kinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    empty.compared.assign(samples, true);
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 1 && kinds && count <= samples)
        for (std::uint16_t i = 0; i < count; ++i)
            if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA)
                empty.compared[samples - count + i] = false;
    for (bool c : empty.compared)
        if (c)
            return true;
    return false;
}

/// libtiff's conversion with the empty cells of a GeoTIFF made fully
/// transparent as each band of rows is converted, from the samples as they
/// are stored: the routine that libtiff (or MendConversion) chose puts the
/// pixels, then the pixels whose compared samples all hold the empty value
/// (NaN matching NaN) lose their alpha. libtiff hands its routines the
/// address of `img`, the first member.
struct HidingConversion {
    TIFFRGBAImage img;
    tileContigRoutine contig = nullptr;
    tileSeparateRoutine separate = nullptr;
    EmptyCells const* empty = nullptr;
    double emptyValue = 0; // in the samples' own type
    bool nan = false;
    bool associated = false; // colours stored multiplied by their alpha
};

/// Sample `index` of a row of samples of `bits` bits of the format.
double SampleAt(unsigned char const* row, std::size_t index, unsigned bits, std::uint16_t format)
{
    const bool isSigned = format == SAMPLEFORMAT_INT, isFloat = format == SAMPLEFORMAT_IEEEFP;
    switch (bits) {
    case 8:
        return isSigned ? double(static_cast<std::int8_t>(row[index])) : double(row[index]);
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, row + index * 2, 2);
        return isSigned ? double(static_cast<std::int16_t>(v)) : double(v);
    }
    case 32: {
        std::uint32_t v;
        std::memcpy(&v, row + index * 4, 4);
        if (isFloat) {
            float f;
            std::memcpy(&f, &v, 4);
            return f;
        }
        return isSigned ? double(static_cast<std::int32_t>(v)) : double(v);
    }
    default: {
        // Fewer bits than a byte: the first sample in the high bits.
        const std::size_t bit = index * bits;
        const unsigned value = unsigned(row[bit / 8]) >> (8 - bits - bit % 8) & ((1u << bits) - 1);
        return value;
    }
    }
}

bool Empty(HidingConversion const& h, double v) { return h.nan ? std::isnan(v) : v == h.emptyValue; }

/// Makes a converted pixel (a word of red in its low byte to alpha in its
/// high one) fully transparent, its colours first divided by its alpha
/// where they are stored multiplied by it, as every other pixel's are once
/// read.
void Hide(HidingConversion const& h, std::uint32_t& word)
{
    unsigned char p[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                          static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    if (h.associated)
        DivideOutAlpha(p);
    word = Packed(p[0], p[1], p[2], 0);
}

std::uint16_t SampleFormat(TIFF* tiff)
{
    std::uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    return format;
}

void HideContig(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* pp)
{
    HidingConversion const& hiding = *reinterpret_cast<HidingConversion*>(img);
    hiding.contig(img, cp, x, y, w, h, fromskew, toskew, pp);
    const unsigned samples = img->samplesperpixel, bits = img->bitspersample;
    const std::uint16_t format = SampleFormat(img->tif);
    const std::size_t rowBytes = (std::size_t(w + std::uint32_t(fromskew)) * samples * bits + 7) / 8;
    for (; h > 0; --h, cp += std::ptrdiff_t(w) + toskew, pp += rowBytes)
        for (std::uint32_t i = 0; i < w; ++i) {
            bool empty = true;
            for (unsigned s = 0; s < samples && empty; ++s)
                if (hiding.empty->compared[s])
                    empty = Empty(hiding, SampleAt(pp, std::size_t(i) * samples + s, bits, format));
            if (empty)
                Hide(hiding, cp[i]);
        }
}

void HideSeparate(TIFFRGBAImage* img, std::uint32_t* cp, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                  std::uint32_t h, std::int32_t fromskew, std::int32_t toskew, unsigned char* r, unsigned char* g,
                  unsigned char* b, unsigned char* a)
{
    HidingConversion const& hiding = *reinterpret_cast<HidingConversion*>(img);
    hiding.separate(img, cp, x, y, w, h, fromskew, toskew, r, g, b, a);
    const unsigned bits = img->bitspersample;
    const std::uint16_t format = SampleFormat(img->tif);
    const std::size_t rowBytes = (std::size_t(w + std::uint32_t(fromskew)) * bits + 7) / 8;
    // The colour planes libtiff read (one plane given thrice for grey); a
    // plane it did not read is not compared.
    unsigned char* planes[3] = {r, g, b};
    for (; h > 0; --h, cp += std::ptrdiff_t(w) + toskew) {
        for (std::uint32_t i = 0; i < w; ++i) {
            bool empty = true;
            for (int p = 0; p < 3 && empty; ++p)
                if (planes[p] && std::size_t(p) < hiding.empty->compared.size() && hiding.empty->compared[p])
                    empty = Empty(hiding, SampleAt(planes[p], i, bits, format));
            if (empty)
                Hide(hiding, cp[i]);
        }
        for (unsigned char*& plane : planes)
            if (plane)
                plane += rowBytes;
    }
}

/// Whether libtiff's routines for the layout see the samples as stored, one
/// pixel after another, so that empty cells can be told from them: not for
/// subsampled YCbCr and the colour spaces that libtiff computes.
bool StoredSamplesSeen(TIFFRGBAImage const& img)
{
    switch (img.photometric) {
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        return false;
    default:
        return true;
    }
}

/// TIFFReadRGBAImageOriented with bottom-left rows and stop-on-error off,
/// with our own conversion of the layouts libtiff gets wrong, and the cells
/// of `empty` (when given) made transparent. A failure leaves libtiff's
/// reason in the sink.
bool ReadRGBA(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint32_t* pixels, TiffErrorSink& errors,
              EmptyCells const* empty, bool associated)
{
    char reason[1024] = "";
    HidingConversion conversion;
    TIFFRGBAImage& img = conversion.img;
    if (!TIFFRGBAImageOK(tiff, reason) || !TIFFRGBAImageBegin(&img, tiff, 0, reason)) {
        if (errors.message.empty())
            errors.message = reason;
        NameRefusedLayout(tiff, errors.message);
        return false;
    }
    img.req_orientation = ORIENTATION_BOTLEFT;
    if (!MendConversion(img, reason)) {
        TIFFRGBAImageEnd(&img);
        if (errors.message.empty())
            errors.message = reason;
        return false;
    }
    if (empty && StoredSamplesSeen(img)) {
        conversion.empty = empty;
        conversion.nan = std::isnan(empty->value);
        conversion.associated = associated;
        // A value compared with 32-bit floating-point samples in their type.
        conversion.emptyValue = SampleFormat(tiff) == SAMPLEFORMAT_IEEEFP && img.bitspersample == 32
            ? double(static_cast<float>(empty->value))
            : empty->value;
        if (img.isContig) {
            conversion.contig = img.put.contig;
            img.put.contig = HideContig;
        } else {
            conversion.separate = img.put.separate;
            img.put.separate = HideSeparate;
        }
    }
    const int ok = TIFFRGBAImageGet(&img, pixels, width, height);
    TIFFRGBAImageEnd(&img);
    return ok != 0;
}

/// The file's orientation, top-left where it gives none.
std::uint16_t Orientation(TIFF* tiff)
{
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    return orientation;
}

} // namespace

Info Tiff::GetInfo() const
{
    TiffErrorSink errors;
    TiffPtr tiff = OpenForReading(path_, errors);
    Info info;
    if (GetSize(tiff.get(), info.width, info.height)) {
        // The picture's columns are the file's rows in orientations 5 to 8.
        if (TransposedBy(Orientation(tiff.get())))
            std::swap(info.width, info.height);
    }
    std::uint16_t samples = 0;
    if (TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples) == 1) {
        switch (samples) {
        case 1:
            info.format = "L";
            break;
        case 2:
            info.format = "LA";
            break;
        case 3:
            info.format = "RGB";
            break;
        case 4:
            info.format = "RGBA";
            break;
        default:
            info.format = "Unknown";
            break;
        }
    } else {
        info.format = "Unknown";
    }
    std::uint16_t bits = 0;
    if (TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits) == 1)
        info.format += std::to_string(bits);
    else
        info.format += "?";
    return info;
}

Raster<Pixel<RGBA8>>::Ptr Tiff::LoadRGBA8(SizeKnown const& known) const
{
    typedef Raster<Pixel<RGBA8>> R;
    TiffErrorSink errors;
    TiffPtr tiff = OpenForReading(path_, errors);
    std::uint32_t width = 0, height = 0;
    if (!GetSize(tiff.get(), width, height))
        throw Exception("Error determining image size");
    const std::uint16_t orientation = Orientation(tiff.get());
    const bool transposed = TransposedBy(orientation);
    // A transposed file is read whole before it is turned into the raster.
    PictureSizeLimit::Require(path_, width, height, (transposed ? 2 : 1) * sizeof(Pixel<RGBA8>),
                              LeastDataBytes(tiff.get(), width, height));
    R::Ptr raster;
    R stored;
    try {
        raster = boost::make_shared<R>();
        // libtiff writes every pixel, also those of strips it cannot decode.
        if (transposed) {
            raster->Allocate(height, width);
            stored.Allocate(width, height);
        } else {
            raster->Allocate(width, height);
        }
    } catch (std::bad_alloc const&) {
        throw Exception(CodecMessage("Error reading image data: ", path_, "out of memory"));
    }
    const bool associated = AssociatedAlpha(tiff.get());
    // A GeoTIFF's empty cells (its GDAL_NODATA value) are transparent.
    EmptyCells empty;
    const bool hasEmpty = FindEmptyCells(tiff.get(), empty);
    KeepStoredColours(tiff.get());
    if (transposed) {
        // Read as stored, top row first; the turn follows the orientation.
        TIFFSetField(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    }
    if (known)
        known(raster->GetColumns(), raster->GetRows());
    std::uint32_t* target = static_cast<std::uint32_t*>(transposed ? stored.raw() : raster->raw());
    // Orientation bottom-left: the first word is the bottom-left pixel, as
    // raster row 0 is the bottom row. Stop-on-error is off, so that libtiff
    // reads what it can; a strip it could not read or decode (a file cut
    // short, damaged data) fails the load with libtiff's first error, rather
    // than giving a picture with holes that show as transparent, and a
    // layout the interface cannot convert fails with libtiff's reason.
    errors.message.clear();
    if (!ReadRGBA(tiff.get(), width, height, target, errors, hasEmpty ? &empty : nullptr, associated))
        throw Exception(errors.message.empty() ? std::string("Error reading image data")
                                               : CodecMessage("Error reading image data: ", path_, errors.message));
    if (!errors.message.empty())
        throw Exception(CodecMessage("Error reading image data: ", path_, errors.message));
    if (transposed)
        TurnAsSeen(stored, orientation, *raster);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // Each word holds red in its low byte: put the bytes in RGBA8 order.
    TIFFSwabArrayOfLong(static_cast<std::uint32_t*>(raster->raw()), std::size_t(width) * height);
#endif
    if (associated)
        DivideOutAlpha(*raster);
    return raster;
}

template <class F>
void Tiff::Write(Raster<Pixel<F>> const& raster) const
{
    std::uint32_t rows = raster.GetRows();
    if (raster.GetColumns() == 0 || rows == 0)
        throw Exception("Cannot save an empty image: " + path_.native());
    TIFF_WriteContext context(path_, F().String(), raster.GetColumns(), rows);
    context.WriteRows(raster);
    context.Close();
}

void Tiff::SaveL8(Raster<Pixel<L8>> const& raster) const { Write(raster); }
void Tiff::SaveLA8(Raster<Pixel<LA8>> const& raster) const { Write(raster); }
void Tiff::SaveRGB8(Raster<Pixel<RGB8>> const& raster) const { Write(raster); }
void Tiff::SaveRGBA8(Raster<Pixel<RGBA8>> const& raster) const { Write(raster); }

template <class Image>
Image Tiff::Load() const
{
    return ImageFrom<Image>(LoadRGBA8(), path_);
}

template <class Image>
void Tiff::Save(Image const& image) const
{
    SaveInChosenFormat(*this, image, path_);
}

KYRX_IMAGE_CODEC_INSTANCES(Tiff)

} // namespace image
} // namespace kyrx
