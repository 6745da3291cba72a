#include "kyrx/image/Tiff.h"
#include "kyrx/image/ImageFile.h"
#include "kyrx/image/TIFF_WriteContext.h"

#include "kyrx/image/tests/ImageTestSupport.h"
#include "kyrx/testsupport/LyingPictures.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sstream>

using namespace kyrx;
using namespace kyrx::imagetest;

namespace {

// Writes a one-strip, uncompressed TIFF with libtiff itself; `rows` holds the
// stored rows in file order and `tags` sets anything beyond the basic ones.
void WriteFixture(fs::path const& file, std::uint32_t width, std::uint32_t height, std::uint16_t samples,
                  std::uint16_t bits, std::uint16_t photometric, std::vector<std::vector<std::uint8_t>> rows,
                  std::function<void(TIFF*)> tags = nullptr)
{
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    if (tags)
        tags(tiff);
    for (std::uint32_t y = 0; y < height; ++y)
        ASSERT_EQ(TIFFWriteScanline(tiff, rows[y].data(), y, 0), 1);
    TIFFClose(tiff);
}

std::vector<int> RGBA(Raster<Pixel<RGBA8>> const& r, unsigned x, unsigned y)
{
    Pixel<RGBA8> const& p = r.GetRow(y)[x];
    return {p[0], p[1], p[2], p[3]};
}

typedef std::vector<int> V;

// A 37 x 19 ramp of red, green and blue, for pictures that GDAL makes from
// it: the value of a band at a pixel, and the ramp as a binary PPM.
const unsigned rampWidth = 37, rampHeight = 19;
int Ramp(unsigned x, unsigned y, unsigned band) { return int((x * 7 + y * 3 + band * 50) % 256); }

void WriteRamp(fs::path const& file)
{
    std::string ppm = "P6\n37 19\n255\n";
    for (unsigned y = 0; y < rampHeight; ++y)
        for (unsigned x = 0; x < rampWidth; ++x)
            for (unsigned c = 0; c < 3; ++c)
                ppm += char(Ramp(x, y, c));
    WriteBytes(file, ppm);
}

// A picture GDAL makes of the ramp: its file, gdal_translate's options and
// the band a grey picture shows (-1: a colour picture).
struct RampCase {
    char const* file;
    char const* options;
    int greyBand;
};

// The largest difference of a loaded ramp from the ramp (its grey band, or
// all three when `greyBand` is -1) and from full alpha.
int WorstFromRamp(Raster<Pixel<RGBA8>> const& loaded, int greyBand)
{
    int worst = 0;
    for (unsigned y = 0; y < rampHeight; ++y)
        for (unsigned x = 0; x < rampWidth; ++x) {
            Pixel<RGBA8> const& p = loaded.GetRow(rampHeight - 1 - y)[x];
            for (unsigned k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(p[k] - Ramp(x, y, greyBand < 0 ? k : unsigned(greyBand))));
            worst = std::max(worst, std::abs(p[3] - 255));
        }
    return worst;
}

} // namespace

TEST(Tiff, LayoutsLibtiffReadsLoadAsTheirColours)
{
    TempDir dir;
    // 2 x 2 RGB, 8 and 16 bits: top row red, green; bottom row blue, white.
    WriteFixture(dir / "rgb8.tif", 2, 2, 3, 8, PHOTOMETRIC_RGB,
                 {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}});
    WriteFixture(dir / "rgb16.tif", 2, 2, 3, 16, PHOTOMETRIC_RGB,
                 {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0, 0}, {0, 0, 0, 0, 0x40, 0x40, 1, 1, 2, 2, 3, 3}});
    // Palette with 8-bit indexes: index 0 orange, 1 teal.
    WriteFixture(dir / "palette.tif", 2, 1, 1, 8, PHOTOMETRIC_PALETTE, {{0, 1}}, [](TIFF* t) {
        std::vector<std::uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        red[0] = 0xFFFF;
        green[0] = 0x8080;
        blue[0] = 0;
        red[1] = 0;
        green[1] = 0x8080;
        blue[1] = 0x8080;
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    });
    // Bilevel, white is zero: 1 0 1 0 ... in the first byte.
    WriteFixture(dir / "bilevel.tif", 4, 1, 1, 1, PHOTOMETRIC_MINISWHITE, {{0xA0}});
    // CMYK: pure cyan and pure black.
    WriteFixture(dir / "cmyk.tif", 2, 1, 4, 8, PHOTOMETRIC_SEPARATED, {{255, 0, 0, 0, 0, 0, 0, 255}},
                 [](TIFF* t) { TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK); });

    struct Case {
        char const* file;
        char const* format;
    } const infos[] = {
        {"rgb8.tif", "RGB8"}, {"rgb16.tif", "RGB16"}, {"palette.tif", "L8"}, {"bilevel.tif", "L1"}, {"cmyk.tif", "RGBA8"}};
    for (Case const& c : infos)
        EXPECT_EQ(image::info(dir / c.file).format, c.format) << c.file;

    Raster<Pixel<RGBA8>>::Ptr rgb = image::Tiff(dir / "rgb8.tif").LoadRGBA8();
    ASSERT_EQ(rgb->GetColumns(), 2u);
    EXPECT_EQ(RGBA(*rgb, 0, 1), V({255, 0, 0, 255})); // the file's top row is the last raster row
    EXPECT_EQ(RGBA(*rgb, 1, 1), V({0, 255, 0, 255}));
    EXPECT_EQ(RGBA(*rgb, 0, 0), V({0, 0, 255, 255}));
    EXPECT_EQ(RGBA(*rgb, 1, 0), V({255, 255, 255, 255}));

    TypedImage<Pixel<RGB8>> deep = image::load<TypedImage<Pixel<RGB8>>>(dir / "rgb16.tif");
    ASSERT_TRUE(deep);
    Pixel<RGB8> const& deepTop = deep.GetRaster().GetRow(1)[0];
    EXPECT_EQ(deepTop[0], 255);
    EXPECT_EQ(deepTop[1], 0);
    Pixel<RGB8> const& deepBottom = deep.GetRaster().GetRow(0)[0];
    EXPECT_EQ(deepBottom[2], 0x40);

    Raster<Pixel<RGBA8>>::Ptr palette = image::Tiff(dir / "palette.tif").LoadRGBA8();
    EXPECT_EQ(RGBA(*palette, 0, 0), V({255, 128, 0, 255}));
    EXPECT_EQ(RGBA(*palette, 1, 0), V({0, 128, 128, 255}));
    TypedImage<Pixel<L8>> paletteGrey = image::load<TypedImage<Pixel<L8>>>(dir / "palette.tif");
    EXPECT_EQ(paletteGrey.GetRaster().front()[0][0], 127); // (255 + 128 + 0) / 3
    EXPECT_EQ(paletteGrey.GetRaster().front()[1][0], 85);

    Raster<Pixel<RGBA8>>::Ptr bilevel = image::Tiff(dir / "bilevel.tif").LoadRGBA8();
    EXPECT_EQ(RGBA(*bilevel, 0, 0), V({0, 0, 0, 255}));
    EXPECT_EQ(RGBA(*bilevel, 1, 0), V({255, 255, 255, 255}));

    Raster<Pixel<RGBA8>>::Ptr cmyk = image::Tiff(dir / "cmyk.tif").LoadRGBA8();
    EXPECT_EQ(RGBA(*cmyk, 0, 0), V({0, 255, 255, 255}));
    EXPECT_EQ(RGBA(*cmyk, 1, 0), V({0, 0, 0, 255}));
}

TEST(Tiff, BottomLeftStorageLoadsLikeTopLeft)
{
    TempDir dir;
    std::vector<std::uint8_t> top = {10, 20, 30, 40, 50, 60}, bottom = {70, 80, 90, 100, 110, 120};
    WriteFixture(dir / "topleft.tif", 2, 2, 3, 8, PHOTOMETRIC_RGB, {top, bottom});
    WriteFixture(dir / "bottomleft.tif", 2, 2, 3, 8, PHOTOMETRIC_RGB, {bottom, top},
                 [](TIFF* t) { TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT); });
    std::vector<int> a = Bytes(*image::Tiff(dir / "topleft.tif").LoadRGBA8());
    std::vector<int> b = Bytes(*image::Tiff(dir / "bottomleft.tif").LoadRGBA8());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, V({70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50, 60, 255}));
}

// Every orientation of the TIFF standard stores the same picture of 3 x 2
// pixels (rows from the top, columns from the left) in its own way; all of
// them load as that picture. Orientations 5 to 8 store its columns as rows.
TEST(Tiff, EveryOrientationLoadsAsThePictureItShows)
{
    TempDir dir;
    const unsigned W = 3, H = 2;
    auto shown = [](unsigned x, unsigned y) {
        return std::vector<std::uint8_t>{std::uint8_t(10 + x), std::uint8_t(20 + y), std::uint8_t(30 + x + 3 * y)};
    };
    V expected; // raster rows bottom-up
    for (unsigned row = 0; row < H; ++row)
        for (unsigned x = 0; x < W; ++x) {
            for (std::uint8_t b : shown(x, H - 1 - row))
                expected.push_back(b);
            expected.push_back(255);
        }
    for (std::uint16_t orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT; ++orientation) {
        SCOPED_TRACE(orientation);
        const bool turned = orientation >= ORIENTATION_LEFTTOP;
        const unsigned width = turned ? H : W, height = turned ? W : H;
        std::vector<std::vector<std::uint8_t>> rows(height);
        for (unsigned r = 0; r < height; ++r)
            for (unsigned c = 0; c < width; ++c) {
                unsigned x = c, y = r;
                switch (orientation) {
                case ORIENTATION_TOPRIGHT:
                    x = W - 1 - c;
                    break;
                case ORIENTATION_BOTRIGHT:
                    x = W - 1 - c;
                    y = H - 1 - r;
                    break;
                case ORIENTATION_BOTLEFT:
                    y = H - 1 - r;
                    break;
                case ORIENTATION_LEFTTOP:
                    x = r;
                    y = c;
                    break;
                case ORIENTATION_RIGHTTOP:
                    x = W - 1 - r;
                    y = c;
                    break;
                case ORIENTATION_RIGHTBOT:
                    x = W - 1 - r;
                    y = H - 1 - c;
                    break;
                case ORIENTATION_LEFTBOT:
                    x = r;
                    y = H - 1 - c;
                    break;
                }
                for (std::uint8_t b : shown(x, y))
                    rows[r].push_back(b);
            }
        const fs::path file = dir / ("oriented" + std::to_string(orientation) + ".tif");
        WriteFixture(file, width, height, 3, 8, PHOTOMETRIC_RGB, rows,
                     [orientation](TIFF* t) { TIFFSetField(t, TIFFTAG_ORIENTATION, orientation); });
        std::uint32_t toldColumns = 0, toldRows = 0;
        Raster<Pixel<RGBA8>>::Ptr loaded = image::Tiff(file).LoadRGBA8([&](std::uint32_t c, std::uint32_t r) {
            toldColumns = c;
            toldRows = r;
        });
        EXPECT_EQ(loaded->GetColumns(), W);
        EXPECT_EQ(loaded->GetRows(), H);
        EXPECT_EQ(toldColumns, W);
        EXPECT_EQ(toldRows, H);
        EXPECT_EQ(image::info(file).width, W);
        EXPECT_EQ(image::info(file).height, H);
        EXPECT_EQ(Bytes(*loaded), expected);
    }

    // ImageMagick's picture turned a quarter: as ImageMagick shows it.
    KYRX_REQUIRE_IMAGEMAGICK();
    const fs::path magick = dir / "magick.tif";
    ASSERT_EQ(Shell("convert -size 4x3 gradient:red-blue -fill white -draw 'point 0,0' -depth 8 -orient right-top " +
                    Quote(magick)),
              0);
    const std::string shownByMagick =
        Capture("convert " + Quote(magick) + " -auto-orient -depth 8 rgba:- | od -An -v -tu1");
    std::istringstream values(shownByMagick);
    std::vector<int> top((std::istream_iterator<int>(values)), std::istream_iterator<int>());
    Raster<Pixel<RGBA8>>::Ptr loaded = image::Tiff(magick).LoadRGBA8();
    ASSERT_EQ(loaded->GetColumns(), 3u);
    ASSERT_EQ(loaded->GetRows(), 4u);
    V bottomUp;
    for (unsigned row = 4; row-- > 0;)
        bottomUp.insert(bottomUp.end(), top.begin() + row * 12, top.begin() + row * 12 + 12);
    EXPECT_EQ(Bytes(*loaded), bottomUp);
}

TEST(Tiff, WrittenFilesCarryTheTagsOfTheirFormat)
{
    TempDir dir;
    Raster<Pixel<RGB8>> picture = DistinctPicture(5, 3);
    image::Tiff(dir / "rgb.tif").SaveRGB8(picture);
    image::Tiff(dir / "la.tif").SaveLA8(Raster<Pixel<LA8>>(picture));
    image::Tiff(dir / "l.tif").SaveL8(Raster<Pixel<L8>>(picture));
    image::Tiff(dir / "rgba.tif").SaveRGBA8(Raster<Pixel<RGBA8>>(picture));

    struct Case {
        char const* file;
        std::uint16_t samples, photometric;
        bool alpha;
        char const* format;
    } const cases[] = {
        {"rgb.tif", 3, PHOTOMETRIC_RGB, false, "RGB8"}, {"rgba.tif", 4, PHOTOMETRIC_RGB, true, "RGBA8"}, {"l.tif", 1, PHOTOMETRIC_MINISBLACK, false, "L8"}, {"la.tif", 2, PHOTOMETRIC_MINISBLACK, true, "LA8"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        TIFF* tiff = TIFFOpen((dir / c.file).c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        std::uint32_t width = 0, height = 0;
        std::uint16_t samples = 0, bits = 0, compression = 0, planar = 0, photometric = 0, orientation = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        EXPECT_EQ(width, 5u);
        EXPECT_EQ(height, 3u);
        EXPECT_EQ(samples, c.samples);
        EXPECT_EQ(bits, 8);
        EXPECT_EQ(compression, COMPRESSION_LZW);
        EXPECT_EQ(planar, PLANARCONFIG_CONTIG);
        EXPECT_EQ(photometric, c.photometric);
        EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation), 0);
        std::uint16_t extraCount = 0;
        std::uint16_t* extra = nullptr;
        int hasExtra = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
        EXPECT_EQ(hasExtra == 1 && extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA, c.alpha);
        // The file's first row is the raster's last.
        std::vector<std::uint8_t> row(TIFFScanlineSize(tiff));
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), 0, 0), 1);
        if (c.samples == 3) {
            EXPECT_EQ(std::string(row.begin(), row.end()), TopRowFirst(picture).substr(0, 15));
        }
        TIFFClose(tiff);
        EXPECT_EQ(image::info(dir / c.file).format, c.format);
    }
    Raster<Pixel<RGBA8>> rgba(picture);
    EXPECT_EQ(Bytes(*image::Tiff(dir / "rgba.tif").LoadRGBA8()), Bytes(rgba));
}

// Files laid out beyond the format (big-endian, predictor, bottom row first,
// strips of one row or libtiff's) read back as the raster, which the
// predictor's differencing leaves as it was.
TEST(Tiff, LaidOutFilesReadBackAndLeaveTheRasterAsItWas)
{
    TempDir dir;
    const Raster<Pixel<RGB8>> picture = DistinctPicture(7, 5);
    const std::vector<int> before = Bytes(picture);
    for (std::uint32_t rowsPerStrip : {1u, 0u}) {
        SCOPED_TRACE(rowsPerStrip);
        image::TiffLayout layout;
        layout.bigEndian = layout.predictor = layout.bottomUp = true;
        layout.rowsPerStrip = rowsPerStrip;
        const fs::path file = dir / "laid-out.tif";
        {
            image::TIFF_WriteContext context(file, "RGB8", 7, 5, layout);
            context.WriteRows(picture);
            context.Close();
        }
        EXPECT_EQ(Bytes(picture), before);
        EXPECT_EQ(ReadBytes(file).substr(0, 2), "MM");
        TIFF* tiff = TIFFOpen(file.c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        std::uint16_t predictor = 0, orientation = 0;
        TIFFGetField(tiff, TIFFTAG_PREDICTOR, &predictor);
        TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation);
        EXPECT_EQ(predictor, PREDICTOR_HORIZONTAL);
        EXPECT_EQ(orientation, ORIENTATION_BOTLEFT);
        EXPECT_EQ(TIFFNumberOfStrips(tiff), rowsPerStrip == 1 ? 5u : 1u);
        TIFFClose(tiff);
        EXPECT_EQ(Bytes(*image::Tiff(file).LoadRGBA8()), Bytes(Raster<Pixel<RGBA8>>(picture)));
    }
}

// Unassociated alpha leaves the colours as they are stored, as GDAL reads
// them; associated alpha is stored multiplied already, and is divided out.
TEST(Tiff, ColoursComeAsTheyAreWhateverTheAlpha)
{
    TempDir dir;
    // Two pixels: a colour under partial alpha, and one under none.
    Raster<Pixel<RGBA8>> written;
    written.Resize(2, 1);
    const std::uint8_t stored[8] = {226, 251, 84, 246, 10, 200, 30, 0};
    std::copy(stored, stored + 8, static_cast<std::uint8_t*>(written.raw()));
    image::Tiff(dir / "library.tif").SaveRGBA8(written);
    auto marked = [](std::uint16_t kind) {
        return [kind](TIFF* t) { TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind); };
    };
    const std::vector<std::uint8_t> row(stored, stored + 8);
    // 250 100 50 under an alpha of 51 (a fifth) is stored as 50 20 10; a
    // stored colour above its alpha gives 255, and no alpha keeps black.
    WriteFixture(dir / "associated.tif", 4, 1, 4, 8, PHOTOMETRIC_RGB,
                 {{50, 20, 10, 51, 0, 0, 0, 0, 128, 64, 255, 128, 90, 0, 200, 60}}, marked(EXTRASAMPLE_ASSOCALPHA));
    std::vector<std::uint8_t> deep;
    for (std::uint8_t b : row) {
        deep.push_back(b); // little-endian samples of 257 times the byte
        deep.push_back(b);
    }
    WriteFixture(dir / "deep.tif", 2, 1, 4, 16, PHOTOMETRIC_RGB, {deep}, marked(EXTRASAMPLE_UNASSALPHA));
    // Grey with alpha: 200 under 100.
    WriteFixture(dir / "grey.tif", 1, 1, 2, 8, PHOTOMETRIC_MINISBLACK, {{200, 100}}, marked(EXTRASAMPLE_UNASSALPHA));

    const V expected(stored, stored + 8);
    for (char const* file : {"library.tif", "deep.tif"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Bytes(*image::Tiff(dir / file).LoadRGBA8()), expected);
        EXPECT_EQ(Bytes(image::load<TypedImage<Pixel<RGBA8>>>(dir / file).GetRaster()), expected);
    }
    EXPECT_EQ(Bytes(*image::Tiff(dir / "grey.tif").LoadRGBA8()), V({200, 200, 200, 100}));
    const V straight = {250, 100, 50, 51, 0, 0, 0, 0, 255, 128, 255, 128, 255, 0, 255, 60};
    EXPECT_EQ(Bytes(*image::Tiff(dir / "associated.tif").LoadRGBA8()), straight);
    // Into RGB8 the colours are multiplied by their alpha once, not twice.
    EXPECT_EQ(Bytes(image::load<TypedImage<Pixel<RGB8>>>(dir / "associated.tif").GetRaster()),
              V({50, 20, 10, 0, 0, 0, 128, 64, 128, 60, 0, 60}));

    // ImageMagick's picture with associated alpha reads as ImageMagick reads it.
    KYRX_REQUIRE_IMAGEMAGICK();
    const fs::path magick = dir / "magick.tif";
    ASSERT_EQ(Shell("convert -size 2x1 'xc:rgba(250,100,50,0.2)' -depth 8 -define tiff:alpha=associated " +
                    Quote(magick)),
              0);
    ASSERT_EQ(Capture("tiffdump " + Quote(magick) + " | grep '^ExtraSamples'"), "ExtraSamples (338) SHORT (3) 1<1>\n");
    EXPECT_EQ(Bytes(*image::Tiff(magick).LoadRGBA8()), V({250, 100, 50, 51, 250, 100, 50, 51}));

    // GDAL's reading of the library's file: the stored values.
    if (Shell("gdallocationinfo --version >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "GDAL's gdallocationinfo is needed (package gdal-bin)";
    EXPECT_EQ(Capture("gdallocationinfo -valonly " + Quote(dir / "library.tif") + " 0 0 2>/dev/null"),
              "226\n251\n84\n246\n");
    EXPECT_EQ(Capture("gdallocationinfo -valonly " + Quote(dir / "library.tif") + " 1 0 2>/dev/null"),
              "10\n200\n30\n0\n");
}

TEST(Tiff, MissingForeignAndCutFilesFail)
{
    TempDir dir;
    EXPECT_EQ(FailureOf([&] { image::Tiff(dir / "missing.tif").GetInfo(); }), "File not found");
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(dir / "missing.tif"); }), "File not found");
    fs::path foreign = dir / "foreign.tif";
    WriteBytes(foreign, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
    // libtiff's reason comes after the name.
    const std::string notTiff = "Error opening file: " + foreign.native() + ": Not a TIFF or MDI file, bad magic number 20617 (0x5089)";
    EXPECT_EQ(FailureOf([&] { image::info(foreign); }), notTiff);
    EXPECT_EQ(FailureOf([&] { image::Tiff(foreign).LoadRGBA8(); }), notTiff);

    // The directory of a written file follows its pixels: a cut file has none.
    fs::path cut = dir / "cut.tif";
    image::Tiff(cut).SaveRGB8(DistinctPicture(40, 40));
    std::string whole = ReadBytes(cut);
    WriteBytes(cut, whole.substr(0, whole.size() / 2));
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGBA8>>>(cut); }),
              "Error opening file: " + cut.native() + ": Can not read TIFF directory count");

    // A file whose directory reads but whose strips are cut off fails with
    // libtiff's error, as does one whose last strip is short; whole, it loads.
    std::string rgb;
    for (int i = 0; i < 30 * 20; ++i) rgb += {char(i), char(i * 7), char(i * 13)};
    const std::string packed = test::LyingPictures::CutPackBitsTiff(30, 20, rgb, std::string::npos);
    fs::path strips = dir / "strips.tif";
    WriteBytes(strips, packed);
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGBA8>>>(strips); }), "<no exception>");
    for (std::size_t keep : {packed.size() * 2 / 3, packed.size() - 1}) {
        WriteBytes(strips, packed.substr(0, keep));
        const std::string failure = FailureOf([&] { image::load<TypedImage<Pixel<RGBA8>>>(strips); });
        EXPECT_EQ(failure.rfind("Error reading image data: " + strips.native() + ": ", 0), 0u) << keep << ": " << failure;
        EXPECT_NE(failure.find("strip"), std::string::npos) << keep << ": " << failure;
    }
}

// Layouts libtiff's RGBA interface cannot convert, made by ImageMagick: the
// failure carries libtiff's reason.
TEST(Tiff, LayoutsLibtiffCannotConvertFailWithItsReason)
{
    KYRX_REQUIRE_IMAGEMAGICK();
    TempDir dir;
    struct Case {
        char const* file;
        char const* options;
        char const* reason;
    } const cases[] = {
        {"float.tif", "-depth 32 -define quantum:format=floating-point -compress zip",
         "Sorry, can not handle images with 32-bit samples"},
        {"bilevel-alpha.tif", "-alpha set -colorspace Gray -depth 1",
         "Sorry, can not handle contiguous data with PhotometricInterpretation=1, and Samples/pixel=2 and "
         "Bits/Sample=1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        ASSERT_EQ(Shell(std::string("convert -size 3x2 xc:orange ") + c.options + " " + Quote(file)), 0);
        EXPECT_EQ(FailureOf([&] { image::Tiff(file).LoadRGBA8(); }), "Error reading image data: " + file.string() + ": " + c.reason);
        EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(file); }),
                  "Error reading image data: " + file.string() + ": " + c.reason);
    }
}

// A palette of 16-bit indexes, as GDAL writes one for UInt16 data with a
// colour table: libtiff refuses it saying only that it cannot handle the
// image; the failure names the layout.
TEST(Tiff, RefusedLayoutsAreNamed)
{
    TempDir dir;
    const fs::path file = dir / "palette16.tif";
    WriteFixture(file, 2, 1, 1, 16, PHOTOMETRIC_PALETTE, {{0, 0, 1, 0}}, [](TIFF* t) {
        std::vector<std::uint16_t> red(65536, 0), green(65536, 0), blue(65536, 0);
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    });
    EXPECT_EQ(FailureOf([&] { image::Tiff(file).LoadRGBA8(); }),
              "Error reading image data: " + file.string() +
                  ": Sorry, can not handle image with PhotometricInterpretation=3, 1 sample of 16 bits");
}

// libtiff's conversion drops the alpha of 16-bit grey and of CMYK, and
// garbles the last column of tiles of 16-bit grey and of 8-bit grey with
// alpha; pictures made by ImageMagick (tiled, so that tiles overhang the
// picture on the right and at the bottom, and stored bottom row first) load
// as ImageMagick reads them.
TEST(Tiff, DeepGreyGreyAlphaAndCmykPicturesLoadAsImageMagickReadsThem)
{
    KYRX_REQUIRE_IMAGEMAGICK();
    TempDir dir;
    const unsigned W = 37, H = 19;
    const std::string source = "-size 37x19 gradient:white-black -alpha set -channel A -fx i/w +channel ";
    struct Case {
        char const* file;
        char const* options;
        char const* format;
    } const cases[] = {
        {"grey16-tiled.tif", "-colorspace Gray -depth 16 -define tiff:tile-geometry=16x16", "LA16"},
        {"grey16-bottom-up.tif", "-colorspace Gray -depth 16 -orient bottom-left", "LA16"},
        {"opaque-grey16-tiled.tif", "-colorspace Gray -depth 16 -alpha off -define tiff:tile-geometry=16x16", "L16"},
        {"grey8-tiled.tif", "-colorspace Gray -depth 8 -define tiff:tile-geometry=16x16", "LA8"},
        {"cmyk-tiled.tif", "-colorspace CMYK -depth 8 -define tiff:tile-geometry=16x16", "Unknown8"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        ASSERT_EQ(Shell("convert " + source + c.options + " " + Quote(file)), 0);
        ASSERT_EQ(image::info(file).format, c.format);
        const std::string magick =
            Capture("convert " + Quote(file) + " -auto-orient -colorspace sRGB -depth 8 rgba:- | od -An -v -tu1");
        std::istringstream values(magick);
        std::vector<int> expected((std::istream_iterator<int>(values)), std::istream_iterator<int>());
        ASSERT_EQ(expected.size(), W * H * 4u);
        Raster<Pixel<RGBA8>>::Ptr loaded = image::Tiff(file).LoadRGBA8();
        ASSERT_EQ(loaded->GetColumns(), W);
        ASSERT_EQ(loaded->GetRows(), H);
        // ImageMagick's rows run top-down, the raster's bottom-up.
        int worst = 0;
        for (unsigned y = 0; y < H; ++y)
            for (unsigned x = 0; x < W; ++x)
                for (unsigned k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(loaded->GetRow(H - 1 - y)[x][k] - expected[(y * W + x) * 4 + k]));
        EXPECT_LE(worst, 1);
    }

    // White is zero: 0x4000 under an alpha of 0x8000 is light grey, half seen.
    WriteFixture(dir / "white-is-zero.tif", 1, 1, 2, 16, PHOTOMETRIC_MINISWHITE, {{0x00, 0x40, 0x00, 0x80}},
                 [](TIFF* t) {
                     const std::uint16_t kind = EXTRASAMPLE_UNASSALPHA;
                     TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
                 });
    EXPECT_EQ(Bytes(*image::Tiff(dir / "white-is-zero.tif").LoadRGBA8()), V({191, 191, 191, 128}));
}

// 16-bit samples stored as signed numbers (GDAL's Int16, ImageMagick's
// signed quantum format) run from -32768 for the darkest to 32767 for the
// brightest; at 8 bits a sample keeps that order, as ImageMagick reads it,
// instead of negative samples turning bright.
TEST(Tiff, SignedDeepSamplesLoadInTheirOrder)
{
    TempDir dir;
    auto little = [](std::initializer_list<int> values) {
        std::vector<std::uint8_t> bytes;
        for (int v : values) {
            bytes.push_back(std::uint8_t(v & 0xff));
            bytes.push_back(std::uint8_t((v >> 8) & 0xff));
        }
        return bytes;
    };
    const auto signedSamples = [](TIFF* t) { TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT); };
    WriteFixture(dir / "grey.tif", 5, 1, 1, 16, PHOTOMETRIC_MINISBLACK, {little({-32768, -256, -1, 0, 32767})},
                 signedSamples);
    EXPECT_EQ(Bytes(*image::Tiff(dir / "grey.tif").LoadRGBA8()),
              V({0, 0, 0, 255, 127, 127, 127, 255, 127, 127, 127, 255, 128, 128, 128, 255, 255, 255, 255, 255}));
    WriteFixture(dir / "rgb.tif", 1, 1, 3, 16, PHOTOMETRIC_RGB, {little({-32768, 0, 32767})}, signedSamples);
    EXPECT_EQ(Bytes(*image::Tiff(dir / "rgb.tif").LoadRGBA8()), V({0, 128, 255, 255}));
    // A layout without a reading of its signed samples fails, saying why.
    WriteFixture(dir / "cmyk.tif", 1, 1, 4, 16, PHOTOMETRIC_SEPARATED, {little({0, 0, 0, 0})}, signedSamples);
    const std::string refusal = FailureOf([&] { image::Tiff(dir / "cmyk.tif").LoadRGBA8(); });
    EXPECT_EQ(refusal.rfind("Error reading image data: " + (dir / "cmyk.tif").string() + ": Sorry, can not handle", 0),
              0u)
        << refusal;
    // Unsigned samples stay as they were: the high byte.
    WriteFixture(dir / "unsigned.tif", 2, 1, 1, 16, PHOTOMETRIC_MINISBLACK, {little({0x7fff, 0x8000})});
    EXPECT_EQ(Bytes(*image::Tiff(dir / "unsigned.tif").LoadRGBA8()), V({127, 127, 127, 255, 128, 128, 128, 255}));

    // GDAL's Int16 pictures of a ramp scaled over the whole range, in every
    // layout it writes, load as the ramp (ImageMagick reads the contiguous
    // colour layout as unsigned, so the ramp is the reference).
    if (Shell("gdal_translate --version >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "GDAL's gdal_translate is needed (package gdal-bin)";
    WriteRamp(dir / "ramp.ppm");
    RampCase const cases[] = {
        {"gdal-grey.tif", "-b 1", 0},
        {"gdal-grey-tiled.tif", "-b 2 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16", 1},
        {"gdal-rgb.tif", "-co PHOTOMETRIC=RGB -co INTERLEAVE=PIXEL", -1},
        {"gdal-rgb-planes.tif", "-co PHOTOMETRIC=RGB -co INTERLEAVE=BAND", -1},
        {"gdal-rgb-deflate.tif", "-co PHOTOMETRIC=RGB -co COMPRESS=DEFLATE -co PREDICTOR=2", -1},
    };
    for (RampCase const& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        ASSERT_EQ(Shell("gdal_translate -q -ot Int16 -scale 0 255 -32768 32767 " + std::string(c.options) + " " +
                        Quote(dir / "ramp.ppm") + " " + Quote(file)),
                  0);
        // GDAL reads the stored samples as negative numbers.
        ASSERT_EQ(Capture("gdallocationinfo -valonly " + Quote(file) + " 0 0 2>/dev/null").substr(0, 1), "-");
        Raster<Pixel<RGBA8>>::Ptr loaded = image::Tiff(file).LoadRGBA8();
        ASSERT_EQ(loaded->GetColumns(), rampWidth);
        ASSERT_EQ(loaded->GetRows(), rampHeight);
        EXPECT_LE(WorstFromRamp(*loaded, c.greyBand), 1);
    }
}

// Aerial and satellite pictures carry a near-infrared band after red, green
// and blue as an extra sample marked unspecified, which GDAL reads as a band
// of its own and not as alpha: the picture is opaque and keeps its colours,
// however dark its infrared (over water, for one). A grey band with such
// extra samples is as opaque.
TEST(Tiff, UnspecifiedExtraSamplesAreNoAlpha)
{
    if (Shell("gdal_translate --version >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "GDAL's gdal_translate is needed (package gdal-bin)";
    TempDir dir;
    // The infrared band is the red one again, so that it runs from 0 to 255
    // over the picture.
    WriteRamp(dir / "ramp.ppm");
    RampCase const cases[] = {
        {"rgbn.tif", "-b 1 -b 2 -b 3 -b 1 -co PHOTOMETRIC=RGB", -1},
        {"rgbn-tiled-deflate.tif", "-b 1 -b 2 -b 3 -b 1 -co PHOTOMETRIC=RGB -co TILED=YES -co BLOCKXSIZE=16 "
                                   "-co BLOCKYSIZE=16 -co COMPRESS=DEFLATE -co PREDICTOR=2", -1},
        {"rgbn-planes.tif", "-b 1 -b 2 -b 3 -b 1 -co PHOTOMETRIC=RGB -co INTERLEAVE=BAND", -1},
        {"rgbn16.tif", "-b 1 -b 2 -b 3 -b 1 -co PHOTOMETRIC=RGB -ot UInt16 -scale 0 255 0 65535", -1},
        {"rgbn16-planes.tif", "-b 1 -b 2 -b 3 -b 1 -co PHOTOMETRIC=RGB -co INTERLEAVE=BAND -ot UInt16 "
                              "-scale 0 255 0 65535", -1},
        {"grey-extras.tif", "-b 2 -b 1 -b 3 -b 1 -co PHOTOMETRIC=MINISBLACK", 1},
    };
    for (RampCase const& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        ASSERT_EQ(Shell("gdal_translate -q " + std::string(c.options) + " " + Quote(dir / "ramp.ppm") + " " + Quote(file)),
                  0);
        ASSERT_NE(Capture("tiffinfo " + Quote(file) + " 2>/dev/null").find("unspecified"), std::string::npos);
        Raster<Pixel<RGBA8>>::Ptr loaded = image::Tiff(file).LoadRGBA8();
        ASSERT_EQ(loaded->GetColumns(), rampWidth);
        ASSERT_EQ(loaded->GetRows(), rampHeight);
        EXPECT_EQ(WorstFromRamp(*loaded, c.greyBand), 0);
    }
}

// A GeoTIFF's no-data value (GDAL's GDAL_NODATA tag) marks empty cells:
// they load fully transparent, and every other pixel loads as it does
// without the tag. nodata.tif (tests/data/geotiff) holds Int16 heights,
// -9999 in its western half; GDAL copies of it, tiled and as three byte
// bands in separate planes, say the same, and so does a copy stored bottom
// row first (its orientation tag 4); a pixel of three bands is empty where
// all three hold the value.
TEST(Tiff, NoDataCellsOfGeoTiffsLoadTransparent)
{
    if (Shell("gdal_translate --version >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "GDAL's gdal_translate is needed (package gdal-bin)";
    TempDir dir;
    const fs::path heights = fs::path(KYRX_TESTDATA) / "geotiff" / "nodata.tif";
    ASSERT_NE(Capture("gdalinfo " + Quote(heights)).find("NoData Value=-9999"), std::string::npos);
    ASSERT_EQ(Shell("gdal_translate -q -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 " + Quote(heights) + " " +
                    Quote(dir / "tiled.tif")),
              0);
    ASSERT_EQ(Shell("gdal_translate -q -ot Byte -scale -9999 16000 0 255 -b 1 -b 1 -b 1 -a_nodata 0 "
                    "-co PHOTOMETRIC=RGB -co INTERLEAVE=BAND " +
                    Quote(heights) + " " + Quote(dir / "planes.tif")),
              0);
    ASSERT_EQ(Shell("cp " + Quote(heights) + " " + Quote(dir / "upward.tif") + " && tiffset -s 274 4 " +
                    Quote(dir / "upward.tif")),
              0);
    for (fs::path const& file : {heights, dir / "tiled.tif", dir / "planes.tif", dir / "upward.tif"}) {
        SCOPED_TRACE(file.string());
        // GDAL writes no orientation: the copy without the tag gets it back.
        const bool upward = file.filename() == "upward.tif";
        ASSERT_EQ(Shell("gdal_translate -q -a_nodata none " + Quote(upward ? heights : file) + " " +
                        Quote(dir / "untagged.tif") +
                        (upward ? " && tiffset -s 274 4 " + Quote(dir / "untagged.tif") : "")),
                  0);
        Raster<Pixel<RGBA8>>::Ptr loaded = image::Tiff(file).LoadRGBA8();
        Raster<Pixel<RGBA8>>::Ptr untagged = image::Tiff(dir / "untagged.tif").LoadRGBA8();
        ASSERT_EQ(loaded->GetColumns(), 8u);
        ASSERT_EQ(loaded->GetRows(), 6u);
        for (unsigned y = 0; y < 6; ++y)
            for (unsigned x = 0; x < 8; ++x) {
                const Pixel<RGBA8>& p = loaded->GetRow(y)[x];
                const Pixel<RGBA8>& q = untagged->GetRow(y)[x];
                EXPECT_EQ(int(q[3]), 255);
                EXPECT_EQ(int(p[3]), x < 4 ? 0 : 255) << x << " " << y;
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(int(p[c]), int(q[c])) << x << " " << y;
            }
    }
}

