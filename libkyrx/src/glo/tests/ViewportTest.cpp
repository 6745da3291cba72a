/*
 * Checks a viewport rectangle both as plain geometry, which needs no GL context, and as GL state.
 * The fixture test applies one viewport, reads it back into another, then compares the pick matrix
 * with values worked out by hand.
 */
#include "kyrx/glo/Viewport.h"

#include "kyrx/Exception.h"
#include "kyrx/testsupport/GLTest.h"

namespace {

using kyrx::glo::Viewport;

TEST(ViewportGeometry, ContainsBothEdges)
{
    Viewport const viewport(0, 0, 100, 50);
    struct Case {
        int x, y;
        bool inside;
    };
    Case const cases[] = {{0, 0, true}, {100, 50, true}, {50, 25, true}, {101, 50, false}, {100, 51, false}, {-1, 0, false}, {0, -1, false}};
    for (Case const& c : cases)
        EXPECT_EQ(viewport.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
    // Far corners do not wrap around.
    Viewport const huge(2147483000, 0, 4000000000u, 1);
    // The right edge is 2147483000 + 4000000000 = 6147483000. Wrapped to 32 bits it would be
    // 1852515704, and this point would wrongly fall outside.
    EXPECT_TRUE(huge.Contains(2147483647, 0));
}

TEST(ViewportGeometry, FromBoxTruncatesCornerAndSizes)
{
    kyrx::Box<double, 2u> box(kyrx::Vector<double, 2u>(10.7, 20.2), kyrx::Vector<double, 2u>(110.9, 70.2));
    Viewport const viewport(box);
    // The corner 10.7 becomes 10, and the width 110.9 - 10.7 = 100.2 becomes 100.
    EXPECT_EQ(viewport.GetX(), 10);
    EXPECT_EQ(viewport.GetY(), 20);
    EXPECT_EQ(viewport.GetWidth(), 100u);
    EXPECT_EQ(viewport.GetHeight(), 50u);
    // A default box is refused, whereas a default viewport is one pixel by one.
    EXPECT_THROW(Viewport(kyrx::Box<double, 2u>()), kyrx::Exception);
    Viewport const unit;
    EXPECT_EQ(unit.GetWidth(), 1u);
    EXPECT_EQ(unit.GetHeight(), 1u);
}

class ViewportTest : public kyrx::test::GLTest {};

TEST_F(ViewportTest, AppliesQueriesAndPicks)
{
    Viewport(3, 4, 50, 60).Apply();
    Viewport queried;
    queried.Query();
    EXPECT_EQ(queried.GetX(), 3);
    EXPECT_EQ(queried.GetY(), 4);
    EXPECT_EQ(queried.GetWidth(), 50u);
    EXPECT_EQ(queried.GetHeight(), 60u);

    // The pick matrix maps the pick region onto the whole clip square.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // The pick matrix is read back from the projection stack, so it must start from identity.
    glLoadIdentity();
    Viewport(0, 0, 100, 100).ApplyPick(25, 25, 10, 10);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The region spans 20 to 30, which is -0.6 to -0.4 in clip space; times 10 plus 5 gives -1 to
    // 1.
    EXPECT_FLOAT_EQ(m[0], 10.0f); // 100 / 10
    EXPECT_FLOAT_EQ(m[12], 5.0f); // (100 - 2 (25 - 0)) / 10
}

} // namespace
