#include "kyrx/image/PictureSizeLimit.h"
#include "kyrx/image/ImageFile.h"
#include "kyrx/image/Tiff.h"

#include "kyrx/image/tests/ImageTestSupport.h"
#include "kyrx/testsupport/AddressSpaceCap.h"
#include "kyrx/testsupport/LyingPictures.h"
#include "kyrx/testsupport/PeakMemory.h"

#include <gtest/gtest.h>

#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <string>

using namespace kyrx;
using namespace kyrx::imagetest;

namespace {

typedef TypedImage<Pixel<RGBA8>> RGBAImage;
typedef kyrx::test::LyingPictures Lying;

class PictureLimit : public ::testing::Test {
protected:
    void TearDown() override { image::PictureSizeLimit::Set(image::PictureSizeLimit::Default()); }

    TempDir dir;
};

} // namespace

TEST_F(PictureLimit, DefaultIsAQuarterOfMemoryAndASettingChangesIt)
{
    const std::uint64_t memory = std::uint64_t(sysconf(_SC_PHYS_PAGES)) * std::uint64_t(sysconf(_SC_PAGESIZE));
    EXPECT_NEAR(double(image::PictureSizeLimit::Default()), memory / 4.0, double(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(image::PictureSizeLimit::Get(), image::PictureSizeLimit::Default());

    // A real picture of 40 x 24 pixels: 3840 bytes as RGBA8.
    const fs::path png = dir / "small.png";
    RGBAImage small(DistinctPicture(40, 24));
    image::save(small, png);
    image::PictureSizeLimit::Set(3839);
    EXPECT_EQ(image::PictureSizeLimit::Get(), 3839u);
    EXPECT_EQ(FailureOf([&] { image::load<RGBAImage>(png); }),
              "Error reading image data: " + png.native() +
                  ": 40 x 24 pixels of 4 bytes are more than the limit of 3839 bytes for a picture");
    // Read as RGB8 it fits, but the image asked for needs more.
    image::PictureSizeLimit::Set(3000);
    EXPECT_EQ(FailureOf([&] { image::load<RGBAImage>(png); }),
              "Error reading image data: " + png.native() +
                  ": 40 x 24 pixels of 4 bytes are more than the limit of 3000 bytes for a picture");
    image::PictureSizeLimit::Set(3840);
    EXPECT_EQ(image::load<RGBAImage>(png).GetRaster().GetRows(), 24u);
}

// Tiny files whose headers claim tens of thousands of pixels square fail
// before anything of that size is allocated.
TEST_F(PictureLimit, HeadersClaimingMoreThanTheFileHoldsFailBeforeAllocating)
{
    KYRX_REQUIRE_IMAGEMAGICK();
    const fs::path sample = dir / "sample.jpg";
    const fs::path progressive = dir / "progressive.jpg";
    ASSERT_EQ(Shell("convert -size 64x64 xc: +noise Random -quality 85 " + Quote(sample)), 0);
    ASSERT_EQ(Shell("convert -size 64x64 xc: +noise Random -quality 85 -interlace JPEG " + Quote(progressive)), 0);

    // The same answers on machines of any memory size.
    image::PictureSizeLimit::Set(std::uint64_t(8) << 30);
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"rgb.png", Lying::Png(30000, 30000), "cannot hold 30000 x 30000 pixels"},
        {"grey.png", Lying::Png(65000, 65000, 0, Lying::Deflated(std::string(1, '\0'))),
         "cannot hold 65000 x 65000 pixels"},
        {"baseline.jpg", Lying::ClaimingJpeg(ReadBytes(sample), 30000, 30000), "cannot hold 30000 x 30000 pixels"},
        {"progressive.jpg", Lying::ClaimingJpeg(ReadBytes(progressive), 30000, 30000),
         "cannot hold 30000 x 30000 pixels"},
        {"plain.tif", Lying::Tiff(30000, 30000, 1, 71 * 1024), "cannot hold 30000 x 30000 pixels"},
        {"lzw.tif", Lying::Tiff(30000, 30000, 5, 71 * 1024), "cannot hold 30000 x 30000 pixels"},
        {"jpeg.tif", Lying::Tiff(30000, 30000, 7, 71 * 1024), "cannot hold 30000 x 30000 pixels"},
        {"huge.tif", Lying::Tiff(65000, 65000, 1, 71 * 1024), "more than the limit"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const fs::path file = dir / c.name;
        WriteBytes(file, c.bytes);
        std::string failure;
        kyrx::test::PeakMemory peak;
        {
            kyrx::test::AddressSpaceCap cap(std::uint64_t(512) << 20);
            failure = FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(file); });
        }
        EXPECT_LT(peak.growth(), std::uint64_t(64) << 20);
        EXPECT_EQ(failure.compare(0, 26 + file.native().size(), "Error reading image data: " + file.native()), 0)
            << failure;
        EXPECT_NE(failure.find(c.refusal), std::string::npos) << failure;
    }
}

// A picture within the limit whose data break off early: only the rows
// that were decoded are ever written, the rest of the raster is not touched.
TEST_F(PictureLimit, PixelsTheReaderWritesAreNotSetBeforehand)
{
    const std::uint32_t side = 20000; // 400 MB of grey
    const std::string rows(100 * (side + 1), '\0');
    std::string file = Lying::Png(side, side, 0, Lying::Deflated(rows));
    // Enough bytes after the data for the deflated size the header needs.
    file += std::string(std::uint64_t(side) * side / 1032, '\0');
    const fs::path png = dir / "broken-off.png";
    WriteBytes(png, file);

    kyrx::test::PeakMemory peak;
    const std::string failure = FailureOf([&] { image::load<TypedImage<Pixel<L8>>>(png); });
    EXPECT_EQ(failure.compare(0, 26, "Error reading image data: "), 0) << failure;
    EXPECT_LT(peak.growth(), std::uint64_t(100) << 20);
}

// The decoder's own buffers stay within the limit as well: a progressive
// file keeps all its coefficients, twice the bytes of its grey pixels.
TEST_F(PictureLimit, DecoderBuffersStayWithinTheLimit)
{
    KYRX_REQUIRE_IMAGEMAGICK();
    const fs::path progressive = dir / "grey.jpg";
    ASSERT_EQ(Shell("convert -size 512x512 xc: +noise Random -colorspace Gray -interlace JPEG " + Quote(progressive)),
              0);
    image::PictureSizeLimit::Set(400 * 1024);
    const std::string failure = FailureOf([&] { image::load<TypedImage<Pixel<L8>>>(progressive); });
    EXPECT_EQ(failure.compare(0, 26, "Error reading image data: "), 0) << failure;
    image::PictureSizeLimit::Set(image::PictureSizeLimit::Default());
    EXPECT_EQ(image::load<TypedImage<Pixel<L8>>>(progressive).GetRaster().GetRows(), 512u);
}

// A picture its orientation turns is read as stored and then copied turned,
// both held at once: it needs twice its pixels' bytes within the limit, a
// photo (tests/data/images/exif, 8 x 6 pixels) as a TIFF; an upright one
// needs them once. (libtiff's own buffers are held to the limit too, so
// the TIFF is larger.)
TEST_F(PictureLimit, TurnedPicturesCountTheirTurnedCopy)
{
    const fs::path exif = fs::path(KYRX_TESTDATA) / "images" / "exif";
    // A TIFF of 60 x 80 stored pixels held a quarter turn (orientation 6).
    const fs::path tiff = dir / "turned6.tif";
    TIFF* t = TIFFOpen(tiff.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 60);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 80);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 80);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
    std::uint8_t row[60 * 3] = {};
    for (std::uint32_t r = 0; r < 80; ++r)
        TIFFWriteScanline(t, row, r, 0);
    TIFFClose(t);
    const struct {
        fs::path file;
        unsigned pixels;
        std::uint64_t limit;
        bool loads;
    } cases[] = {
        {exif / "upright.jpg", 48, 192, true},  {exif / "turned3.jpg", 48, 383, false},
        {exif / "turned3.jpg", 48, 384, true},  {exif / "turned6.jpg", 48, 383, false},
        {exif / "turned6.jpg", 48, 384, true},  {tiff, 4800, 38399, false},
        {tiff, 4800, 38400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " within " + std::to_string(c.limit));
        image::PictureSizeLimit::Set(c.limit);
        const std::string failure = FailureOf([&] {
            const RGBAImage picture = image::load<RGBAImage>(c.file);
            EXPECT_EQ(picture.GetRaster().GetColumns() * picture.GetRaster().GetRows(), c.pixels);
        });
        if (c.loads) {
            EXPECT_EQ(failure, "<no exception>");
        } else {
            EXPECT_EQ(failure.compare(0, 26 + c.file.native().size(), "Error reading image data: " + c.file.native()),
                      0)
                << failure;
            EXPECT_NE(failure.find(" pixels of 8 bytes are more than the limit of " + std::to_string(c.limit) + " bytes"),
                      std::string::npos)
                << failure;
        }
    }
}
