/*
 * Checks how pixels of the different formats are named, built and converted, to and from
 * floating-point colours and between one another. Two helpers turn a pixel, or the pixel a colour
 * converts to, into a list of ints, so most checks compare whole pixels with a literal list. The
 * tests share no state, but inside the conversion test later steps reuse pixels that earlier ones
 * filled. Expected values are worked out by hand and pin the rounding: byte channels truncate, the
 * packed format rounds to the nearest step.
 */
#include "kyrx/image/Pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kyrx;

namespace {

// Components are widened to int, so a failed check prints numbers rather than characters. A packed
// pixel yields a single entry, its whole word.
template <class F>
std::vector<int> Components(Pixel<F> const& p)
{
    std::vector<int> out;
    for (unsigned i = 0; i < F::ComponentCount; ++i)
        out.push_back(p[i]);
    return out;
}

// Goes through assignment from a colour, so it exercises the same conversion the tests below use
// directly.
template <class F>
std::vector<int> FromColor(float r, float g, float b, float a)
{
    Pixel<F> p;
    p = Color(r, g, b, a);
    return Components(p);
}

typedef std::vector<int> V;

} // namespace

TEST(PixelFormat, NamesAndComponentTests)
{
    EXPECT_EQ(L8().String(), "L8");
    EXPECT_EQ(LA8().String(), "LA8");
    EXPECT_EQ(RGB8().String(), "RGB8");
    EXPECT_EQ(RGBA8().String(), "RGBA8");
    EXPECT_EQ(L16().String(), "L16");
    EXPECT_EQ(LA16().String(), "LA16");
    EXPECT_EQ(RGB16().String(), "RGB16");
    EXPECT_EQ(RGBA16().String(), "RGBA16");

    EXPECT_FALSE(L8().HasAlpha());
    EXPECT_TRUE(L8().HasLuminance());
    EXPECT_TRUE(LA8().HasAlpha());
    EXPECT_TRUE(LA8().HasLuminance());
    EXPECT_FALSE(RGB8().HasAlpha());
    EXPECT_FALSE(RGB8().HasLuminance());
    EXPECT_TRUE(RGBA8().HasAlpha());
    EXPECT_FALSE(RGBA8().HasLuminance());
    // The size is that of one channel, not of the four-channel pixel.
    EXPECT_EQ(RGBA8().ChannelSize(), 1u);
}

TEST(PixelFormat, NameTestIsExactAndCaseSensitive)
{
    EXPECT_TRUE(RGB8()("RGB8"));
    EXPECT_FALSE(RGB8()("rgb8"));
    EXPECT_FALSE(RGB8()(" RGB8"));
    EXPECT_FALSE(RGB8()("RGB8 "));
    EXPECT_FALSE(RGB8()("RGB16"));
    EXPECT_TRUE(RGB16()("RGB16"));
    EXPECT_FALSE(RGBA8()("RGB8"));
    EXPECT_FALSE(L8()("LA8"));
    EXPECT_FALSE(LA16()("LA8"));
    EXPECT_FALSE(L8()(""));
}

TEST(Pixel, DefaultIsOpaqueWhite)
{
    EXPECT_EQ(Components(Pixel<L8>()), V({255}));
    EXPECT_EQ(Components(Pixel<LA8>()), V({255, 255}));
    EXPECT_EQ(Components(Pixel<RGB8>()), V({255, 255, 255}));
    EXPECT_EQ(Components(Pixel<RGBA8>()), V({255, 255, 255, 255}));
    EXPECT_EQ(Components(Pixel<RGBA5_5_5_1>()), V({0xFFFF}));
}

TEST(Pixel, ColourToComponentsTruncatesClampsAndComposites)
{
    float nan = std::numeric_limits<float>::quiet_NaN();
    // Truncation, not rounding.
    EXPECT_EQ(FromColor<RGB8>(0.5f, 0.5f, 0.5f, 1.f), V({127, 127, 127}));
    // Clamping of every channel, alpha included.
    EXPECT_EQ(FromColor<RGBA8>(1.5f, -0.2f, 0.25f, 2.f), V({255, 0, 63, 255}));
    // NaN ends up as 0, in a colour channel as in alpha.
    EXPECT_EQ(FromColor<RGBA8>(nan, 1.f, 0.f, nan), V({0, 255, 0, 0}));
    // Without alpha, the colour is multiplied by its alpha.
    EXPECT_EQ(FromColor<RGB8>(1.f, 1.f, 1.f, 0.f), V({0, 0, 0}));
    EXPECT_EQ(FromColor<L8>(1.f, 1.f, 1.f, 0.5f), V({127}));
    // With an alpha channel to hold it, alpha is stored and the luminance stays unmultiplied.
    EXPECT_EQ(FromColor<LA8>(1.f, 1.f, 1.f, 0.5f), V({255, 127}));
    // The product is clamped, not the factors: an alpha of 2 doubles.
    EXPECT_EQ(FromColor<RGB8>(0.25f, 0.5f, 0.75f, 2.f), V({127, 255, 255}));
    // Luminance is the plain mean.
    EXPECT_EQ(FromColor<L8>(1.f, 0.f, 0.f, 1.f), V({85}));
    // The mean is taken before clamping: (0 + 0 + 3) / 3 is 1, hence 255. Clamping blue first
    // would give 85.
    EXPECT_EQ(FromColor<LA8>(0.f, 0.f, 3.f, -1.f), V({255, 0}));
}

TEST(Pixel, ConversionsBetweenFormats)
{
    Pixel<RGBA8> rgba;
    rgba[0] = 200;
    rgba[1] = 100;
    rgba[2] = 50;
    rgba[3] = 128;
    Pixel<RGB8> rgb;
    rgb = rgba;
    // Alpha is multiplied in as the target has none: 200 * 128 / 255 is 100.4, cut to 100.
    EXPECT_EQ(Components(rgb), V({100, 50, 25}));

    rgb[0] = 200;
    rgb[1] = 100;
    rgb[2] = 50;
    Pixel<L8> grey;
    grey = rgb;
    // The mean of 200, 100 and 50 is 116.67, cut to 116.
    EXPECT_EQ(Components(grey), V({116}));

    grey[0] = 77;
    rgba = grey;
    EXPECT_EQ(Components(rgba), V({77, 77, 77, 255}));

    Pixel<LA8> la;
    la[0] = 200;
    la[1] = 51;
    rgb = la;
    EXPECT_EQ(Components(rgb), V({40, 40, 40}));
    rgba = la;
    EXPECT_EQ(Components(rgba), V({200, 200, 200, 51}));
    grey = la;
    EXPECT_EQ(Components(grey), V({40}));

    rgb[0] = 10;
    rgb[1] = 20;
    rgb[2] = 31;
    la = rgb;
    EXPECT_EQ(Components(la), V({20, 255}));

    Pixel<RGBA5_5_5_1> packed;
    rgba[0] = 255;
    rgba[1] = 0;
    rgba[2] = 0;
    rgba[3] = 0;
    packed = rgba;
    // Alpha 0 clears only the lowest bit; red stays at full strength because the packed format
    // stores alpha itself.
    EXPECT_EQ(packed[0], 0xF800);
    packed = grey; // 40 of 255 gives 5 of 31, opaque
    EXPECT_EQ(packed[0], (5 << 11) | (5 << 6) | (5 << 1) | 1);
}

TEST(Pixel, EveryByteSurvivesTheColourRoundTrip)
{
    // The counter is an int because an unsigned char would wrap to 0 after 255 and the loop would
    // never end.
    for (int v = 0; v < 256; ++v) {
        unsigned char b = static_cast<unsigned char>(v);
        Pixel<L8> l, l2;
        l[0] = b;
        // The cast forces the route through floats. As the way back truncates, a value landing
        // just below its integer would come out one too low, so every byte is tried.
        l2 = static_cast<Color>(l);
        EXPECT_EQ(l2[0], b);
        Pixel<LA8> la, la2;
        la[0] = b;
        la[1] = static_cast<unsigned char>(255 - v);
        la2 = static_cast<Color>(la);
        EXPECT_EQ(Components(la2), Components(la));
        Pixel<RGB8> rgb, rgb2;
        rgb[0] = b;
        rgb[1] = static_cast<unsigned char>(255 - v);
        rgb[2] = static_cast<unsigned char>(v / 2);
        rgb2 = static_cast<Color>(rgb);
        EXPECT_EQ(Components(rgb2), Components(rgb));
        Pixel<RGBA8> rgba, rgba2;
        rgba[0] = b;
        rgba[1] = 1;
        rgba[2] = static_cast<unsigned char>(255 - v);
        rgba[3] = b;
        rgba2 = static_cast<Color>(rgba);
        EXPECT_EQ(Components(rgba2), Components(rgba));
    }
}

TEST(Pixel, ComponentsToColour)
{
    Pixel<LA8> la;
    la[0] = 51;
    la[1] = 102;
    Color c = la;
    EXPECT_FLOAT_EQ(c[0], 0.2f);
    // Colour is not multiplied by alpha here: 51 / 255 stays 0.2 beside an alpha of 0.4.
    EXPECT_FLOAT_EQ(c[1], 0.2f);
    EXPECT_FLOAT_EQ(c[2], 0.2f);
    EXPECT_FLOAT_EQ(c[3], 0.4f);
    Pixel<RGB8> rgb;
    rgb[0] = 0;
    rgb[1] = 255;
    rgb[2] = 51;
    c = rgb;
    EXPECT_FLOAT_EQ(c[0], 0.f);
    EXPECT_FLOAT_EQ(c[1], 1.f);
    EXPECT_FLOAT_EQ(c[2], 0.2f);
    EXPECT_FLOAT_EQ(c[3], 1.f);
}

TEST(Pixel, PackedFiveFiveFiveOne)
{
    // Red sits in bits 11 to 15, green in 6 to 10, blue in 1 to 5 and alpha in bit 0. A half gives
    // 15.5 of 31, rounded to 16, so three such channels with alpha set make 0x8421.
    struct Case {
        Color colour;
        int word;
    };
    const Case cases[] = {
        {Color(1.f, 1.f, 1.f, 1.f), 0xFFFF},
        {Color(1.f, 0.f, 0.f, 0.f), 0xF800},
        {Color(0.f, 1.f, 0.f, 0.f), 0x07C0},
        {Color(0.f, 0.f, 1.f, 0.f), 0x003E},
        {Color(0.f, 0.f, 0.f, 1.f), 0x0001},
        {Color(0.5f, 0.5f, 0.5f, 1.f), 0x8421},
        {Color(0.f, 0.f, 0.f, 0.49f), 0x0000},
        {Color(0.f, 0.f, 0.f, 0.5f), 0x0001},
        // 0.5 / 31 below a step rounds down, 0.5 / 31 above rounds up.
        {Color(0.5f / 31.f - 0.001f, 0.f, 0.f, 0.f), 0x0000},
        {Color(0.5f / 31.f + 0.001f, 0.f, 0.f, 0.f), 0x0800},
    };
    for (const Case& c : cases) {
        Pixel<RGBA5_5_5_1> p;
        p = c.colour;
        EXPECT_EQ(p[0], c.word) << c.colour[0] << " " << c.colour[1] << " "
                                << c.colour[2] << " " << c.colour[3];
    }
    // Channels are not clamped, and a wild value must not be undefined.
    Pixel<RGBA5_5_5_1> p;
    p = Color(std::nanf(""), 1e30f, -1e30f, std::nanf(""));
    // Only the alpha bit is pinned: NaN leaves it clear, and the huge green and blue values must
    // not spill into it.
    EXPECT_EQ(p[0] & 1, 0);
}
