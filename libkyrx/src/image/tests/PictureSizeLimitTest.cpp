#include "image/PictureSizeLimit.h"
#include "image/ImageFile.h"

#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>

using namespace kyrx;
using namespace kyrx::imagetest;

namespace {

typedef TypedImage<Pixel<RGBA8>> RGBAImage;

std::string BigEndian32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string LittleEndian(std::uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += char(v >> (8 * i));
    return s;
}

std::string PngChunk(std::string const& type, std::string const& data)
{
    std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<Bytef const*>(body.data()), uInt(body.size()));
    return BigEndian32(std::uint32_t(data.size())) + body + BigEndian32(std::uint32_t(crc));
}

std::string Deflated(std::string const& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<Bytef const*>(raw.data()), uLong(raw.size()));
    out.resize(size);
    return out;
}

/// A PNG whose header claims width × height pixels of the colour type (8
/// bits a sample) and whose data is the given deflated stream.
std::string Png(std::uint32_t width, std::uint32_t height, char colourType, std::string const& deflated)
{
    std::string header = BigEndian32(width) + BigEndian32(height) + std::string{8, colourType, 0, 0, 0};
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", deflated) +
        PngChunk("IEND", "");
}

/// A little-endian TIFF of three 8-bit samples whose header claims width ×
/// height pixels in one strip of the given compression; padded to `bytes`.
std::string Tiff(std::uint32_t width, std::uint32_t height, std::uint16_t compression, std::size_t bytes)
{
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    const std::uint32_t dataStart = 8 + 2 + 10 * 12 + 4 + 6;
    const Entry entries[] = {
        {256, 4, width},
        {257, 4, height},
        {258, 3, 8}, // one value of three: libtiff accepts it for all samples
        {259, 3, compression},
        {262, 3, 2},
        {273, 4, dataStart},
        {277, 3, 3},
        {278, 4, height},
        {279, 4, std::uint32_t(bytes - dataStart)},
        {284, 3, 1},
    };
    std::string file = "II*" + std::string(1, '\0') + LittleEndian(8, 4) + LittleEndian(10, 2);
    for (Entry const& e : entries)
        file += LittleEndian(e.tag, 2) + LittleEndian(e.type, 2) + LittleEndian(1, 4) +
            LittleEndian(e.value, e.type == 3 ? 2 : 4) + std::string(e.type == 3 ? 2 : 0, '\0');
    file += LittleEndian(0, 4) + std::string(6, '\0');
    file.resize(bytes, '\x5a');
    return file;
}

/// The offset of the first JPEG marker of one of the kinds, or npos.
std::size_t FindMarker(std::string const& jpeg, std::string const& kinds)
{
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == '\xFF' && kinds.find(jpeg[i + 1]) != std::string::npos)
            return i;
    return std::string::npos;
}

/// The JPEG with the size in its frame header replaced.
std::string ClaimingJpeg(std::string jpeg, std::uint16_t width, std::uint16_t height)
{
    const std::size_t frame = FindMarker(jpeg, "\xC0\xC1\xC2");
    if (frame == std::string::npos)
        return std::string();
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width);
    return jpeg;
}

/// Keeps the process's address space within a margin above what it uses
/// now, so that an attempt to allocate gigabytes fails at once instead of
/// succeeding; the previous limit comes back at the end.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::uint64_t margin)
    {
        getrlimit(RLIMIT_AS, &previous_);
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        rlimit cap = previous_;
        cap.rlim_cur = pages * std::uint64_t(sysconf(_SC_PAGESIZE)) + margin;
        if (previous_.rlim_max != RLIM_INFINITY && cap.rlim_cur > previous_.rlim_max)
            cap.rlim_cur = previous_.rlim_max;
        setrlimit(RLIMIT_AS, &cap);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &previous_); }

private:
    rlimit previous_;
};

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
        {"rgb.png", Png(30000, 30000, 2, Deflated(std::string(1, '\0'))), "cannot hold 30000 x 30000 pixels"},
        {"grey.png", Png(65000, 65000, 0, Deflated(std::string(1, '\0'))), "cannot hold 65000 x 65000 pixels"},
        {"baseline.jpg", ClaimingJpeg(ReadBytes(sample), 30000, 30000), "cannot hold 30000 x 30000 pixels"},
        {"progressive.jpg", ClaimingJpeg(ReadBytes(progressive), 30000, 30000), "cannot hold 30000 x 30000 pixels"},
        {"plain.tif", Tiff(30000, 30000, 1, 71 * 1024), "cannot hold 30000 x 30000 pixels"},
        {"lzw.tif", Tiff(30000, 30000, 5, 71 * 1024), "cannot hold 30000 x 30000 pixels"},
        {"huge.tif", Tiff(65000, 65000, 1, 71 * 1024), "more than the limit"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const fs::path file = dir / c.name;
        WriteBytes(file, c.bytes);
        std::string failure;
        {
            AddressSpaceCap cap(std::uint64_t(512) << 20);
            failure = FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(file); });
        }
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
    std::string file = Png(side, side, 0, Deflated(rows));
    // Enough bytes after the data for the deflated size the header needs.
    file += std::string(std::uint64_t(side) * side / 1032, '\0');
    const fs::path png = dir / "broken-off.png";
    WriteBytes(png, file);

    rusage before;
    getrusage(RUSAGE_SELF, &before);
    const std::string failure = FailureOf([&] { image::load<TypedImage<Pixel<L8>>>(png); });
    rusage after;
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(failure.compare(0, 26, "Error reading image data: "), 0) << failure;
    // ru_maxrss counts kilobytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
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
