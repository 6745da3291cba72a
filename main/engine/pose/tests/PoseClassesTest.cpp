/*
 * Exercises the pose classes directly in C++, without the running program. Poses are read and
 * written through a bit mask: 0x800000 and 0x400000 choose a class of values, the second being the
 * home, and 0x3f0000, 0x3f00 and 0x3f select orientation, position and scale. Values are set under
 * one mask and read under another to show where they are kept, while a recording user collects the
 * masks a pose announces. Later tests combine a pose with a view to get its drawn size, and
 * convert one pose through several classes.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/draw/DrawContext.h"
#include "engine/pose/ExaggeratableState.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/TranslatableState.h"
#include "engine/pose/TranslatableWrapper.h"
#include "engine/window/ViewManager.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>

#include <new>

namespace {

TEST(PoseClasses, EachClassKeepsItsOwnValueClasses)
{
    ObjectPoseState object(nullptr, "", OrientationInfo::YawPitchRoll);
    TranslatableState translatable(nullptr, "");
    ExaggeratableState exaggeratable(nullptr, "");
    TranslatableWrapper wrapper(nullptr, "");
    struct Case {
        PosableStateBase* pose;
        long asked, granted;
    };
    // An object pose has no home, so 0x7f3f3f leaves nothing, and 0x3f3f3f leaves nothing because
    // it names no class. The translatable rows lose orientation and scale, the exaggeratable rows
    // orientation only.
    const Case cases[] = {
        {&object, 0xffffff, 0xbf3f3f},
        {&object, 0x7f3f3f, 0},
        {&object, 0x3f3f3f, 0},
        {&translatable, 0xbf3f3f, 0x803f00},
        {&translatable, 0x7f3f3f, 0x403f00},
        {&translatable, 0x80, 0},
        {&exaggeratable, 0xbf3f3f, 0x803f3f},
        {&exaggeratable, 0x7f3f3f, 0x403f3f},
        {&wrapper, 0x7f3f3f, 0x403f00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pose->supportMask(c.asked), c.granted) << std::hex << c.asked;

    // The scale bits in 0x803f3f make the mask too wide for a position. The whole call is dropped
    // rather than cut down to 0x803f00, so the position still reads 0, 0, 0.
    translatable.setPosition(1, 2, 3, 0x803f3f);
    EXPECT_EQ(translatable.getPosition(0x803f00), kyrx::Point<double>(0, 0, 0));
    translatable.setPosition(1, 2, 3, 0x803f00);
    translatable.setPosition(4, 5, 6, 0x403f00);
    EXPECT_EQ(translatable.getPosition(0x803f00), kyrx::Point<double>(1, 2, 3));
    EXPECT_EQ(translatable.getPosition(0x403f00), kyrx::Point<double>(4, 5, 6));
    translatable.setScale(3, 0x80003f);
    EXPECT_DOUBLE_EQ(translatable.getScale(0x80003f), 0);
    translatable.setPosition(9, 9, 9, 0x4000 | 0x3f00); // preferred: kept by nobody
    EXPECT_FALSE(translatable.getPosition(0x4000 | 0x3f00).IsValid());

    object.setPosition(1, 2, 3, 0x403f00);
    EXPECT_EQ(object.getPosition(0x803f00), kyrx::Point<double>(0, 0, 0));
    EXPECT_FALSE(PosableStateBase::askingPointerForSet);
}

TEST(PoseClasses, AMovablePoseHasAHomeOfItsOwn)
{
    // Homes are not shared between poses, and a pose made in the place of
    // a deleted one starts from the natural home, not from the one before.
    alignas(TranslatableState) unsigned char place[sizeof(TranslatableState)];
    TranslatableState other(nullptr, "");
    // Both poses are built at the same address, so a home left behind by the first would show as
    // 4, 5, 6 in the second. The bytes are not from the heap, hence the explicit destructor calls.
    auto* first = new (place) TranslatableState(nullptr, "");
    first->setPosition(4, 5, 6, 0x403f00);
    other.setPosition(7, 8, 9, 0x403f00);
    EXPECT_EQ(first->getPosition(0x403f00), kyrx::Point<double>(4, 5, 6));
    first->~TranslatableState();
    auto* second = new (place) TranslatableState(nullptr, "");
    EXPECT_EQ(second->getPosition(0x403f00), kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(other.getPosition(0x403f00), kyrx::Point<double>(7, 8, 9));
    second->~TranslatableState();
}

TEST(PoseClasses, UnsetAnnouncesEvenWhenNothingChanged)
{
    RecordingUser user;
    ObjectPoseState pose(&user, "", OrientationInfo::YawPitchRoll);
    pose.unsetPoseInfo(0xbf3f3f);
    pose.setPosition(1, 2, 3, 0x803f00);
    pose.setOrientation(10, 20, 0xbf0000);
    pose.setScale(4, 0x80003f);
    pose.unsetPoseInfo(0xbf3f3f);
    EXPECT_EQ(user.masks().front(), 0xbf3f3f);
    EXPECT_EQ(user.masks().back(), 0xbf3f3f);
    PosableStateInfo info = pose.getPoseInfo(0xbf3f3f);
    EXPECT_EQ(info.position, kyrx::Point<double>(0, 0, 0));
    EXPECT_EQ(info.orientation.axis, kyrx::Point<double>(0, 0, 0));
    EXPECT_DOUBLE_EQ(info.scale, 1);

    ObjectPoseState turned(nullptr, "", OrientationInfo::Quaternion);
    EXPECT_DOUBLE_EQ(turned.getOrientation(0xbf0000)->magnitude, 1);
}

TEST(PoseClasses, ExaggerationIsTheScaleOfItsClass)
{
    RecordingUser user;
    ExaggeratableState pose(&user, "");
    EXPECT_EQ(pose.getUser(), &user);
    pose.setScale(2, 0x80003f);
    pose.setScale(2, 0x80003f);
    // The repeated setScale still announces, but with the class bit alone, which tells the user
    // that no value changed. The list is compared whole, so this check must come before the next
    // setter.
    EXPECT_EQ(user.masks(), (std::vector<long>{0x80003f, 0x800000}));
    pose.setScale(5, 0x40003f);
    pose.scaleBy(2, 0x40003f);
    EXPECT_DOUBLE_EQ(pose.getScale(0x80003f), 2);
    EXPECT_DOUBLE_EQ(pose.getScale(0x40003f), 10);
    EXPECT_DOUBLE_EQ(pose.getScale(0x3f), 0);
    pose.setPosition(1, 2, 3, 0x803f00);
    PosableStateInfo info = pose.getPoseInfo(0x803f3f);
    EXPECT_DOUBLE_EQ(info.scale, 2);
    EXPECT_EQ(info.position, kyrx::Point<double>(1, 2, 3));
}

TEST(PoseClasses, DrawnSizeFollowsMinimumPixelsAndExaggeration)
{
    // A one-pixel window on the default 0.4 m screen in orthographic view:
    // a pixel spans 0.4 divided by the view's scale.
    int width = 1, height = 1;
    ViewManager view(&width, &height, nullptr, nullptr, nullptr, nullptr, nullptr);
    view.setPerspective(0);
    ObjectPoseState pose(nullptr, "", OrientationInfo::YawPitchRoll);
    pose.setPosition(10, 20, 30, 0x803f00);
    view.getPosable()->setPosition(1, 2, 3, 0x803f00);
    // Drawn with the view as it stands, or with no view.
    auto drawnWith = [&view] {
        DrawContext context;
        view.fillView(context);
        return context;
    };
    const DrawContext none;
    // Translation is relative to the view: 10 - 1, 20 - 2 and 30 - 3 give 9, 18 and 27. Without a
    // view nothing is subtracted.
    EXPECT_EQ(pose.drawTranslation(drawnWith()), (kyrx::Vector<double, 3>(9, 18, 27)));
    EXPECT_EQ(pose.drawTranslation(none), (kyrx::Vector<double, 3>(10, 20, 30)));

    // At view scale 0.8 a pixel spans 0.4 / 0.8 = 0.5 m, so a minimum of ten gives 10 * 0.5 = 5.
    // At scale 8 it would give 0.5, less than the pose's own scale of 1, which then stands: the
    // minimum enlarges but does not shrink.
    pose.setMinimumPixelsPerMeter(10);
    view.getPosable()->setScale(0.8, 0x80003f);
    EXPECT_EQ(pose.drawScale(drawnWith()), (kyrx::Vector<double, 3>(5, 5, 5)));
    view.getPosable()->setScale(8, 0x80003f);
    EXPECT_EQ(pose.drawScale(drawnWith()), (kyrx::Vector<double, 3>(1, 1, 1)));

    // The view's exaggeration of 4 is divided out of z alone, 2 / 4 = 0.5, so that the pose is not
    // stretched in height with the rest of the view.
    pose.setMinimumPixelsPerMeter(0);
    pose.setScale(2, 0x80003f);
    pose.ignoreHeightExaggeration(true);
    view.setLocalHeightExaggeration(4);
    EXPECT_EQ(pose.drawScale(drawnWith()), (kyrx::Vector<double, 3>(2, 2, 0.5)));
    EXPECT_EQ(pose.drawScale(none), (kyrx::Vector<double, 3>(2, 2, 2)));
}

TEST(PoseClasses, ConversionKeepsPlaceAddressUserAndSerial)
{
    // The neighbourhood is shared by the whole process and may already have a parent. It must hang
    // under the root before .Posable.convertMe can be found.
    DottedAddress* posable = PosableStateBase::posableNeighborhood();
    if (!posable->getParent())
        getRootAddress()->addChild(posable);

    auto* user = new RecordingUser;
    auto* object = new ObjectPoseState(user, "convertMe", OrientationInfo::YawPitchRoll);
    user->setPosable(object);
    posable->addChild(object->getAddress());
    object->setPosition(1, 2, 3, 0x803f00);
    object->setScale(3, 0x80003f);
    int serial = object->getSerialNumber();

    // A second argument of 1 makes the new pose take over the old one's user, address and serial
    // number. After each takeover the test uses only the newest pointer.
    auto* translatable = new TranslatableState(object, 1);
    EXPECT_EQ(user->getPosable(), translatable);
    EXPECT_EQ(translatable->getUser(), user);
    EXPECT_EQ(translatable->getSerialNumber(), serial);
    EXPECT_EQ(getRootAddress()->findItem(".Posable.convertMe"), translatable);
    EXPECT_EQ(translatable->getPosition(0x803f00), kyrx::Point<double>(1, 2, 3));

    auto* exaggeratable = new ExaggeratableState(translatable, 1);
    EXPECT_EQ(exaggeratable->getSerialNumber(), serial);
    EXPECT_EQ(exaggeratable->getPosition(0x803f00), kyrx::Point<double>(1, 2, 3));
    EXPECT_DOUBLE_EQ(exaggeratable->getScale(0x80003f), 1); // a translatable pose keeps no scale

    auto* back = new ObjectPoseState(exaggeratable, 1);
    back->setScale(6, 0x80003f);
    auto* again = new ExaggeratableState(back, 1);
    EXPECT_DOUBLE_EQ(again->getScale(0x80003f), 6);

    auto* wrapper = new TranslatableWrapper(again, true);
    EXPECT_EQ(wrapper->getSerialNumber(), serial);
    EXPECT_EQ(user->getPosable(), wrapper);
    // One entry for each takeover: translatable, exaggeratable, back, again and wrapper.
    EXPECT_EQ(user->replaced.size(), 5u);

    // Without the takeover a conversion is a new pose of its own.
    ObjectPoseState separate(wrapper, 0);
    EXPECT_EQ(separate.getUser(), nullptr);
    EXPECT_EQ(user->getPosable(), wrapper);
    ExaggeratableState fresh(wrapper, 0);
    EXPECT_NE(fresh.getSerialNumber(), serial);
    TranslatableWrapper orphan(nullptr, true);
    EXPECT_EQ(orphan.getUser(), nullptr);
    delete user;
}

} // namespace
