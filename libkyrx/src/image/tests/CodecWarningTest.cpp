#include "kyrx/image/ImageFile.h"
#include "kyrx/image/JPEG.h"

#include "kyrx/image/tests/ImageTestSupport.h"
#include "kyrx/testsupport/ReportLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace kyrx;
using namespace kyrx::imagetest;

// Damage that the codecs read past with a warning: the warning is reported in
// the codec's own words, on the error stream, and the picture still loads.

namespace {

std::uint32_t Crc(std::string const& bytes)
{
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

/// Whether the text is one or more lines, each the given line (a picture's
/// header is read once to learn its size and again to load it).
::testing::AssertionResult EveryLineIs(std::string const& text, std::string const& line)
{
    if (text.empty())
        return ::testing::AssertionFailure() << "nothing reported";
    for (std::string::size_type at = 0; at < text.size(); at += line.size() + 1)
        if (text.compare(at, line.size() + 1, line + "\n") != 0)
            return ::testing::AssertionFailure() << "reported: " << text;
    return ::testing::AssertionSuccess();
}

} // namespace

// Each test makes a picture with ImageMagick, damages it, and loads it.
class CodecWarning : public ::testing::Test {
protected:
    void SetUp() override { KYRX_REQUIRE_IMAGEMAGICK(); }

    /// The bytes of a picture that ImageMagick makes with the arguments.
    std::string Made(std::string const& name, std::string const& arguments)
    {
        file = dir / name;
        EXPECT_EQ(Shell("convert -size 40x24 " + arguments + " " + Quote(file)), 0);
        return ReadBytes(file);
    }

    /// Loads the bytes as the picture, which must load, and answers what was
    /// reported for the error stream meanwhile (nothing may go to standard
    /// output).
    std::string WarningsOfLoading(std::string const& bytes)
    {
        WriteBytes(file, bytes);
        kyrx::test::ReportLog log;
        TypedImage<Pixel<RGBA8>> picture = image::load<TypedImage<Pixel<RGBA8>>>(file);
        EXPECT_TRUE(picture) << file;
        EXPECT_EQ(log.output(), "");
        return log.errors();
    }

    TempDir dir;
    fs::path file;
};

TEST_F(CodecWarning, JpegExtraneousBytesAreReportedAndThePictureLoads)
{
    std::string bytes = Made("extra.jpg", "gradient:white-black -colorspace Gray");
    // Three bytes that are no marker, before the start of the scan.
    std::string::size_type const scan = bytes.find("\xff\xda");
    ASSERT_NE(scan, std::string::npos);
    bytes.insert(scan, "abc");
    EXPECT_TRUE(EveryLineIs(WarningsOfLoading(bytes), "Corrupt JPEG data: 3 extraneous bytes before marker 0xda"));
}

TEST_F(CodecWarning, PngAncillaryChunkWithABadChecksumIsReported)
{
    std::string bytes = Made("crc.png", "gradient:red-blue -define png:include-chunk=gAMA");
    std::string::size_type const gama = bytes.find("gAMA");
    ASSERT_NE(gama, std::string::npos);
    // The checksum follows the type and the four bytes of data.
    bytes[gama + 8] = static_cast<char>(~Crc(bytes.substr(gama, 8)) & 0xff);
    EXPECT_TRUE(EveryLineIs(WarningsOfLoading(bytes), "libpng warning: gAMA: CRC error"));
}

TEST_F(CodecWarning, TiffUnknownTagIsReportedAsLibtiffWouldPrintIt)
{
    std::string bytes = Made("tag.tif", "gradient:red-blue -compress none");
    ASSERT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
    std::uint32_t ifd;
    std::memcpy(&ifd, &bytes[4], 4);
    std::uint16_t count;
    std::memcpy(&count, &bytes[ifd], 2);
    ASSERT_GT(count, 0);
    // The last entry gets a tag number above every known one, so that the
    // entries stay in order.
    std::uint16_t const unknown = 65000;
    std::memcpy(&bytes[ifd + 2 + 12 * (count - 1)], &unknown, 2);
    EXPECT_TRUE(EveryLineIs(WarningsOfLoading(bytes), "TIFFReadDirectory: Warning, Unknown field with tag 65000 (0xfde8) encountered."));
}

// GeoTIFF files made by GDAL carry the geo-referencing tags, metadata and a
// no-data value, which libtiff does not know: they load without a word.
TEST_F(CodecWarning, GeoTiffTagsPassUnreported)
{
    if (Shell("gdal_translate --version >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "GDAL's gdal_translate is needed (package gdal-bin)";
    Made("plain.tif", "gradient:red-blue -compress none");
    struct Case {
        char const* name;
        char const* options;
    } const cases[] = {
        {"corners.tif", "-a_srs EPSG:32632 -a_ullr 500000 5600000 500400 5599760"},
        {"geographic.tif", "-a_srs EPSG:4326 -a_ullr 10 55 11 54 -a_nodata 0 -mo AREA=harbour -co TILED=YES"},
        {"deflate.tif", "-a_srs EPSG:3857 -a_ullr 0 10 40 -14 -co PROFILE=GeoTIFF -co COMPRESS=DEFLATE"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path geo = dir / c.name;
        ASSERT_EQ(Shell("gdal_translate -q " + std::string(c.options) + " " + Quote(file) + " " + Quote(geo) +
                        " 2>/dev/null"),
                  0);
        kyrx::test::ReportLog log;
        TypedImage<Pixel<RGBA8>> picture = image::load<TypedImage<Pixel<RGBA8>>>(geo);
        EXPECT_TRUE(picture);
        EXPECT_EQ(log.output(), "");
        EXPECT_EQ(log.errors(), "");
    }
}
