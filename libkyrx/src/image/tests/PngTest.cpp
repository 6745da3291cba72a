#include "kyrx/image/PNG.h"
#include "kyrx/image/ImageFile.h"

#include "kyrx/image/tests/ImageTestSupport.h"
#include "kyrx/testsupport/LyingPictures.h"
#include "kyrx/testsupport/PeakMemory.h"
#include "kyrx/testsupport/ReportLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include <sys/stat.h>

using namespace kyrx;
using namespace kyrx::imagetest;

namespace {

fs::path Suite() { return fs::path(KYRX_TESTDATA) / "images" / "pngsuite" / "png"; }

struct Promise {
    unsigned width;
    unsigned height;
    std::string format;
};

// What a PngSuite name promises: sNN files are NN pixels square, three
// pixel-aspect files are not square, the rest are 32 x 32; characters 5 and 6
// give the colour type and 7 and 8 the bit depth; the tb*, tp1 and tm3 files
// carry a transparency chunk, which adds alpha.
Promise PromiseOf(std::string const& name)
{
    Promise p{32, 32, ""};
    if (name[0] == 's' && std::isdigit(static_cast<unsigned char>(name[1])))
        p.width = p.height = unsigned(std::atoi(name.substr(1, 2).c_str()));
    if (name.compare(0, 4, "cdfn") == 0)
        p.width = 8;
    if (name.compare(0, 4, "cdhn") == 0)
        p.height = 8;
    if (name.compare(0, 4, "cdsn") == 0)
        p.width = p.height = 8;
    bool transparency = name.compare(0, 2, "tb") == 0 || name.compare(0, 3, "tp1") == 0 || name.compare(0, 3, "tm3") == 0;
    switch (name[4]) {
    case '0':
        p.format = transparency ? "LA" : "L";
        break;
    case '2':
    case '3':
        p.format = transparency ? "RGBA" : "RGB";
        break;
    case '4':
        p.format = "LA";
        break;
    case '6':
        p.format = "RGBA";
        break;
    }
    p.format += name.substr(6, 2) == "16" ? "16" : "8";
    return p;
}

// ImageMagick's reading of a file as RGBA, reduced to the high byte of each
// 16-bit sample (which is what 16-bit files load as here).
std::vector<int> ReferenceRGBA(fs::path const& file)
{
    std::string raw = Capture("convert " + Quote(file) + " -set colorspace sRGB -depth 16 -endian MSB rgba:- 2>/dev/null");
    std::vector<int> out;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        out.push_back(static_cast<unsigned char>(raw[i]));
    return out;
}

} // namespace

TEST(Png, SuitePicturesLoadWithTheSizeLayoutAndPixelsTheirNamesPromise)
{
    ASSERT_TRUE(fs::is_directory(Suite())) << Suite();
    std::map<std::string, std::vector<int>> loaded;
    int pictures = 0;
    for (fs::directory_iterator it(Suite()), end; it != end; ++it) {
        std::string name = it->path().filename().native();
        if (it->path().extension() != ".png" || name[0] == 'x')
            continue;
        SCOPED_TRACE(name);
        ++pictures;
        Promise promise = PromiseOf(name);
        image::Info info = image::info(it->path());
        EXPECT_EQ(info.width, promise.width);
        EXPECT_EQ(info.height, promise.height);
        EXPECT_EQ(info.format, promise.format);

        TypedImage<Pixel<RGBA8>> picture = image::load<TypedImage<Pixel<RGBA8>>>(it->path());
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture.GetRaster().GetColumns(), promise.width);
        ASSERT_EQ(picture.GetRaster().GetRows(), promise.height);
        Raster<Pixel<RGBA8>> const& raster = picture;
        std::string topFirst = TopRowFirst(raster);
        loaded[name] = std::vector<int>(topFirst.begin(), topFirst.end());
        for (int& v : loaded[name])
            v = static_cast<unsigned char>(v);

        if (HaveImageMagick()) {
            std::vector<int> reference = ReferenceRGBA(it->path());
            std::vector<int> const& ours = loaded[name];
            ASSERT_EQ(ours.size(), reference.size());
            int wrong = 0;
            for (std::size_t i = 0; i < ours.size(); i += 4) {
                bool visible = reference[i + 3] != 0;
                for (std::size_t k = 0; k < 4; ++k)
                    if ((visible || k == 3) && ours[i + k] != reference[i + k])
                        ++wrong;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    EXPECT_GT(pictures, 150);

    // Interlaced pictures give the pixels of their non-interlaced twins.
    int twins = 0;
    for (auto const& entry : loaded) {
        if (entry.first.compare(0, 4, "basi") != 0)
            continue;
        std::string twin = "basn" + entry.first.substr(4);
        ASSERT_TRUE(loaded.count(twin)) << twin;
        EXPECT_EQ(entry.second, loaded[twin]) << entry.first;
        ++twins;
    }
    EXPECT_EQ(twins, 15);
}

TEST(Png, CorruptedSuitePicturesFailCleanly)
{
    int corrupted = 0;
    for (fs::directory_iterator it(Suite()), end; it != end; ++it) {
        std::string name = it->path().filename().native();
        if (name[0] != 'x')
            continue;
        SCOPED_TRACE(name);
        ++corrupted;
        EXPECT_NE(FailureOf([&] { image::load<TypedImage<Pixel<RGBA8>>>(it->path()); }),
                  "<no exception>");
        EXPECT_NE(FailureOf([&] { image::PNG(it->path()).LoadRGB8(); }), "<no exception>");
    }
    EXPECT_EQ(corrupted, 14);
}

TEST(Png, HeaderFailuresNameTheFile)
{
    TempDir dir;
    fs::path shortFile = dir / "short.png";
    WriteBytes(shortFile, ReadBytes(Suite() / "basn0g08.png").substr(0, 7));
    EXPECT_EQ(FailureOf([&] { image::info(shortFile); }), "Error reading header: " + shortFile.native());

    fs::path notPng = dir / "photo.png";
    WriteBytes(notPng, std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01", 13));
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(notPng); }),
              "Doesn't seem to be a PNG file: " + notPng.native());

    EXPECT_EQ(FailureOf([&] { image::info(dir / "missing.png"); }), "File not found");
    EXPECT_EQ(FailureOf([&] { image::PNG(dir / "missing.png").LoadL8(); }), "File not found");
    EXPECT_EQ(FailureOf([&] { image::info(dir.path()); }), "Unknown image file type");
    // What is no regular file is refused by what it is, a named pipe
    // without waiting for a writer.
    fs::create_directory(dir / "folder.png");
    EXPECT_EQ(FailureOf([&] { image::info(dir / "folder.png"); }),
              "Error opening file: " + (dir / "folder.png").native() + ": a folder, not a regular file");
    ASSERT_EQ(0, ::mkfifo((dir / "pipe.png").c_str(), 0600));
    EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(dir / "pipe.png"); }),
              "Error opening file: " + (dir / "pipe.png").native() + ": a named pipe, not a regular file");
}

TEST(Png, TruncatedFilesThrowAtEveryCut)
{
    TempDir dir;
    std::string whole = ReadBytes(Suite() / "basn6a08.png");
    fs::path cut = dir / "cut.png";
    // Inside the header chunk, right after it, inside the data, and in the
    // checksum of the last data chunk.
    for (std::size_t length : {12u, 33u, 60u, 100u, unsigned(whole.size() - 13)}) {
        SCOPED_TRACE(length);
        WriteBytes(cut, whole.substr(0, length));
        std::string message = FailureOf([&] { image::load<TypedImage<Pixel<RGBA8>>>(cut); });
        EXPECT_EQ(message.compare(0, 6, "Error "), 0) << message;
        EXPECT_NE(message.find(cut.native()), std::string::npos) << message;
    }
}

// Ancillary chunks that claim a gigabyte in a file of a few dozen bytes:
// libpng would take the memory for each before reading it. The picture is
// refused at the chunk, which the file does not hold, and the process does
// not grow.
TEST(Png, ChunksClaimingAGigabyteAreRefusedWithoutTakingIt)
{
    TempDir dir;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP", "juNK"}) {
        SCOPED_TRACE(type);
        fs::path file = dir / (std::string(type) + ".png");
        WriteBytes(file, test::LyingPictures::PngClaimingChunk(type, 0x40000000u));
        test::ReportLog log;
        test::PeakMemory mark;
        EXPECT_EQ(FailureOf([&] { image::info(file); }).compare(0, 22, "Error reading header: "), 0);
        EXPECT_NE(FailureOf([&] { image::load<TypedImage<Pixel<L8>>>(file); }), "<no exception>");
        EXPECT_LT(mark.growth(), std::uint64_t(64) << 20);
    }
}

TEST(Png, LoadersRefuseLayoutsOfAnotherFormat)
{
    // An RGBA file read into 3-byte rows would overflow them.
    image::PNG rgba(Suite() / "basn6a08.png");
    EXPECT_NE(FailureOf([&] { rgba.LoadRGB8(); }).find("does not hold RGB8 pixels"), std::string::npos);
    EXPECT_NE(FailureOf([&] { rgba.LoadL8(); }), "<no exception>");
    EXPECT_NE(FailureOf([&] { image::PNG(Suite() / "basn0g08.png").LoadRGBA8(); }), "<no exception>");
    EXPECT_EQ(rgba.LoadRGBA8()->GetRows(), 32u);
}

TEST(Png, SixteenBitFilesLoadAtEightBits)
{
    // basn0g16 is a grey ramp; the high bytes are what libpng's own 8-bit
    // reduction keeps.
    fs::path file = Suite() / "basn2c16.png";
    EXPECT_EQ(image::info(file).format, "RGB16");
    TypedImage<Pixel<RGB8>> picture = image::load<TypedImage<Pixel<RGB8>>>(file);
    ASSERT_TRUE(picture);
    TypedImage<Pixel<RGBA5_5_5_1>> packed = image::load<TypedImage<Pixel<RGBA5_5_5_1>>>(file);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed.GetRaster().GetColumns(), 32u);
    // The top-left pixel of basn2c16 is (0xFFFF, 0xFFFF, 0) in the file.
    Pixel<RGB8> const& topLeft = picture.GetRaster().GetRow(31)[0];
    EXPECT_EQ(topLeft[0], 255);
    EXPECT_EQ(topLeft[1], 255);
    EXPECT_EQ(topLeft[2], 0);
}

TEST(Png, WrittenFilesAreEightBitNonInterlacedOfTheFormatsColourType)
{
    TempDir dir;
    Raster<Pixel<RGB8>> rgb = DistinctPicture(5, 3);
    image::PNG(dir / "l.png").SaveL8(Raster<Pixel<L8>>(rgb));
    image::PNG(dir / "la.png").SaveLA8(Raster<Pixel<LA8>>(rgb));
    image::PNG(dir / "rgb.png").SaveRGB8(rgb);
    image::PNG(dir / "rgba.png").SaveRGBA8(Raster<Pixel<RGBA8>>(rgb));
    struct Case {
        char const* file;
        int colourType;
    } const cases[] = {
        {"l.png", 0}, {"la.png", 4}, {"rgb.png", 2}, {"rgba.png", 6}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = ReadBytes(dir / c.file);
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\5\0\0\0\3", 8)); // 5 x 3
        EXPECT_EQ(int(bytes[24]), 8);
        EXPECT_EQ(int(bytes[25]), c.colourType);
        EXPECT_EQ(int(bytes[28]), 0); // not interlaced
        EXPECT_EQ(bytes.find("tEXt"), std::string::npos);
    }
    // Each reads back as it was written.
    EXPECT_EQ(Bytes(*image::PNG(dir / "rgb.png").LoadRGB8()), Bytes(rgb));
    EXPECT_EQ(Bytes(*image::PNG(dir / "la.png").LoadLA8()), Bytes(Raster<Pixel<LA8>>(rgb)));
    EXPECT_EQ(Bytes(*image::PNG(dir / "l.png").LoadL8()), Bytes(Raster<Pixel<L8>>(rgb)));
    EXPECT_EQ(Bytes(*image::PNG(dir / "rgba.png").LoadRGBA8()), Bytes(Raster<Pixel<RGBA8>>(rgb)));
}
