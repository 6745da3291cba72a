#include "testsupport/PoseTestSupport.h"
#include "engine/draw/DrawContext.h"

#include "engine/pose/WindowPoseState.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

namespace {

// A user that notes, with each announcement, the current x and scale it
// finds at that moment.
class SnapshotUser : public PosableStateUser {
public:
    SnapshotUser() : PosableStateUser(nullptr) {}
    void PoseChanged(PosableStateBase* pose, long mask) override
    {
        masks.push_back(mask);
        xs.push_back(pose->getPosition(PoseMask::CurrentPosition)[0]);
        scales.push_back(pose->getScale(PoseMask::CurrentScale));
    }
    std::vector<long> masks;
    std::vector<double> xs;
    std::vector<double> scales;
};

struct Fixture {
    SnapshotUser user;
    WindowPoseState* pose = new WindowPoseState(&user, "");
    Fixture()
    {
        user.setPosable(pose);
        user.masks.clear();
        user.xs.clear();
        user.scales.clear();
    }
};

TEST(WindowPoseState, StartsResetAndAnnouncesTheReset)
{
    SnapshotUser user;
    WindowPoseState* pose = new WindowPoseState(&user, "");
    user.setPosable(pose);
    ASSERT_EQ(user.masks, std::vector<long>{0xffffff});
    kyrx::Point<double> p = pose->getPosition(PoseMask::CurrentPosition);
    EXPECT_EQ(p, kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(pose->getScale(PoseMask::CurrentScale), 1);
    EXPECT_EQ(pose->getScale(0x40003f), 1);
    EXPECT_EQ(pose->getHomeSet(), 0);
    EXPECT_EQ(pose->getMinimumSet(), 0);
    EXPECT_EQ(pose->getMaximumSet(), 0);
}

TEST(WindowPoseState, ClampsCurrentValuesBeforeTheUserHears)
{
    {
        // A new minimum pulls the current value up before anyone hears it.
        Fixture f;
        f.pose->setPosition(5, 0, 0, 0x800300);
        f.pose->setPosition(10, 0, 0, 0x340);
        ASSERT_EQ(f.user.masks, (std::vector<long>{0x800300, 0x340}));
        EXPECT_EQ(f.user.xs[1], 10);
        EXPECT_EQ(f.pose->getMinimumSet(), 0x300);
    }
    {
        // A current value beyond a set maximum is held at it.
        Fixture f;
        f.pose->setPosition(15, 0, 0, 0x380);
        f.pose->setPosition(20, 0, 0, 0x800300);
        ASSERT_EQ(f.user.masks.back(), 0x800300);
        EXPECT_EQ(f.user.xs.back(), 15);
        // Forgetting the maximum frees x; the stored limit value stays.
        f.pose->unsetPoseInfo(0x380);
        f.pose->setPosition(20, 0, 0, 0x800300);
        EXPECT_EQ(f.pose->getPosition(PoseMask::CurrentPosition)[0], 20);
        EXPECT_EQ(f.pose->getPosition(0x3f00 | PoseMask::Maximum)[0], 15);
        EXPECT_EQ(f.pose->getMaximumSet(), 0);
    }
    {
        // A minimum above its maximum: the maximum wins.
        Fixture f;
        f.pose->setScale(2, 0x40 | 0x3f);
        f.pose->setScale(1, 0x80 | 0x3f);
        f.pose->setScale(7, PoseMask::CurrentScale);
        EXPECT_EQ(f.user.scales.back(), 1);
    }
}

TEST(WindowPoseState, SetMasksFollowAnnouncementsAndEmptyMasksAreDropped)
{
    Fixture f;
    f.pose->setPosition(3, 0, 0, 0x400300);
    EXPECT_EQ(f.pose->getHomeSet(), 0x300);
    // The same value again announces nothing and marks nothing new.
    f.pose->setPosition(3, 4, 0, 0x400300);
    EXPECT_EQ(f.pose->getHomeSet(), 0x300);
    EXPECT_EQ(f.user.masks, std::vector<long>{0x400300});

    // Unchanged angles with a mask naming components are announced; a mask
    // naming only a value class reaches no one.
    f.pose->setOrientation(OrientationInfo(), 0xbf0000);
    f.pose->NotifyPose(0x800000);
    EXPECT_EQ(f.user.masks, (std::vector<long>{0x400300, 0xbf0000}));
}

TEST(WindowPoseState, BatchClampsOnceAtTheFlush)
{
    Fixture f;
    f.pose->setPosition(15, 0, 0, 0x380);
    f.user.masks.clear();
    f.user.xs.clear();
    PosableStateInfo info;
    info.position = kyrx::Point<double>(30, 0, 0);
    info.scale = 2;
    f.pose->AccumulateNotifications();
    f.pose->setPosition(30, 0, 0, 0x800300);
    // While gathering, the value is not clamped yet.
    EXPECT_EQ(f.pose->getPosition(PoseMask::CurrentPosition)[0], 30);
    f.pose->setScale(2, PoseMask::CurrentScale);
    f.pose->ResumeSingularNotification(false);
    ASSERT_EQ(f.user.masks, std::vector<long>{0x80033f});
    EXPECT_EQ(f.user.xs[0], 15);
}

TEST(WindowPoseState, ViewToObjectMeasure)
{
    PosableStateInfo view, object;
    view.scale = 2;
    view.position = kyrx::Point<double>(3, 0, 0);
    object.position = kyrx::Point<double>(0, 4, 0);
    EXPECT_FLOAT_EQ(WindowPoseState::viewToObjectPoseInfo(view, object), 40.0f);
}

class WindowPoseTransform : public kyrx::test::GLTest {};

// With all angles 0 the view looks along the scene's +y with +z up; the
// scale zooms uniformly, and the heading turns about the scene's vertical.
TEST_F(WindowPoseTransform, TurnsTheSceneIntoTheEyeFrame)
{
    struct Case {
        double pitch, heading, scale;
        double in[3];
        double out[3];
    };
    const Case cases[] = {
        {0, 0, 1, {0, 1, 0}, {0, 0, -1}},   // ahead
        {0, 0, 1, {0, 0, 1}, {0, 1, 0}},    // up
        {0, 0, 1, {1, 0, 0}, {1, 0, 0}},    // right
        {0, 0, 2, {0, 1, 0}, {0, 0, -2}},   // zoomed
        {0, 90, 1, {1, 0, 0}, {0, 0, -1}},  // heading 90 looks along +x
        {90, 0, 1, {0, 0, -1}, {0, 0, -1}}, // a positive pitch looks down at the ground
    };
    for (const Case& c : cases) {
        WindowPoseState pose(nullptr, "");
        pose.setOrientation(c.pitch, c.heading, 0x8f0000);
        pose.setScale(c.scale, PoseMask::CurrentScale);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        pose.applyTransforms(DrawContext());
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        for (int r = 0; r < 3; ++r) {
            double v = m[r] * c.in[0] + m[4 + r] * c.in[1] + m[8 + r] * c.in[2] + m[12 + r];
            EXPECT_NEAR(v, c.out[r], 1e-6) << "pitch " << c.pitch << " heading " << c.heading << " row " << r;
        }
    }
}

} // namespace
