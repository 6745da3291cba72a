// The live vessel's history and its snapshots, and the motion predictor.
#include "objects/ObjectTypes.h"
#include "objects/vessels/VesselHistory.h"
#include "objects/vessels/VesselPredictor.h"

#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Puts the angle in axis[1] and leaves the other axes as constructed; the rudder reads below
// return their angle in that same element.
OrientationInfo heading(double h)
{
    OrientationInfo o;
    o.axis[1] = h;
    return o;
}

// Two snapshots, at 100 and 110, carry different readings, and each read between them is checked
// against linear interpolation. The order of the reads matters: getCrosstrackError and getSpeed
// answer from the sample the preceding interpolated read settled on.
TEST(VesselHistory, SnapshotsInterpolateAndShareATime)
{
    installObjectTypes();
    VesselHistory history(nullptr);
    OrientationInfo o = heading(10);
    history.insert(100, 1, 2, 3, o);
    VesselSnapshotNode* first = history.getLast();
    first->setCourseAndSpeed(350, 2);
    first->setDepthSounder(10, nullptr);
    const float offset[3] = {0, -20, 0};
    first->setRudder(-10, offset);
    first->setCrosstrackError(3, 4, 0.5f);
    // The total error is derived from its two components: the root of 3² + 4² is 5. The third
    // argument, 0.5, has no part in it.
    EXPECT_FLOAT_EQ(5, first->getCrosstrackError());
    OrientationInfo o2 = heading(20);
    // Only the pose is replaced: the course of 350 and speed of 2 set above must survive this
    // insert, since the read at 105 interpolates from them.
    history.insert(100, 5, 6, 7, o2);
    EXPECT_EQ(first, history.getLast()) << "a fix at the same time fills the same snapshot";
    EXPECT_EQ(1u, history.size());
    EXPECT_EQ(kyrx::Point<double>(5, 6, 7), first->position) << "the pose of the second fix wins";

    history.insert(110, 0, 0, 0, o2);
    VesselSnapshotNode* second = history.getLast();
    second->setCourseAndSpeed(10, 4);
    second->setDepthSounder(20, nullptr);
    second->setRudder(10, offset);
    second->setCrosstrackError(-3, 0, 0);

    float course = -1, speed = -1;
    // A failed read returns false and leaves the caller's variables alone, hence the -1 put in
    // them first.
    EXPECT_FALSE(history.getInterpolatedCourseAndSpeed(99, course, speed));
    EXPECT_EQ(-1, course) << "nothing before the first sample";
    ASSERT_TRUE(history.getInterpolatedCourseAndSpeed(105, course, speed));
    // The turn is taken the short way, 20 degrees up from 350, and its middle must come out as 0,
    // not 360.
    EXPECT_NEAR(0, course, 1e-4) << "halfway from 350 to 10 through north";
    EXPECT_FLOAT_EQ(3, speed);
    double depth = 0;
    ASSERT_TRUE(history.getInterpolatedSounderDepth(107.5, depth));
    // Three quarters of the way from 10 to 20.
    EXPECT_DOUBLE_EQ(17.5, depth);
    OrientationInfo rudder;
    ASSERT_TRUE(history.getInterpolatedRudderOrientation(102.5, rudder));
    // A quarter of the way from -10 to 10: -10 + 0.25 * 20.
    EXPECT_FLOAT_EQ(-5, rudder.axis[1]);
    float x = 0, y = 0;
    ASSERT_TRUE(history.getInterpolatedCrosstrackErrorXY(105, x, y));
    EXPECT_FLOAT_EQ(0, x);
    EXPECT_FLOAT_EQ(2, y);
    // This is the length of the first sample's (3, 4); the interpolated pair (0, 2) would give 2.
    EXPECT_FLOAT_EQ(5, history.getCrosstrackError()) << "the sample the last read found";
    // After the last sample its values hold.
    ASSERT_TRUE(history.getInterpolatedCourseAndSpeed(500, course, speed));
    EXPECT_FLOAT_EQ(10, course);
    // The read at 500 moved the current sample on to the one at 110, whose speed is 4.
    EXPECT_FLOAT_EQ(4, history.getSpeed());
    // A sample without a rudder reading gives none; a later one without
    // holds the earlier angle.
    history.insert(120, 0, 0, 0, o2);
    // 125 lies past the sample at 120, which has no angle; 115 lies between 110, with its angle of
    // 10, and 120.
    EXPECT_FALSE(history.getInterpolatedRudderOrientation(125, rudder));
    ASSERT_TRUE(history.getInterpolatedRudderOrientation(115, rudder));
    EXPECT_FLOAT_EQ(10, rudder.axis[1]);
}

TEST(VesselHistory, TheLogWritesItsHeaderAndALineASnapshot)
{
    kyrx::test::TempFolder folder("kyrx-vessel");
    const std::string path = folder.file("dump.txt");
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(VesselSnapshotNode::writeDataHeader(file));
    VesselSnapshotNode s;
    s.position = kyrx::Point<double>(1.5, 2.25, -3);
    s.setCourseAndSpeed(45.5, 3.125f);
    s.setCrosstrackError(3, 4, 0.5f);
    ASSERT_TRUE(s.writeData(1234567890.125, file));
    // Closing flushes the buffered text, so it has to come before the file is read back.
    std::fclose(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // XTE is worked out from XTEx and XTEy, and the last column is the third argument of
    // setCrosstrackError. The time, exactly halfway at .125, is printed with two decimals as .12.
    EXPECT_EQ("time          cog       sog   XTE      XTEx     XTEy       X          Y          Z        Yaw     dHeading\n"
              "1234567890.12  45.500   3.125    5.000    3.000    4.000      1.500      2.250     -3.000    0.00    0.50\n",
              text.str())
        << "a sample without rudder data shows 0.00 in the Yaw column";
    EXPECT_FALSE(s.writeData(0, nullptr));
}

// ---------------------------------------------------------------------------
// The predictor

TEST(VesselPredictor, LookaheadAndTheFan)
{
    VesselPredictor p(nullptr, 40);
    // The setter answers with the value in force: 15 is cut to 10, and a negative argument leaves
    // the 10 standing.
    EXPECT_EQ(10, p.setLookahead(15));
    EXPECT_EQ(10, p.setLookahead(-1));
    EXPECT_EQ(3, p.setLookahead(3));
    EXPECT_EQ(0, p.showRegularPredictors(-1));
    EXPECT_EQ(1, p.showRegularPredictors(1));
    EXPECT_EQ(1, p.showRegularPredictors(-5));
    EXPECT_TRUE(p.predictedTrack().empty()) << "no fix, no prediction";
    p.setInfo(10, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(p.predictedTrack().empty()) << "a vessel at rest";
    p.setInfo(11, 0, 0, 0, 5, 0, 0);
    // The vessel's own position and one point for each of the three steps set above.
    EXPECT_EQ(4u, p.predictedTrack().size());
    // No new fix follows, so the shorter track shows that the lookahead applies to fixes already
    // given.
    EXPECT_EQ(0, p.setLookahead(0));
    EXPECT_EQ(1u, p.predictedTrack().size()) << "no steps ahead: only the vessel itself";
}

TEST(VesselPredictor, TheReferenceFixIsAboutASecondOlder)
{
    // Fixes every quarter second: the reference is 1.25 s older.
    VesselPredictor quarter(nullptr, 40);
    for (int i = 0; i <= 20; ++i) quarter.setInfo(100 + 0.25 * i, 0, 0, 0, 1, 0, 0);
    ASSERT_NE(nullptr, quarter.referenceFix());
    // The reference must be more than a second older: the fix at 104, exactly one second back, is
    // passed over for the one at 103.75. In the next series 109 is passed over for 108 in the same
    // way.
    EXPECT_DOUBLE_EQ(105 - 1.25, quarter.referenceFix()->time);
    // Fixes every second: 2 s older.
    VesselPredictor second(nullptr, 40);
    for (int i = 0; i <= 10; ++i) second.setInfo(100 + i, 0, 0, 0, 1, 0, 0);
    EXPECT_DOUBLE_EQ(108, second.referenceFix()->time);
    // After a gap of more than three seconds the fix is its own reference.
    second.setInfo(114, 3, 30, 30, 1, 0, 0);
    EXPECT_DOUBLE_EQ(114, second.referenceFix()->time);
    // The gap from 110 to 114 is four seconds. The heading jumped from 0 to 30, yet the change is
    // 0 because the fix is compared with itself.
    EXPECT_FLOAT_EQ(0, second.newestFix()->headingChange);
    // A fix at the same time overwrites the newest.
    second.setInfo(114, 3, 40, 30, 1, 0, 0);
    EXPECT_FLOAT_EQ(40, second.newestFix()->heading);
    // Heading 350 against a reference of 10 is a change of -20.
    VesselPredictor turn(nullptr, 40);
    for (int i = 0; i <= 4; ++i) turn.setInfo(100 + i, 0, i < 4 ? 10.0f : 350.0f, 0, 1, 0, 0);
    // The newest fix, at 104, is compared with the one at 102: 350 - 10 = 340, which wraps to -20.
    EXPECT_FLOAT_EQ(-20, turn.newestFix()->headingChange);
}

TEST(VesselPredictor, TheModelPredictsTheTrackThroughTheWater)
{
    // Straight ahead at 2 m/s with the rudder amidships: the constant terms
    // bend the track slightly.
    VesselPredictor p(nullptr, 40);
    // Five equal fixes give the newest a reference two seconds older and no change of heading,
    // which leaves just the model's constant terms.
    for (int i = 0; i <= 4; ++i) p.setInfo(100 + i, 0, 0, 0, 2, 0, 0);
    std::vector<kyrx::Point<double>> track = p.predictedTrack();
    ASSERT_EQ(11u, track.size());
    double x = 0, y = 0;
    const float B4[10] = {0.039f, 0.000f, -0.111f, -0.300f, -0.556f, -0.885f, -1.273f, -1.718f, -2.200f, -2.708f};
    // Each entry is the direction of one step in degrees from north, not an addition to the
    // previous direction, while the positions do add up. The tenth step, at -2.708 degrees and 2 m
    // long, moves about 0.09 m to the west.
    for (int k = 1; k <= 10; ++k) {
        const float angle = B4[k - 1] * 0.017453292f;
        x += std::sin(angle) * 2.0f;
        y += std::cos(angle) * 2.0f;
        EXPECT_NEAR(x, track[k][0], 1e-4) << k;
        EXPECT_NEAR(y, track[k][1], 1e-4) << k;
    }
    EXPECT_NEAR(-3.824f, p.predictedHeadingChange(10), 1e-6);
    // A current from astern adds its drift; the course through the water
    // is the ground track less the current.
    VesselPredictor drift(nullptr, 40);
    for (int i = 0; i <= 4; ++i) drift.setInfo(100 + i, 0, 0, 0, 3, 0, 1);
    // 3 over the ground less a current of 1 leaves 2 through the water, the speed of the first
    // predictor, so both share one modelled track.
    EXPECT_FLOAT_EQ(2, drift.newestFix()->speed);
    EXPECT_NEAR(0, drift.newestFix()->course, 1e-5);
    std::vector<kyrx::Point<double>> drifted = drift.predictedTrack();
    ASSERT_EQ(11u, drifted.size());
    // Ten one-second steps in a current of 1 m/s put the last point 10 m further north.
    EXPECT_NEAR(track[10][1] + 10, drifted[10][1], 1e-3) << "one metre a second more along the current";
}

} // namespace
