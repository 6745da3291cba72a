/*
 * Checks that a raster stores its pixels in one packed, row-major block and what becomes of them
 * on resizing, copying and converting between pixel formats. The tests write pixels through rows
 * or the flat front pointer, then read them back the other way or as raw bytes, so a change in
 * stride or component order shows up. The last test covers the image wrapper, which shares a
 * raster given by shared pointer but makes its own from a raster given by reference.
 */
#include "kyrx/image/TypedImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kyrx;

namespace {

// Components are narrowed to a byte, so arguments must lie in 0 to 255 or they wrap.
Pixel<RGBA8> Rgba(int r, int g, int b, int a)
{
    Pixel<RGBA8> p;
    p[0] = static_cast<unsigned char>(r);
    p[1] = static_cast<unsigned char>(g);
    p[2] = static_cast<unsigned char>(b);
    p[3] = static_cast<unsigned char>(a);
    return p;
}

} // namespace

TEST(Raster, DefaultAndEmptySizes)
{
    Raster<Pixel<RGB8>> r;
    EXPECT_EQ(r.GetColumns(), 0u);
    EXPECT_EQ(r.GetRows(), 0u);
    r.Resize(0, 5);
    EXPECT_EQ(r.GetColumns(), 0u);
    EXPECT_EQ(r.GetRows(), 5u);
    // Converting a raster without pixels must still carry over its 0 x 5 size.
    Raster<Pixel<L8>> grey(r);
    EXPECT_EQ(grey.GetRows(), 5u);
}

TEST(Raster, RowsArePackedRowMajorWithoutPadding)
{
    Raster<Pixel<RGB8>> r;
    r.Resize(3, 2);
    EXPECT_EQ(r.GetRow(0), r.front());
    EXPECT_EQ(r.GetRow(1), r.front() + 3);
    // One row is 3 pixels of 3 bytes, so row 1 starts at byte 9.
    EXPECT_EQ(static_cast<const unsigned char*>(r.raw()) + 9,
              reinterpret_cast<const unsigned char*>(r.GetRow(1)));
    r.GetRow(1)[2][1] = 7;
    EXPECT_EQ(static_cast<const unsigned char*>(r.raw())[3 * 5 + 1], 7);
}

TEST(Raster, ResizeKeepsFlatIndexesAndAddsWhite)
{
    Raster<Pixel<RGBA8>> r;
    r.Resize(2, 2);
    for (unsigned i = 0; i < 4; ++i)
        r.front()[i] = Rgba(int(i), 0, 0, 0);
    r.Resize(3, 2);
    ASSERT_EQ(r.GetColumns(), 3u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(r.front()[i][0], i);
    // Old row 1 now begins at column 2 of row 0.
    EXPECT_EQ(r.GetRow(0)[2][0], 2);
    for (unsigned i = 4; i < 6; ++i)
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(r.front()[i][k], 255);
    // Shrinking keeps the front of the block: flat pixel 0 still holds the 0 written first.
    r.Resize(1, 1);
    EXPECT_EQ(r.front()[0][0], 0);
}

TEST(Raster, CopiesOwnTheirPixels)
{
    Raster<Pixel<RGBA8>> a;
    a.Resize(1, 1);
    a.front()[0] = Rgba(1, 2, 3, 4);
    // Construction and assignment are separate copy paths, so each gets its own target.
    Raster<Pixel<RGBA8>> b(a), c;
    c = a;
    a.front()[0] = Rgba(9, 9, 9, 9);
    EXPECT_EQ(b.front()[0][0], 1);
    EXPECT_EQ(c.front()[0][3], 4);
    EXPECT_EQ(c.GetColumns(), 1u);
}

TEST(Raster, ConversionKeepsCountsAndConvertsEveryPixel)
{
    Raster<Pixel<RGBA8>> rgba;
    rgba.Resize(2, 3);
    rgba.GetRow(2)[1] = Rgba(200, 100, 50, 128);
    rgba.GetRow(0)[0] = Rgba(255, 0, 0, 0);

    Raster<Pixel<RGB8>> rgb(rgba);
    ASSERT_EQ(rgb.GetColumns(), 2u);
    ASSERT_EQ(rgb.GetRows(), 3u);
    // Dropping alpha multiplies it in: 200 * 128 / 255 is 100 after truncation.
    EXPECT_EQ(rgb.GetRow(2)[1][0], 100);
    EXPECT_EQ(rgb.GetRow(2)[1][1], 50);
    EXPECT_EQ(rgb.GetRow(2)[1][2], 25);
    EXPECT_EQ(rgb.GetRow(0)[0][0], 0);
    // Never written, so still the opaque white that Resize filled in.
    EXPECT_EQ(rgb.GetRow(1)[0][0], 255);

    Raster<Pixel<L8>> grey(rgb);
    EXPECT_EQ(grey.GetRow(2)[1][0], 58); // (100 + 50 + 25) / 3, truncated

    Raster<Pixel<RGBA5_5_5_1>> packed(rgba);
    ASSERT_EQ(packed.GetRows(), 3u);
    // Packing keeps the colour despite zero alpha: five red bits at the top, the lowest bit clear
    // for alpha.
    EXPECT_EQ(packed.GetRow(0)[0][0], 0xF800);
    EXPECT_EQ(packed.GetRow(1)[1][0], 0xFFFF);
    // Row 2, column 1 of a two-column raster is flat index 2 * 2 + 1 = 5.
    EXPECT_EQ(static_cast<const unsigned short*>(packed.raw())[5],
              packed.GetRow(2)[1][0]);
}

TEST(TypedImage, SharesOrCopiesRasters)
{
    TypedImage<Pixel<RGBA8>> empty;
    EXPECT_FALSE(empty);

    auto raster = boost::make_shared<Raster<Pixel<RGB8>>>();
    raster->Resize(2, 1);
    TypedImage<Pixel<RGB8>> shared(raster);
    ASSERT_TRUE(shared);
    EXPECT_EQ(&shared.GetRaster(), raster.get());
    TypedImage<Pixel<RGB8>> copy = shared;
    EXPECT_EQ(&copy.GetRaster(), raster.get());

    TypedImage<Pixel<RGB8>> own(*raster);
    EXPECT_NE(&own.GetRaster(), raster.get());
    EXPECT_EQ(own.GetRaster().GetColumns(), 2u);

    raster->front()[0] = Color(0.f, 0.f, 0.f, 1.f);
    TypedImage<Pixel<RGBA8>> converted(*raster);
    Raster<Pixel<RGBA8>> const& r = converted;
    ASSERT_EQ(r.GetColumns(), 2u);
    EXPECT_EQ(static_cast<const unsigned char*>(converted.raw())[0], 0);
    EXPECT_EQ(static_cast<const unsigned char*>(converted.raw())[3], 255);
    // Byte 4 is the red of the second pixel, still white.
    EXPECT_EQ(static_cast<const unsigned char*>(converted.raw())[4], 255);

    TypedImage<Pixel<RGBA5_5_5_1>> packed(*raster);
    // Opaque black leaves just the alpha bit set.
    EXPECT_EQ(static_cast<const unsigned short*>(packed.raw())[0], 0x0001);
}
