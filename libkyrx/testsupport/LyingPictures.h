#ifndef KYRX_TESTSUPPORT_LYINGPICTURES_H
#define KYRX_TESTSUPPORT_LYINGPICTURES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kyrx {
namespace test {

/// Small picture files whose headers claim far more pixels than they hold,
/// and small files that do hold that many, deflated as far as deflate
/// packs them, for the tests of the readers' size checks.
class LyingPictures {
public:
    /// A PNG whose header claims width x height pixels of the colour type
    /// (8 bits a sample) and whose data is the given deflated stream.
    static std::string Png(std::uint32_t width, std::uint32_t height, char colourType, std::string const& deflated);
    /// A PNG claiming width x height RGB pixels whose data is one byte.
    static std::string Png(std::uint32_t width, std::uint32_t height);
    /// A PNG of one grey pixel whose header is followed by a chunk of the
    /// type that claims `length` bytes, of which the file holds eight.
    static std::string PngClaimingChunk(std::string const& type, std::uint32_t length);
    /// A PNG of width x height grey pixels of one value, every one in the
    /// file: a megabyte holds a gigabyte of pixels.
    static std::string DeflatedGreyPng(std::uint32_t width, std::uint32_t height, unsigned char value);
    /// A little-endian TIFF of width x height RGB pixels of one colour,
    /// every one in the file, deflated in strips of 64 rows.
    static std::string DeflatedRgbTiff(std::uint32_t width, std::uint32_t height, unsigned char red,
                                       unsigned char green, unsigned char blue);
    /// The bytes deflated as a PNG's data are.
    static std::string Deflated(std::string const& raw);

    /// A little-endian TIFF of three 8-bit samples whose header claims width
    /// x height pixels in one strip of the given compression; padded to
    /// `bytes`.
    static std::string Tiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression, std::size_t bytes);

    /// A little-endian TIFF of width x height RGB pixels (rgb: rows of 3 x
    /// width bytes, top row first), PackBits-coded one row a strip, its
    /// directory before its pixels; cut after its first `keep` bytes, it
    /// claims strips the file no longer holds.
    static std::string CutPackBitsTiff(std::uint32_t width, std::uint32_t height, std::string const& rgb,
                                       std::size_t keep);

    /// The JPEG with the size in its frame header replaced; empty when it
    /// has no frame header of a kind libjpeg reads.
    static std::string ClaimingJpeg(std::string jpeg, std::uint16_t width, std::uint16_t height);
    /// The progressive JPEG with its last scan (the scan's header and its
    /// coded data) given `copies` times more before the file's end: a file
    /// of as many scans as wanted, each decoded over the whole picture.
    /// Repeats of a first scan of full precision follow from one another;
    /// those of a refinement scan do not. Empty without a scan.
    static std::string RepeatingLastScan(std::string const& jpeg, unsigned copies);
};

} // namespace test
} // namespace kyrx

#endif
