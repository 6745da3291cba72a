// Animators stepped by hand, one idle event at a time, so that every step
// is exact.
#include "testsupport/InterpolationTestSupport.h"
#include "testsupport/PoseTestSupport.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorRegistrationEntry.h"
#include "engine/animation/ImitatingAnimator.h"
#include "engine/animation/PathAnimator.h"
#include "engine/animation/VectorAnimator.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/TranslatableState.h"
#include "engine/pose/TranslatableWrapper.h"
#include "engine/window/TimeControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// A pose of current values only, with its own depth of continuous change.
struct Pose : TwoClassPose {
    // Writing just the current position leaves the other values the pose holds as its base class
    // sets them up.
    Pose(double x = 0, double y = 0, double z = 0) { setPosition(x, y, z, PoseMask::CurrentPosition); }
    Point at() { return getPosition(PoseMask::CurrentPosition); }
    // The axis holds pitch, heading and roll in that order, so angle(1) is the heading, in
    // degrees.
    double angle(int i) { return getOrientationAxis(PoseMask::CurrentOrientation)[i]; }
};

// Each pass sends one idle event and so makes one step; no wall clock takes part, which lets the
// tests state positions after an exact number of steps.
void idle(Animator& a, int n = 1)
{
    for (int i = 0; i < n; ++i) a.HandleInput(EventCode::Idle, nullptr);
}

// Writes down the events of one code triggered on "user".
class Watcher : public Interactor {
public:
    // The mediator holds a bare pointer to this object, so the destructor has to take it off
    // again. A watcher sees just the events triggered during its own lifetime.
    explicit Watcher(unsigned c) : Interactor(0), code(c) { highLevelEventMediator->PushInteractor(this, -1); }
    ~Watcher() override { highLevelEventMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned c, InputInfo* info) override
    {
        // An event without info carries no addresses and is passed over. For the settling event
        // the pair is the animator, then its resultant.
        if (c == code && info) seen.emplace_back(info->value1.address, info->value2.address);
        return 0;
    }
    unsigned code;
    std::vector<std::pair<Addressable*, Addressable*>> seen;
};

// An animator of many operands that does nothing when it steps.
class Many : public Animator {
public:
    // The 7 is the most operands it will accept, which is separate from the array capacity that
    // starts at 5.
    Many() : Animator(nullptr, 7) {}
    int animate() override { return 0; }
    AnimatorRegistrationEntry* getRegistrationEntry() override { return nullptr; }
};

TEST(Animator, RegistryListsTheThreeClassesInOrderAndNamesAreCaseSensitive)
{
    std::vector<std::string> names;
    for (int i = 0; i < Animator::getRegistrySize(); ++i) names.push_back(Animator::getRegistry()[i]->className);
    EXPECT_EQ(names, (std::vector<std::string>{"VectorAnimator", "PathAnimator", "ImitatingAnimator"}));
    // The factory hands over a new object, so the unique_ptr takes ownership.
    std::unique_ptr<Animator> made(Animator::createFromClassname("PathAnimator"));
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<PathAnimator*>(made.get()), nullptr);
    // Compares pointers: an instance and the registry share one entry per class, not equal copies.
    EXPECT_EQ(made->getRegistrationEntry(), Animator::getRegistryEntry("PathAnimator"));
    EXPECT_EQ(Animator::createFromClassname("pathanimator"), nullptr);
    EXPECT_EQ(Animator::createFromClassname(""), nullptr);
}

TEST(Animator, OperandListFillsTheEmptySlotGrowsAndShrinks)
{
    Pose a, b, c;
    // The constructor puts its pose in slot 1 and leaves slot 0 empty, so the list counts two
    // operands although one is null.
    ImitatingAnimator im(nullptr, &a);
    EXPECT_EQ(im.getNumOperands(), 2);
    EXPECT_EQ(im.getOprerand(0), nullptr);
    // The return value is the slot filled. The empty slot 0 is used before the list would grow;
    // with both slots taken the next call returns -1 and changes nothing.
    EXPECT_EQ(im.addOperand(&b), 0);
    EXPECT_EQ(im.addOperand(&c), -1);
    im.replaceOperand(&c, 5); // past the list: nothing
    EXPECT_EQ(im.getOprerand(0), &b);
    im.replaceOperand(nullptr, -3); // counts as slot 0
    // Replacing with null empties the slot but keeps it in the count, unlike removeOperand, which
    // shortens the list.
    EXPECT_EQ(im.getOprerand(0), nullptr);
    EXPECT_EQ(im.getNumOperands(), 2);
    im.replaceOperand(&a, 0);
    im.removeOperand(&a); // both slots held a
    EXPECT_EQ(im.getNumOperands(), 0);

    Many many;
    EXPECT_EQ(many.getOperandCapacity(), 5);
    // Four operands fit in the first array of 5. Growth comes with the append that would fill the
    // last place, not the one after it.
    for (int i = 0; i < 4; ++i) many.addOperand(&a);
    EXPECT_EQ(many.getOperandCapacity(), 5);
    many.addOperand(&a); // the fifth append grows the array
    EXPECT_EQ(many.getOperandCapacity(), 10);
    for (int i = 0; i < 2; ++i) EXPECT_GE(many.addOperand(&b), 0);
    // Seven operands are held by now (4 + 1 + 2). The refusal comes from the limit of 7, as the
    // array still has room for three more.
    EXPECT_EQ(many.addOperand(&c), -1);
    EXPECT_EQ(many.getNumOperands(), 7);
}

// Each letter adds its own bits to 0x800000, which is there even for an empty text: x adds 0x300,
// and x, y and z together 0x3f00. White space is skipped. Parsing ends at the first unknown
// character and keeps what came before it, so "x,y" returns false with the bits of x alone,
// 0x800300.
TEST(Animator, EffectDescriptors)
{
    VectorAnimator v(nullptr, nullptr);
    const struct {
        const char* text;
        bool ok;
        long mask;
    } cases[] = {{"xyz", true, 0x803f00}, {"hpr", true, 0xbf0000}, {"s", true, 0x80003f}, {"", true, 0x800000}, {"x y\tz\n", true, 0x803f00}, {"X", false, 0x800000}, {"xR", false, 0x800300}, {"x,y", false, 0x800300}};
    for (const auto& c : cases) {
        // One animator serves all the cases, so this also shows that each call starts a fresh
        // mask: "s" after "hpr" keeps none of the rotation bits.
        EXPECT_EQ(v.setChangeMask(c.text), c.ok) << c.text;
        EXPECT_EQ(v.getChangeMask(), c.mask) << c.text;
    }
    // The way back from mask to letters gives them in a fixed order: position, heading, pitch,
    // roll, scale.
    EXPECT_EQ(Animator::effectLetters(0xbf3f3f), "xyzhprs");
}

TEST(Animator, HoldsTheResultantInContinuousChangeOneLevelAtMost)
{
    Pose target, other;
    {
        // Made on the heap so that it can be deleted while both poses still live and their depth
        // can be read afterwards. The constructor already takes the hold, without a call to
        // activate.
        auto* a = new VectorAnimator(&target, nullptr);
        EXPECT_EQ(target.getContinuousChangeDepth(), 1);
        a->activate(true); // already held: no second level
        EXPECT_EQ(target.getContinuousChangeDepth(), 1);
        a->activate(false);
        EXPECT_EQ(target.getContinuousChangeDepth(), 0);
        a->activate(false);
        EXPECT_EQ(target.getContinuousChangeDepth(), 0);
        a->activate(true);
        // Break lets go of the resultant as activate(false) does. The second one finds nothing
        // held and must not take the depth below 0.
        a->HandleInput(EventCode::Break, nullptr);
        a->HandleInput(EventCode::Break, nullptr);
        EXPECT_EQ(target.getContinuousChangeDepth(), 0);
        a->activate(true);
        // The hold moves with the resultant: the old pose is released and the new one taken, so
        // neither is left with a wrong depth.
        a->replaceResultant(&other);
        EXPECT_EQ(target.getContinuousChangeDepth(), 0);
        EXPECT_EQ(other.getContinuousChangeDepth(), 1);
        delete a;
        EXPECT_EQ(other.getContinuousChangeDepth(), 0);
    }
}

TEST(Animator, DeletedPosesLeaveTheAnimator)
{
    auto* target = new Pose;
    auto* goal = new Pose(5, 0, 0);
    ImitatingAnimator a(target, goal);
    // Fills the empty slot 0, so goal now sits in both slots and its deletion has to clear both.
    a.addOperand(goal);
    globalInputMediator->PushInteractor(&a, -1);
    delete goal;
    EXPECT_EQ(a.getNumOperands(), 0);
    delete target;
    EXPECT_EQ(a.getResultant(), nullptr);
    idle(a); // nothing to drive: no step
    // The mediator must drop its pointer before the animator goes out of scope.
    globalInputMediator->RemoveInteractor(&a, -1);
}

TEST(ImitatingAnimator, ReachesAGoalTenAwayOnTheTenthStepAndSettlesOnTheEleventh)
{
    Pose follower, goal(10, 0, 0);
    ImitatingAnimator a(&follower, &goal);
    a.setChangeMask("x");
    // Declared after the animator and the poses, so it is destroyed before them, and the addresses
    // it noted are still valid when compared.
    Watcher settled(ImitatingAnimator::imitationStabilizedEvent());
    for (int i = 1; i <= 10; ++i) {
        idle(a);
        EXPECT_NEAR(follower.at()[0], i, 1e-6);
    }
    EXPECT_TRUE(settled.seen.empty());
    // The tenth step arrives at the goal but still moved; settling is reported by the first step
    // that finds nothing left to do.
    idle(a);
    ASSERT_EQ(settled.seen.size(), 1u);
    EXPECT_EQ(settled.seen[0].first, static_cast<Addressable*>(&a));
    EXPECT_EQ(settled.seen[0].second, static_cast<Addressable*>(&follower));
    idle(a, 3); // settled: once only
    EXPECT_EQ(settled.seen.size(), 1u);
    goal.setPosition(12, 0, 0, PoseMask::CurrentPosition);
    // The goal is now 2 away: two steps to reach it and a third to settle, which makes the second
    // event.
    idle(a, 3);
    EXPECT_EQ(settled.seen.size(), 2u);
}

TEST(ImitatingAnimator, TurnsTheShortWayScalesByBoundedFactorsAndNegativeSpeedFlees)
{
    Pose follower, goal;
    OrientationInfo turned;
    turned.axis = Point(0, 350, 0);
    goal.setOrientation(turned, PoseMask::CurrentOrientation);
    ImitatingAnimator a(&follower, &goal);
    a.setChangeMask("h");
    idle(a);
    // From heading 0 to 350 the short way is 10 degrees backwards, so the first step of 0.1
    // degrees goes below zero instead of up towards 350.
    EXPECT_NEAR(follower.angle(1), -0.1, 1e-6);

    Pose small, big;
    big.setScale(2, PoseMask::CurrentScale);
    ImitatingAnimator s(&small, &big);
    s.setChangeMask("s");
    int steps = 0;
    // The bound of 200 ends the loop should the scale never reach 2, so a failure shows up as a
    // wrong count and not as a hang.
    while (std::fabs(small.getScale(PoseMask::CurrentScale) - 2) > 1e-9 && steps < 200) {
        idle(s);
        ++steps;
    }
    // Fits a factor of 1.01 per step: 69 steps give about 1.987, and the 70th would give 2.007 but
    // is held to the goal's 2.
    EXPECT_EQ(steps, 70);

    Pose runner, chaser(10, 0, 0);
    ImitatingAnimator away(&runner, &chaser);
    away.setChangeMask("xs");
    away.setSpeed(-1);
    idle(away, 2);
    // The chaser stands at x = 10, so two steps away from it end at -2. The scale keeps its exact
    // value although "s" is in the mask.
    EXPECT_NEAR(runner.at()[0], -2, 1e-6);
    EXPECT_DOUBLE_EQ(runner.getScale(PoseMask::CurrentScale), 1);

    ImitatingAnimator idleOnly(&runner, nullptr);
    Watcher settled(ImitatingAnimator::imitationStabilizedEvent());
    idle(idleOnly, 2); // no goal at all: nothing, no event
    EXPECT_TRUE(settled.seen.empty());
}

TEST(ImitatingAnimator, UpAndDownChangeTheSpeedOnPressOnly)
{
    Pose p;
    ImitatingAnimator a(&p, nullptr);
    // The IntValue flag goes with the key code in value1; a return of 1 tells that the animator
    // acted on the key.
    InputInfo up(nullptr, EventCode::KeyDown | EventCode::IntValue, 0, 0);
    up.value1.intValue = 0xff52;
    EXPECT_EQ(a.HandleInput(up.code, &up), 1);
    EXPECT_FLOAT_EQ(a.getSpeed(), 1.25f);
    // The same key on its way up is left alone; otherwise one keystroke would change the speed
    // twice.
    InputInfo release(nullptr, EventCode::KeyUp | EventCode::IntValue, 0, 0);
    release.value1.intValue = 0xff52;
    EXPECT_EQ(a.HandleInput(release.code, &release), 0);
    InputInfo letter(nullptr, EventCode::KeyDown | EventCode::IntValue, 0, 0);
    letter.value1.intValue = 'R';
    EXPECT_EQ(a.HandleInput(letter.code, &letter), 0);
    EXPECT_FLOAT_EQ(a.getSpeed(), 1.25f);
}

// Headings are measured from the +y axis towards +x, hence atan2(x, y). The direction (3, 4, 0)
// has length 5 and gives the step (0.6, 0.8, 0), or (1.5, 2, 0) at speed 2.5. A length as near to
// 1 as 0.9998 is not rescaled. With the direction at the origin its angles count: heading 90
// points along +x, and pitch 30 lowers z by 0.5.
TEST(VectorAnimator, StepsAlongTheDirectionPose)
{
    const struct {
        Point direction;
        Point orientation; // pitch, heading, roll of the direction pose
        double speed;      // 0: no speed pose
        const char* effect;
        Point step;
        double heading;
    } cases[] = {
        {Point(3, 4, 0), Point(0, 0, 0), 0, "xyhp", Point(0.6, 0.8, 0), std::atan2(0.6, 0.8) * 180 / M_PI},
        {Point(0.9998, 0, 0), Point(0, 0, 0), 0, "xy", Point(0.9998, 0, 0), 0},
        {Point(0, 0, 0), Point(0, 90, 0), 0, "xyz", Point(1, 0, 0), 0},
        {Point(0, 0, 0), Point(30, 90, 0), 0, "xyz", Point(std::cos(M_PI / 6), 0, -0.5), 0},
        {Point(3, 4, 0), Point(0, 0, 0), 2.5, "xyz", Point(1.5, 2, 0), 0},
        {Point(0, 1, 0), Point(0, 0, 0), 0, "hpr", Point(0, 0, 0), 0},
        {Point(-1, 0, 0), Point(0, 0, 0), 0, "hpr", Point(0, 0, 0), -90},
    };
    for (const auto& c : cases) {
        // Starting away from the origin tells a shift from a plain assignment of the step; the
        // start of 1 is subtracted again below.
        Pose mover(1, 1, 1), direction, speed;
        direction.setPosition(c.direction, PoseMask::CurrentPosition);
        OrientationInfo o;
        o.axis = c.orientation;
        direction.setOrientation(o, PoseMask::CurrentOrientation);
        speed.setScale(c.speed, PoseMask::CurrentScale);
        VectorAnimator a(&mover, &direction);
        // Without this operand the step length falls back to 1; a speed pose of scale 0 is never
        // handed over.
        if (c.speed) a.addOperand(&speed);
        a.setChangeMask(c.effect);
        idle(a);
        const Point at = mover.at();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i] - 1, c.step[i], 1e-5) << c.effect << " " << i;
        // Rows without h leave the heading alone, so their heading column is not checked.
        if (std::string(c.effect).find('h') != std::string::npos) {
            EXPECT_NEAR(mover.angle(1), c.heading, 1e-4);
        }
    }
}

class PathAnimation : public ::testing::Test {
protected:
    // Runs anew for each test on a fresh fixture, so attribute values changed by one test do not
    // reach the next. The line has ten points (i, 2i, 0) with time equal to i and depth running
    // from -4 to 5, which makes index, time and x agree.
    void SetUp() override
    {
        std::vector<Point> points;
        std::vector<float> time, depth;
        for (int i = 0; i < 10; ++i) {
            points.emplace_back(i, 2 * i, 0);
            time.push_back(static_cast<float>(i));
            depth.push_back(static_cast<float>(-4 + i));
        }
        data.addLine(points, time, depth);
        wrapper.setNumDimensions(3);
        wrapper.setIndex(0.0f, 0);
        wrapper.attachTo(&data);
    }
    // Members are built in this order and destroyed in reverse, so the context exists before the
    // data and wrapper and outlasts them.
    ContextScope context{true};
    PointLines data;
    TranslatableWrapper wrapper{nullptr, ""};
    Pose rider;
};

TEST_F(PathAnimation, AdvancesBySpeedFacingTheMotionAndFiresTheBoundsAtTheEnd)
{
    PathAnimator a(&rider, nullptr);
    a.addOperand(&wrapper);
    a.setChangeMask("xyzhp");
    idle(a, 10);
    // Ten steps at the default speed advance the index by 1, that is 0.1 each, to the point (1, 2,
    // 0).
    EXPECT_NEAR(wrapper.getFloatIndex(0), 1.0, 1e-5);
    EXPECT_NEAR(rider.at()[0], 1, 1e-4);
    EXPECT_NEAR(rider.at()[1], 2, 1e-4);
    EXPECT_NEAR(rider.angle(1), std::atan2(1, 2) * 180 / M_PI, 1e-3);

    // Backwards: still facing the way the path runs.
    a.setSpeed(-0.1f);
    idle(a, 2);
    EXPECT_NEAR(rider.angle(1), std::atan2(1, 2) * 180 / M_PI, 1e-3);

    BoundsWatcher bounds;
    a.setSpeed(1.0f);
    // Twelve steps of a whole index each run past 9, the index of the last point.
    idle(a, 12);
    EXPECT_FALSE(bounds.seconds.empty());

    // Heading alone: the motion is not read, the last heading stays.
    PathAnimator h(&rider, nullptr);
    h.addOperand(&wrapper);
    h.setChangeMask("h");
    // The wrapper is shared with the first animator, which left it at the far end.
    wrapper.setIndex(0.0f, 0);
    idle(h, 3);
    // The first animator had turned the rider to about 26.57 degrees; the 0 comes from h, a new
    // animator that has not yet read any motion.
    EXPECT_NEAR(rider.angle(1), 0, 1e-9);
}

TEST_F(PathAnimation, SceneTimeDrivesTheIndexThroughTheTimeAttribute)
{
    TimeControl clock;
    // With a scale of 0 the system clock drops out and scene time is exactly 110. The call just
    // stores both values, so the update after it is needed to make them scene time.
    clock.setOffsetAndScale(110, 0);
    clock.updateCurrentTime(0);
    ASSERT_DOUBLE_EQ(TimeControl::getKYTime(), 110);
    PathAnimator a(&rider, nullptr);
    a.addOperand(&wrapper);
    a.setChangeMask("xyz");
    ASSERT_TRUE(a.setTimeAttribute(&wrapper, "time"));
    a.setTimeOffset("100");
    a.setTimeScale(2);
    idle(a);
    // (110 - 100) / 2 gives time 5, which the time attribute places at index 5, where x is 5.
    EXPECT_NEAR(rider.at()[0], 5, 1e-4);
    EXPECT_FALSE(a.setTimeAttribute(&wrapper, "nosuch"));
}

// Inverting drops the sign, so -4 gives 1/4; as an exponent 3 gives 2 to the power of 3, or 8. A
// value as small as 0.00005 is used as it is instead of being inverted to 20000.
TEST_F(PathAnimation, ScaleAndHeadingFromAttributes)
{
    const struct {
        float value;
        bool invert, exponent;
        double scale;
    } cases[] = {{-4, true, false, 0.25}, {3, false, true, 8}, {0.00005f, true, false, 0.00005}};
    for (const auto& c : cases) {
        data.getAttributeValues(0, 1)[2] = c.value;
        PathAnimator a(&rider, nullptr);
        a.addOperand(&wrapper);
        a.setChangeMask("s");
        // Speed 0 keeps the index at 2 through the step, so the value is read right at that point
        // and not between two.
        a.setSpeed(0);
        wrapper.setIndex(2.0f, 0);
        ASSERT_TRUE(a.setScaleAttribute(&wrapper, "depth"));
        a.setInvertScale(c.invert);
        a.setScaleAsExponent(c.exponent);
        idle(a);
        // The tolerance grows with the expected scale, as a fixed one would be too loose for
        // 0.00005.
        EXPECT_NEAR(rider.getScale(PoseMask::CurrentScale), c.scale, 1e-6 * c.scale) << c.value;
    }
    data.getAttributeValues(0, 1)[2] = -30;
    PathAnimator a(&rider, nullptr);
    a.addOperand(&wrapper);
    a.setChangeMask("h");
    a.setSpeed(0);
    ASSERT_TRUE(a.setHeadingAttribute(&wrapper, "depth"));
    // The index is still 2 from the loop above, so the heading comes from the -30 just written and
    // keeps its sign.
    idle(a);
    EXPECT_NEAR(rider.angle(1), -30, 1e-5);
}

TEST(PathAnimator, FollowsAnOrdinaryPosePlusTheOffset)
{
    Pose rider, leader(1, 2, 3), offset(0, 0, 10);
    // The constructor's second pose is the offset, and the pose to follow is added after it. The
    // offset is added to the leader's position axis by axis, so z becomes 3 + 10.
    PathAnimator a(&rider, &offset);
    a.addOperand(&leader);
    a.setChangeMask("xyz");
    idle(a);
    EXPECT_EQ(rider.at(), Point(1, 2, 13));
}

} // namespace
