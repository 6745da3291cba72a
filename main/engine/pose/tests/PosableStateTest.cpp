/*
 * Writes to poses that hold a current and a home set of values, and checks which values change and
 * who is told. A bit mask picks the set and the parts; the same mask, cut down to what changed or
 * widened by some writers, goes to the pose's user and the relationship manager, while the session
 * recorder turns it into a command. Batches gather several writes into one announcement. Further
 * tests delete poses, put one in another's place and reuse serial numbers, to see that users,
 * addresses and couplings follow. Address tree, mediator and recorder are reached through globals,
 * so what a test adds there it has to take out again.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "utilities/DottedAddress.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// One row of the table: a write made on a fresh pose and what its user should hear of it.
struct WriteCase {
    const char* what;
    std::function<void(PosableStateBase&)> act;
    // One mask for each announcement, in order; an empty list means the write is silent.
    std::vector<long> announced;
};

TEST(PosableState, WritersAnnounceWhatChanged)
{
    // In these masks 0x800000 picks the current values and 0x400000 the home values; without
    // either the write does nothing. 0x3f0000 covers the orientation, 0x3f00 the position (0x300
    // x, 0xc00 y, 0x3000 z) and 0x3f the scale. Position writes announce only the coordinates that
    // changed. setScale widens its bits to the whole 0x3f, while scaleBy passes them on as given,
    // and the extra high bits given to moveBy and scaleBy do not reach the user.
    const std::vector<WriteCase> cases = {
        {"equal position is silent", [](PosableStateBase& p) { p.setPosition(1, 2, 3, 0x803f00); }, {}},
        {"only y changes", [](PosableStateBase& p) { p.setPosition(1, 9, 3, 0x803f00); }, {0x800c00}},
        {"NaN stored counts as a change",
         [](PosableStateBase& p) {
             // NaN compares unequal even to itself, so storing it a second time counts as a change
             // again. The mask names x only, so y and z are left out.
             p.setPosition(NAN, 2, 3, 0x800300);
             p.setPosition(NAN, 2, 3, 0x800300);
         },
         {0x800300, 0x800300}},
        {"scale is announced even unchanged", [](PosableStateBase& p) { p.setScale(1, 0x800015); }, {0x80003f}},
        {"zero move is announced", [](PosableStateBase& p) { p.moveBy(0, 0, 0, 0x800f00 | 0x1000000); }, {0x800f00}},
        {"unchanged angles announce the whole mask",
         [](PosableStateBase& p) { p.setOrientation(OrientationInfo(), 0xbf0000); },
         {0xbf0000}},
        {"orientation without value class", [](PosableStateBase& p) { p.setOrientation(OrientationInfo(), 0x3f0000); }, {}},
        {"setZ names no value class", [](PosableStateBase& p) { p.setZ(5); }, {}},
        {"one batch for x and scale",
         [](PosableStateBase& p) {
             // Only x differs from the starting (1, 2, 3), so of the position bits just 0x300
             // stay. With the scale's 0x3f that makes 0x80033f.
             PosableStateInfo info;
             info.position = kyrx::Point<double>(7, 2, 3);
             info.scale = 4;
             p.setPoseInfo(info, 0x803f3f);
         },
         {0x80033f}},
        {"rotateBy of another orientation type",
         [](PosableStateBase& p) {
             // The angles of one type cannot be added to those of another, so nothing changes and
             // nothing is told.
             OrientationInfo q;
             q.type = OrientationInfo::PseudoQuaternion;
             p.rotateBy(q, 0xbf0000);
         },
         {}},
        {"rotateBy adds selected angles", [](PosableStateBase& p) { p.rotateBy(1, 2, 3, 0x8c0000); }, {0x8c0000}},
        {"scaleBy", [](PosableStateBase& p) { p.scaleBy(2, 0x800015 | 0x2000000); }, {0x800015}},
        {"home and current copied as one change",
         [](PosableStateBase& p) { p.setPoseInfoFromTo(0xbf3f3f, 0x7f3f3f); },
         {0x7f3f3f}},
        {"copy within one class does nothing", [](PosableStateBase& p) { p.setPoseInfoFromTo(0x803f00, 0x803f00); }, {}},
    };
    for (const WriteCase& c : cases) {
        RecordingUser user;
        TwoClassPose pose(&user);
        // The values are stored directly rather than through the setters, so that the preparation
        // announces nothing itself.
        pose.current.position = kyrx::Point<double>(1, 2, 3);
        pose.home.position = kyrx::Point<double>(0, 0, 0);
        pose.home.scale = 5;
        c.act(pose);
        EXPECT_EQ(user.masks(), c.announced) << c.what;
        // The flag is static and so shared by all poses; it has to be down again after a write, a
        // refused one included.
        EXPECT_FALSE(PosableStateBase::askingPointerForSet) << c.what;
    }
}

TEST(PosableState, ValuesLandWhereTheMaskSays)
{
    TwoClassPose pose;
    // The mask names x and z, so the 2 given for y is ignored and y stays 0.
    pose.setPosition(1, 2, 3, 0x800300 | 0x3000);
    EXPECT_EQ(pose.current.position, kyrx::Point<double>(1, 0, 3));
    pose.setPosition(4, 5, 6, 0x403f00);
    EXPECT_EQ(pose.getPosition(0x403f00), kyrx::Point<double>(4, 5, 6));
    // A mask without position bits, or without a value class as in the next check, yields an
    // invalid point rather than zeros.
    EXPECT_FALSE(pose.getPosition(0x800015).IsValid());
    EXPECT_FALSE(pose.getPosition(0x003f00).IsValid());

    pose.rotateBy(10, 20, 30, 0xbf0000);
    pose.rotateBy(1, 1, 1, 0x8c0000);
    // The second call names the second angle only, so 20 becomes 21 and the others stay.
    EXPECT_EQ(pose.current.orientation.axis, kyrx::Point<double>(10, 21, 30));
    EXPECT_TRUE(std::isnan(pose.getOrientationAxis(0x80003f)[0]));
    EXPECT_EQ(pose.getOrientation(0x800000), nullptr);

    // Setting pitch and heading turns another orientation type into angles.
    pose.current.orientation.type = OrientationInfo::PseudoQuaternion;
    pose.current.orientation.axis = kyrx::Point<double>(5, 6, 7);
    pose.current.orientation.magnitude = 45;
    EXPECT_DOUBLE_EQ(pose.getOrientationMagnitude(0xbf0000), 45);
    pose.setOrientation(5, 8, 0xbf0000);
    EXPECT_EQ(pose.current.orientation.type, OrientationInfo::YawPitchRoll);
    // The third angle does not keep the 7 of the former type, nor the magnitude its 45; both
    // become 0 with the change of type.
    EXPECT_EQ(pose.current.orientation.axis, kyrx::Point<double>(5, 8, 0));
    EXPECT_DOUBLE_EQ(pose.getOrientationMagnitude(0xbf0000), 0);

    // Reading the home class leaves the position alone.
    pose.home.scale = 3;
    pose.home.orientation.axis = kyrx::Point<double>(1, 2, 3);
    // The mask below includes the position bits, so the -1 values show that the call leaves this
    // argument untouched.
    kyrx::Point<double> position(-1, -1, -1);
    OrientationInfo orientation;
    double scale = 0;
    pose.getPoseInfo(position, orientation, scale, 0x7f3f3f);
    EXPECT_EQ(position, kyrx::Point<double>(-1, -1, -1));
    EXPECT_EQ(orientation.axis, kyrx::Point<double>(1, 2, 3));
    EXPECT_DOUBLE_EQ(scale, 3);
    PosableStateInfo info = pose.getPoseInfo(0x803f00);
    EXPECT_EQ(info.position, kyrx::Point<double>(1, 0, 3));
}

TEST(PosableState, BatchesCollectAndEndOnResume)
{
    RecordingUser user;
    TwoClassPose pose(&user);
    pose.AccumulateNotifications();
    pose.setPosition(1, 0, 0, 0x800300);
    pose.setScale(2, 0x800015);
    EXPECT_TRUE(user.changes.empty());
    pose.FlushNotifications();
    // The collected mask is the union of both writes, 0x800300 and 0x80003f. Flushing sends it but
    // leaves the batch open.
    EXPECT_EQ(user.masks(), std::vector<long>{0x80033f});
    EXPECT_TRUE(pose.isAccumulating());

    pose.setPosition(2, 0, 0, 0x800300);
    // With true, what was collected since the flush is dropped: the move to 2 is never announced
    // and the count stays at 1.
    pose.ResumeSingularNotification(true);
    EXPECT_EQ(user.changes.size(), 1u);
    EXPECT_FALSE(pose.isAccumulating());
    pose.setPosition(3, 0, 0, 0x800300);
    EXPECT_EQ(user.changes.size(), 2u);

    // An inner batch ends the outer one too.
    pose.AccumulateNotifications();
    pose.setPoseInfo(PosableStateInfo(), 0x803f00);
    EXPECT_FALSE(pose.isAccumulating());

    // The relationship manager hears a batch once, as the user does.
    ContextScope context(true);
    RecordingRelationship coupling(0);
    coupling.manage(&pose);
    PosableStateInfo info;
    info.position = kyrx::Point<double>(5, 6, 7);
    info.scale = 9;
    pose.setPoseInfo(info, 0x803f3f);
    // One delivery for position and scale together, where two separate writes would have given
    // two.
    ASSERT_EQ(coupling.delivered.size(), 1u);
    EXPECT_EQ(coupling.delivered[0].second, 0x803f3f);
    EXPECT_EQ(user.masks().back(), 0x803f3f);
}

// The serial number of a pose gone serves the next pose, with a record of
// its own: what concerned the pose gone does not concern it, and poses made
// and destroyed again and again do not grow the table.
TEST(PosableState, TheSerialNumberOfAPoseGoneServesTheNext)
{
    ContextScope context(true);
    RecordingRelationship coupling(0);
    // On the heap, so that it can go while the second pose still holds its own number.
    auto* first = new TwoClassPose;
    coupling.manage(first);
    TwoClassPose second;
    const int serial = first->getSerialNumber();
    EXPECT_NE(second.getSerialNumber(), serial);
    delete first;
    const int records = RelationshipManager::instance()->getRecordCount();
    TwoClassPose third;
    EXPECT_EQ(third.getSerialNumber(), serial);
    // The coupling managed the pose that had this number before; the new pose must not inherit it.
    EXPECT_EQ(RelationshipManager::instance()->getConcerning(&third)->numResults(), 0);
    third.setPosition(1, 2, 3, 0x803f00);
    EXPECT_TRUE(coupling.delivered.empty());
    for (int i = 0; i < 100; ++i) delete new TwoClassPose;
    // The third pose has taken the freed number, so the loop may need one new record. Each of its
    // poses then reuses the number of the one before.
    EXPECT_LE(RelationshipManager::instance()->getRecordCount(), records + 1);
}

TEST(PosableState, ContinuousChangeTellsOnlyOutermostRun)
{
    RecordingUser user;
    TwoClassPose pose(&user);
    pose.setContinuousChange(1);
    pose.setContinuousChange(1);
    EXPECT_TRUE(pose.isInContinuousChange());
    pose.setContinuousChange(0);
    pose.setContinuousChange(0);
    // One end more than there were beginnings: the depth stays at 0 instead of going negative, and
    // the user is not told again.
    pose.setContinuousChange(0);
    EXPECT_EQ(user.runs, (std::vector<int>{1, 0}));
    EXPECT_EQ(pose.getContinuousChangeDepth(), 0);
    EXPECT_FALSE(pose.isInContinuousChange());
}

// A node "Object" under the Posable neighbourhood, as the scene makes it,
// for the length of a test: a node left behind would hide the scenes' own.
struct ObjectNode {
    // The neighbourhood may already hang under the root from an earlier test, so it is added only
    // when it has no parent. It stays there afterwards; only the node is removed.
    ObjectNode()
    {
        DottedAddress* posable = PosableStateBase::posableNeighborhood();
        if (!posable->getParent())
            getRootAddress()->addChild(posable);
        node = new DottedAddress(&anchor, "Object");
        posable->addChild(node);
    }
    ~ObjectNode() { delete node; }
    DottedAddress* operator->() const { return node; }
    Addressable anchor;
    DottedAddress* node;
};

// Drops the lines starting with #, so that only the recorded commands are compared.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::string all, line;
    while (std::getline(in, line))
        if (line.compare(0, 1, "#") != 0)
            all += line + "\n";
    return all;
}

TEST(PosableState, RecordsReplayableLinesWhileRecording)
{
    // A writable array, because mkstemp puts the final name into it. The descriptor is closed at
    // once, as the recorder opens the file by name.
    char path[] = "/tmp/poserecXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);

    ObjectNode objects;
    TwoClassPose buoy(nullptr, "buoy");
    objects->addChild(buoy.getAddress());
    ASSERT_EQ(buoy.getAddress()->getAddress(), ".Posable.Object.buoy");
    // The blank in the name makes the recorder put braces around the address, so that Tcl reads it
    // back as one word.
    TwoClassPose odd(nullptr, "odd name");
    objects->addChild(odd.getAddress());
    TwoClassPose loose(nullptr, "loose");
    TwoClassPose nameless;

    buoy.setPosition(5, 5, 5, 0x803f00); // not recording yet
    ASSERT_EQ(sessionRecorder->record(path), 0);
    // y is 5 already, so the recorded command names x and z only and carries two numbers.
    buoy.setPosition(1.5, 5, -2, 0x803f00);
    buoy.setPosition(1.5, 5, -2, 0x803f00); // unchanged: nothing
    // The mask picks the home scale, which the recorded command marks with a capital H before the
    // s.
    buoy.setScale(2, 0x40003f);
    buoy.NotifyPose(0x800000);               // value class only
    nameless.setPosition(1, 1, 1, 0x803f00); // no address
    odd.rotateBy(0, 90, 0, 0x8c0000);
    loose.setPosition(1, 0, 0, 0x800300); // not below Posable
    // A counter rather than a flag, so each increase needs its own decrease before recording goes
    // on.
    ++PosableStateBase::supressRecordingRequest;
    buoy.setPosition(9, 9, 9, 0x803f00);
    --PosableStateBase::supressRecordingRequest;
    sessionRecorder->pause();
    buoy.setPosition(8, 8, 8, 0x803f00);
    sessionRecorder->stop();

    EXPECT_EQ(readFile(path), "ky posable set Object.buoy xz 1.500000 -2.000000\n"
                              "ky posable set Object.buoy Hs 2.000000\n"
                              "ky posable set {Object.odd name} h 90.000000\n"
                              "ky posable set loose x 1.000000\n");
    std::remove(path);
}

class EventCatcher : public Interactor {
public:
    explicit EventCatcher(unsigned code) : Interactor(0), code(code) {}
    int HandleInput(unsigned c, InputInfo* info) override
    {
        if (c == code)
            seen.push_back(info->value1.address);
        return 0;
    }
    unsigned code;
    // For a deletion event these point to poses that are gone; they may be compared but not
    // followed.
    std::vector<Addressable*> seen;
};

TEST(PosableState, DestructionTellsEveryoneAndLeavesNothingBehind)
{
    ContextScope context(true);
    EventCatcher catcher(PosableStateBase::PosableDeletedEvent());
    globalInputMediator->PushInteractor(&catcher, -1);

    int deaths = 0;
    auto* leader = new TwoClassPose;
    TwoClassPose follower;
    // The first argument is the number of poses the coupling needs. With one left, strict deletes
    // itself and adds to deaths, while lenient lives on. The test must not touch strict after the
    // leader is deleted.
    auto* strict = new RecordingRelationship(2, &deaths);
    auto* lenient = new RecordingRelationship(1, &deaths);
    for (RecordingRelationship* r : {strict, lenient}) {
        r->manage(leader);
        r->manage(&follower);
    }
    RelationshipManager* manager = RelationshipManager::instance();
    int relationshipsBefore = manager->getRelationshipCount();
    int managedBefore = manager->numManaging();

    // Converted to the base type while the pose still exists, since the catcher stores base
    // pointers.
    Addressable* gone = leader;
    delete leader;
    EXPECT_EQ(catcher.seen, std::vector<Addressable*>{gone});
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(manager->getRelationshipCount(), relationshipsBefore - 1);
    EXPECT_EQ(manager->numManaging(), managedBefore - 1);
    RelationshipQueryResult* left = manager->getConcerning(&follower);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->numResults(), 1);
    EXPECT_EQ(left->first(), lenient);

    // The surviving coupling still hears its remaining pose.
    follower.setPosition(1, 0, 0, 0x800300);
    ASSERT_EQ(lenient->delivered.size(), 1u);
    EXPECT_EQ(lenient->delivered[0].first, &follower);

    // It survived the leader, so the test has to delete it, and the follower is then in no
    // coupling.
    delete lenient;
    EXPECT_EQ(manager->getConcerning(&follower)->numResults(), 0);
    globalInputMediator->RemoveInteractor(&catcher, -1);
}

TEST(PosableState, DeletingThePoseOfALiveUserClearsTheUser)
{
    auto* user = new RecordingUser;
    auto* pose = new TwoClassPose(user);
    user->setPosable(pose);
    delete pose;
    EXPECT_EQ(user->getPosable(), nullptr);
    delete user; // nothing left to delete twice
}

TEST(PosableState, ReplacementTakesOverAddressUserAndCouplings)
{
    ContextScope context(true);
    ObjectNode objects;
    auto* user = new RecordingUser;
    auto* old = new TwoClassPose(user, "crab");
    user->setPosable(old);
    objects->addChild(old->getAddress());
    old->setPosition(1, 2, 3, 0x803f00);
    old->setPosition(4, 5, 6, 0x403f00);
    old->setScale(7, 0x80003f);
    old->setMinimumPixelsPerMeter(3);
    auto* coupling = new RecordingRelationship(0);
    coupling->manage(old);
    // Forgets the announcements of the preparation, so that the check further down proves the
    // replacement itself silent.
    user->changes.clear();

    auto* replacement = new TwoClassPose(old);
    // Until replace is called both poses exist and share one serial number.
    EXPECT_EQ(replacement->getSerialNumber(), old->getSerialNumber());
    replacement->replace(old);

    EXPECT_EQ(user->getPosable(), replacement);
    ASSERT_EQ(user->replaced.size(), 1u);
    EXPECT_EQ(user->replaced[0].second, replacement);
    EXPECT_EQ(getRootAddress()->findItem(".Posable.Object.crab"), replacement);
    EXPECT_EQ(replacement->getPosition(0x803f00), kyrx::Point<double>(1, 2, 3));
    EXPECT_EQ(replacement->getPosition(0x403f00), kyrx::Point<double>(4, 5, 6));
    EXPECT_DOUBLE_EQ(replacement->getScale(0x80003f), 7);
    EXPECT_DOUBLE_EQ(replacement->getMinimumPixelsPerMeter(), 3);
    // The coupling holds the new pose in the old one's place, not both.
    EXPECT_EQ(coupling->poses, std::vector<PosableStateBase*>{static_cast<PosableStateBase*>(replacement)});
    EXPECT_TRUE(user->changes.empty());

    replacement->setPosition(0, 0, 0, 0x800300);
    EXPECT_EQ(user->changes.size(), 1u);
    EXPECT_EQ(coupling->delivered.back().first, replacement);
    // Takes the replacement with it, as a user deletes the pose it holds.
    delete user;
    // The deleted pose was let go of by every coupling that managed it.
    EXPECT_TRUE(coupling->poses.empty());
    delete coupling;
}

TEST(PosableStateUser, AttributesAndTellWords)
{
    RecordingUser user;
    EXPECT_EQ(user.getAddress(), nullptr);
    // The name "a" appears twice on purpose: a lookup gives the first index, while the list of
    // names shows both.
    static const char* const names[] = {"a", "b", "a"};
    user.setNames(names, 3);
    EXPECT_EQ(user.getAttributeIndex("a"), 0);
    EXPECT_EQ(user.getAttributeIndex("zz"), -1);
    EXPECT_EQ(user.getAttributeName(-1), "");
    EXPECT_EQ(user.getAttributeName(3), "");
    EXPECT_EQ(user.getAttributeName(1), "b");

    TwoClassPose pose(&user, "withAttributes");
    // The user has no address of its own and answers with that of its pose, so before this call it
    // had none.
    user.setPosable(&pose);
    EXPECT_EQ(user.getAddress(), pose.getAddress());
    EXPECT_EQ(pose.getNumAttributes(), 3);
    EXPECT_EQ(pose.getAttributeName(1), "b");
    TwoClassPose lonely;
    EXPECT_EQ(lonely.getNumAttributes(), 0);
    EXPECT_EQ(lonely.getAttributeIndex("a"), -1);

    Tcl_Interp* interp = Tcl_CreateInterp();
    const char* words[] = {"listAttributes"};
    EXPECT_EQ(pose.perform(1, words, interp), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "a\nb\na");
    Tcl_ResetResult(interp);
    const char* listWords[] = {"list"};
    EXPECT_EQ(pose.perform(1, listWords, interp), TCL_OK);
    // rfind with position 0 matches only at the start, so words added at the end of the list do
    // not upset the test.
    EXPECT_EQ(std::string(Tcl_GetStringResult(interp)).rfind("continuousChange objectType attribute listAttributes ", 0), 0u);
    Tcl_DeleteInterp(interp);
    // The user deletes the pose it holds, and this one lives on the stack, so the user lets go of
    // it here.
    user.setPosable(nullptr);
}

} // namespace
