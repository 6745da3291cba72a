// The vessel object: its sizes and distances along the keel, its poses,
// its scene description and position telemetry, its Tcl words and its
// information text.
#include "objects/vessels/tests/VesselFixture.h"

#include "engine/model/ObjectHistory.h"
#include "feeds/Gps.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "objects/vessels/BasicVessel.h"
#include "utilities/DottedAddress.h"
#include "utilities/XmlElement.h"
#include "testsupport/ReportCatcher.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// The class adds nothing of its own: scene, folder, loadXml, tell with its answer, and clearCalls
// with info are used here but come from VesselFixture. GoogleTest makes a new fixture object for
// each TEST_F, so members set in one test do not reach the next.
class BasicVesselTest : public VesselFixture {};

// Goes through the distances twice, with the built-in sizes and with sizes read from a keyword
// file, and ends with a file that Load refuses. All distances run along the keel from the stern's
// end: the stern takes 20, the hull 75 and the bow 10, which gives a bow start of 95 and a bow
// reach of 105.
TEST_F(BasicVesselTest, KeywordFilesSetThePartsAndTheDistancesFollow)
{
    BasicVessel* v = new BasicVessel;
    scene->getRootCollection()->AddObject(v, 0);
    v->calculateOffsets(0);
    EXPECT_FLOAT_EQ(20, v->getHullStart());
    EXPECT_FLOAT_EQ(95, v->getBowStart());
    // The bridge stands a quarter of the way to the bow's start, 95 / 4 = 23.75, as long as no
    // nudge is given.
    EXPECT_FLOAT_EQ(23.75f, v->getBridgePosition());
    EXPECT_FLOAT_EQ(105, v->getBowReach());
    EXPECT_EQ(kyrx::Point<double>(0, 105, 0), v->getCmgPose()->getPosition(PoseMask::CurrentPosition))
        << "the course-made-good pose starts at the bow";

    // HULL_SIZE has one number instead of three, so only the width is set. The numbers come as
    // width, length and height, as the bow's 10 in second place shows. The SHADOW line with its
    // odd words does not make Load fail.
    boost::filesystem::path file = folder.write("ship.bvessel", "BEGIN BASICVESSEL 1.0\nHULL_SIZE 30\n"
                                                                "BOW_SIZE 4 10 2\nSHADOW any thing\n"
                                                                "LOCAL_ORIGIN 100 200 0\n");
    BasicVessel* loaded = new BasicVessel;
    loaded->SetFilename(file);
    {
        // The catcher lives only for this block, so what it takes in during this Load stays apart
        // from what the one named caught collects for the bad file below.
        ReportCatcher quiet;
        ASSERT_EQ(0, loaded->Load());
    }
    EXPECT_FLOAT_EQ(30, loaded->getPartWidth(BasicVessel::Hull));
    EXPECT_FLOAT_EQ(0, loaded->getPartLength(BasicVessel::Hull)) << "a missing size reads as 0";
    EXPECT_FLOAT_EQ(0, loaded->getPartHeight(BasicVessel::Hull));
    EXPECT_FLOAT_EQ(10, loaded->getPartLength(BasicVessel::Bow));
    EXPECT_FLOAT_EQ(20, loaded->getBowStart()) << "stern 20 and a hull of length 0";
    EXPECT_EQ(kyrx::Point<double>(100, 210, 0), loaded->getCmgPose()->getPosition(PoseMask::CurrentPosition));
    // This vessel was never added to the scene's collection, unlike v, so the test deletes it
    // itself.
    delete loaded;

    boost::filesystem::path bad = folder.write("bad.bvessel", "BEGIN BASICVESSEL 1.0\nGPS_PORT 5\n");
    BasicVessel refused;
    // An unknown keyword makes Load answer 1 where a good file gives 0, and the message names the
    // file without its folder.
    refused.SetFilename(bad);
    ReportCatcher caught;
    EXPECT_EQ(1, refused.Load());
    EXPECT_NE(std::string::npos, caught.errors.find("Invalid keyword GPS_PORT in bad.bvessel!"));
}

// Speed and course act on the course-made-good pose, and the second argument of setCourse decides
// whether the vessel turns too. The pose's scale is ten times the speed, 12 giving 120. In the
// angles read back, index 1 is the heading and index 0 the pitch.
TEST_F(BasicVesselTest, SpeedAndCourseTurnTheCourseMadeGood)
{
    BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship'/>");
    v->setSpeed(12);
    EXPECT_DOUBLE_EQ(120, v->getCmgPose()->getScale(PoseMask::CurrentScale));
    v->setCourse(90, false);
    EXPECT_DOUBLE_EQ(90, angles(v->getCmgPose())[1]);
    EXPECT_DOUBLE_EQ(0, angles(v->getPosable())[1]) << "the vessel stays";
    v->setCourse(45, true);
    EXPECT_DOUBLE_EQ(45, angles(v->getPosable())[1]);
    EXPECT_DOUBLE_EQ(0, angles(v->getPosable())[0]);
    // Turning alone feeds no wake; moving does.
    v->getPosable()->setOrientation(0, 10, PoseMask::CurrentOrientation);
    EXPECT_EQ(0, v->getTail().getCount());
    // Each of the four moves adds one entry to the wake while the vessel climbs 3 at a time, from
    // z 3 to z 12. The climb is there so that a wake following the height would show up in the
    // check of the ring's centre.
    for (int i = 1; i <= 4; ++i) v->getPosable()->setPosition(0, 5.0 * i, 3.0 * i, PoseMask::CurrentPosition);
    EXPECT_EQ(4, v->getTail().getCount());
    // The centre's height is taken as the mean of the z values of vertices 0 and 10 of the first
    // ring, so the ring's own radius drops out of the result.
    const double centre = (v->getTail().ringVertex(0, 0)[2] + v->getTail().ringVertex(0, 10)[2]) / 2;
    EXPECT_NEAR(0.0, centre, 1e-9) << "without cogPitch the wake stays flat";
}

// No speed or course is set here, so direction and length can come only from the motion. Six steps
// of 4 along x give a heading of 90, as headings count from north (y) towards east (x), and a
// scale of 4, the length of one step.
TEST_F(BasicVesselTest, TheCourseMadeGoodFollowsTheWake)
{
    BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship'/>");
    for (int i = 1; i <= 6; ++i) v->getPosable()->setPosition(4.0 * i, 0, 0, PoseMask::CurrentPosition);
    EXPECT_NEAR(90, angles(v->getCmgPose())[1], 1e-4) << "moving east";
    EXPECT_NEAR(4.0, v->getCmgPose()->getScale(PoseMask::CurrentScale), 1e-5);
}

// A vessel that has not moved makes its course-made-good pose only when it
// is first needed; its address is there at once, and the pose made then
// stands and follows as one made at once does.
TEST_F(BasicVesselTest, TheCourseMadeGoodPoseIsMadeWhenFirstNeeded)
{
    struct Case {
        const char* how;
        // The action under test: after it has run, the pose must exist. It runs once for each
        // case, on a newly loaded vessel.
        std::function<void(BasicVessel* v)> need;
    };
    // Four separate ways to need the pose, each of which must be enough alone. A speed of 0 counts
    // as a speed given, so it makes the pose as well. An ASSERT that fails inside one of these
    // functions leaves only that function, and the loop's own checks still run.
    const Case cases[] = {
        {"its address looked up",
         [](BasicVessel* v) {
             DottedAddress* node = v->getAddress()->find("courseMadeGood");
             ASSERT_NE(nullptr, node);
             EXPECT_EQ(v->getAddress(), node->getParent());
             EXPECT_NE(nullptr, dynamic_cast<PosableStateBase*>(node->getItem()));
         }},
        {"the vessel turned",
         [](BasicVessel* v) { v->getPosable()->setOrientation(0, 0.5, PoseMask::CurrentOrientation); }},
        {"relationships asked for",
         [](BasicVessel* v) { EXPECT_NE(nullptr, RelationshipManager::instance()->getConcerning(v->getPosable())); }},
        {"a speed given", [](BasicVessel* v) { v->setSpeed(0); }},
    };
    // Changes reach coupled poses at once.
    bool (*probe)() = RelationshipManager::contextProbe;
    // The probe is a static member, shared by whatever else runs in this process, so the function
    // found there is kept in probe and put back after the loop.
    RelationshipManager::contextProbe = [] { return true; };
    for (const Case& c : cases) {
        BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship' local_origin='100 200 0'/>");
        // Both checks must come before the first getAddress call on this vessel: the lookup below
        // makes the node, and hasCmgNode is true from then on.
        EXPECT_FALSE(v->hasCmgPose()) << c.how;
        EXPECT_FALSE(v->hasCmgNode()) << c.how << ": nothing has looked at the vessel's node";
        // The node is kept from before the pose is asked for. Further down it is compared with the
        // pose's own address, which shows that the pose takes over this very node and that
        // pointers to it stay good.
        DottedAddress* node = v->getAddress()->find("courseMadeGood");
        EXPECT_TRUE(v->hasCmgNode()) << c.how;
        ASSERT_NE(nullptr, node) << c.how;
        EXPECT_EQ(v->getAddress()->getAddress() + ".courseMadeGood", node->getAddress());
        c.need(v);
        EXPECT_TRUE(v->hasCmgPose()) << c.how;
        PosableStateBase* cmg = v->getCmgPose();
        EXPECT_EQ(node, cmg->getAddress()) << c.how;
        // At the bow, turned with the vessel (in single precision).
        const double heading = angles(v->getPosable())[1] * std::acos(-1.0) / 180;
        // The expected place is worked out from the heading read back, so one formula serves
        // turned and unturned vessels alike. With heading 0 it gives x = 100 + 0 and y = 200 + 105
        // = 305; with a heading the 105 splits into its sine in x and its cosine in y.
        const kyrx::Point<double> at = cmg->getPosition(PoseMask::CurrentPosition);
        EXPECT_NEAR(100 + 105 * std::sin(heading), at[0], 1e-5) << c.how;
        EXPECT_NEAR(200 + 105 * std::cos(heading), at[1], 1e-5) << c.how;
        EXPECT_EQ(0, at[2]) << c.how;
        EXPECT_DOUBLE_EQ(0, cmg->getScale(PoseMask::CurrentScale)) << c.how << ": the wake of one position";
        // Coupled to the vessel before anything else is (the list is newest
        // first), at the bow.
        RelationshipQueryResult* concerning = RelationshipManager::instance()->getConcerning(v->getPosable());
        ASSERT_NE(nullptr, concerning);
        PosableStateRelationship* oldest = nullptr;
        // Walks to the end of the list without stopping, so that the last one seen, the oldest,
        // remains. Any coupling made before the pose's own would turn up here instead and fail the
        // checks below.
        for (PosableStateRelationship* r = concerning->first(); r; r = concerning->next()) oldest = r;
        auto* coupling = dynamic_cast<PosableStateLock*>(oldest);
        ASSERT_NE(nullptr, coupling) << c.how;
        EXPECT_EQ(cmg, coupling->getPoseOfTarget(0)) << c.how;
        EXPECT_EQ(v->getPosable(), coupling->getPoseOfOwner(0)) << c.how;
        // The offset places the vessel as seen from the pose at the bow, hence the bow reach of
        // 105 with its sign turned.
        EXPECT_EQ(kyrx::Point<double>(0, -105, 0), coupling->getPositionOffset()) << c.how;
        // The vessel is taken out of the scene's collection before it is deleted, so that the
        // collection holds no pointer to a deleted object when the next case loads its own.
        scene->getRootCollection()->RemoveObject(v);
        delete v;
    }
    RelationshipManager::contextProbe = probe;
}

// The order of the children is the point here: the vessel's node has to put courseMadeGood in
// place before it accepts another child, although nobody has asked for it by name.
TEST_F(BasicVesselTest, TheCourseMadeGoodAddressComesFirstUnderTheVesselWhenMadeLate)
{
    // An address given under the vessel comes after the course made good's,
    // as it came when that was made with the vessel.
    BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship' local_origin='1 2 0'/>");
    EXPECT_FALSE(v->hasCmgNode());
    Addressable extra("extra");
    v->getAddress()->addChild(extra.getAddress());
    EXPECT_TRUE(v->hasCmgNode());
    std::vector<std::string> children;
    for (int i = 0; i < v->getAddress()->getNumChildren(); ++i)
        children.push_back(v->getAddress()->getChild(i)->getName());
    EXPECT_EQ((std::vector<std::string>{"courseMadeGood", "extra"}), children);
    // Adding a child and going through the names makes the node only; the pose is still not made.
    EXPECT_FALSE(v->hasCmgPose());
    // extra is a local object that ends with this test, so its address is taken out of the
    // vessel's tree before the vessel is deleted.
    extra.evictFrom(extra.getAddress());
    scene->getRootCollection()->RemoveObject(v);
    delete v;
}

// A pose made before anything looked at the vessel's node leaves its node
// to be made then: looked up, or coming first before a later child, it is
// the pose's node, where the stand-in's would have been.
TEST_F(BasicVesselTest, ACourseMadeGoodPoseMadeFirstGetsItsAddressWhenTheVesselsNodeIsLookedAt)
{
    struct Case {
        const char* how;
        bool extraChild;
    };
    for (const Case& c : {Case{"looked up", false}, Case{"a child added after it", true}}) {
        BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship' local_origin='1 2 0'/>");
        // Giving a speed makes the pose without touching the vessel's address. The check that
        // there is no node yet has to stay ahead of every getAddress call in this loop.
        v->setSpeed(3);
        ASSERT_TRUE(v->hasCmgPose()) << c.how;
        EXPECT_FALSE(v->hasCmgNode()) << c.how << ": nothing has looked at the vessel's node";
        Addressable extra("extra");
        // In this case addChild is the first thing to look at the vessel's node, ahead of the
        // lookup below, so courseMadeGood has to be put in place during this call to come before
        // extra.
        if (c.extraChild) v->getAddress()->addChild(extra.getAddress());
        DottedAddress* node = v->getAddress()->find("courseMadeGood");
        ASSERT_NE(nullptr, node) << c.how;
        EXPECT_TRUE(v->hasCmgNode()) << c.how;
        EXPECT_EQ(v->getCmgPose(), node->getItem()) << c.how;
        EXPECT_EQ(node, v->getCmgPose()->getAddress()) << c.how;
        EXPECT_EQ(v->getAddress()->getAddress() + ".courseMadeGood", node->getAddress()) << c.how;
        std::vector<std::string> children;
        for (int i = 0; i < v->getAddress()->getNumChildren(); ++i)
            children.push_back(v->getAddress()->getChild(i)->getName());
        const std::vector<std::string> expected =
            c.extraChild ? std::vector<std::string>{"courseMadeGood", "extra"} : std::vector<std::string>{"courseMadeGood"};
        EXPECT_EQ(expected, children) << c.how;
        if (c.extraChild) extra.evictFrom(extra.getAddress());
        scene->getRootCollection()->RemoveObject(v);
        delete v;
    }
}

TEST_F(BasicVesselTest, TheTargetMarksOfTheDescriptionAreSavedAsGiven)
{
    // The defaults, marks given (a bad size keeps its default) and marks
    // given as the defaults are: each saved as it stands.
    struct Case {
        const char* attributes;
        // One unbroken piece of the saved text, so the order of the four attributes is checked
        // along with their values. It stays the same whatever order they were given in, as the
        // last case shows, where the colour comes before the size.
        const char* saved;
    };
    // In the second case the outer size 'x' is no number, so 5 stays, while the 7 and the colour
    // beside it are still taken: one bad value does not spoil the others.
    const Case cases[] = {
        {"", "target_inner_size=\"3\" target_outer_size=\"5\" target_inner_color=\"0 1 0\" target_outer_color=\"1 1 1\""},
        {"target_inner_size='7' target_outer_size='x' target_outer_color='0 0 1'",
         "target_inner_size=\"7\" target_outer_size=\"5\" target_inner_color=\"0 1 0\" target_outer_color=\"0 0 1\""},
        {"target_inner_size='3' target_inner_color='0 1 0' target_outer_color='1 1 1'",
         "target_inner_size=\"3\" target_outer_size=\"5\" target_inner_color=\"0 1 0\" target_outer_color=\"1 1 1\""},
        {"target_inner_color='1 0.5 0' target_inner_size='2'",
         "target_inner_size=\"2\" target_outer_size=\"5\" target_inner_color=\"1 0.5 0\" target_outer_color=\"1 1 1\""},
    };
    for (const Case& c : cases) {
        BasicVessel* v = loadXml<BasicVessel>(std::string("<Object type='BasicVessel' label='ship' ") + c.attributes + "/>");
        XmlElement holder("KY");
        ASSERT_TRUE(v->SaveXMLelement(holder, boost::filesystem::path())) << c.attributes;
        EXPECT_NE(std::string::npos, holder.str().find(c.saved)) << c.attributes << "\n" << holder.str();
        scene->getRootCollection()->RemoveObject(v);
        delete v;
    }
}

// The track is the harder part. Each time is shifted by timeOffset 100, and a sample without a
// time falls on the time of the one before. The five elements thus give samples at 110, 110 again,
// 120 and 130, and the last is dropped for having only an x.
TEST_F(BasicVesselTest, TheDescriptionSetsSizesOffsetsAndTheTrack)
{
    BasicVessel* v = loadXml<BasicVessel>(
        "<Object type='BasicVessel' label='ship' hull_size='10 50 8' bridge_nudge='2' gps_offset='1 2 3' "
        "stern_offset='0 -5' target_inner_color='1 0 0' draw_tail='yes' speed_units='kn' timeOffset='100'>"
        "<Position position='0 0 0' time='10' orientation='5 2 90' speed='7'/>"
        "<Position position='0 0 0' pitch='4'/>"
        "<Position position='30 40 1' time='20' roll='1'/>"
        "<Position position='30 40 1' time='30' heading='45'/>"
        "<Position position='30'/>"
        "</Object>");
    EXPECT_FLOAT_EQ(10, v->getPartWidth(BasicVessel::Hull));
    EXPECT_FLOAT_EQ(50, v->getPartLength(BasicVessel::Hull));
    EXPECT_FLOAT_EQ(20.0f + 50.0f, v->getBowStart());
    // The nudge is added after the quarter is taken: 70 / 4 + 2 = 19.5.
    EXPECT_FLOAT_EQ(70.0f / 4 + 2, v->getBridgePosition());
    ASSERT_NE(nullptr, v->getGpsPose());
    EXPECT_EQ(kyrx::Point<double>(1, 2, 3), v->getGpsPose()->getPosition(PoseMask::CurrentPosition));
    ASSERT_NE(nullptr, v->getSternPose());
    EXPECT_EQ(kyrx::Point<double>(0, -5, 0), v->getSternPose()->getPosition(PoseMask::CurrentPosition))
        << "missing numbers keep 0";
    // A bridge nudge moves the bridge's position but makes no pose; the GPS and stern poses are
    // there because their offsets were given.
    EXPECT_EQ(nullptr, v->getBridgePose());

    ObjectHistory* h = v->getHistory();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(3u, h->size()) << "two samples share a time; a position without y is ignored";
    kyrx::Point<double> p;
    OrientationInfo o;
    double above;
    // In axis the order is pitch, heading, roll. The second sample gives pitch 4 and no heading,
    // so the result is 4, 0, 5, with the 5 left over from the first sample's roll.
    ASSERT_TRUE(h->getPositionOrientation(110, p, o, above));
    // The second sample replaced the first at 110: the bearing of a zero
    // step is 0, and it kept the roll and took its own pitch.
    EXPECT_EQ(kyrx::Point<double>(4, 0, 5), o.axis);
    // No heading is given for this sample, so it comes from the step from 0, 0 to 30, 40:
    // atan2(30, 40), about 36.87 degrees. The sample at 130 does give one, 45, and that is used
    // although the vessel has not moved.
    ASSERT_TRUE(h->getPositionOrientation(120, p, o, above));
    EXPECT_EQ(kyrx::Point<double>(30, 40, 1), p);
    EXPECT_NEAR(std::atan2(30.0, 40.0) * 180 / M_PI, o.axis[1], 1e-4) << "the bearing of the motion (history angles are floats)";
    EXPECT_DOUBLE_EQ(1, o.axis[2]);
    ASSERT_TRUE(h->getPositionOrientation(130, p, o, above));
    EXPECT_DOUBLE_EQ(45, o.axis[1]);
    EXPECT_DOUBLE_EQ(110, h->getStartTime());

    // Orientation 5 2 90 is roll 5, pitch 2, heading 90.
    BasicVessel* w = loadXml<BasicVessel>("<Object type='BasicVessel'>"
                                          "<Position position='1 2 3' time='10' orientation='5 2 90'/></Object>");
    // This description has no timeOffset, so the sample is found at its own time, 10. The three
    // numbers are put in another order on the way: roll 5, pitch 2, heading 90 are stored as 2,
    // 90, 5.
    ASSERT_TRUE(w->getHistory()->getPositionOrientation(10, p, o, above));
    EXPECT_EQ(kyrx::Point<double>(2, 90, 5), o.axis);
}

TEST_F(BasicVesselTest, GeographicPositionsAreProjectedOthersAreNot)
{
    BasicVessel* utm = loadXml<BasicVessel>("<Object type='BasicVessel' projection='UTM 19'>"
                                            "<Position position='300000 4900000 0' time='1'/></Object>");
    kyrx::Point<double> p;
    OrientationInfo o;
    double above;
    ASSERT_TRUE(utm->getHistory()->getPositionOrientation(1, p, o, above));
    EXPECT_EQ(kyrx::Point<double>(300000, 4900000, 0), p);

    BasicVessel* geo = loadXml<BasicVessel>("<Object type='BasicVessel' projection='Geographic'>"
                                            "<Position position='-69 44 5' time='1'/></Object>");
    // Geographic positions are written longitude first, then latitude. UTM gives a central
    // meridian the easting 500000, so -69 must come out there, while the height of 5 passes
    // through unchanged.
    ASSERT_TRUE(geo->getHistory()->getPositionOrientation(1, p, o, above));
    EXPECT_NEAR(500000, p[0], 1e-3) << "the central meridian of zone 19";
    EXPECT_NEAR(4871872.84, p[1], 0.01);
    EXPECT_DOUBLE_EQ(5, p[2]);
}

// Five datagrams are sent: a good one, one too long, one cut off, one empty, and one with two
// positions around an unknown element. The bad ones stand in the middle to show that the good one
// after them still gets through.
TEST_F(BasicVesselTest, TelemetryDatagramsAddSamplesAndBadOnesAreDropped)
{
    const int port = freeLoopbackUdpPorts(1)[0];
    ReportCatcher messages;
    BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship' telemetryPort='" +
                                          std::to_string(port) + "'/>");
    ASSERT_TRUE(v->isTelemetryOpen());
    send(port, "<Position position=\"10 20 0\" time=\"1000\" orientation=\"5 2 90\"/>");
    send(port, std::string(1600, ' '));
    send(port, "<Position position='1 2");
    send(port, "");
    send(port, "<Position position='40 20 0' time='1010'/><Other/><Position position='40 60 0' time='1020'/>");
    // Leaves the datagrams time to reach the vessel's socket, since sending them does not wait for
    // that.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    v->Idle(1000);
    ObjectHistory* h = v->getHistory();
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(kyrx::Point<double>(10, 20, 0), position(v));
    EXPECT_DOUBLE_EQ(90, angles(v->getPosable())[1]);
    EXPECT_DOUBLE_EQ(2, angles(v->getPosable())[0]);
    // Six more calls are enough for the four datagrams after the first even if a call takes only
    // one of them. The samples are counted only after that.
    for (int i = 0; i < 6; ++i) v->Idle(1000 + i);
    EXPECT_EQ(3u, h->size()) << "two elements in the last datagram";
    kyrx::Point<double> p;
    OrientationInfo o;
    double above;
    ASSERT_TRUE(h->getPositionOrientation(1020, p, o, above));
    EXPECT_DOUBLE_EQ(0, o.axis[1]) << "due north of the sample before it";
    // The sample at 1000 gave its own orientation, so it does not serve as the start of the step.
    // The bearing runs from the origin to 40, 20, about 63.4 degrees; from 10, 20 it would have
    // been 90.
    ASSERT_TRUE(h->getPositionOrientation(1010, p, o, above));
    EXPECT_NEAR(std::atan2(40.0, 20.0) * 180 / M_PI, o.axis[1], 1e-4)
        << "the bearing from the last sample without orientation (none yet: the origin)";
    EXPECT_EQ(1, messages.count("longer than 1500 bytes"));
    EXPECT_EQ(1, messages.count("not well-formed XML"));
    EXPECT_EQ(1, messages.count("Empty telemetry"));

    // A port already taken: the socket's message, and no telemetry.
    BasicVessel* second = loadXml<BasicVessel>("<Object type='BasicVessel' label='other' telemetryPort='" +
                                               std::to_string(port) + "'/>");
    // The first vessel still holds the port at this point, which is what makes the second one's
    // attempt fail. The vessel itself is loaded all the same, only without telemetry.
    EXPECT_FALSE(second->isTelemetryOpen());
    EXPECT_EQ(1, messages.count("Telemetry port " + std::to_string(port) + " of other"));
    BasicVessel* third = loadXml<BasicVessel>("<Object type='BasicVessel' telemetryPort='fifty'/>");
    EXPECT_FALSE(third->isTelemetryOpen());
}

// The cases run in order on one vessel, so some answers rest on earlier ones: a callsign of two
// words is not taken and the answer is still ABC1. Values are read leniently: opaque 3x gives 3,
// 256 gives 0, and a colour of one number changes only the red.
TEST_F(BasicVesselTest, TclWordsAnswerAndSet)
{
    BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship'/>");
    struct Case {
        std::initializer_list<const char*> words;
        int code;
        const char* answer;
    } cases[] = {
        {{"callsign", "ABC1"}, TCL_OK, "ABC1"},
        {{"callsign", "two", "words"}, TCL_OK, "ABC1"},
        {{"aisName", "EVER DIADEM"}, TCL_OK, "EVER DIADEM"},
        {{"destination"}, TCL_OK, ""},
        {{"opaque", "256"}, TCL_OK, "0"},
        {{"opaque", "3x"}, TCL_OK, "3"},
        {{"cogPitch", "1"}, TCL_OK, "1"},
        {{"drawCMG", "2"}, TCL_OK, "1"},
        {{"drawTail", "Yes"}, TCL_OK, "1"},
        {{"drawTail", "nope"}, TCL_OK, "0"},
        {{"color", "0.25"}, TCL_OK, "0.250000 0.550000 0.600000"},
        {{"color", "1", "0", "0.5"}, TCL_OK, "1.000000 0.000000 0.500000"},
        {{"toggle", "1"}, TCL_OK, "1"},
        {{"truncateTail"}, TCL_ERROR, "usage: truncateTail <index>"},
        {{"truncateTail", "5"}, TCL_OK, ""},
        {{"modelWindows", "only"}, TCL_ERROR, "usage: modelWindows {all | only <window>}"},
        {{"modelWindows", "all"}, TCL_OK, ""},
        {{"shadowOver"}, TCL_OK, "-"},
        {{"shadowOver", "-anything"}, TCL_OK, "-"},
    };
    for (const Case& c : cases) {
        // tell has to come first, as it fills answer, which the next line compares.
        EXPECT_EQ(c.code, tell(v, c.words)) << *c.words.begin();
        EXPECT_EQ(c.answer, answer) << *c.words.begin();
    }
    // Looks at the vessel itself, since the answer to truncateTail is empty and would not show
    // whether the limit of 5 was taken.
    EXPECT_EQ(5, v->getTail().getLimit());
    EXPECT_EQ(1, v->getToggle());
    tell(v, {"list"});
    // A position of 0 means the list begins with these words in this order. The callsign word
    // works, as the table shows, but is not listed.
    EXPECT_EQ(0u, answer.find("truncateTail opaque cogPitch drawTail drawCMG color toggle modelWindows shadowOver "));
    EXPECT_EQ(std::string::npos, answer.find("callsign"));
}

// The object the shadow falls on, deleted, leaves no pointer behind: the
// vessel casts no shadow and answers "-".
TEST_F(BasicVesselTest, TheShadowsObjectDeletedLeavesNoShadow)
{
    BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship'/>");
    BasicVessel* ground = loadXml<BasicVessel>("<Object type='BasicVessel' label='ground'/>");
    ASSERT_EQ(tell(v, {"shadowOver", "ground"}), TCL_OK);
    EXPECT_NE(answer, "-");
    // The test does not delete ground itself: it goes through Unload followed by RemoveObject with
    // a null pointer, and the vessel is asked again only after both.
    ground->Unload();
    scene->getRootCollection()->RemoveObject(nullptr);
    EXPECT_EQ(tell(v, {"shadowOver"}), TCL_OK);
    EXPECT_EQ(answer, "-");
}

TEST_F(BasicVesselTest, TheInformationTextNamesTheShipOrItsAisIdentity)
{
    BasicVessel* v = loadXml<BasicVessel>("<Object type='BasicVessel' label='ship' local_origin='1 2 3'/>");
    v->setSpeed(2);
    v->setCourse(30, false);
    // Cleared before each ShowInfo, so that info gives the text of that one call and not of
    // earlier ones as well.
    clearCalls();
    v->ShowInfo(nullptr, 0);
    // The speed in knots, while the course-made-good line is ten times it.
    EXPECT_EQ("Type:\tBasicVessel\nName:\tship\nSOG:\t2.000000\nCOG:\t30.000000\nLast Pos:1.000000, 2.000000, 3.000000\n"
              "--------------------\n",
              info());
    EXPECT_DOUBLE_EQ(20, v->getCmgPose()->getScale(PoseMask::CurrentScale));
    // A speed in metres per second shows in knots too.
    v->setSpeed(1.5f, Gps::knotsPerMetrePerSecond);
    clearCalls();
    v->ShowInfo(nullptr, 0);
    EXPECT_NE(std::string::npos, info().find("\nSOG:\t2.915767\n")) << info();
    EXPECT_DOUBLE_EQ(15, v->getCmgPose()->getScale(PoseMask::CurrentScale));
    v->setAisName("EVER DIADEM");
    v->setCallsign("3FOF8");
    v->setDestination("NEW YORK");
    clearCalls();
    v->ShowInfo(nullptr, 0);
    // Once an AIS name is set, the label moves to the MMSI line and the Name line gives way to the
    // AIS name. Only the start of the text is compared here.
    EXPECT_EQ(0u, info().find("Type:\tBasicVessel\nAIS Nam:EVER DIADEM\nMMSI:\tship\nCallsgn:3FOF8\nDest.:\tNEW YORK\n"))
        << info();
}

} // namespace
