/*
 * Exercises picture files from the outside: the extension picks the PNG, TIFF or JPEG code, and
 * pixels then go through a save, a load or both and are compared. Raster row 0 is the bottom of
 * the picture while files start at the top, so rasters are compared directly with each other but
 * through TopRowFirst with ImageMagick's raw output. PNG and TIFF must match byte for byte, JPEG
 * within a tolerance. Failures are checked by message text through FailureOf. The test of failed
 * saves changes a file-size limit and a signal handler that belong to the whole process, so it
 * puts both back before checking results.
 */
#include "kyrx/image/ImageFile.h"
#include "kyrx/image/JPEG.h"
#include "kyrx/image/PNG.h"
#include "kyrx/image/Tiff.h"

#include "kyrx/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace kyrx;
using namespace kyrx::imagetest;

namespace {

fs::path SuiteFile(char const* name)
{
    return fs::path(KYRX_TESTDATA) / "images" / "pngsuite" / "png" / name;
}

} // namespace

TEST(ImageFile, KindComesFromTheLastExtensionOnly)
{
    // Case is ignored, and a leading dot is enough: ".png" counts as having the extension png. In
    // "dir.jpg/a.png" the folder's extension plays no part.
    struct Case {
        char const* name;
        char const* kind;
    } const known[] = {
        {"a.png", "png"},
        {"a.PNG", "png"},
        {"a.Png", "png"},
        {"archive.tar.png", "png"},
        {"dir.jpg/a.png", "png"},
        {".png", "png"},
        {"a.tif", "tiff"},
        {"a.TIF", "tiff"},
        {"a.tiff", "tiff"},
        {"a.jpg", "jpeg"},
        {"a.JPEG", "jpeg"},
        {"a.jpeg", "jpeg"},
    };
    for (Case const& c : known)
        EXPECT_EQ(image::filetype(c.name), c.kind) << c.name;
    // These pin the near misses. A dot in a folder name does not count, as in "dir.png/readme", a
    // trailing dot leaves an empty extension, and a space on either side of "png" makes it a
    // different, unknown extension.
    for (char const* name : {"a", "a.", "a.png.", "dir.png/readme", "a.jpe", "a.gif", "a.bmp",
                             "a.png ", "a. png", ""})
        EXPECT_EQ(FailureOf([&] { image::filetype(name); }), "Unknown image file type") << name;
}

TEST(ImageFile, KindIsDecidedBeforeAnyFileIsTouched)
{
    TempDir dir;
    // The file does not exist either, so getting the kind error rather than "File not found" shows
    // which check comes first.
    EXPECT_EQ(FailureOf([&] { image::info(dir / "missing.gif"); }), "Unknown image file type");
    for (char const* name : {"missing.png", "missing.jpg", "missing.tif"}) {
        EXPECT_EQ(FailureOf([&] { image::info(dir / name); }), "File not found") << name;
        EXPECT_EQ(FailureOf([&] { image::load<TypedImage<Pixel<RGBA8>>>(dir / name); }), "File not found")
            << name;
    }
    TypedImage<Pixel<RGB8>> picture(DistinctPicture(2, 2));
    // Saving follows the same order: an unknown extension must be refused before the target is
    // created, or an empty shot.bmp would stay behind.
    EXPECT_EQ(FailureOf([&] { picture.Save(dir / "shot.bmp"); }), "Unknown image file type");
    EXPECT_FALSE(fs::exists(dir / "shot.bmp"));
    // A PNG named .jpg goes to the JPEG reader, which refuses it.
    fs::copy_file(SuiteFile("basn2c08.png"), dir / "really-png.jpg");
    // Any kyrx::Exception will do here; the reader's wording is left open. FailureOf returns "<no
    // exception>" when the call succeeds, so inequality means it threw.
    EXPECT_NE(FailureOf([&] { image::load<TypedImage<Pixel<RGB8>>>(dir / "really-png.jpg"); }),
              "<no exception>");
}

TEST(ImageFile, LosslessRoundTripsKeepPixelsAndRowOrder)
{
    TempDir dir;
    Raster<Pixel<RGB8>> picture = DistinctPicture(5, 3);
    for (char const* name : {"round.png", "round.tif", "round.TIFF"}) {
        SCOPED_TRACE(name);
        fs::path file = dir / name;
        TypedImage<Pixel<RGB8>>(picture).Save(file);
        image::Info info = image::info(file);
        EXPECT_EQ(info.width, 5u);
        EXPECT_EQ(info.height, 3u);
        EXPECT_EQ(info.format, "RGB8");
        TypedImage<Pixel<RGB8>> back;
        back.Load(file);
        ASSERT_TRUE(back);
        EXPECT_EQ(Bytes(back.GetRaster()), Bytes(picture));
        // Saving and loading could both flip the rows and still agree with each other. An outside
        // reader catches that, since it sees the order stored in the file.
        if (HaveImageMagick()) {
            // The file holds the last raster row first.
            EXPECT_EQ(Capture("convert " + Quote(file) + " -depth 8 rgb:-"), TopRowFirst(picture));
        }
    }
}

TEST(ImageFile, RedBottomBlueTopSurvivesEveryFormat)
{
    // Two solid halves on the 16-row grid of JPEG's colour blocks, looked at
    // away from the seam, where lossy coding keeps the colours apart.
    Raster<Pixel<RGB8>> picture;
    picture.Resize(32, 32);
    // Rows 0 to 15 are red and form the lower half, rows 16 to 31 are blue and form the upper
    // half.
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            picture.GetRow(y)[x] = y < 16 ? Color(1.f, 0.f, 0.f, 1.f) : Color(0.f, 0.f, 1.f, 1.f);
    TempDir dir;
    for (char const* name : {"halves.png", "halves.tif", "halves.jpg"}) {
        SCOPED_TRACE(name);
        image::save(TypedImage<Pixel<RGB8>>(picture), dir / name);
        TypedImage<Pixel<RGB8>> back = image::load<TypedImage<Pixel<RGB8>>>(dir / name);
        ASSERT_TRUE(back);
        Raster<Pixel<RGB8>> const& r = back.GetRaster();
        // Rows 5 and 26 are the sampled rows nearest the seam between 15 and 16, each ten rows
        // away from the edge of its half; 0 and 31 are the outer rows. Columns 0 and 31 cover both
        // side edges.
        for (unsigned y : {0u, 5u, 26u, 31u})
            for (unsigned x : {0u, 31u}) {
                Pixel<RGB8> const& p = r.GetRow(y)[x];
                int red = y < 16 ? 255 : 0, blue = y < 16 ? 0 : 255;
                EXPECT_NEAR(p[0], red, 6) << x << "," << y;
                EXPECT_NEAR(p[1], 0, 6) << x << "," << y;
                EXPECT_NEAR(p[2], blue, 6) << x << "," << y;
            }
        if (HaveImageMagick()) {
            // ImageMagick sees blue at the top.
            std::string top = Capture("convert " + Quote(dir / name) + " -crop 1x1+0+0 -depth 8 rgb:-");
            // One RGB pixel at depth 8 is three bytes. The file's top left pixel is raster row 31,
            // so red must be near 0 and blue near 255; a flipped file would give the reverse. The
            // cast matters because a plain char may be signed, which would turn 255 into -1.
            ASSERT_EQ(top.size(), 3u);
            EXPECT_LT(static_cast<unsigned char>(top[0]), 10);
            EXPECT_GT(static_cast<unsigned char>(top[2]), 245);
        }
    }
}

TEST(ImageFile, SavedLayoutFollowsThePixelType)
{
    KYRX_REQUIRE_IMAGEMAGICK();
    TempDir dir;
    Raster<Pixel<RGB8>> picture = DistinctPicture(4, 2);
    // The one RGB8 picture is converted to each pixel type by the TypedImage constructor, and the
    // type alone is expected to choose the channels written.
    image::save(TypedImage<Pixel<L8>>(picture), dir / "l.png");
    image::save(TypedImage<Pixel<LA8>>(picture), dir / "la.png");
    image::save(TypedImage<Pixel<RGB8>>(picture), dir / "rgb.png");
    image::save(TypedImage<Pixel<RGBA8>>(picture), dir / "rgba.png");
    image::save(TypedImage<Pixel<L8>>(picture), dir / "l.tif");
    image::save(TypedImage<Pixel<LA8>>(picture), dir / "la.tif");
    image::save(TypedImage<Pixel<RGB8>>(picture), dir / "rgb.tif");
    image::save(TypedImage<Pixel<RGBA8>>(picture), dir / "rgba.tif");
    // JPEG has no alpha.
    image::save(TypedImage<Pixel<L8>>(picture), dir / "l.jpg");
    image::save(TypedImage<Pixel<LA8>>(picture), dir / "la.jpg");
    image::save(TypedImage<Pixel<RGB8>>(picture), dir / "rgb.jpg");
    image::save(TypedImage<Pixel<RGBA8>>(picture), dir / "rgba.jpg");
    // The expected text is format, size, bit depth and channels as identify prints them. For JPEG
    // the alpha types collapse onto the opaque ones: la.jpg reads as gray like l.jpg, and rgba.jpg
    // as srgb like rgb.jpg.
    struct Case {
        char const* name;
        char const* seen;
    } const cases[] = {
        {"l.png", "PNG 4x2 8 gray"},
        {"la.png", "PNG 4x2 8 graya"},
        {"rgb.png", "PNG 4x2 8 srgb"},
        {"rgba.png", "PNG 4x2 8 srgba"},
        {"l.tif", "TIFF 4x2 8 gray"},
        {"la.tif", "TIFF 4x2 8 graya"},
        {"rgb.tif", "TIFF 4x2 8 srgb"},
        {"rgba.tif", "TIFF 4x2 8 srgba"},
        {"l.jpg", "JPEG 4x2 8 gray"},
        {"la.jpg", "JPEG 4x2 8 gray"},
        {"rgb.jpg", "JPEG 4x2 8 srgb"},
        {"rgba.jpg", "JPEG 4x2 8 srgb"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Capture("identify -format '%m %wx%h %z %[channels]' " + Quote(dir / c.name)), c.seen)
            << c.name;
}

TEST(ImageFile, LoadingConvertsToTheRequestedPixels)
{
    // basn0g08 is a grey ramp, basn6a08 RGB with alpha, basn2c08 RGB.
    TypedImage<Pixel<RGBA8>> grey = image::load<TypedImage<Pixel<RGBA8>>>(SuiteFile("basn0g08.png"));
    ASSERT_TRUE(grey);
    TypedImage<Pixel<L8>> greyL8 = image::load<TypedImage<Pixel<L8>>>(SuiteFile("basn0g08.png"));
    // front() is indexed straight through the 32 x 32 picture, which relies on rows lying one
    // after another without padding. Widening grey must copy it into red, green and blue and set
    // alpha to 255.
    for (unsigned i = 0; i < 32 * 32; ++i) {
        Pixel<RGBA8> const& p = grey.GetRaster().front()[i];
        ASSERT_EQ(p[0], greyL8.GetRaster().front()[i][0]);
        ASSERT_EQ(p[1], p[0]);
        ASSERT_EQ(p[2], p[0]);
        ASSERT_EQ(p[3], 255);
    }

    TypedImage<Pixel<RGB8>> rgb = image::load<TypedImage<Pixel<RGB8>>>(SuiteFile("basn2c08.png"));
    TypedImage<Pixel<L8>> mean = image::load<TypedImage<Pixel<L8>>>(SuiteFile("basn2c08.png"));
    // A step of 37 moves one row and five columns on at a time in rows of 32, so the samples do
    // not stay in one column.
    for (unsigned i = 0; i < 32 * 32; i += 37) {
        Pixel<RGB8> const& p = rgb.GetRaster().front()[i];
        // The integer division rounds down, for example (10 + 10 + 12) / 3 gives 10, so a
        // difference of 1 allows the loader to round another way.
        int average = (p[0] + p[1] + p[2]) / 3;
        EXPECT_NEAR(mean.GetRaster().front()[i][0], average, 1) << i;
    }

    TypedImage<Pixel<RGBA8>> rgba = image::load<TypedImage<Pixel<RGBA8>>>(SuiteFile("basn6a08.png"));
    TypedImage<Pixel<RGB8>> dropped = image::load<TypedImage<Pixel<RGB8>>>(SuiteFile("basn6a08.png"));
    TypedImage<Pixel<RGBA5_5_5_1>> packed = image::load<TypedImage<Pixel<RGBA5_5_5_1>>>(SuiteFile("basn6a08.png"));
    ASSERT_TRUE(packed);
    // The expected pixels come from the pixel types' own assignment from RGBA8. Loading directly
    // into a narrower type must therefore give the same result as loading RGBA8 and converting
    // afterwards.
    for (unsigned i = 0; i < 32 * 32; i += 29) {
        Pixel<RGB8> expected;
        expected = rgba.GetRaster().front()[i];
        for (unsigned k = 0; k < 3; ++k)
            EXPECT_EQ(dropped.GetRaster().front()[i][k], expected[k]) << i;
        Pixel<RGBA5_5_5_1> word;
        word = rgba.GetRaster().front()[i];
        EXPECT_EQ(packed.GetRaster().front()[i][0], word[0]) << i;
    }
}

TEST(ImageFile, TypedImagesShareLoadAndFailWithoutChange)
{
    TempDir dir;
    TypedImage<Pixel<RGBA8>> first;
    EXPECT_EQ(FailureOf([&] { first.Load(dir / "picture.gif"); }), "Unknown image file type");
    EXPECT_FALSE(first);
    first.Load(SuiteFile("basn0g08.png"));
    // The address is kept to tell sharing from equal content: a copy that duplicated the pixels
    // would compare equal but live elsewhere.
    Raster<Pixel<RGBA8>> const* original = &first.GetRaster();

    TypedImage<Pixel<RGBA8>> copy = first;
    EXPECT_EQ(&copy.GetRaster(), original);
    // Loading into the copy must give it a raster of its own. Writing into the shared one would
    // change the picture that first still holds, which is why first is checked for its address and
    // its 32 columns.
    copy.Load(SuiteFile("s01n3p01.png"));
    EXPECT_EQ(copy.GetRaster().GetColumns(), 1u);
    EXPECT_EQ(&first.GetRaster(), original);
    EXPECT_EQ(first.GetRaster().GetColumns(), 32u);

    // A failed load keeps the previous picture, here the one-column one, just as the failed load
    // above left an empty image empty.
    EXPECT_EQ(FailureOf([&] { copy.Load(dir / "missing.png"); }), "File not found");
    EXPECT_EQ(copy.GetRaster().GetColumns(), 1u);

    // Information comes from the file, whatever the image holds.
    TypedImage<Pixel<RGBA8>> empty;
    image::Info info = empty.GetInfo(SuiteFile("s09n3p02.png"));
    EXPECT_EQ(info.width, 9u);
    EXPECT_EQ(info.height, 9u);
    EXPECT_EQ(info.format, "RGB8");
    EXPECT_FALSE(empty);
}

TEST(ImageFile, FailedSavesReportAndLeaveNoPartialFile)
{
    TempDir dir;
    Raster<Pixel<RGB8>> big;
    big.Resize(300, 300);
    // The unsigned product wraps modulo 2^32, which is well defined, and its top three bytes
    // become the colour: i = 1 gives 0x9E3779B1 and so 0x9E, 0x37, 0x79. The raw picture is 300 *
    // 300 * 3 = 270000 bytes, far above the 4096-byte limit set further down.
    for (unsigned i = 0; i < 300 * 300; ++i) {
        // Noise, so that compression cannot make the file small.
        unsigned v = i * 2654435761u;
        big.front()[i][0] = static_cast<unsigned char>(v >> 24);
        big.front()[i][1] = static_cast<unsigned char>(v >> 16);
        big.front()[i][2] = static_cast<unsigned char>(v >> 8);
    }
    TypedImage<Pixel<RGB8>> picture(big);

    // A full device: writing fails; the device itself is never removed.
    if (fs::exists("/dev/full")) {
        // The device path has no extension to choose a kind from, so the format classes are used
        // directly.
        for (char const* kind : {"png", "jpeg", "tiff"}) {
            SCOPED_TRACE(kind);
            std::string message;
            if (std::string(kind) == "png")
                message = FailureOf([&] { image::PNG("/dev/full").Save(picture); });
            else if (std::string(kind) == "jpeg")
                message = FailureOf([&] { image::JPEG("/dev/full").Save(picture); });
            else
                message = FailureOf([&] { image::Tiff("/dev/full").Save(picture); });
            // libtiff already fails to set the file up on the device.
            bool reported = message == "Error opening file: /dev/full: No space left on device" || message.compare(0, 35, "Error writing image data: /dev/full") == 0;
            EXPECT_TRUE(reported) << message;
            EXPECT_TRUE(fs::exists("/dev/full"));
        }
    }

    // A file-size limit cuts the writes short: the partial file goes, and a
    // picture that was there is left as it was.
    for (char const* name : {"kept.png", "kept.jpg", "kept.tif"})
        WriteBytes(dir / name, "the old picture");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the savers can report.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering just the soft limit leaves the hard one in place, so the old value can be set again
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<std::string> messages;
    // The messages are collected first and checked once the limit is back. It applies to the whole
    // process, so output of the test program going to a file could be cut short as well.
    for (char const* name : {"cut.png", "cut.jpg", "cut.tif", "kept.png", "kept.jpg", "kept.tif"})
        messages.push_back(FailureOf([&] { picture.Save(dir / name); }));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // 26 is the length of the prefix, including the space after the colon; what follows it differs
    // by file and library.
    for (std::size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(messages[i].compare(0, 26, "Error writing image data: "), 0) << messages[i];
    EXPECT_FALSE(fs::exists(dir / "cut.png"));
    EXPECT_FALSE(fs::exists(dir / "cut.jpg"));
    EXPECT_FALSE(fs::exists(dir / "cut.tif"));
    for (char const* name : {"kept.png", "kept.jpg", "kept.tif"})
        EXPECT_EQ(ReadBytes(dir / name), "the old picture") << name;
    // Names starting with a dot would be working files that a failed save left in the folder.
    for (fs::directory_iterator it(dir.path()), end; it != end; ++it)
        EXPECT_NE(it->path().filename().string()[0], '.') << "left behind: " << it->path();
    // A message must give the requested path, not that of a hidden working file. The search covers
    // the whole text, so it also relies on the temporary folder's own path having no part that
    // starts with a dot.
    for (std::string const& message : messages)
        EXPECT_EQ(message.find("/."), std::string::npos) << "names the file saved: " << message;

    // A file that cannot be created, and an image without pixels.
    // The message ends with the system's reason.
    for (char const* name : {"shot.png", "shot.jpg", "shot.tif"}) {
        fs::path nowhere = dir / "no-such-folder" / name;
        EXPECT_EQ(FailureOf([&] { picture.Save(nowhere); }),
                  "Error opening file: " + nowhere.native() + ": No such file or directory");
        // Here the target name is taken by a folder. The error must name that path and leave the
        // reason to the system, as for the missing parent folder.
        fs::path folder = dir / (std::string("folder-") + name);
        fs::create_directory(folder);
        EXPECT_EQ(FailureOf([&] { picture.Save(folder); }), "Error opening file: " + folder.native() + ": Is a directory");
    }
    for (char const* name : {"empty.png", "empty.jpg", "empty.tif"}) {
        EXPECT_EQ(FailureOf([&] { TypedImage<Pixel<RGB8>>().Save(dir / name); }),
                  "Cannot save an empty image: " + (dir / name).native());
        // Unlike the default image, this one has a raster, four columns wide but without rows. It
        // must be refused too, though with no fixed wording, and neither attempt may create the
        // file.
        Raster<Pixel<RGB8>> noRows;
        noRows.Resize(4, 0);
        EXPECT_NE(FailureOf([&] { TypedImage<Pixel<RGB8>>(noRows).Save(dir / name); }), "<no exception>");
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    }
}

TEST(ImageFile, PicturesWrittenByImageMagickLoadWithTheirPixels)
{
    KYRX_REQUIRE_IMAGEMAGICK();
    TempDir dir;
    Raster<Pixel<RGB8>> picture = DistinctPicture(7, 5);
    WriteBytes(dir / "source.rgb", TopRowFirst(picture));
    for (char const* name : {"magick.png", "magick.tif", "magick.jpg"}) {
        SCOPED_TRACE(name);
        // Raw RGB data has no header, so size and depth have to be given before the input name,
        // and they must match the 7 x 5 picture written above.
        ASSERT_EQ(Shell("convert -size 7x5 -depth 8 rgb:" + Quote(dir / "source.rgb") + " -quality 100 " + Quote(dir / name)), 0);
        TypedImage<Pixel<RGB8>> loaded = image::load<TypedImage<Pixel<RGB8>>>(dir / name);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded.GetRaster().GetColumns(), 7u);
        ASSERT_EQ(loaded.GetRaster().GetRows(), 5u);
        std::vector<int> ours = Bytes(loaded.GetRaster()), theirs = Bytes(picture);
        // JPEG stays lossy even at quality 100, so its bytes may differ by up to 24; PNG and TIFF
        // have to match exactly.
        int tolerance = std::string(name).find(".jpg") != std::string::npos ? 24 : 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_NEAR(ours[i], theirs[i], tolerance) << "byte " << i;
    }
}
