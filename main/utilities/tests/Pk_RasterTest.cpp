// The raster class against the outside tools: pictures made with netpbm,
// libjpeg-turbo, libtiff and ImageMagick read as those tools decode them;
// what it writes, they read back.
#include "utilities/Pk_Raster.h"
#include "utilities/RGBAPicture.h"
#include "utilities/Report.h"

#include "testsupport/ReportCatcher.h"
#include "testsupport/PictureTools.h"

#include "kyrx/image/PictureSizeLimit.h"

#include "kyrx/testsupport/AddressSpaceCap.h"
#include "kyrx/testsupport/GLTest.h"
#include "kyrx/testsupport/LyingPictures.h"
#include "kyrx/testsupport/PeakMemory.h"
#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace PictureTools;

// Gives the average absolute byte difference. A size mismatch or an empty picture gives 256, one
// more than bytes can differ by, so that a bound such as 20 fails instead of passing on nothing.
double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.empty())
        return 256;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

// Copies the raster's buffer, four bytes a pixel with no gaps between rows, so that it can be
// compared as a whole. A raster without an image gives an empty vector.
std::vector<unsigned char> pixels(const Pk_Raster& r)
{
    // The width is widened before multiplying, so that the byte count of a large picture is not
    // worked out in int.
    const unsigned char* d = r.GetImageDataPTR();
    return d ? std::vector<unsigned char>(d, d + static_cast<std::size_t>(r.GetWidth()) * r.GetHeight() * 4)
             : std::vector<unsigned char>();
}

// Fixture for the tests that go through files. googletest makes a new one for each test, so names
// such as base.ppm may be used again without the tests seeing each other's files.
struct RasterFiles : ::testing::Test {
    std::string file(const std::string& name) const { return folder.file(name); }
    void write(const std::string& name, const std::string& bytes) const { folder.write(name, bytes); }
    // The test picture as a PPM, made here.
    std::string base(int w = 37, int h = 23)
    {
        // The name is fixed, so a second call in the same test replaces the first picture.
        std::string p = file("base.ppm");
        writePPM(p, w, h, pattern(w, h));
        return p;
    }
    // Reads the file and compares it with ImageMagick's decode.
    void readsAsMagick(const std::string& path, const std::string& options = "", int tolerance = 0)
    {
        Pk_Raster r;
        // A failed ASSERT leaves only this helper; the calling test goes on with its next file.
        ASSERT_EQ(r.LoadFromFile(path.c_str(), PKR_AUTODETECT), 0) << path;
        int w = 0, h = 0;
        std::vector<unsigned char> expected = magickRGBA(path, w, h, options);
        ASSERT_FALSE(expected.empty()) << "ImageMagick could not decode " << path;
        EXPECT_EQ(r.GetWidth(), w);
        EXPECT_EQ(r.GetHeight(), h);
        // A tolerance of 0 asks for equal bytes. Callers pass 1 where rescaling or decoding may
        // round differently in the two programs.
        EXPECT_LE(largestDifference(pixels(r), expected), tolerance) << path;
    }
    kyrx::test::TempFolder folder{"kyraster"};
};

TEST_F(RasterFiles, KindsAreFoundByContentWhateverTheName)
{
    // A whole P6 picture of one pixel, whose three samples are the letters abc. It is stored as
    // a.jpg to show that the extension has no say.
    const std::string tiny = "P6\n1 1\n255\nabc";
    // PKR_AUTODETECT as the answer means that no readable kind was found. A TIFF mark counts only
    // at the start, so "d", with two bytes before it, is none. For JPEG the fourth byte matters
    // too: ff d8 ff e1 is found, ff d8 ff db is not. Strings holding a zero byte carry their
    // length, since they would otherwise end at it.
    struct {
        const char* name;
        std::string bytes;
        PKR_FileType type;
    } cases[] = {
        {"a.jpg", tiny, PKR_PPM6},
        {"b.txt", "P1\n1 1\n1\n", PKR_PPM1},
        {"c", "P7 junk" + std::string(300, 'x'), PKR_AUTODETECT},
        {"d", "Px\x49\x49\x2a" + std::string(300, 0), PKR_AUTODETECT},
        {"e.ppm", std::string("\xff\xd8\xff\xe1", 4) + std::string(10, 0), PKR_JPEG},
        {"f", std::string("\xff\xd8\xff\xdb", 4) + std::string(10, 0), PKR_AUTODETECT},
        {"g", std::string("MM\0*", 4), PKR_TIFF_MM},
        {"h", std::string("II*\0", 4), PKR_TIFF_II},
        {"i", "RGBHCI\n1 1\nx", PKR_RGBHCI},
        {"j", std::string("\x01\xda", 2), PKR_IRISRGB},
        {"k", "GIF89a", PKR_AUTODETECT}, // detected, not supported
        {"l", "%% TDR", PKR_AUTODETECT},
        {"m", "", PKR_AUTODETECT},
    };
    for (const auto& c : cases) {
        write(c.name, c.bytes);
        EXPECT_EQ(Pk_Raster::FindRasterType(file(c.name).c_str()), c.type) << c.name;
    }
    write("gif", "GIF89a");
    std::FILE* f = std::fopen(file("gif").c_str(), "rb");
    // The inner search works on an open file and does name GIF, where FindRasterType answers
    // PKR_AUTODETECT for the same bytes because the kind cannot be read. The file stays the
    // caller's to close.
    EXPECT_EQ(Pk_Raster::_FindFileType(f), PKR_GIF);
    std::fclose(f);
    ReportCatcher m;
    // A file that cannot be opened gives the same answer as an unknown kind; only the reported
    // error tells them apart.
    EXPECT_EQ(Pk_Raster::FindRasterType(file("none").c_str()), PKR_AUTODETECT);
    EXPECT_NE(m.all().find("FindRasterType() - Error opening file: "), std::string::npos);
    // Being supported is a matter of reading: EPS can be written by SaveToFile but is not
    // supported, while RGBHCI is supported although writing it is refused.
    EXPECT_FALSE(Pk_Raster::IsSupported(PKR_EPS));
    EXPECT_TRUE(Pk_Raster::IsSupported(PKR_RGBHCI));
}

TEST_F(RasterFiles, NetpbmFilesReadAsImageMagickDecodesThem)
{
    for (const char* tool : {"ppmtopgm", "pgmtopbm", "pnmtoplainpnm", "convert"})
        if (!need(tool))
            return;
    const std::string ppm = base();
    ASSERT_TRUE(run("ppmtopgm " + ppm + " > " + file("g.pgm")));
    // Each file is made from the one before: colour to grey, grey to black and white, then the
    // plain text forms. An error in an early step would therefore show in the later files too.
    ASSERT_TRUE(run("pgmtopbm -threshold " + file("g.pgm") + " > " + file("b.pbm")));
    ASSERT_TRUE(run("pnmtoplainpnm " + file("b.pbm") + " > " + file("p1.pbm")));
    ASSERT_TRUE(run("pnmtoplainpnm " + file("g.pgm") + " > " + file("p2.pgm")));
    ASSERT_TRUE(run("pnmtoplainpnm " + ppm + " > " + file("p3.ppm")));
    // A largest sample of 1000 does not fit in a byte, so this file stores two bytes a sample and
    // has to be scaled down to 255 when read.
    ASSERT_TRUE(run("pnmdepth 1000 " + ppm + " > " + file("deep.ppm")));
    for (const char* name : {"p1.pbm", "p2.pgm", "p3.ppm", "g.pgm", "base.ppm"})
        readsAsMagick(file(name));
    // Scaling from 1000 to 255 leaves fractions, and the two readers may round them differently,
    // hence the step of one.
    readsAsMagick(file("deep.ppm"), "", 1);
    // The bitmap in plain form packs its digits without blanks; 1 is black.
    EXPECT_NE(output("sed -n 3p " + file("p1.pbm")).find_first_of("01"), std::string::npos);

    // The binary bitmap kind is not read.
    ReportCatcher m;
    Pk_Raster r;
    EXPECT_EQ(r.LoadFromFile(file("b.pbm").c_str(), PKR_AUTODETECT), -1);
    EXPECT_NE(m.all().find("Reading PPM4 files is currently unimplemented."), std::string::npos);
}

TEST_F(RasterFiles, JpegAndTiffReadInEveryLayoutTheToolsWrite)
{
    for (const char* tool : {"cjpeg", "djpeg", "tiffcp", "tiffset", "convert"})
        if (!need(tool))
            return;
    // 61 x 45 is no multiple of the block and tile sizes, so the edges are only partly filled.
    // With tiles of 16 the last column holds 61 - 48 = 13 pixels and the last row of tiles 45 - 32
    // = 13; strips of 7 rows leave a last one of 3.
    const std::string ppm = base(61, 45);
    ASSERT_TRUE(run("cjpeg -quality 90 " + ppm + " > " + file("c.jpg")));
    ASSERT_TRUE(run("ppmtopgm " + ppm + " | cjpeg > " + file("grey.jpg")));
    ASSERT_TRUE(run("djpeg -ppm " + file("c.jpg") + " > " + file("c.djpeg.ppm")));
    // libjpeg-turbo decodes, so the pixels are djpeg's exactly.
    Pk_Raster jpeg;
    ASSERT_EQ(jpeg.LoadFromFile(file("c.jpg").c_str(), PKR_JPEG), 0);
    int w = 0, h = 0;
    EXPECT_EQ(pixels(jpeg), readPPM(file("c.djpeg.ppm"), w, h));
    readsAsMagick(file("grey.jpg"), "", 1);

    ASSERT_TRUE(run("convert " + ppm + " -compress none " + file("plain.tif")));
    // Between them the layouts cover both byte orders (-B, -L), strips and tiles (-t), and no
    // compression, LZW and zip. The 2 in lzw:2 adds horizontal differencing, which the reader must
    // undo after unpacking.
    const char* layouts[][2] = {{"mm-strips.tif", "-B -c none -r 7"},
                                {"ii-strips.tif", "-L -c none -r 3"},
                                {"lzw-pred.tif", "-B -c lzw:2 -r 5"},
                                {"tiles.tif", "-L -c lzw -t -w 16 -l 16"},
                                {"zip.tif", "-B -c zip -t -w 32 -l 32"}};
    for (const auto& l : layouts) {
        ASSERT_TRUE(run("tiffcp " + std::string(l[1]) + " " + file("plain.tif") + " " + file(l[0])));
        readsAsMagick(file(l[0]));
    }
    // Orientations: the pixels are stored bottom-up, the tag says so.
    ASSERT_TRUE(run("tiffcp -c none " + file("plain.tif") + " " + file("orient.tif")));
    // tiffset changes the tag in place and leaves the stored pixels alone, so each pass shows the
    // same data another way: 2 mirrored, 3 turned by half, 4 with its first row at the bottom.
    // ImageMagick obeys the tag only when given -auto-orient.
    for (int o : {2, 3, 4}) {
        ASSERT_TRUE(run("tiffset -s 274 " + std::to_string(o) + " " + file("orient.tif")));
        readsAsMagick(file("orient.tif"), "-auto-orient");
    }
    Pk_Raster other;
    ReportCatcher m;
    // A type named by the caller is a demand, not a hint: a TIFF asked for as JPEG is refused,
    // though autodetection reads the same file.
    EXPECT_EQ(other.LoadFromFile(file("tiles.tif").c_str(), PKR_JPEG), -1);
    EXPECT_NE(m.all().find("is not of the requested type."), std::string::npos);
}

TEST_F(RasterFiles, IrisRgbVerbatimAndRunLengthReadAsTheirPpm)
{
    for (const char* tool : {"pnmtosgi", "convert"})
        if (!need(tool))
            return;
    // A picture with long runs, so that the run-length form has both kinds.
    std::vector<unsigned char> rgb = pattern(150, 20);
    // The picture has 150 * 20 * 3 = 9000 bytes, so the first 4500, rows 0 to 9, become one value
    // and pack into runs. Rows 10 to 19 keep the pattern.
    for (std::size_t i = 0; i < rgb.size() / 2; ++i)
        rgb[i] = 200;
    writePPM(file("runs.ppm"), 150, 20, rgb);
    Pk_Raster expected;
    // The reference is read by the same class, so this test relies on PPM reading, which is
    // checked against ImageMagick elsewhere.
    ASSERT_EQ(expected.LoadFromFile(file("runs.ppm").c_str(), PKR_AUTODETECT), 0);
    for (const char* form : {"-rle", "-verbatim"}) {
        ASSERT_TRUE(run("pnmtosgi " + std::string(form) + " " + file("runs.ppm") + " > " + file("x.rgb")));
        Pk_Raster r;
        ASSERT_EQ(r.LoadFromFile(file("x.rgb").c_str(), PKR_AUTODETECT), 0) << form;
        EXPECT_EQ(pixels(r), pixels(expected)) << form;
    }
    // One channel reads as grey, four keep the fourth as alpha.
    ASSERT_TRUE(run("convert " + file("runs.ppm") + " -colorspace gray -compress RLE " + file("grey.sgi")));
    readsAsMagick(file("grey.sgi"));
    // Alpha rises from 0 at the left edge with the column, 75 / 150 being half, so a fourth
    // channel that was dropped or put in the wrong place would show.
    ASSERT_TRUE(run("convert " + file("runs.ppm") + " -alpha set -channel A -fx 'i/w' +channel " + file("alpha.sgi")));
    readsAsMagick(file("alpha.sgi"));
}

TEST_F(RasterFiles, RgbhciIsGreyFromTheBottomRow)
{
    write("g.hci", std::string("RGBHCI\n2 2\n") + '\x10' + '\x20' + '\x30' + '\x40');
    Pk_Raster r;
    ASSERT_EQ(r.LoadFromFile(file("g.hci").c_str(), PKR_AUTODETECT), 0);
    // GetPixelValue takes row, column and channel. The file's second byte, 0x20, is thus row 0,
    // column 1, and its third, 0x30, begins row 1. The grey value fills all three colours, and
    // alpha is opaque.
    EXPECT_EQ(r.GetPixelValue(0, 0, 0), 0x10);
    EXPECT_EQ(r.GetPixelValue(0, 1, 1), 0x20);
    EXPECT_EQ(r.GetPixelValue(1, 0, 2), 0x30);
    EXPECT_EQ(r.GetPixelValue(1, 1, 3), 255);
}

TEST_F(RasterFiles, ShortAndLyingFilesAreRefusedBeforeAnythingIsAllocated)
{
    // Headers claiming far more than the file holds; offsets past its end.
    std::string iris(512, '\0');
    // The header's numbers are big-endian: the mark 01 da, then 1 for run-length storage, 1 byte a
    // sample and 3 dimensions. Width, height and channel count follow, two bytes each, from byte
    // 6.
    iris[0] = 1, iris[1] = '\xda', iris[2] = 1, iris[3] = 1, iris[5] = 3;
    iris[6] = iris[8] = '\xff'; // 65280 x 65280
    iris[11] = 3;
    std::string irisOffsets = iris;
    irisOffsets[6] = irisOffsets[8] = 0;
    irisOffsets[7] = irisOffsets[9] = 2; // 2 x 2 x 3: 6 rows
    // Six rows need six starts and six lengths of four bytes each, which makes 48. The first start
    // becomes 0x7f7f = 32639, far past the end of a file of 512 + 48 = 560 bytes.
    std::string table(48, '\0');
    table[3] = '\x7f', table[2] = '\x7f'; // first start far away
    irisOffsets += table;
    std::string verbatim = iris;
    // Byte 2 set to 0 means verbatim storage: no row table, so the size claimed in the header has
    // to be checked against the file's length.
    verbatim[2] = 0;
    std::string runsPastWidth = irisOffsets;
    runsPastWidth.replace(512, 48, std::string(48, '\0'));
    for (int i = 0; i < 6; ++i) {
        // Every start is 560, just behind the table: the cast keeps the low byte 0x30, and the
        // next line sets the high byte 2, as 0x230 = 560. Every length is 3, so all six rows share
        // the three bytes appended below and the offsets themselves are valid.
        runsPastWidth[512 + i * 4 + 3] = static_cast<char>(560);
        runsPastWidth[512 + i * 4 + 2] = 2;
        runsPastWidth[512 + 24 + i * 4 + 3] = 3;
    }
    runsPastWidth += std::string("\x05\x07\x00", 3); // a run of 5 in a row of 2
    // Each file passes detection and then fails in its own reader. Some miss by very little: "p5"
    // needs 4 * 4 = 16 bytes and has 15, "p3" needs six samples and has five. "p6" claims 60000 *
    // 60000 * 3 bytes, more than 32 bits can count. A negative sample is reported like the end of
    // the file.
    struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"p6", "P6\n60000 60000\n255\n" + std::string(300, 'x'), "_ReadPPM6() - ERROR: File seems too short!"},
        {"p5", "P5\n# c\n4 4\n255\n" + std::string(15, 'x'), "_ReadPPM5() - ERROR: File seems too short!"},
        {"p3", "P3\n2 1\n255\n1 2 3 4 5 \n\n", "_ReadPPM3() - Unexpected end of file."},
        {"p2neg", "P2\n2 1\n255\n1 -2\n", "_ReadPPM2() - Unexpected end of file."},
        {"p6zero", "P6\n0 5\n255\n", "_ReadPPM6() - ERROR: bad header"},
        {"iris", iris, "_ReadIrisRGB() - Unexpected EOF."},
        {"irisoff", irisOffsets, "lies beyond the end of the file"},
        {"irisrun", runsPastWidth, "runs past its data or the image's width"},
        {"irisverb", verbatim, "_ReadIrisRGB() - Unexpected EOF."},
        {"hci", "RGBHCI\n3000 3000\nabc", "_ReadRGBHCI() - ERROR: File seems too short!"},
        {"jpeg", std::string("\xff\xd8\xff\xe0", 4) + std::string(300, '\0'), "_ReadJPEG()"},
        {"tiff", std::string("II*\0\x08\0\0\0", 8) + std::string(40, '\xff'), "_ReadTIFF()"},
    };
    for (const auto& c : cases) {
        write(c.name, c.bytes);
        ReportCatcher m;
        Pk_Raster r;
        EXPECT_EQ(r.LoadFromFile(file(c.name).c_str(), PKR_AUTODETECT), -1) << c.name;
        EXPECT_NE(m.all().find(c.message), std::string::npos) << c.name << ": " << m.all();
    }
    // A size beyond the limit is refused even when the file could hold it.
    Pk_Raster::setMaxImageBytes(1000);
    // The 400 samples are all there and are fewer than 1000 bytes, but 20 x 20 pixels take 1600 as
    // RGBA. The limit is thus on the decoded picture, not on the file.
    write("big.ppm", "P5\n20 20\n255\n" + std::string(400, 'x'));
    ReportCatcher m;
    Pk_Raster r;
    EXPECT_EQ(r.LoadFromFile(file("big.ppm").c_str(), PKR_AUTODETECT), -1);
    EXPECT_NE(m.all().find("refused: it would not fit in memory"), std::string::npos) << m.all();
    // The limit belongs to the class, not to r, and would outlast this test: even the 29 x 17
    // picture of a later one needs 1972 bytes. The checks above are EXPECTs, so a failure among
    // them still gets here.
    Pk_Raster::setMaxImageBytes(0);
}

// Pictures large enough that their pages are brought in beside the decoder
// read the same as small ones: exactly djpeg's pixels, and the TIFF's own.
TEST_F(RasterFiles, LargePicturesReadAsTheToolsDecodeThem)
{
    for (const char* tool : {"cjpeg", "djpeg", "convert"})
        if (!need(tool))
            return;
    // As RGBA this makes 2048 * 2080 * 4 = 17039360 bytes, a little over 16 MiB.
    const std::string ppm = base(2048, 2080);
    ASSERT_TRUE(run("cjpeg -quality 90 " + ppm + " > " + file("large.jpg")));
    ASSERT_TRUE(run("djpeg -ppm " + file("large.jpg") + " > " + file("large.djpeg.ppm")));
    ASSERT_TRUE(run("convert " + ppm + " -compress lzw " + file("large.tif")));
    int w = 0, h = 0;
    Pk_Raster jpeg;
    ASSERT_EQ(jpeg.LoadFromFile(file("large.jpg").c_str(), PKR_JPEG), 0);
    EXPECT_TRUE(pixels(jpeg) == readPPM(file("large.djpeg.ppm"), w, h));
    // The program's other reader must give the same bytes in the same row order as Pk_Raster, so
    // that either can stand in for the other.
    RGBAPicture::Raster::Ptr direct = RGBAPicture::load(file("large.jpg"));
    const unsigned char* d = static_cast<const unsigned char*>(direct->raw());
    EXPECT_TRUE(std::vector<unsigned char>(d, d + std::size_t(2048) * 2080 * 4) == pixels(jpeg));
    Pk_Raster tiff;
    ASSERT_EQ(tiff.LoadFromFile(file("large.tif").c_str(), PKR_AUTODETECT), 0);
    EXPECT_TRUE(pixels(tiff) == readPPM(ppm, w, h));
}

// JPEG, PNG and TIFF headers that claim many more pixels than their files
// hold fail in every reader of the program's pictures before anything of
// that size is allocated: the process does not grow.
TEST_F(RasterFiles, LyingPictureHeadersAreRefusedWithoutGrowing)
{
    if (!need("cjpeg"))
        return;
    typedef kyrx::test::LyingPictures Lying;
    const std::string ppm = base(64, 64);
    ASSERT_TRUE(run("cjpeg -quality 85 " + ppm + " > " + file("baseline.jpg")));
    ASSERT_TRUE(run("cjpeg -progressive " + ppm + " > " + file("progressive.jpg")));
    ASSERT_TRUE(run("cjpeg -arithmetic " + ppm + " > " + file("arithmetic.jpg")));
    // Takes a genuine small JPEG and has its header claim side x side pixels, so the coded data
    // stays that of 64 x 64.
    auto claiming = [&](const std::string& name, int side) {
        std::ifstream in(file(name), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Lying::ClaimingJpeg(bytes, side, side);
    };
    // The same answers on machines of any memory size.
    kyrx::image::PictureSizeLimit::Set(std::uint64_t(8) << 30);
    // With 8 GiB allowed, 16000 x 16000 pixels, about 1 GB as RGBA, pass the limit and can only be
    // refused because the file is too short for them. 65500 x 65500 need about 17 GB and meet the
    // limit itself. The text of the refusal shows which check acted.
    struct {
        const char* name;
        std::string bytes;
        const char* refusal;
        bool raster; // Pk_Raster reads JPEG and TIFF, not PNG
    } cases[] = {
        {"baseline.jpg", claiming("baseline.jpg", 16000), "cannot hold 16000 x 16000 pixels", true},
        {"progressive.jpg", claiming("progressive.jpg", 16000), "cannot hold 16000 x 16000 pixels", true},
        // Arithmetic coding sets no least size: only the limit holds.
        {"arithmetic.jpg", claiming("arithmetic.jpg", 65500), "more than the limit", true},
        {"rgb.png", Lying::Png(16000, 16000), "cannot hold 16000 x 16000 pixels", false},
        {"lzw.tif", Lying::Tiff(16000, 16000, 5, 8 * 1024), "cannot hold 16000 x 16000 pixels", true},
        {"huge.tif", Lying::Tiff(65000, 65000, 1, 8 * 1024), "more than the limit", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::string liar = "liar-" + std::string(c.name);
        write(liar, c.bytes);
        // Stays in place when nothing is thrown, so a load that succeeds fails the checks of the
        // message below.
        std::string failure = "<none>";
        // Started after the file is written, so the growth measured is that of the reader. 64 MiB
        // leaves room for its buffers but not for the claimed picture.
        kyrx::test::PeakMemory peak;
        {
            // Should a reader try after all, it fails at once.
            kyrx::test::AddressSpaceCap cap(std::uint64_t(2) << 30);
            try {
                RGBAPicture::load(file(liar));
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        EXPECT_LT(peak.growth(), std::uint64_t(64) << 20);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the text.
        EXPECT_EQ(failure.rfind("Error reading image data: " + file(liar) + ": ", 0), 0u) << failure;
        EXPECT_NE(failure.find(c.refusal), std::string::npos) << failure;
        if (!c.raster)
            continue;
        // Pk_Raster does not throw: it returns -1 and reports, so here the reason is looked for in
        // the caught messages. Memory is measured afresh for this second reader.
        ReportCatcher m;
        kyrx::test::PeakMemory rasterPeak;
        {
            kyrx::test::AddressSpaceCap cap(std::uint64_t(2) << 30);
            Pk_Raster r;
            EXPECT_EQ(r.LoadFromFile(file(liar).c_str(), PKR_AUTODETECT), -1);
        }
        EXPECT_LT(rasterPeak.growth(), std::uint64_t(64) << 20);
        EXPECT_NE(m.all().find(c.refusal), std::string::npos) << m.all();
    }
    // The limit holds for the whole process, so the default is put back for the tests that follow.
    kyrx::image::PictureSizeLimit::Set(kyrx::image::PictureSizeLimit::Default());
}

TEST_F(RasterFiles, SizesComeFromJpegAndTiffHeadersOnly)
{
    if (!need("cjpeg") || !need("convert"))
        return;
    const std::string ppm = base(40, 30);
    ASSERT_TRUE(run("cjpeg " + ppm + " > " + file("s.jpg") + " && convert " + ppm + " " + file("s.tif") +
                    " && convert " + ppm + " " + file("s.png") + " && convert " + ppm + " TIFF64:" + file("big.tif")));
    Pk_Raster r;
    int w = 0, h = 0;
    EXPECT_TRUE(r.GetSize(file("s.jpg").c_str(), w, h, PKR_AUTODETECT));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    // Cleared so that the sizes left by the JPEG cannot pass for the TIFF's.
    w = h = 0;
    EXPECT_TRUE(r.GetSize(file("s.tif").c_str(), w, h, PKR_AUTODETECT));
    EXPECT_EQ(w, 40);
    ReportCatcher m;
    // Two different refusals: PNG is not a kind the class knows, whereas PPM is recognised but has
    // no way to read its size alone.
    EXPECT_FALSE(r.GetSize(file("s.png").c_str(), w, h, PKR_AUTODETECT));
    EXPECT_FALSE(r.GetSize(ppm.c_str(), w, h, PKR_AUTODETECT));
    EXPECT_NE(m.all().find("Pk_Raster::GetSize() - Unknown file type for "), std::string::npos);
    EXPECT_NE(m.all().find("Pk_Raster::_sizePPM6 not yet implemented!"), std::string::npos);
    // GetSize only looks at a file; it leaves the raster without an image.
    EXPECT_FALSE(r.ImageLoaded());
    // BigTIFF is not among the kinds, and is named as what it is.
    ReportCatcher big;
    EXPECT_FALSE(r.GetSize(file("big.tif").c_str(), w, h, PKR_AUTODETECT));
    EXPECT_EQ(r.LoadFromFile(file("big.tif").c_str(), PKR_AUTODETECT), -1);
    // The whole text is compared, so each of the two calls must report exactly once, with its own
    // name in front, and add no further error from a reader.
    EXPECT_EQ(big.errors, "Pk_Raster::GetSize() - " + file("big.tif") + " is a BigTIFF file, which is not read here.\n" +
                              "Pk_Raster::LoadFromFile() - " + file("big.tif") + " is a BigTIFF file, which is not read here.\n");
    EXPECT_FALSE(r.ImageLoaded());
}

TEST_F(RasterFiles, WrittenFilesReadBackInTheTools)
{
    for (const char* tool : {"convert", "cjpeg", "djpeg", "tiffinfo", "gs"})
        if (!need(tool))
            return;
    const std::string ppm = base(29, 17);
    Pk_Raster r;
    ASSERT_EQ(r.LoadFromFile(ppm.c_str(), PKR_AUTODETECT), 0);
    const std::vector<unsigned char> original = pixels(r);
    int w = 0, h = 0;

    ASSERT_EQ(r.SaveToFile(file("w.ppm").c_str(), PKR_PPM6), 0);
    std::string text = output("head -c 60 " + file("w.ppm"));
    // The creator line is a comment inside the PPM header, which readers skip, as the next check
    // shows by decoding the file.
    EXPECT_EQ(text.rfind("P6\n#CREATOR: ZQW ZOR Lab Pk_Raster class\n29 17\n255\n", 0), 0u) << text;
    EXPECT_EQ(magickRGBA(file("w.ppm"), w, h), original);

    ASSERT_EQ(r.SaveToFile(file("w.jpg").c_str(), PKR_JPEG), 0);
    ASSERT_TRUE(run("djpeg -ppm " + file("w.jpg") + " > " + file("w.djpeg.ppm")));
    // Quality 80 with the library's defaults, as cjpeg makes it.
    ASSERT_TRUE(run("cjpeg -quality 80 -baseline " + ppm + " | djpeg -ppm > " + file("cjpeg.ppm")));
    EXPECT_EQ(readPPM(file("w.djpeg.ppm"), w, h), readPPM(file("cjpeg.ppm"), w, h));
    // Agreeing with cjpeg does not show that the picture is the right one, so it is held against
    // the original too. The bound is wide because quality 80 loses detail.
    EXPECT_LE(meanDifference(readPPM(file("w.djpeg.ppm"), w, h), original), 20.0);
    EXPECT_EQ(w, 29);

    ASSERT_EQ(r.SaveToFile(file("w.tif").c_str(), PKR_TIFF_MM), 0);
    const std::string info = output("tiffinfo " + file("w.tif") + " 2>&1");
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find("Predictor: horizontal differencing"), std::string::npos) << info;
    // Rows are stored from the bottom up and the tag says so; a reader that ignores the tag sees
    // the picture upside down. That is why ImageMagick is given -auto-orient below, while the
    // class's own reader needs no such hint.
    EXPECT_NE(info.find("Orientation: row 0 bottom, col 0 lhs"), std::string::npos) << info;
    EXPECT_NE(info.find("Rows/Strip: 1"), std::string::npos) << info;
    EXPECT_EQ(output("head -c 2 " + file("w.tif")), "MM");
    EXPECT_EQ(magickRGBA(file("w.tif"), w, h, "-auto-orient"), original);
    Pk_Raster back;
    ASSERT_EQ(back.LoadFromFile(file("w.tif").c_str(), PKR_AUTODETECT), 0);
    EXPECT_EQ(pixels(back), original);

    ASSERT_EQ(r.SaveToFile(file("w.eps").c_str(), PKR_EPS), 0);
    // The bbox device prints its result on the error stream, so that is joined to the output.
    EXPECT_NE(output("gs -q -dBATCH -dNOPAUSE -sDEVICE=bbox " + file("w.eps") + " 2>&1")
                  .find("%%BoundingBox: 0 0 29 17"),
              std::string::npos);
    // At 72 dots an inch one point is one pixel, and cropping to the bounding box leaves 29 x 17
    // pixels that can be compared one by one.
    ASSERT_TRUE(run("gs -q -dBATCH -dNOPAUSE -dSAFER -dEPSCrop -r72 -sDEVICE=ppmraw -sOutputFile=" + file("eps.ppm") +
                    " " + file("w.eps")));
    EXPECT_LE(largestDifference(readPPM(file("eps.ppm"), w, h), original), 1);
    EXPECT_EQ(w, 29);
}

TEST_F(RasterFiles, WriterEdgeCases)
{
    // Colours given as floats run from 0 to 1, so 1 must come out as ff. The EPS holds three
    // samples a pixel, without alpha: ffffff.
    float white[4] = {1, 1, 1, 1};
    Pk_Raster one(1, 1, white, PKR_RGBA);
    ASSERT_EQ(one.SaveToFile(file("one.eps").c_str(), PKR_EPS), 0);
    std::ifstream in(file("one.eps"));
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find("colorimage\nffffff\ngrestore\n"), std::string::npos) << s.str();

    // A file that is already there must outlive a refused save, so the type has to be turned down
    // before the file is opened for writing.
    write("keep.hci", "existing");
    ReportCatcher m;
    EXPECT_EQ(one.SaveToFile(file("keep.hci").c_str(), PKR_RGBHCI), -1);
    EXPECT_EQ(one.SaveToFile(file("keep.hci").c_str(), PKR_PPM3), -1);
    EXPECT_EQ(one.SaveToFile(file("x").c_str(), PKR_AUTODETECT), -1);
    EXPECT_EQ(one.SaveToFile(file("x").c_str(), static_cast<PKR_FileType>(16)), -1);
    EXPECT_EQ(output("cat " + file("keep.hci")), "existing");
    EXPECT_NE(m.all().find("SaveToFile() - Unknown or unsupported file type."), std::string::npos);
    EXPECT_NE(m.all().find("PPM3 File writing is not implemented."), std::string::npos);
    EXPECT_NE(m.all().find("SaveToFile() - Unsupported file type."), std::string::npos);
    Pk_Raster empty;
    EXPECT_EQ(empty.SaveToFile(file("e.ppm").c_str(), PKR_PPM6), -1);
    EXPECT_NE(m.all().find("No image to save!"), std::string::npos);
    // A folder that does not exist gives -1 like the other failures, for a PPM as well as a TIFF.
    EXPECT_EQ(one.SaveToFile("/no/such/dir/x.ppm", PKR_PPM6), -1);
    EXPECT_EQ(one.SaveToFile("/no/such/dir/x.tif", PKR_TIFF_II), -1);
}

TEST(RasterMemory, BlocksRoundTripInEveryLayout)
{
    // 1 x 2: red at the bottom, blue on top.
    unsigned char rgba[8] = {255, 0, 0, 10, 0, 0, 255, 20};
    Pk_Raster r(rgba, 1, 2, PKR_RGBA);
    unsigned char bgr[6];
    ASSERT_EQ(r.SaveToMemory(bgr, PKR_BGR), 0);
    // Red (255, 0, 0) becomes 0, 0, 255 and blue 255, 0, 0. The rows of one pixel follow each
    // other at three bytes, not padded to four.
    EXPECT_EQ(std::vector<unsigned char>(bgr, bgr + 6), (std::vector<unsigned char>{0, 0, 255, 255, 0, 0}));
    for (PKR_DataType type : {PKR_RGB, PKR_RGBA, PKR_BGR, PKR_ABGR}) {
        unsigned char block[8] = {0};
        ASSERT_EQ(r.SaveToMemory(block, type), 0);
        Pk_Raster back(block, 1, 2, type);
        for (int i = 0; i < 8; ++i) {
            const bool alpha = i % 4 == 3;
            const bool kept = type == PKR_RGBA || type == PKR_ABGR;
            // Three-channel blocks cannot carry alpha, so 10 and 20 come back as 255. With RGBA
            // and ABGR all eight bytes must survive.
            EXPECT_EQ(back.GetImageDataPTR()[i], alpha && !kept ? 255 : rgba[i]) << type << " " << i;
        }
    }
    Pk_Raster copy(r);
    EXPECT_EQ(std::memcmp(copy.GetImageDataPTR(), rgba, 8), 0);
    r.ReverseChannels();
    // Reversing turns the first pixel 255, 0, 0, 10 into 10, 0, 0, 255, alpha included.
    EXPECT_EQ(r.GetPixelValue(0, 0, 0), 10);
    EXPECT_EQ(r.GetPixelValue(0, 0, 3), 255);

    // A block wider than the room left is cut, row by row.
    Pk_Raster big(100, 100, nullptr, PKR_RGBA);
    // Each pixel's four bytes hold its own index, 0 to 199, so a value read back tells which
    // source pixel it came from.
    std::vector<unsigned char> block(20 * 10 * 4);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i / 4);
    ReportCatcher caught;
    // Columns 90 to 99 leave room for 10 of the 20 pixels in each row. Cutting them is a warning,
    // not a failure: the answer is still 0.
    EXPECT_EQ(big._WriteToImageBuffer(90, 0, block.data(), 20, 10, PKR_RGB), 0);
    const std::string warned = caught.errors;
    EXPECT_NE(warned.find("Source data width (20) exceeds available dest data width (10)"), std::string::npos);
    // Column 99 is the tenth of the block, so row 3 must give pixel 3 * 20 + 9 = 69: rows still
    // advance by the full 20 after the cut. It also shows that PKR_RGB data is read here at four
    // bytes a pixel, since at three this place would hold 51.
    EXPECT_EQ(big.GetPixelValue(3, 99, 0), 3 * 20 + 9);
    EXPECT_EQ(big.GetPixelValue(3, 99, 3), 255); // opaque, not 1
    EXPECT_EQ(big.GetPixelValue(3, 89, 0), 0);
    // This method signals failure with 1, where loading and saving use -1. A negative position and
    // the BGR order are both refused.
    EXPECT_EQ(big._WriteToImageBuffer(-1, 0, block.data(), 2, 2, PKR_RGBA), 1);
    EXPECT_EQ(big._WriteToImageBuffer(0, 0, block.data(), 2, 2, PKR_BGR), 1);

    unsigned char mixed[8] = {0, 0, 0, 255, 1, 0, 0, 255};
    Pk_Raster keyed(mixed, 2, 1, PKR_RGBA);
    // Black becomes transparent; the second pixel, one step of red away from it, stays opaque, so
    // near matches are not taken.
    keyed.SetTransparent(0, 0, 0, 0);
    EXPECT_EQ(keyed.GetPixelValue(0, 0, 3), 0);
    EXPECT_EQ(keyed.GetPixelValue(0, 1, 3), 255);

    Pk_Raster half(1, 1, nullptr, PKR_RGBA);
    unsigned char four[16] = {0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 13, 13, 13, 13};
    Pk_Raster square(four, 2, 2, PKR_RGBA);
    // Each target pixel is the mean of a 2 x 2 square: (0 + 4 + 8 + 13) / 4 = 6.25, cut to 6. The
    // target is a raster of half the size, made beforehand.
    square.AntiAlias(&half);
    EXPECT_EQ(half.GetPixelValue(0, 0, 0), 6);
    EXPECT_EQ(square.LoadFromMemory(nullptr, 1, 1, PKR_RGB), -1);
    EXPECT_EQ(square.LoadFromMemory(four, 1, 1, static_cast<PKR_DataType>(9)), -1);
}

// Drawing needs an OpenGL context, so this test stands on the GL fixture instead of RasterFiles.
class RasterFrameBuffer : public kyrx::test::GLTest {};

TEST_F(RasterFrameBuffer, PixelsGoToTheScreenAndComeBack)
{
    std::vector<unsigned char> rgb = PictureTools::pattern(16, 8);
    Pk_Raster r(rgb.data(), 16, 8, PKR_RGB);
    glViewport(0, 0, 256, 256);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel of the 256 x 256 viewport, so position 10, 20 below lands on that very
    // pixel, where LoadFromViewport then reads.
    glOrtho(0, 256, 0, 256, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(r.SaveToViewport(10, 20), 0);
    glFinish();
    Pk_Raster back;
    // With -1, -1 the empty raster takes the size of the area read, 16 x 8. With a position, as
    // for the canvas below, the pixels go into the image already there.
    ASSERT_EQ(back.LoadFromViewport(10, 20, 16, 8, -1, -1), 0);
    EXPECT_EQ(pixels(back), pixels(r));
    Pk_Raster canvas(32, 32, nullptr, PKR_RGBA);
    ASSERT_EQ(canvas.LoadFromViewport(10, 20, 16, 8, 4, 4), 0);
    // The area's first pixel must lie at row 4, column 4 of the canvas.
    EXPECT_EQ(canvas.GetPixelValue(4, 4, 0), r.GetPixelValue(0, 0, 0));
    // Scale changes r itself, so it comes after the comparisons that need the full picture.
    r.Scale(8, 4);
    EXPECT_EQ(r.GetWidth(), 8);
    EXPECT_EQ(r.GetHeight(), 4);
    // Undone in reverse order: the modelview matrix is still current, so it is popped first, then
    // the projection.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace
