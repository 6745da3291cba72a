// An object's life in the scene: projection of geographic coordinates,
// packet feeds and replay files, information and picking, publication and
// parents, attributes, the marker disc, scene textures and the governor.
#include "testsupport/ObjectTestSupport.h"

#include "engine/model/MarkerDisc.h"
#include "engine/model/ObjectHistory.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "engine/scene/FrameGovernor.h"
#include "engine/scene/SceneTextures.h"
#include "engine/texture/TextureMap.h"
#include "engine/window/MainWindow.h"
#include "kyrx/io/UDPSocket.h"
#include "utilities/SmartValue.h"
#include "testsupport/ReportCatcher.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A navigation record: geographic six-degree-of-freedom position.
std::vector<char> positionPacket(double time, double lat, double lon, float height, unsigned char kind = 1,
                                 std::uint32_t size = 62)
{
    // The buffer starts as zeros, so bytes that no field below sets are 0 in the packet.
    std::vector<char> p(size, 0);
    std::memcpy(p.data(), "kyrx", 4);
    std::memcpy(p.data() + 6, &size, 4);
    // Each group is written only if the packet is long enough to hold it, so short packets can be
    // made without writing past the buffer. With size 40 the time and the kind bytes are there,
    // but no position. The time ends at byte 22, the kind bytes at 25 and the roll at 62.
    if (size >= 22) std::memcpy(p.data() + 14, &time, 8);
    if (size >= 25) {
        p[22] = 2;
        p[23] = 5;
        p[24] = static_cast<char>(kind);
    }
    if (size >= 62) {
        std::memcpy(p.data() + 30, &lat, 8);
        std::memcpy(p.data() + 38, &lon, 8);
        std::memcpy(p.data() + 46, &height, 4);
        float pitch = 1, yaw = 90, roll = 3;
        std::memcpy(p.data() + 50, &pitch, 4);
        std::memcpy(p.data() + 54, &yaw, 4);
        std::memcpy(p.data() + 58, &roll, 4);
    }
    return p;
}

// Each call copies the bytes into a new heap vector, so one prepared record can be sent as several
// packets.
Object::Packet packetOf(const std::vector<char>& bytes)
{
    return Object::Packet(new std::vector<char>(bytes));
}

// An object whose idle is the base one.
class Mover : public Marker {
public:
    // Calls Object::Idle directly, so that a test sees the base class's feed and history work
    // whatever Marker's own idle does.
    void Idle(double time) override { Object::Idle(time); }
    int handled = 0;
    void HandlePacket(Packet& packet) override
    {
        // Counted before the packet is examined, so packets that are then dropped count as well.
        // The tests use this to see that a packet was delivered, and the history's size to see
        // that it was accepted.
        ++handled;
        Object::HandlePacket(packet);
    }
    void setShowTimeBounds(unsigned char flag) { showTimeBounds = flag; }
};

class ObjectLife : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // These Tcl procedures take the place of the interface's own and append each call to the
        // list ::calls, in order. The tests read that list through calls() to see what the engine
        // told the interface.
        Tcl_Eval(interp, "proc appendObjectInfo args {lappend ::calls [list info {*}$args]}\n"
                         "proc clearObjectInfo args {lappend ::calls clear}\n"
                         "proc postObjectMenu args {lappend ::calls [list menu {*}$args]}\n"
                         "proc addtexture args {lappend ::calls [list addtexture {*}$args]}\n");
        // The texture tables are one shared instance, so they are emptied before and after each
        // test to keep ids, labels and the default texture from carrying over.
        SceneTextures::main().clear();
    }
    void TearDown() override
    {
        // The selection belongs to the Object class, not to one object, and would otherwise last
        // into the next test after the selected object is gone.
        Object::setSelectedObject(nullptr, 1);
        SceneTextures::main().clear();
        ObjectFixture::TearDown();
    }
    Scene3D scene;
};

// Builds the reference that the scene's is compared with; the true argument to SetUTM means the
// northern hemisphere.
kyrx::ogr::SpatialReference utm(int zone)
{
    kyrx::ogr::SpatialReference r;
    r.init();
    r.SetUTM(zone, true);
    return r;
}

// The first point a scene projects fixes its UTM zone and becomes the object's position; the
// coordinates come back as metres from there. Longitude -63.6 gives zone 20, as 116.4 degrees from
// the date line hold 19 whole zones of 6 degrees.
TEST_F(ObjectLife, GeographicPointsBecomeOffsetsFromTheFirst)
{
    Marker a;
    a.setGeographic(1);
    double xs[2] = {-63.6, -63.5}, ys[2] = {44.6, 44.6};
    // The last argument tells whether these are the object's last points. With 0 more may follow,
    // as they do below; after a call with 1 the points of later calls are left as they are.
    a.projectXY(2, xs, ys, 0);
    ASSERT_TRUE(scene.getSpatialReference());
    EXPECT_TRUE(scene.getSpatialReference().IsSame(utm(20))) << "zone from the first longitude";
    EXPECT_EQ(0.0, xs[0]);
    EXPECT_EQ(0.0, ys[0]);
    EXPECT_NEAR(7900, xs[1], 100) << "a tenth of a degree east at 44.6 N";
    kyrx::Point<double> origin = a.GetPosition();
    // Zone 20 is centred on 63 W, which has easting 500000. The point lies 0.6 degrees west of it,
    // about 48 km at this latitude.
    EXPECT_NEAR(451000, origin[0], 2000);
    EXPECT_NEAR(4939000, origin[1], 2000);

    // Later points share the origin; done stops further projection.
    std::vector<kyrx::Point<double>> more = {kyrx::Point<double>(-63.6, 44.6, 5)};
    a.projectXY(more, 1);
    EXPECT_NEAR(0.0, more[0][0], 1e-3);
    EXPECT_EQ(5.0, more[0][2]);
    std::vector<kyrx::Point<double>> after = {kyrx::Point<double>(-63.6, 44.6, 0)};
    a.projectXY(after, 0);
    EXPECT_EQ(-63.6, after[0][0]);

    Marker b;
    b.setGeographic(1);
    // Longitude -70 on its own would call for zone 19, which is what makes this a test that the
    // scene keeps zone 20.
    double bx[1] = {-70}, by[1] = {44};
    b.projectXY(1, bx, by, 1);
    EXPECT_TRUE(scene.getSpatialReference().IsSame(utm(20))) << "the first object fixed the scene";

    EXPECT_TRUE(b.setUTMProjection(20, true));
    // The result tells whether the zone agrees with the scene's. On false the object still takes
    // zone 19 for itself, as the last check shows, and the scene is not changed.
    EXPECT_FALSE(b.setUTMProjection(19, true));
    EXPECT_TRUE(scene.getSpatialReference().IsSame(utm(20)));
    // The reference the points gave both objects stays geographic for the
    // one when the other takes another.
    EXPECT_TRUE(a.getSpatialReference().IsGeographic());
    EXPECT_TRUE(b.getSpatialReference().IsSame(utm(19)));
}

TEST_F(ObjectLife, PacketsBecomeSamplesAndMoveThePoseAtIdle)
{
    Mover m;
    m.setGeographic(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Object::Packet good = packetOf(positionPacket(1000.0, 44.6, -63.6, nan));
    // HandlePacket stores the record as a sample in the history; the pose is set from that sample
    // by the Idle further down.
    m.HandlePacket(good);
    ASSERT_NE(nullptr, m.getHistory());
    EXPECT_EQ(1u, m.getHistory()->size());
    EXPECT_EQ(1000.0, m.GetTickCount());
    EXPECT_TRUE(scene.getSpatialReference().IsSame(utm(20)));

    m.Idle(1000.0);
    kyrx::Point<double> p = m.GetPosition();
    EXPECT_NEAR(451000, p[0], 2000);
    EXPECT_EQ(0.0, p[2]) << "a NaN height is 0";

    // Bad packets are dropped, the known other kinds quietly; each kind of
    // fault is said once, however often it comes.
    ReportCatcher caught;
    const std::vector<std::vector<char>> bad = {
        std::vector<char>(10, 'k'),           // too short
        positionPacket(1001, 1, 1, 0, 1, 40), // geographic kind cut short
        positionPacket(1001, 1, 1, 0, 2),     // another kind
    };
    // Nine packets in three rounds leave the history at one sample and give two messages, one for
    // each faulty kind. The packet of another kind is dropped without a word.
    for (int round = 0; round < 3; ++round)
        for (const auto& bytes : bad) {
            Object::Packet packet = packetOf(bytes);
            m.HandlePacket(packet);
        }
    EXPECT_EQ(1u, m.getHistory()->size());
    for (const char* text : {"packets that are not kyrx packets are dropped (the first had 10 bytes)",
                             "geographic positions shorter than 62 bytes are dropped (the first had 40)"})
        EXPECT_EQ(1, caught.count(text)) << text << "\n" << caught.errors;
    EXPECT_EQ(2u, caught.lines.size()) << caught.errors;
    // A datagram is its own length: its length field is not read (a point
    // near the first, in the scene's UTM zone).
    std::vector<char> unsized = positionPacket(1001, 44.6, -63.5, 0);
    // Bytes 6 to 9 hold the length. With them zeroed the datagram is still accepted, since its
    // real size is known; records in a replay file depend on this field instead.
    std::fill(unsized.begin() + 6, unsized.begin() + 10, 0);
    Object::Packet packet = packetOf(unsized);
    m.HandlePacket(packet);
    EXPECT_EQ(2u, m.getHistory()->size());
    EXPECT_EQ(2u, caught.lines.size()) << caught.errors;
}

// Sends real datagrams over the loopback to the port that the connect command returns as its
// result, and lets Idle collect them.
TEST_F(ObjectLife, ConnectedFeedDeliversAtTheNextIdle)
{
    Mover m;
    const char* argv[] = {"connect"};
    ASSERT_EQ(TCL_OK, m.perform(1, argv, interp));
    int port = std::atoi(Tcl_GetStringResult(interp));
    ASSERT_GT(port, 0);
    kyrx::UDPSocket sender;
    std::vector<char> packet = positionPacket(500.0, 10.0, 20.0, 3.0f);
    sender.SendTo(packet, kyrx::IPSocket::Address("127.0.0.1", port));
    sender.SendTo(std::vector<char>(5, 'x'), kyrx::IPSocket::Address("127.0.0.1", port));
    {
        ReportCatcher quiet;
        // Datagrams arrive in their own time, so the loop idles up to 200 times with 10 ms
        // between, about two seconds, and ends as soon as both have come. The short one is counted
        // too, though it yields no sample.
        for (int i = 0; i < 200 && m.handled < 2; ++i) {
            m.Idle(500.0 + i);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(2, m.handled);
    ASSERT_NE(nullptr, m.getHistory());
    // The loop may have ended at a later time than 500, outside the history's single sample.
    // Idling at that sample's own time puts the object on it.
    m.Idle(500.0); // the time of the one sample
    EXPECT_DOUBLE_EQ(20.0, m.GetPosition(0)) << "not geographic: longitude as x";
    EXPECT_DOUBLE_EQ(10.0, m.GetPosition(1));
    EXPECT_DOUBLE_EQ(3.0, m.GetPosition(2));
}

TEST_F(ObjectLife, ReplayFilesPlayFiftyRecordsPerIdle)
{
    std::string first, second;
    for (int i = 0; i < 120; ++i) {
        std::vector<char> p = positionPacket(i, 1, i, 0);
        first.append(p.begin(), p.end());
    }
    for (int i = 0; i < 3; ++i) {
        std::vector<char> p = positionPacket(200 + i, 1, 1, 0);
        second.append(p.begin(), p.end());
    }
    Mover m;
    m.ensureFeed().queueReplayFile(write("one.bin", first));
    m.ensureFeed().queueReplayFile(write("two.bin", second));
    ReportCatcher caught;
    // Totals after each idle. The first two play 50 records each and the third the remaining 20;
    // the second file does not fill up that idle's share, so its three records come with the
    // fourth.
    const int expected[] = {50, 100, 120, 123};
    for (int idle = 0; idle < 4; ++idle) {
        m.Idle(idle);
        EXPECT_EQ(expected[idle], m.handled) << "idle " << idle;
    }
    std::string messages = caught.errors;
    EXPECT_NE(std::string::npos, messages.find("one.bin"));
    EXPECT_TRUE(m.getFeed().isReplaying()) << "the last file stays open";

    // A record appended to the last file later is played as it arrives,
    // also when it arrives in two pieces.
    std::vector<char> late = positionPacket(300, 1, 1, 0);
    {
        std::ofstream out((dir / "two.bin").string(), std::ios::binary | std::ios::app);
        // 30 of the 62 bytes are no whole record, so the next idle hands over nothing and must
        // keep the start until the rest is there.
        out.write(late.data(), 30);
    }
    m.Idle(5);
    EXPECT_EQ(123, m.handled);
    {
        std::ofstream out((dir / "two.bin").string(), std::ios::binary | std::ios::app);
        out.write(late.data() + 30, late.size() - 30);
    }
    m.Idle(6);
    EXPECT_EQ(124, m.handled);
    EXPECT_EQ(300.0, m.GetTickCount());
}

// A replay file may be a named pipe: a record is handed over once it has
// come whole, however its writer's pieces split it; a pipe that no writer
// has held yet is waited for, the next file only follows once its writer
// has written and gone, and the start of a record that writer left is
// dropped with a message naming the pipe.
TEST_F(ObjectLife, AReplayPipeHandsOverEachRecordOnceItHasComeWhole)
{
    const boost::filesystem::path pipe = dir / "live.bin";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    std::string records;
    for (int i = 0; i < 3; ++i) {
        std::vector<char> p = positionPacket(100 + i, 1, i, 0);
        records.append(p.begin(), p.end());
    }
    std::vector<char> next = positionPacket(200, 1, 1, 0);
    Mover m;
    m.ensureFeed().queueReplayFile(pipe);
    m.ensureFeed().queueReplayFile(write("next.bin", std::string(next.begin(), next.end())));
    ReportCatcher caught;
    // Two idles pass with no writer on the pipe. An end of input at this point must not be taken
    // for the end of the file, or the replay would go on to next.bin.
    m.Idle(0);
    m.Idle(0);
    EXPECT_EQ(0, m.handled);
    EXPECT_TRUE(m.getFeed().isReplaying());
    // A non-blocking open for writing fails on a pipe that nobody reads, so its success also shows
    // that the feed holds the reading end open.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // Pieces of 7 bytes do not divide a record of 62, so records end inside a piece. After nine
    // pieces 63 bytes are written and one record is handed over, with one byte of the second
    // already waiting; after all 186 bytes it is three.
    for (std::size_t at = 0; at < records.size(); at += 7) {
        const std::string part = records.substr(at, 7);
        ASSERT_EQ(static_cast<ssize_t>(part.size()), ::write(writer, part.data(), part.size()));
        m.Idle(0);
        EXPECT_EQ(static_cast<int>((at + part.size()) / 62), m.handled) << at;
    }
    // The first 30 bytes of a fourth record, which its writer never completes because the pipe is
    // closed next.
    ASSERT_EQ(30, ::write(writer, records.data(), 30));
    m.Idle(0);
    EXPECT_EQ(3, m.handled);
    ::close(writer);
    // This idle meets the end of the pipe and drops the partial record with the message; the next
    // file is played by the idle after it.
    m.Idle(0);
    EXPECT_EQ(3, m.handled);
    EXPECT_NE(std::string::npos,
              caught.errors.find("Replay file " + pipe.string() + ": a record that its writer left unfinished is dropped"))
        << caught.errors;
    m.Idle(0);
    EXPECT_EQ(4, m.handled) << "the next file";
    EXPECT_EQ(200.0, m.GetTickCount());
}

// A file has no boundaries but the length field of each record, so after an impossible length the
// next record cannot be found. The feed closes the file instead of waiting for bytes that will not
// come.
TEST_F(ObjectLife, ReplayRecordWithImpossibleLengthClosesTheFile)
{
    std::vector<char> p = positionPacket(1, 1, 1, 0);
    std::uint32_t huge = 0xffffff00u;
    std::memcpy(p.data() + 6, &huge, 4);
    Mover m;
    m.ensureFeed().queueReplayFile(write("bad.bin", std::string(p.begin(), p.end())));
    ReportCatcher caught;
    m.Idle(0);
    std::string messages = caught.errors;
    EXPECT_EQ(0, m.handled);
    EXPECT_FALSE(m.getFeed().isReplaying());
    EXPECT_NE(std::string::npos, messages.find("Bad record length")) << messages;
}

TEST_F(ObjectLife, HistoryBoundsAndPoseUpdates)
{
    Mover m;
    m.SetPosition(1, 2, 3, 100.0, -1.0f);
    m.SetPosition(3, 2, 3, 200.0, -1.0f);
    // Halfway between the samples at 100 and 200, so x is the middle of 1 and 3.
    m.Idle(150.0);
    EXPECT_DOUBLE_EQ(2.0, m.GetPosition(0));
    EXPECT_EQ(0, m.isOutsideTimeBounds());
    // The bounds reach 10 s beyond the samples. 85 is 15 s before the first and counts as outside,
    // 95 is 5 s before and does not, and 211 is 11 s after the last.
    m.Idle(85.0);
    EXPECT_EQ(1, m.isOutsideTimeBounds()) << "more than 10 s before the first sample";
    m.Idle(95.0);
    EXPECT_EQ(0, m.isOutsideTimeBounds());
    m.Idle(211.0);
    EXPECT_EQ(1, m.isOutsideTimeBounds());

    Marker other;
    // Latitude, longitude, a heading of 45 and the time 10. The heading must come back as axis 1
    // of the sample, and the height as 0.
    other.SetLatLon(44.6, -63.6, 45, 10.0, 0, 0);
    kyrx::Point<double> p;
    OrientationInfo o;
    double above;
    ASSERT_TRUE(other.getHistory()->getPositionOrientation(10.0, p, o, above));
    EXPECT_EQ(0.0, p[2]);
    EXPECT_EQ(45.0, o.axis[1]);
}

TEST_F(ObjectLife, PositionSamplesTurnAlongTheTrackOrientedSamplesAsRecorded)
{
    Mover m;
    // The pose is replaced by one that keeps yaw, pitch and roll, so that the heading can be read
    // back as one angle; the old pose is deleted first.
    delete m.getPosable();
    m.setPosable(new ObjectPoseState(&m, "", OrientationInfo::YawPitchRoll));
    EXPECT_TRUE(m.isAlongTrack()) << "from construction";
    // East, then south, then at rest.
    m.SetPosition(0, 0, 0, 100.0, -1.0f);
    m.SetPosition(10, 0, 0, 110.0, -1.0f);
    m.SetPosition(10, -10, 0, 120.0, -1.0f);
    m.SetPosition(10, -10, 0, 130.0, -1.0f);
    auto heading = [&m] { return m.getPosable()->getOrientationAxis(PoseMask::CurrentOrientation)[1]; };
    const struct {
        double time, heading;
        const char* why;
    } steps[] = {{105, 90, "between two samples"},
                 {110, 90, "on a sample: the step that reached it"},
                 {100, 90, "on the first: the step that leaves it"},
                 {115, 180, "the next step"},
                 {125, 180, "at rest it keeps its heading"}};
    for (const auto& step : steps) {
        m.Idle(step.time);
        EXPECT_NEAR(step.heading, heading(), 1e-9) << step.why;
    }
    // No longer along the track: samples without an orientation turn
    // nothing.
    m.setAlongTrack(false);
    m.Idle(112);
    EXPECT_NEAR(180, heading(), 1e-9);
    EXPECT_NEAR(10, m.GetPosition(0), 1e-9);
    // A sample with an orientation turns the object by it, and from then on
    // the recorded headings count, not the track.
    m.setAlongTrack(true);
    OrientationInfo turned;
    turned.axis = kyrx::Point<double>(0, 45, 0);
    // A sample with an orientation switches the turning along the track off by itself, although it
    // was switched on just above.
    m.SetPositionOrientation(20, -10, 0, turned, 140.0, -1.0f);
    EXPECT_FALSE(m.isAlongTrack());
    m.Idle(140);
    EXPECT_NEAR(45, heading(), 1e-9);
    // The sample at 130 has a position and no orientation, so there is nothing to interpolate from
    // and the 45 of the sample at 140 is used as it is.
    m.Idle(135);
    EXPECT_NEAR(45, heading(), 1e-9) << "beside a position alone, the oriented sample's";
}

// An object shows if its collections do and if the view lies within its heading, distance and
// scale ranges. The ranges are set one after another on the same object, so later checks must
// satisfy the earlier ranges too.
TEST_F(ObjectLife, VisibilityFollowsWindowsParentsAndRanges)
{
    ObjectCollection group(1, 0);
    Marker* m = new Marker;
    group.AddObject(m, 0);
    EXPECT_TRUE(m->isVisible());
    group.SetInvisible(-1);
    EXPECT_FALSE(m->isVisible()) << "a hidden collection hides its children";
    group.SetVisible(-1);

    m->SetPosition(0, 0, 0);
    // The range runs clockwise from 350 to 10 and so passes through north, where the first number
    // is larger than the second.
    m->presentation().setHeadingRange(350, 10);
    // The heading tested is that from the eye to the object at the origin. The first eye stands
    // slightly east of south and looks along 355, the second slightly west of south and looks
    // along 5; the third stands north and looks along 180, outside the range.
    const struct {
        double eyeX, eyeY;
        bool visible;
    } headings[] = {{std::sin(-5 * M_PI / 180) * -100, -100 * std::cos(-5 * M_PI / 180), true},
                    {-std::sin(5 * M_PI / 180) * 100, -std::cos(5 * M_PI / 180) * 100, true},
                    {0, 100, false}};
    for (const auto& h : headings)
        EXPECT_EQ(h.visible, m->presentation().inRanges(*m, h.eyeX, h.eyeY, 1)) << h.eyeX << " " << h.eyeY;
    m->presentation().setHeadingRange(10, 10);
    EXPECT_TRUE(m->presentation().inRanges(*m, 0, 100, 1)) << "equal ends: the full circle";

    // The larger end is given first and the range still works. A distance of 20 lies inside, 10 is
    // too near, and 100 itself already counts as outside.
    m->presentation().setDistanceRange(100, 20);
    EXPECT_TRUE(m->presentation().inRanges(*m, 0, -20, 1));
    EXPECT_FALSE(m->presentation().inRanges(*m, 0, -100, 1));
    EXPECT_FALSE(m->presentation().inRanges(*m, 0, -10, 1));
    // The negative end counts by its size: 0.2 is inside and 0.5 is already outside, as the far
    // end was for distance. The eye is 50 away, within the distance range, so the scale alone
    // decides.
    m->presentation().setScaleRange(-0.5, 0.1);
    EXPECT_TRUE(m->presentation().inRanges(*m, 0, -50, 0.2));
    EXPECT_FALSE(m->presentation().inRanges(*m, 0, -50, 0.5));

    // A common centre is tested instead of the object's position.
    double centre[3] = {0, -1000, 0};
    // The shared centre applies to objects that get their ranges between startCommonRange and
    // endCommonRange, so n must be set up before the end call. An eye at y -1010 is 10 from the
    // centre, within 50, though it is 1010 from n itself; an eye at n is 1000 from the centre.
    m->presentation().startCommonRange(centre);
    Marker n;
    n.presentation().setDistanceRange(0, 50);
    ObjectPresentation::endCommonRange(0);
    EXPECT_TRUE(n.presentation().inRanges(n, 0, -1010, 1)) << "measured from the shared centre";
    EXPECT_FALSE(n.presentation().inRanges(n, 0, 0, 1));
}

// pickAction returns 1 when the object answers the pick and 0 when it does not. The codes used
// here are 1 for a click, 2 for a press and 512 for a forced selection.
TEST_F(ObjectLife, PickingSelectsAndShowsInformation)
{
    EventRecorder clicked(highLevelEventMediator);
    Marker m;
    m.SetLabel("buoy");
    const unsigned click = Object::objectClickedEvent(), selected = Object::objectSelectedEvent();
    Object::setSelectedObject(nullptr, 1);
    EXPECT_EQ(1, m.pickAction(1, nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, Object::getSelectedObject()) << "a click on a non-editable object selects nothing";
    EXPECT_EQ(1, clicked.count(click));
    EXPECT_EQ(1, clicked.count(selected));
    EXPECT_EQ(1, m.pickAction(512, nullptr, nullptr, 0));
    EXPECT_EQ(&m, Object::getSelectedObject()) << "select forces";
    EXPECT_TRUE(m.isSelected());
    EXPECT_EQ(0, m.pickAction(4, nullptr, nullptr, 0));

    std::string shown = calls();
    EXPECT_NE(std::string::npos, shown.find("{Type:\tMarker\n}")) << shown;
    EXPECT_NE(std::string::npos, shown.find("{File:\t<none>\n}")) << shown;
    EXPECT_NE(std::string::npos, shown.find("{Base Position:\t0, 0, 0\n}")) << shown;
    EXPECT_NE(std::string::npos, shown.find("{Texture:<default>\n}")) << shown;

    // A press answers only objects that respond to presses, and starts
    // with a clean panel.
    clearCalls();
    EXPECT_EQ(0, m.pickAction(2, nullptr, nullptr, 0));
    SmartValue yes;
    yes.set(1);
    // Attribute 5 is the flag that getRespondToPress reads; with it set, the same press that was
    // refused above is answered.
    m.setAttribute(yes, 5);
    EXPECT_EQ(1, m.pickAction(2, nullptr, nullptr, 0));
    // Position 0 means the clear call came before any information, so lines of an earlier object
    // cannot stay in the panel.
    EXPECT_EQ(0u, calls().find("clear {info")) << calls();

    clearCalls();
    Marker odd;
    odd.SetLabel("a{b");
    odd.PostMenu(odd.GetId());
    std::string menu = calls();
    // A single brace in a label would upset the Tcl list if put in bare. It must arrive escaped,
    // so that the label stays one argument of the menu command.
    EXPECT_NE(std::string::npos, menu.find("Marker a\\{b 0 0 {}")) << menu;
}

TEST_F(ObjectLife, HtmlFragmentEscapesAndTablesAttributes)
{
    Marker m;
    // Label and file name hold characters that mean something in HTML, to show that both are
    // escaped, the quote as well as the brackets.
    m.SetLabel("<b>&");
    m.SetFilename(dir / "x\"y.marker");
    std::stringstream out;
    m.getHtmlInfo(out, 3);
    std::string html = out.str();
    EXPECT_EQ(0u, html.find("<h3>Object:</h3>"));
    EXPECT_NE(std::string::npos, html.find("Currently shown: <a href=\"/command/ky/tellObject/" + std::to_string(m.GetId()) + "/hide\">hide</a><br>"));
    EXPECT_EQ(std::string::npos, html.find("<b>&")) << "labels are escaped";
    EXPECT_NE(std::string::npos, html.find("x&quot;y.marker"));
    // Nine attributes: a row pair of five, then one of four.
    EXPECT_NE(std::string::npos, html.find("<h1>Attributes</h1><table><tr><th>wireframe</th>"));
    size_t rows = 0;
    for (size_t at = html.find("<tr><th>"); at != std::string::npos; at = html.find("<tr><th>", at + 1)) ++rows;
    EXPECT_EQ(3u, rows) << "the summary row and two attribute rows";
    // The attribute hud is the last of the nine, so its heading must close the second row of
    // headings before the row of values starts.
    EXPECT_NE(std::string::npos, html.find("<th>hud</th></tr><tr>"));
}

TEST_F(ObjectLife, PublicationAndParents)
{
    Marker m;
    m.SetLabel("buoy_1");
    m.publish(0);
    // Publishing again must not add a second entry; the single addobj call checked next covers
    // both calls. Parent 0 is reported under the name root.
    m.publish(0);
    EXPECT_EQ("{addobj end root " + std::to_string(m.GetId()) + " buoy_1 Marker}", calls());
    clearCalls();
    Marker t;
    // Brackets and a dollar sign would run a command and read a variable if Tcl evaluated the
    // label. Braced as a list element they stay plain text.
    t.SetLabel("[exit]$x");
    t.publish(3);
    EXPECT_EQ("{addobj end 3 " + std::to_string(t.GetId()) + " {[exit]$x} Marker}", calls());
    clearCalls();
    Marker never;
    never.dontPublish();
    never.publish(0);
    // With this interface type no addobj call is made, yet the object still counts as published.
    // The setting is global, so it is put back to 0 at once.
    MainWindow::interfaceType = 1;
    Marker nav;
    nav.publish(0);
    MainWindow::interfaceType = 0;
    EXPECT_EQ("", calls());
    EXPECT_EQ(1, nav.getPublished());

    // Couplings deliver as they would with the window's context current.
    bool (*probe)() = RelationshipManager::contextProbe;
    // The probe is a static pointer shared by all tests, so it is saved here and put back at the
    // end. The lambda captures nothing and so converts to a plain function pointer.
    RelationshipManager::contextProbe = [] { return true; };
    ObjectCollection first(1, 0), second(1, 0);
    first.SetLabel("first");
    second.SetLabel("second");
    second.setPriority(5);
    Marker child;
    child.SetLabel("child");
    child.setParent(&first);
    // Giving a second parent moves the child over completely: its address, its priority of 5 and
    // its coupling all come from the new collection, and the first one no longer moves it.
    child.setParent(&second);
    EXPECT_EQ(&second, child.getParent());
    EXPECT_EQ(second.getAddress(), child.getAddress()->getParent());
    EXPECT_EQ(5.0f, child.getPriority());
    // The object follows the collection it is in.
    second.SetPosition(10, 0, 0);
    EXPECT_DOUBLE_EQ(10.0, child.GetPosition(0));
    first.SetPosition(100, 0, 0);
    EXPECT_DOUBLE_EQ(10.0, child.GetPosition(0)) << "no longer coupled to the first parent";
    child.setParent(nullptr);
    RelationshipManager::contextProbe = probe;
}

// A child's coupling to its collection is made when the collection's pose
// first changes, or when a relationship is asked for; made late, it keeps
// the offsets it would have had, made at once.
TEST_F(ObjectLife, CouplingsMadeWhenNeededMoveChildrenAsCouplingsMadeAtOnce)
{
    bool (*probe)() = RelationshipManager::contextProbe;
    RelationshipManager::contextProbe = [] { return true; };
    // Two like families go through the same changes. In early the couplings are made at once by
    // asking for one, in late they wait for the first change of the parent's pose; both must end
    // with the children in the same places.
    struct Family {
        ObjectCollection parent{1, 0};
        Marker a, b, gone, moved;
        ObjectCollection other{1, 0};
    };
    Family late, early;
    for (Family* f : {&late, &early}) {
        // The parent is moved before it has children, so this starts each child with an offset of
        // its own and does not count as a change to be passed on.
        f->parent.SetPosition(1, 2, 3);
        f->a.SetPosition(5, 0, 0);
        f->b.SetPosition(1, 1, 0);
        for (Object* child : {static_cast<Object*>(&f->a), static_cast<Object*>(&f->b),
                              static_cast<Object*>(&f->moved)})
            child->setParent(&f->parent);
    }
    // Asking for one child's coupling makes its collection's at once.
    ASSERT_NE(early.a.getParentLock(), nullptr);
    EXPECT_EQ(late.a.getPosable()->followersWaiting, false);
    // The flag sits on the pose of the collection, not on the child's, and stays set as long as
    // couplings to its children are still to be made.
    EXPECT_TRUE(late.parent.getPosable()->followersWaiting) << "nothing coupled yet";
    EXPECT_FALSE(early.parent.getPosable()->followersWaiting);
    // Changes of children and parents in turn, the same for both families.
    auto both = [&](auto change) {
        // Applies one change to both families and then compares three children on all three axes,
        // so a difference shows at the step that caused it.
        for (Family* f : {&late, &early}) change(*f);
        for (Marker Family::*child : {&Family::a, &Family::b, &Family::moved})
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR((late.*child).GetPosition(axis), (early.*child).GetPosition(axis), 1e-9) << axis;
    };
    // The child moves while its coupling still waits. The coupling made later has to use this new
    // place, which is why b ends at 12 and not at 11 below.
    both([](Family& f) { f.b.SetPosition(2, 2, 0); });
    // The child changes parents while waiting, so the old parent must forget it before making its
    // couplings; otherwise the next move would carry it along.
    both([](Family& f) { f.moved.setParent(&f.other); });
    // The parent goes from x 1 to 11, and this first change makes the waiting couplings before it
    // is passed on. Child a goes from 5 to 15 and b from 2 to 12.
    both([](Family& f) { f.parent.SetPosition(11, 2, 3); });
    EXPECT_FALSE(late.parent.getPosable()->followersWaiting);
    EXPECT_NEAR(late.a.GetPosition(0), 15.0, 1e-9);
    EXPECT_NEAR(late.b.GetPosition(0), 12.0, 1e-9);
    EXPECT_NEAR(late.moved.GetPosition(0), 0.0, 1e-9) << "it follows its new parent only";
    both([](Family& f) { f.parent.getPosable()->scaleBy(2.0, PoseMask::CurrentScale); });
    both([](Family& f) { f.a.SetPosition(20, 1, 0); });
    both([](Family& f) { f.parent.getPosable()->moveBy(1, 1, 1, PoseMask::CurrentPosition); });
    both([](Family& f) { f.other.SetPosition(4, 0, 0); });
    EXPECT_NE(late.a.getParentLock(), nullptr);

    // Relationships asked for are there to be found.
    {
        ObjectCollection parent(1, 0);
        Marker child;
        child.setParent(&parent);
        // Asking for the locks between two poses also makes a waiting coupling, so the query finds
        // it though the parent has not moved. The caller owns the result.
        std::unique_ptr<RelationshipQueryResult> found(
            RelationshipManager::instance()->getLocksBetween(parent.getPosable(), child.getPosable()));
        EXPECT_NE(found->first(), nullptr);
        child.setParent(nullptr);
    }
    // A child that waits may leave for good before anything is coupled.
    {
        ObjectCollection parent(1, 0);
        Marker stays;
        stays.setParent(&parent);
        {
            // This child is destroyed while it still waits to be coupled. The parent's next move
            // must then reach the remaining child and not touch the one that is gone.
            Marker leaves;
            leaves.setParent(&parent);
        }
        parent.SetPosition(3, 0, 0);
        EXPECT_NEAR(stays.GetPosition(0), 3.0, 1e-9);
        stays.setParent(nullptr);
    }
    for (Family* f : {&late, &early})
        for (Object* child : {static_cast<Object*>(&f->a), static_cast<Object*>(&f->b),
                              static_cast<Object*>(&f->moved)})
            child->setParent(nullptr);
    RelationshipManager::contextProbe = probe;
}

TEST_F(ObjectLife, PoseEventsAndHeadsUpText)
{
    EventRecorder high(highLevelEventMediator);
    Marker m;
    m.SetPosition(512.21, 733.76, -12.34);
    // Each number is rounded to one decimal: 512.21 gives 512.2 and 733.76 gives 733.8. The depth
    // is the z value with its sign kept.
    EXPECT_EQ("E512.2, N733.8   Depth: -12.3", m.GetHUDString());
    EXPECT_GE(high.count(Object::objectPoseChangedEvent()), 1);
    EXPECT_EQ(0x20, m.getPickMask() & 0x20) << "a non-editable object answers press-2 picks once moved";

    Marker other;
    // The pose reported here belongs to another object, so no event may follow; the same call with
    // the object's own pose sends one.
    m.PoseContinuouslyChanging(other.getPosable(), 0);
    EXPECT_EQ(0, high.count(Object::objectStabilizedEvent()));
    m.PoseContinuouslyChanging(m.getPosable(), 0);
    EXPECT_EQ(1, high.count(Object::objectStabilizedEvent()));
}

TEST_F(ObjectLife, AttributesReadAndSet)
{
    Marker m;
    SmartValue v;
    // The nine attributes have indices 0 to 8, so 9 is refused by both calls with 1; success is 0.
    EXPECT_EQ(1, m.getAttribute(v, 9));
    EXPECT_EQ(1, m.setAttribute(v, 9));
    EXPECT_EQ(0, m.getAttribute(v, 7));
    EXPECT_STREQ("ON", v.asString());
    const struct {
        const char* text;
        int result;
        int stored;
    } degradations[] = {{"OFF", 0, 6}, {"off", 0, 6}, {"12", 0, 0}, {"bogus", 1, 0}};
    for (const auto& d : degradations) {
        v.set(d.text);
        {
            ReportCatcher quiet;
            EXPECT_EQ(d.result, m.setAttribute(v, 7)) << d.text;
        }
        EXPECT_EQ(d.stored, m.getDegradationFlag()) << d.text;
    }
    v.set(0);
    m.setAttribute(v, 5);
    EXPECT_EQ(0, m.getRespondToPress());
    v.set(true);
    m.setAttribute(v, 8);
    EXPECT_TRUE(m.getHud());

    BBox box;
    box.set(kyrx::Point<double>(0, 0, 0));
    box.expand(kyrx::Point<double>(2000, 500, 10));
    m.setBox(box);
    EXPECT_DOUBLE_EQ(0.000125, m.getPreferredScale());
}

TEST_F(ObjectLife, SceneTextureTables)
{
    SceneTextures& t = SceneTextures::main();
    write("a.clut", "clut1.0\n0 0 0 0\n1 255 0 0\ndone\n");
    write("b.clut", "clut1.0\n0 0 0 0\n1 0 255 0\ndone\n");
    SceneTextures::TexturePtr a = t.LoadTexture(dir / "a.clut", interp);
    SceneTextures::TexturePtr b = t.LoadTexture(dir / "b.clut", interp);
    ASSERT_TRUE(a && b);
    // The second texture gets the label of the first, so that it is refused for its label although
    // it is a different texture with its own id.
    b->SetLabel(a->GetLabel());
    EXPECT_EQ(0, t.AddTexture(a));
    EXPECT_EQ(1, t.AddTexture(b)) << "a label is registered once";
    EXPECT_EQ(1, t.AddTexture(SceneTextures::TexturePtr()));
    EXPECT_EQ("{addtexture {" + std::to_string(a->GetId()) + " - " + a->GetLabel() + "}}", calls());
    EXPECT_FALSE(t.GetTexture(-5));
    EXPECT_EQ(1, t.GetTextureCount());
    EXPECT_FALSE(t.LoadTexture(dir / "none.xyz", interp));

    ObjectCollection root(1, 0);
    // No texture has this id. The default slot is emptied rather than left with what it held.
    t.SetGlobalTexture(12345, &root);
    EXPECT_FALSE(*t.GetDefaultTexturePtrPtr()) << "an unknown id empties the slot";
    t.SetGlobalTexture(a->GetId(), &root);
    // A new Marker has no texture of its own and so shows the scene's default, which was just set.
    EXPECT_EQ(a, Marker().GetCurrentTexture());

    EXPECT_EQ(1, t.DeleteTexture(-1));
    EXPECT_EQ(0, t.DeleteTexture(a->GetId()));
    EXPECT_FALSE(t.GetTexture(a->GetId()));
    EXPECT_EQ(0, t.GetTextureCount());
}

TEST_F(ObjectLife, MarkerDiscRimPhaseAndTexels)
{
    MarkerDisc disc(20, 2.0f);
    // Twenty steps need 21 rim points, as the last repeats the first to close the circle. The rim
    // starts at 0, 1, and the end is compared with a tolerance because it is reached through
    // rounded angles.
    EXPECT_EQ(21, disc.getCount());
    EXPECT_FLOAT_EQ(0.0f, disc.getRimX()[0]);
    EXPECT_FLOAT_EQ(1.0f, disc.getRimY()[0]);
    EXPECT_NEAR(0.0f, disc.getRimX()[20], 1e-5);
    EXPECT_NEAR(1.0f, disc.getRimY()[20], 1e-5);
    float phase = 0.0f;
    // Nine steps of 0.10001 reach 0.90009. The tenth would pass 1 and starts over at exactly 0, so
    // the eleventh gives the same value as the first.
    for (int call = 1; call <= 11; ++call) {
        phase = MarkerDisc::nextPhase(phase);
        if (call == 1 || call == 11) {
            EXPECT_FLOAT_EQ(0.10001f, phase) << call;
        }
        if (call == 10) {
            EXPECT_EQ(0.0f, phase);
        }
    }
    // The fourth byte is the opacity: 60 in the middle, 119 halfway out and 7 at the rim, so the
    // disc is strongest as a ring and fades at its edge.
    const unsigned char* centre = disc.texel(0, 0);
    EXPECT_EQ(255, centre[0]);
    EXPECT_EQ(64, centre[1]);
    EXPECT_EQ(0, centre[2]);
    EXPECT_EQ(60, centre[3]);
    EXPECT_EQ(119, disc.texel(0, 15)[3]);
    const unsigned char* rim = disc.texel(31, 0);
    EXPECT_EQ(80, rim[2]);
    EXPECT_EQ(7, rim[3]);
}

TEST(FrameGovernorTest, ThresholdsOfTheLevelOfDetail)
{
    // A short frame is filled up to 30 ms by sleeping, 25 after 5 and 15 after 15, and lowers the
    // factor; at 35 ms it stays as it is and nothing sleeps. Longer frames raise it, at 60 ms from
    // 0.5 to 0.75 but from 0.95 by no more than a hundredth of its value. A slept of -1 means the
    // hook was not called.
    const struct {
        int ms;
        float before, after;
        int slept;
    } cases[] = {{5, 1.0f, 0.855f, 25}, {15, 1.0f, 0.95f, 15}, {35, 0.5f, 0.5f, -1}, {45, 0.05f, 0.101f, -1}, {60, 0.5f, 0.75f, -1}, {60, 0.95f, 0.9595f, -1}};
    for (const auto& c : cases) {
        int slept = -1;
        FrameGovernor::Hooks hooks;
        // The boundary hook returns seconds. The extra tenth of a millisecond keeps the value
        // clear of the whole number, so rounding in the division cannot make it one millisecond
        // less.
        hooks.frameBoundary = [&] { return c.ms / 1000.0 + 0.0001; };
        hooks.sleep = [&](int ms) { slept = ms; };
        float f = c.before;
        EXPECT_EQ(c.ms, FrameGovernor::endIdle(f, true, false, false, hooks)) << c.ms;
        EXPECT_NEAR(c.after, f, 1e-5) << c.ms << " ms from " << c.before;
        EXPECT_EQ(c.slept, slept) << c.ms;
    }
    // No low-resolution frame, or an empty scene: the factor stays, the
    // sweep still runs unless a refinement was drawn.
    int sweeps = 0;
    FrameGovernor::Hooks hooks;
    // A frame of 5 ms would lower the factor to 0.855 if the calls below let it count, so the
    // unchanged 1.0 shows that they do not.
    hooks.frameBoundary = [] { return 0.005; };
    hooks.sweep = [&] { ++sweeps; };
    float f = 1.0f;
    FrameGovernor::endIdle(f, false, false, false, hooks);
    FrameGovernor::endIdle(f, true, false, true, hooks);
    EXPECT_EQ(1.0f, f);
    EXPECT_EQ(2, sweeps);
    FrameGovernor::endIdle(f, false, true, false, hooks);
    EXPECT_EQ(2, sweeps) << "no sweep in a cycle with a high-resolution pass";

    int previous = 30;
    // A sudden long frame is let in by steps: 30 goes to 39, then to 50, then to 65, each about
    // 1.3 times the one before and cut to a whole number. With the last argument true the result
    // is 40 and the remembered value stays 65.
    EXPECT_EQ(39, FrameGovernor::smoothed(100, previous, false));
    EXPECT_EQ(50, FrameGovernor::smoothed(100, previous, false));
    EXPECT_EQ(65, FrameGovernor::smoothed(100, previous, false));
    EXPECT_EQ(40, FrameGovernor::smoothed(100, previous, true));
    EXPECT_EQ(65, previous);
}

// Work waiting for spare time gets what a short frame would sleep, and the
// sleep only what the work left; the level of detail follows the frame's
// own time, and a cycle without a frame still gives the work its time.
TEST(FrameGovernorTest, SpareTimeGoesToWaitingWorkBeforeTheSleep)
{
    // The time offered is what the frame leaves of 30 ms, and the sleep is what the work leaves of
    // that. After 5 ms of frame, 25 are offered: work of 20 leaves a sleep of 5, work of 25 a
    // sleep of 0, and work of 27 no call to sleep. A frame of 35 ms offers nothing, and a cycle
    // that drew nothing offers its time but does not sleep.
    const struct {
        int frame;
        bool drew;
        int work; // the milliseconds the work takes, -1: none waits
        int offered, slept;
        float after;
    } cases[] = {
        {5, true, 20, 25, 5, 0.855f},  {5, true, 25, 25, 0, 0.855f},  {5, true, 27, 25, -1, 0.855f},
        {5, true, -1, 25, 25, 0.855f}, {12, true, 3, 18, 15, 0.95f}, {35, true, 10, -1, -1, 1.0f},
        {5, false, 25, 25, -1, 1.0f},
    };
    for (const auto& c : cases) {
        // The hook is asked once for the frame's time and, if work was done, again for the time
        // the work took. The answers are queued in that order, so asking in another order would
        // mix the two up.
        std::vector<double> boundaries{c.frame / 1000.0};
        if (c.work >= 0) boundaries.push_back(c.work / 1000.0);
        std::size_t next = 0;
        int offered = -1, slept = -1;
        FrameGovernor::Hooks hooks;
        hooks.frameBoundary = [&] { return next < boundaries.size() ? boundaries[next++] : 0.0; };
        hooks.spareWork = [&](int ms) {
            offered = ms;
            // The result tells the governor whether any work was waiting. On false the whole spare
            // time goes to the sleep, as in the case with 25 offered and 25 slept.
            return c.work >= 0;
        };
        hooks.sleep = [&](int ms) { slept = ms; };
        float f = 1.0f;
        // The returned time is that of the frame alone, without the work, so spare work cannot
        // make the frame look slow and change the factor.
        EXPECT_EQ(c.frame, FrameGovernor::endIdle(f, c.drew, false, false, hooks)) << c.frame << " " << c.work;
        EXPECT_EQ(c.offered, offered) << c.frame << " " << c.work;
        EXPECT_EQ(c.slept, slept) << c.frame << " " << c.work;
        EXPECT_NEAR(c.after, f, 1e-5) << c.frame << " " << c.work;
    }
}

} // namespace
