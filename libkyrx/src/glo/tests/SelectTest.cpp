/*
 * Checks how GL selection records become hits sorted by nearest depth. The parse tests feed
 * hand-written buffers to Select::Parse and need no GL context. The fixture tests draw between
 * Start and End on a real context, where End leaves selection mode and returns the parsed hits.
 */
#include "kyrx/glo/Select.h"

#include "kyrx/testsupport/GLTest.h"

#include <vector>

namespace {

using kyrx::glo::Select;

// Scales a window depth to the unsigned range of a selection buffer: 0.5 gives 2147483648. The
// argument must stay below 1, since 1.0 would give 4294967296, which a 32-bit unsigned cannot
// hold.
unsigned Depth(double d) { return static_cast<unsigned>(d * 4294967296.0); }

TEST(SelectParse, OrdersHitsFromTheNearestAndKeepsBufferOrderForEqualDepths)
{
    // A record is the number of names, the nearest depth, the farthest depth, then the names.
    // These are three records with one, two and no names.
    std::vector<unsigned> buffer = {
        1,
        Depth(0.5),
        Depth(0.75),
        7,
        2,
        Depth(0.25),
        Depth(0.5),
        3,
        4,
        0,
        Depth(0.5),
        Depth(0.5),
    };
    Select::Selections hits = Select::Parse(buffer, 3);
    ASSERT_EQ(hits.size(), 3u);
    auto it = hits.begin();
    EXPECT_FLOAT_EQ(it->first, 0.25f);
    EXPECT_FLOAT_EQ(it->second.GetFarthest(), 0.5f);
    EXPECT_EQ(it->second.GetNames(), (std::vector<unsigned>{3, 4}));
    ++it;
    // The first and third records tie at 0.5, so the one with name 7 must come before the nameless
    // one, as in the buffer.
    EXPECT_FLOAT_EQ(it->second.GetNearest(), 0.5f);
    EXPECT_EQ(it->second.GetNames(), (std::vector<unsigned>{7}));
    ++it;
    EXPECT_TRUE(it->second.GetNames().empty());
}

TEST(SelectParse, NeverReadsPastTheBuffer)
{
    struct Case {
        char const* what;
        std::vector<unsigned> buffer;
        int hits;
        std::size_t expected;
    };
    // Wherever a second record starts, it claims more than the buffer holds, such as nine names
    // with one present, and only the first is kept. A count of -1 is what glRenderMode gives on
    // overflow, so there the end of the buffer alone must stop the parse.
    Case const cases[] = {
        {"no hits", {0, 0, 0}, 0, 0},
        {"count larger than the records", {1, Depth(0.1), Depth(0.2), 5}, 4, 1},
        {"record cut short", {1, Depth(0.1), Depth(0.2), 5, 9, Depth(0.3), Depth(0.4), 1}, 2, 1},
        {"header cut short", {1, Depth(0.1), Depth(0.2), 5, 1, Depth(0.3)}, 2, 1},
        {"overflow keeps complete records", {1, Depth(0.1), Depth(0.2), 5, 3, Depth(0.3), Depth(0.4), 1}, -1, 1},
        {"empty buffer", {}, 3, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Select::Parse(c.buffer, c.hits).size(), c.expected) << c.what;
}

class SelectTest : public kyrx::test::GLTest {};

TEST_F(SelectTest, PassReportsNamedHitsNearestFirst)
{
    // With both matrices reset to this box, window depth is (1 - z) / 2 under the default depth
    // range.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    Select select(512);
    select.Start();
    auto quad = [](float z) {
        glBegin(GL_QUADS);
        glVertex3f(-0.5f, -0.5f, z);
        glVertex3f(0.5f, -0.5f, z);
        glVertex3f(0.5f, 0.5f, z);
        glVertex3f(-0.5f, 0.5f, z);
        glEnd();
    };
    // glLoadName replaces the top of the name stack and is an error on an empty stack. Nothing is
    // pushed here, so the test relies on Start having left an entry.
    glLoadName(1);
    quad(0.0f); // window depth 0.5
    glLoadName(2);
    quad(0.5f); // window depth 0.25 (the ortho z axis points into the screen)
    glLoadName(3);
    glBegin(GL_POINTS);
    glVertex3f(5.0f, 5.0f, 0.0f); // outside the view: no hit
    glEnd();
    Select::Selections hits = select.End();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    GLint mode = 0;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits.begin()->first, 0.25f, 1e-4);
    EXPECT_EQ(hits.begin()->second.GetNames(), std::vector<unsigned>{2});
    EXPECT_NEAR(hits.rbegin()->first, 0.5f, 1e-4);
    EXPECT_EQ(hits.rbegin()->second.GetNames(), std::vector<unsigned>{1});
}

TEST_F(SelectTest, OverflowingBufferReturnsOnlyCompleteHits)
{
    // A record with one name takes four values, so five hold the first record and one value of the
    // second.
    Select select(5); // room for one hit of one name, not two
    select.Start();
    for (unsigned name = 1; name <= 3; ++name) {
        glLoadName(name);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
    }
    Select::Selections hits = select.End();
    takeError(); // the overflow may be reported as a GL error
    // The result may also be empty, but if a hit survives it must be the first one drawn.
    ASSERT_LE(hits.size(), 1u);
    if (!hits.empty()) {
        EXPECT_EQ(hits.begin()->second.GetNames(), std::vector<unsigned>{1});
    }
}

} // namespace
