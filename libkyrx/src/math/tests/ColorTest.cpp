/*
 * Checks a four-float colour type: its layout and defaults, blending between two colours, and the
 * arithmetic and stream reading it has in common with vectors. Each test builds its colours and
 * passes them to expectColor, which compares the four components in order.
 */
#include "kyrx/math/Color.h"

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

using kyrx::Color;

namespace {

// EXPECT_FLOAT_EQ accepts a difference of up to 4 units in the last place, so blended or scaled
// values need not match bit for bit.
void expectColor(const Color& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
    EXPECT_FLOAT_EQ(c[3], a);
}

} // namespace

TEST(Color, DefaultsAndLayout)
{
    static_assert(sizeof(Color) == 4 * sizeof(float), "four floats and nothing else");
    expectColor(Color(), 1, 1, 1, 1);
    expectColor(kyrx::Black(), 0, 0, 0, 1);
    const Color c(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(c.front()[0], 0.1f);
    EXPECT_EQ(c.front()[3], 0.4f);
    Color copy;
    copy = c;
    EXPECT_TRUE(copy == c);
}

TEST(Color, Blend)
{
    // Each component is from + t * (to - from). With t = 0.25, red goes from 1 to 0.75 and blue
    // from 0 to 0.25. t is not clamped: t = 2 carries 0 past 1 to 2, and t = -1 gives -1. Alpha
    // blends like the rest.
    struct Case {
        Color from, to;
        double t;
        Color expected;
    } const cases[] = {
        {Color(1, 0, 0, 1), Color(0, 0, 1, 0), 0.25, Color(0.75f, 0, 0.25f, 0.75f)},
        {Color(1, 0, 0, 1), Color(0, 0, 1, 0), 0.0, Color(1, 0, 0, 1)},
        {Color(1, 0, 0, 1), Color(0, 0, 1, 0), 1.0, Color(0, 0, 1, 0)},
        {Color(0, 0, 0, 1), Color(1, 1, 1, 1), 2.0, Color(2, 2, 2, 1)},
        {Color(0, 0, 0, 1), Color(1, 1, 1, 1), -1.0, Color(-1, -1, -1, 1)},
        // Out-of-range components are blended as they are.
        {Color(-1, 2, 0.5f, 3), kyrx::Black(), 0.5, Color(-0.5f, 1, 0.25f, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        const Color blended = c.from.Blend(c.to, c.t);
        expectColor(blended, c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
    }
    const Color from(0.2f, 0.4f, 0.6f, 0.8f);
    from.Blend(kyrx::Black(), 0.5);
    expectColor(from, 0.2f, 0.4f, 0.6f, 0.8f); // the source is left alone
}

TEST(Color, VectorOperationsIncludeAlphaAndStayColours)
{
    const Color half(0.5f, 0.25f, 0.125f, 1.0f);
    const auto doubled = half * 2.0;
    static_assert(std::is_same<std::decay_t<decltype(doubled)>, Color>::value, "stays a colour");
    expectColor(doubled, 1.0f, 0.5f, 0.25f, 2.0f);
    // Black has alpha 1, so the sum leaves the colour components alone but raises alpha to 1 + 1 =
    // 2; nothing is clamped.
    expectColor(half + kyrx::Black(), 0.5f, 0.25f, 0.125f, 2.0f);

    Color read;
    std::istringstream in("0 0.5 1 0.25");
    in >> read;
    expectColor(read, 0, 0.5f, 1, 0.25f);
}
