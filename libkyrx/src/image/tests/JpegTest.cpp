#include "kyrx/image/JPEG.h"
#include "kyrx/image/ImageFile.h"
#include "kyrx/image/JPEG_ReadContext.h"

#include "kyrx/image/tests/ImageTestSupport.h"
#include "kyrx/testsupport/LyingPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace kyrx;
using namespace kyrx::imagetest;

namespace {

// Pictures made by ImageMagick: a grey and a colour gradient, and a CMYK one.
class Jpeg : public ::testing::Test {
protected:
    void SetUp() override
    {
        KYRX_REQUIRE_IMAGEMAGICK();
        grey = dir / "grey.jpg";
        colour = dir / "colour.jpg";
        cmyk = dir / "cmyk.jpg";
        ASSERT_EQ(Shell("convert -size 40x24 gradient:white-black -colorspace Gray " + Quote(grey)), 0);
        ASSERT_EQ(Shell("convert -size 40x24 gradient:red-blue " + Quote(colour)), 0);
        ASSERT_EQ(Shell("convert -size 40x24 gradient:red-blue -colorspace CMYK " + Quote(cmyk)), 0);
    }

    TempDir dir;
    fs::path grey, colour, cmyk;
};

} // namespace

TEST_F(Jpeg, InformationNamesTheOutputColourSpace)
{
    image::Info info = image::info(grey);
    EXPECT_EQ(info.width, 40u);
    EXPECT_EQ(info.height, 24u);
    EXPECT_EQ(info.format, "L8");
    EXPECT_EQ(image::info(colour).format, "RGB8");
    EXPECT_EQ(image::info(cmyk).format, "CMYK8");
}

TEST_F(Jpeg, GreyAndColourFilesLoadInTheirRowOrder)
{
    TypedImage<Pixel<RGBA8>> g = image::load<TypedImage<Pixel<RGBA8>>>(grey);
    ASSERT_TRUE(g);
    Raster<Pixel<RGBA8>> const& r = g;
    for (unsigned i = 0; i < 40 * 24; ++i) {
        Pixel<RGBA8> const& p = r.front()[i];
        ASSERT_EQ(p[1], p[0]);
        ASSERT_EQ(p[2], p[0]);
        ASSERT_EQ(p[3], 255);
    }
    // The gradient runs white at the top to black at the bottom: row 0 is dark.
    EXPECT_LT(r.GetRow(0)[20][0], 20);
    EXPECT_GT(r.GetRow(23)[20][0], 235);

    TypedImage<Pixel<RGB8>> c = image::load<TypedImage<Pixel<RGB8>>>(colour);
    ASSERT_TRUE(c);
    Pixel<RGB8> const& top = c.GetRaster().GetRow(23)[5];
    Pixel<RGB8> const& bottom = c.GetRaster().GetRow(0)[5];
    EXPECT_GT(top[0], 230);
    EXPECT_LT(top[2], 25);
    EXPECT_LT(bottom[0], 25);
    EXPECT_GT(bottom[2], 230);

    // Into grey, the plain average of the three channels.
    TypedImage<Pixel<L8>> mean = image::load<TypedImage<Pixel<L8>>>(colour);
    Pixel<RGB8> const& p = c.GetRaster().GetRow(10)[3];
    EXPECT_NEAR(mean.GetRaster().GetRow(10)[3][0], (p[0] + p[1] + p[2]) / 3, 1);
}

// Decoded straight to RGBA, grey and colour files give the pixels of their
// own loads with alpha 255.
TEST_F(Jpeg, StraightRgbaLoadsAreTheGreyAndColourLoadsWidened)
{
    EXPECT_EQ(Bytes(*image::JPEG(grey).LoadRGBA8()), Bytes(Raster<Pixel<RGBA8>>(*image::JPEG(grey).LoadL8())));
    EXPECT_EQ(Bytes(*image::JPEG(colour).LoadRGBA8()), Bytes(Raster<Pixel<RGBA8>>(*image::JPEG(colour).LoadRGB8())));
    EXPECT_EQ(FailureOf([&] { image::JPEG(dir / "missing.jpg").LoadRGBA8(); }), "File not found");
}

// CMYK pictures (tests/data/images/cmyk): ImageMagick's, which it writes
// as YCCK with Adobe's marker, and GDAL's, plain CMYK without one, both
// holding their inks inverted as Adobe's programs do. Each loads as
// ImageMagick converts it to sRGB (the .png beside it), to a unit or two,
// opaque; through the typed loads too, and line by line as it decodes.
TEST(JpegCmyk, CmykPicturesLoadAsImageMagickConvertsThem)
{
    const fs::path data = fs::path(KYRX_TESTDATA) / "images" / "cmyk";
    for (const char* name : {"magick", "gdal"}) {
        SCOPED_TRACE(name);
        const fs::path file = data / (std::string(name) + ".jpg");
        EXPECT_EQ(image::info(file).format, "CMYK8");
        TypedImage<Pixel<RGB8>> reference = image::load<TypedImage<Pixel<RGB8>>>(data / (std::string(name) + ".png"));
        std::uint32_t told = 0;
        Raster<Pixel<RGBA8>>::Ptr loaded =
            image::JPEG(file).LoadRGBA8(image::SizeKnown(), [&](void const* pixels, std::uint32_t lines) {
                // Each line told is converted already: opaque.
                ASSERT_TRUE(pixels);
                const Pixel<RGBA8>* row = static_cast<const Pixel<RGBA8>*>(pixels) + std::size_t(8 - lines) * 16;
                EXPECT_EQ(int(row[0][3]), 255);
                told = lines;
            });
        EXPECT_EQ(told, 8u);
        ASSERT_EQ(loaded->GetColumns(), 16u);
        ASSERT_EQ(loaded->GetRows(), 8u);
        int worst = 0;
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 16; ++x) {
                const Pixel<RGBA8>& p = loaded->GetRow(y)[x];
                const Pixel<RGB8>& q = reference.GetRaster().GetRow(y)[x];
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(q[c])));
                EXPECT_EQ(int(p[3]), 255);
            }
        EXPECT_LE(worst, 2);
        TypedImage<Pixel<RGBA8>> typed = image::load<TypedImage<Pixel<RGBA8>>>(file);
        EXPECT_EQ(Bytes(typed.GetRaster()), Bytes(*loaded));
        EXPECT_NO_THROW(image::load<TypedImage<Pixel<RGBA5_5_5_1>>>(file));
        EXPECT_NO_THROW(image::load<TypedImage<Pixel<L8>>>(file));
    }
}

TEST_F(Jpeg, MismatchedLoadersAreRefused)
{
    // Four components never go into three-byte rows.
    EXPECT_EQ(FailureOf([&] { image::JPEG(cmyk).LoadRGB8(); }), "Not an RGB image: " + cmyk.native());
    EXPECT_EQ(FailureOf([&] { image::JPEG(colour).LoadL8(); }),
              "Not a grayscale image: " + colour.native());
    EXPECT_EQ(FailureOf([&] { image::JPEG(grey).LoadRGB8(); }), "Not an RGB image: " + grey.native());
    EXPECT_EQ(FailureOf([&] { image::JPEG(dir / "missing.jpg").GetInfo(); }), "File not found");
    EXPECT_EQ(FailureOf([&] { image::JPEG(dir / "missing.jpg").LoadRGB8(); }), "File not found");
}

TEST_F(Jpeg, DamagedFilesFailCleanly)
{
    fs::path noisy = dir / "noisy.jpg";
    ASSERT_EQ(Shell("convert -size 256x128 xc: +noise Random " + Quote(noisy)), 0);
    std::string whole = ReadBytes(noisy);
    ASSERT_GT(whole.size(), 20000u);
    fs::path cut = dir / "cut.jpg";
    // Cut inside the coded data: the header still reads, the pixels do not.
    WriteBytes(cut, whole.substr(0, whole.size() * 2 / 3));
    image::Info info = image::info(cut);
    EXPECT_EQ(info.width, 256u);
    EXPECT_EQ(info.format, "RGB8");
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(cut); }),
              "Error reading image data: " + cut.native() + ": Premature end of JPEG file");

    // Cut inside the coded data and closed with the end marker: the decoder
    // meets the marker too early, and the picture is refused all the same.
    WriteBytes(cut, whole.substr(0, whole.size() * 2 / 3) + "\xFF\xD9");
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(cut); }),
              "Error reading image data: " + cut.native() + ": Corrupt JPEG data: premature end of data segment");
    WriteBytes(cut, whole.substr(0, whole.size() / 3) + "\xFF\xD9");
    EXPECT_EQ(FailureOf([&] { image::JPEG(cut).LoadRGB8(); }),
              "Error reading image data: " + cut.native() + ": Corrupt JPEG data: premature end of data segment");

    // Cut inside the header, an empty file and a file of another kind.
    WriteBytes(cut, whole.substr(0, 30));
    EXPECT_EQ(FailureOf([&] { image::info(cut); }).compare(0, 22, "Error reading header: "), 0);
    WriteBytes(cut, "");
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<L8>>>(cut); }).compare(0, 22, "Error reading header: "),
              0);
    WriteBytes(cut, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x'));
    EXPECT_EQ(FailureOf([&] { image::info(cut); }),
              "Error reading header: " + cut.native() + ": Not a JPEG file: starts with 0x89 0x50");

    // Garbage after a good header: the decoder's error becomes an exception.
    std::string garbled = whole;
    for (std::size_t i = whole.size() / 2; i < whole.size() - 2; ++i)
        garbled[i] = static_cast<char>(0xFF);
    WriteBytes(cut, garbled);
    TypedImage<Pixel<RGB8>> loaded;
    try {
        loaded.Load(cut);
    } catch (Exception const&) {
    }
    // Either way the process goes on; a picture, if any, is whole.
    if (loaded) {
        EXPECT_EQ(loaded.GetRaster().GetRows(), 128u);
    }
}

TEST_F(Jpeg, WrittenGreyAndColourFilesReadBack)
{
    Raster<Pixel<RGB8>> picture = DistinctPicture(16, 16);
    Raster<Pixel<L8>> greyPicture(picture);
    image::JPEG(dir / "out-grey.jpg").SaveL8(greyPicture);
    image::JPEG(dir / "out-colour.jpg").SaveRGB8(picture);
    EXPECT_EQ(image::info(dir / "out-grey.jpg").format, "L8");
    EXPECT_EQ(image::info(dir / "out-colour.jpg").format, "RGB8");
    EXPECT_EQ(Capture("identify -format '%[channels] %Q' " + Quote(dir / "out-grey.jpg")), "gray 75");
    Raster<Pixel<L8>>::Ptr back = image::JPEG(dir / "out-grey.jpg").LoadL8();
    ASSERT_EQ(back->GetRows(), 16u);
    // Rows keep their order: green (and so grey) grows with the row.
    EXPECT_LT(back->GetRow(1)[8][0], back->GetRow(14)[8][0]);
    std::vector<int> ours = Bytes(*back), written = Bytes(greyPicture);
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], written[i], 20) << i;
}

// A straight RGBA load tells its size once the header is accepted and
// before the pixels: also for a file whose coded data is cut, never for one
// whose header does not read. Then it tells each line as it is decoded, a
// CMYK one once it is RGBA.
TEST_F(Jpeg, StraightRgbaLoadsTellTheirSizeBeforeThePixelsAndTheirLinesAsTheyCome)
{
    fs::path noisy = dir / "noisy.jpg", cut = dir / "cut.jpg", header = dir / "header.jpg";
    ASSERT_EQ(Shell("convert -size 256x128 xc: +noise Random " + Quote(noisy)), 0);
    const std::string whole = ReadBytes(noisy);
    WriteBytes(cut, whole.substr(0, whole.size() * 2 / 3));
    WriteBytes(header, whole.substr(0, 30));
    struct {
        fs::path file;
        int tellings;
        std::uint32_t width, height;
        bool loads;
    } cases[] = {{colour, 1, 40, 24, true},  {grey, 1, 40, 24, true},   {noisy, 1, 256, 128, true},
                 {cut, 1, 256, 128, false},  {header, 0, 0, 0, false}, {cmyk, 1, 40, 24, true}};
    for (auto const& c : cases) {
        int tellings = 0;
        std::uint32_t w = 0, h = 0;
        bool loaded = false;
        try {
            auto raster = image::JPEG(c.file).LoadRGBA8([&](std::uint32_t width, std::uint32_t height) {
                ++tellings;
                w = width;
                h = height;
            });
            loaded = raster->GetColumns() == w && raster->GetRows() == h;
        } catch (Exception const&) {
        }
        EXPECT_EQ(tellings, c.tellings) << c.file;
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
        EXPECT_EQ(loaded, c.loads) << c.file;
    }

    // Every line is told once, in file order, as soon as it is final: the
    // line copied when it is told is the one the raster ends with.
    for (fs::path const& file : {colour, noisy, cmyk}) {
        std::uint32_t told = 0, height = 0, columns = 0;
        void const* where = nullptr;
        bool inOrder = true;
        std::vector<std::vector<unsigned char>> copies;
        auto raster = image::JPEG(file).LoadRGBA8(
            [&](std::uint32_t w, std::uint32_t h) {
                columns = w;
                height = h;
            },
            [&](void const* pixels, std::uint32_t lines) {
                inOrder = inOrder && lines == told + 1 && lines <= height && (!where || where == pixels);
                told = lines;
                where = pixels;
                auto const* row = static_cast<unsigned char const*>(pixels) + std::size_t(height - lines) * columns * 4;
                copies.emplace_back(row, row + std::size_t(columns) * 4);
            });
        EXPECT_TRUE(inOrder) << file;
        EXPECT_EQ(told, raster->GetRows()) << file;
        EXPECT_EQ(where, raster->raw()) << file;
        bool same = copies.size() == raster->GetRows();
        for (std::size_t i = 0; same && i < copies.size(); ++i) {
            auto const* row = reinterpret_cast<unsigned char const*>(raster->GetRow(raster->GetRows() - 1 - i));
            same = std::equal(copies[i].begin(), copies[i].end(), row);
        }
        EXPECT_TRUE(same) << file;
    }

    // A file that ends early tells the lines it had, then none and no pixels
    // before it fails.
    std::vector<std::uint32_t> told;
    bool withPixels = true;
    EXPECT_NE(FailureOf([&] {
                  image::JPEG(cut).LoadRGBA8(image::SizeKnown(), [&](void const* pixels, std::uint32_t n) {
                      told.push_back(n);
                      withPixels = pixels != nullptr;
                  });
              }),
              "<no exception>");
    ASSERT_GE(told.size(), 2u);
    EXPECT_GT(told[told.size() - 2], 0u);
    EXPECT_LT(told[told.size() - 2], 128u);
    EXPECT_EQ(told.back(), 0u);
    EXPECT_FALSE(withPixels);
}

// Photos carry the way they are held in their EXIF orientation (an APP1
// segment, in either byte order): tests/data/images/exif holds an 8 x 6
// picture of four coloured quarters with orientations 3, 5, 6 and 8 and
// none, and ImageMagick's -auto-orient of each beside it (.png). Each
// loads, and tells its size and its lines, as the picture it shows; the
// one without stays as stored, byte for byte as the file's own decoding.
TEST(JpegExif, PhotosLoadTheWayUpTheirOrientationSays)
{
    const fs::path data = fs::path(KYRX_TESTDATA) / "images" / "exif";
    for (const char* name : {"turned3", "turned5", "turned6", "turned8", "upright"}) {
        SCOPED_TRACE(name);
        const fs::path file = data / (std::string(name) + ".jpg");
        TypedImage<Pixel<RGB8>> reference = image::load<TypedImage<Pixel<RGB8>>>(data / (std::string(name) + ".png"));
        const unsigned w = reference.GetRaster().GetColumns(), h = reference.GetRaster().GetRows();
        const image::Info info = image::info(file);
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        std::uint32_t knownW = 0, knownH = 0, told = 0;
        Raster<Pixel<RGBA8>>::Ptr loaded = image::JPEG(file).LoadRGBA8(
            [&](std::uint32_t width, std::uint32_t height) { knownW = width, knownH = height; },
            [&](void const* pixels, std::uint32_t lines) {
                ASSERT_TRUE(pixels);
                told = lines;
            });
        EXPECT_EQ(knownW, w);
        EXPECT_EQ(knownH, h);
        EXPECT_EQ(told, h);
        ASSERT_EQ(loaded->GetColumns(), w);
        ASSERT_EQ(loaded->GetRows(), h);
        int worst = 0;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(loaded->GetRow(y)[x][c]) - int(reference.GetRaster().GetRow(y)[x][c])));
        EXPECT_LE(worst, 3);
        TypedImage<Pixel<RGBA8>> typed = image::load<TypedImage<Pixel<RGBA8>>>(file);
        EXPECT_EQ(Bytes(typed.GetRaster()), Bytes(*loaded));
    }
    EXPECT_EQ(Bytes(*image::JPEG(data / "upright.jpg").LoadRGBA8()),
              Bytes(Raster<Pixel<RGBA8>>(*image::JPEG(data / "upright.jpg").LoadRGB8())));
}

namespace {

// A progressive grey picture of 16 x 16 pixels coded by cjpeg with the scan
// script, then with its last scan given `repeats` times more.
std::string ProgressiveJpeg(TempDir& dir, std::string const& script, unsigned repeats)
{
    std::string pgm = "P5\n16 16\n255\n";
    for (int i = 0; i < 256; ++i)
        pgm += char(i * 7);
    WriteBytes(dir / "in.pgm", pgm);
    WriteBytes(dir / "scans.txt", script);
    const std::string jpeg = Capture("cjpeg -scans " + Quote(dir / "scans.txt") + " " + Quote(dir / "in.pgm"));
    return kyrx::test::LyingPictures::RepeatingLastScan(jpeg, repeats);
}

} // namespace

// Every scan of a progressive file is decoded over the whole picture: a
// file of thousands of them holds the decoder for minutes. Past the scan
// limit (a setting, 500 by default) the picture is refused, and so is a
// progression whose scans do not follow from one another (a refinement
// repeated); a file within the limit loads.
TEST(JpegScans, TooManyScansAndScansThatDoNotFollowAreRefused)
{
    TempDir dir;
    ASSERT_EQ(Shell("command -v cjpeg > /dev/null"), 0) << "needs cjpeg (libjpeg-turbo-progs)";
    ASSERT_EQ(image::JPEG_ReadContext::DefaultScanLimit(), 500u);
    const std::string full = "0: 0-0, 0, 0;\n0: 1-63, 0, 0;\n";
    const std::string refined = "0: 0-0, 0, 0;\n0: 1-63, 0, 1;\n0: 1-63, 1, 0;\n";
    struct Case {
        const char* name;
        std::string script;
        unsigned repeats, limit;
        std::string failure;  // empty: the picture loads
    };
    const std::vector<Case> cases = {
        {"two.jpg", full, 0, 500, ""},
        {"five-hundred.jpg", full, 498, 500, ""},
        {"six-hundred.jpg", full, 599, 500, "more than 500 scans, the limit of a progressive JPEG"},
        {"sixty.jpg", full, 58, 50, "more than 50 scans, the limit of a progressive JPEG"},
        {"refined-twice.jpg", refined, 1, 500, "Inconsistent progression sequence for component 0 coefficient 1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        const std::string bytes = ProgressiveJpeg(dir, c.script, c.repeats);
        ASSERT_FALSE(bytes.empty());
        WriteBytes(path, bytes);
        image::JPEG_ReadContext::SetScanLimit(c.limit);
        const std::string failure = FailureOf([&] { image::load<TypedImage<Pixel<L8>>>(path); });
        image::JPEG_ReadContext::SetScanLimit(image::JPEG_ReadContext::DefaultScanLimit());
        EXPECT_EQ(failure, c.failure.empty() ? "<no exception>"
                                             : "Error reading image data: " + path.native() + ": " + c.failure);
    }
}
