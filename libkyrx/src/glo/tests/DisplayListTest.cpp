#include "kyrx/glo/DisplayList.h"

#include "kyrx/testsupport/GLTest.h"

#include <map>

namespace {

class DisplayListTest : public kyrx::test::GLTest {
protected:
    static float CurrentRed()
    {
        GLfloat color[4] = {0, 0, 0, 0};
        glGetFloatv(GL_CURRENT_COLOR, color);
        return color[0];
    }
    static GLint RecordingList()
    {
        GLint index = 0;
        glGetIntegerv(GL_LIST_INDEX, &index);
        return index;
    }
};

// The protocol the model renderer relies on: record once, then only call;
// after Rebuild record again into the same name.
TEST_F(DisplayListTest, RecordsOnceThenCallsAndRecordsAgainAfterRebuild)
{
    kyrx::glo::DisplayList list;
    EXPECT_EQ(list.GetName(), 0u);

    glColor4f(0, 0, 0, 1);
    ASSERT_FALSE(list.Call(true));
    unsigned const name = list.GetName();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(RecordingList(), static_cast<GLint>(name));
    glColor4f(0.5f, 0, 0, 1); // recorded, not executed
    EXPECT_FLOAT_EQ(CurrentRed(), 0.0f);
    list.End(true);
    EXPECT_EQ(RecordingList(), 0);
    EXPECT_FLOAT_EQ(CurrentRed(), 0.5f); // End(true) ran the list once

    glColor4f(0, 0, 0, 1);
    EXPECT_TRUE(list.Call(true));
    EXPECT_FLOAT_EQ(CurrentRed(), 0.5f);
    EXPECT_EQ(RecordingList(), 0);

    list.Rebuild();
    ASSERT_FALSE(list.Call(true));
    EXPECT_EQ(list.GetName(), name);
    EXPECT_EQ(RecordingList(), static_cast<GLint>(name));
    glColor4f(0.25f, 0, 0, 1);
    list.End(false);
    glColor4f(0, 0, 0, 1);
    EXPECT_TRUE(list.Call(true));
    EXPECT_FLOAT_EQ(CurrentRed(), 0.25f);
}

TEST_F(DisplayListTest, CallWithoutCompileLeavesRecordingToTheCaller)
{
    kyrx::glo::DisplayList list;
    EXPECT_FALSE(list.Call(false));
    EXPECT_NE(list.GetName(), 0u);
    EXPECT_EQ(RecordingList(), 0);
    list.New();
    EXPECT_EQ(RecordingList(), static_cast<GLint>(list.GetName()));
    glColor4f(0.75f, 0, 0, 1);
    list.End(false);
    glColor4f(0, 0, 0, 1);
    EXPECT_TRUE(list.Call(false));
    EXPECT_FLOAT_EQ(CurrentRed(), 0.75f);
}

TEST_F(DisplayListTest, DestructorDeletesTheListAndCopiesNeverShareIt)
{
    unsigned name = 0;
    {
        kyrx::glo::DisplayList list;
        list.New();
        list.End(false);
        name = list.GetName();
        ASSERT_TRUE(glIsList(name));

        // A copy of a recorded list records its own list: destroying both
        // must not delete one name twice.
        kyrx::glo::DisplayList copy(list);
        EXPECT_EQ(copy.GetName(), 0u);
        EXPECT_TRUE(copy.NeedsRebuild());
        EXPECT_FALSE(copy.Call(true));
        EXPECT_NE(copy.GetName(), name);
        copy.End(false);
    }
    EXPECT_FALSE(glIsList(name));

    // The per-context map of the model creates its entries from default lists.
    std::map<int, kyrx::glo::DisplayList> lists;
    EXPECT_FALSE(lists[1].Call(true));
    lists[1].End(false);
    EXPECT_TRUE(lists[1].Call(true));
}

} // namespace
