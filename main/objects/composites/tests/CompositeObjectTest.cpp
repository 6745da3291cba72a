// Composite objects through their C++ and Tcl interfaces: the operand list,
// the relationship queries, keyword files, the averaging overview's box,
// the boundary's crossings and the proximity highlighter's alarm, and what
// happens when operands are deleted under them.
#include "testsupport/ObjectTestSupport.h"
#include "testsupport/ReportCatcher.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "objects/composites/AveragingOverview.h"
#include "objects/composites/Boundary.h"
#include "objects/composites/ProximityHighlighter.h"

#include <tcl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = kyrx::Point<double>;

// Writes down the named events that reach the high-level mediator, with
// their two pose values.
class EventLog : public Interactor {
public:
    // The log registers itself here and its destructor takes it out again, so the mediator holds
    // no pointer to it past its lifetime. Tests declare it before the composites, which are
    // therefore destroyed first.
    EventLog() : Interactor(0) { highLevelEventMediator->PushInteractor(this, -1); }
    ~EventLog() override { highLevelEventMediator->RemoveInteractor(this, -1); }
    int HandleInput(unsigned code, InputInfo* info) override
    {
        // Only codes with bit 0x8000 set are kept. The two pose pointers are stored raw and serve
        // for comparing, since an event may outlive the pose it names.
        if (code & 0x8000) events.push_back({code, info->value1.pointer, info->value2.pointer});
        return 0;
    }
    struct Event {
        unsigned code;
        void* first;
        void* second;
    };
    // The outer loop runs over the events, so the answer is in the order of firing, whatever the
    // order of the codes asked for. A code asked for twice would be listed twice for each event.
    std::vector<unsigned> codes(const std::vector<unsigned>& of) const
    {
        std::vector<unsigned> picked;
        for (const Event& e : events)
            for (unsigned c : of)
                if (e.code == c) picked.push_back(c);
        return picked;
    }
    std::vector<Event> events;
};

class Composite : public ObjectFixture {
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        // The probe and the interpreter pointer are static and shared across the tests of the
        // process, so the old probe is kept and TearDown puts it back.
        probe = RelationshipManager::contextProbe;
        RelationshipManager::contextProbe = [] { return true; };
        kyCommandInterface::interp = interp;
    }
    void TearDown() override
    {
        kyCommandInterface::interp = nullptr;
        RelationshipManager::contextProbe = probe;
        ObjectFixture::TearDown();
    }
    Marker* marker(const std::string& name, double x, double y, double z)
    {
        markers.emplace_back(new Marker);
        Marker* m = markers.back().get();
        m->SetLabel(name);
        m->SetPosition(x, y, z);
        return m;
    }
    PosableStateBase* pose(Marker* m) { return m->getPosable(); }
    // words[0] is the command word itself, so argc counts it. Clearing the result first makes
    // result() show what this command alone left, even when it sets nothing.
    int tell(Object& o, std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        return o.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }
    static Point at(Object& o) { return o.getPosable()->getPosition(0x803f00); }

    bool (*probe)();
    // These live until the fixture is destroyed, after the locals of the test body are gone. A
    // composite on the stack of a test is therefore destroyed before its operands; a test of
    // operand deletion has to erase or own the marker itself.
    std::vector<std::unique_ptr<Marker>> markers;
};

TEST_F(Composite, OperandListGrowsByTenAndAnswersTheQueries)
{
    AveragingOverview* o = new AveragingOverview(this);
    EXPECT_EQ(o->getCreator(), this);
    EXPECT_EQ(o->getDeleteThreshold(), 2);
    EXPECT_EQ(o->manage(o->getPosable()), 0) << "its own pose is refused";
    // The count includes the composite's own pose: an empty list answers 1, and two operands
    // answer 3.
    EXPECT_EQ(o->numManaging(), 1);
    std::vector<Marker*> ms;
    for (int i = 0; i < 11; ++i) {
        ms.push_back(marker("m" + std::to_string(i), i, 0, 0));
        EXPECT_EQ(o->manage(pose(ms.back())), i + 1);
        // The first manage makes room for 10; the eleventh, at i = 10, finds them used up and
        // takes the capacity to 20.
        EXPECT_EQ(o->getOperandCapacity(), i < 10 ? 10 : 20);
    }
    for (int i = 0; i < 11; ++i) EXPECT_EQ(o->getOperand(i), pose(ms[i])) << "order kept";
    // Owners are numbered from 1 here, unlike getOperand: 11 is the operand at index 10, 0 and 12
    // lie outside and give null, and -1 stands for the first. The one target is the composite's
    // own pose, at 0 or -1.
    EXPECT_EQ(o->getPoseOfOwner(-1), pose(ms[0]));
    EXPECT_EQ(o->getPoseOfOwner(0), nullptr);
    EXPECT_EQ(o->getPoseOfOwner(11), pose(ms[10]));
    EXPECT_EQ(o->getPoseOfOwner(12), nullptr);
    EXPECT_EQ(o->getPoseOfTarget(-1), o->getPosable());
    EXPECT_EQ(o->getPoseOfTarget(0), o->getPosable());
    EXPECT_EQ(o->getPoseOfTarget(1), nullptr);
    EXPECT_EQ(o->getType(0x2000000, nullptr), 0x10051500);
    EXPECT_EQ(o->getType(0x3000000, nullptr), 0x10051515);
    EXPECT_EQ(o->getType(0, nullptr), 0);

    // Relinquishing moves the last operand into the gap.
    AveragingOverview three(nullptr);
    for (int i = 0; i < 3; ++i) three.manage(pose(ms[i]));
    // m0, m1, m2 becomes m2, m1: the list stays dense but its order does not survive, so an
    // operand's index must not be kept across a relinquish.
    three.relinquish(pose(ms[0]));
    ASSERT_EQ(three.getOperandCount(), 2);
    EXPECT_EQ(three.getOperand(0), pose(ms[2]));
    EXPECT_EQ(three.getOperand(1), pose(ms[1]));
    EXPECT_EQ(three.numManaging(), 3);
    three.relinquish(three.getPosable());
    EXPECT_EQ(three.getOperandCount(), 2);
    // Replacing changes the list only.
    three.replace(pose(ms[1]), pose(ms[5]));
    EXPECT_EQ(three.getOperand(1), pose(ms[5]));
    three.relinquish(pose(ms[2]));
    three.relinquish(pose(ms[5]));
    delete o;
}

TEST_F(Composite, TclWordsEditAndListTheOperands)
{
    Marker* a = marker("a", 0, 0, 0);
    Marker* b = marker("b", 1, 0, 0);
    AveragingOverview o(nullptr);
    EXPECT_EQ(tell(o, {"listManaged"}), TCL_OK);
    EXPECT_EQ(result(), "");
    struct Case {
        std::vector<const char*> words;
        int code;
        std::string answer;
    };
    // The case table holds bare c_str() pointers, so the addresses need named strings that outlive
    // it; temporaries would leave them dangling.
    const std::string aAddress = a->getPosable()->getAddress()->getAddress();
    const std::string bAddress = b->getPosable()->getAddress()->getAddress();
    // The cases share one object and run in order, each starting from the list the previous one
    // left. A failing word must leave the list as it was: after replace with an unknown new pose,
    // b is still managed. An address can fail in two ways, by naming nothing or by naming
    // something that is not posable, as .Objects does.
    for (const Case& c : std::vector<Case>{
             {{"manage"}, TCL_ERROR, "usage: manage <newPose>"},
             {{"relinquish"}, TCL_ERROR, "usage: relinquish <oldPose>"},
             {{"replace", "x"}, TCL_ERROR, "usage: replace <oldPose> <newPose>"},
             {{"manage", "nowhere"}, TCL_ERROR, "Invalid address: nowhere"},
             {{"manage", ".Objects"}, TCL_ERROR, "Invalid posable: .Objects"},
             {{"manage", aAddress.c_str()}, TCL_OK, ""},
             {{"manage", bAddress.c_str()}, TCL_OK, ""},
             {{"numManaging"}, TCL_OK, "3"},
             {{"listManaged"}, TCL_OK, aAddress + " " + bAddress},
             {{"relinquish", aAddress.c_str()}, TCL_OK, ""},
             {{"listManaged"}, TCL_OK, bAddress},
             {{"replace", bAddress.c_str(), "nowhere"}, TCL_ERROR, "Invalid address: nowhere"},
             {{"listManaged"}, TCL_OK, bAddress},
         }) {
        EXPECT_EQ(tell(o, c.words), c.code) << c.words[0];
        EXPECT_EQ(result(), c.answer) << c.words[0];
    }
    tell(o, {"list"});
    // rfind with position 0 matches at the start alone, so this checks a prefix: a class's own
    // words come before those of its base, and the rest of the list is left open.
    EXPECT_EQ(result().rfind("manage relinquish replace numManaging listManaged hide ", 0), 0u) << result();
    Boundary boundary(nullptr);
    tell(boundary, {"list"});
    EXPECT_EQ(result().rfind("regionOf heightRatio inWhen manage ", 0), 0u) << result();
    ProximityHighlighter proximity(nullptr);
    tell(proximity, {"list"});
    EXPECT_EQ(result().rfind("threshold debug manage ", 0), 0u) << result();
}

TEST_F(Composite, KeywordFilesReadAndWriteTheOperands)
{
    Marker* a = marker("a", 0, 0, 0);
    Marker* b = marker("b", 10, 4, 2);
    const std::string aAddress = a->getPosable()->getAddress()->getAddress();
    const std::string bAddress = b->getPosable()->getAddress()->getAddress();
    {
        ReportCatcher messages;
        AveragingOverview o(nullptr);
        o.SetFilename(write("one.avov", "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nAVERAGE MEAN\nLOCAL_ORIGIN 0 0 0\n" + aAddress + "\n"));
        EXPECT_EQ(o.Load(), 0);
        EXPECT_EQ(o.getOperandCount(), 1);
        EXPECT_EQ(messages.count("Warning: missing operands"), 1) << messages.all();
        EXPECT_TRUE(o.isMeanMode());
    }
    {
        ReportCatcher messages;
        AveragingOverview o(nullptr);
        o.SetFilename(write("two.avov", "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 3\nLOCAL_ORIGIN 0 0 0\n" + aAddress + "\n.Objects.nothing\n" + bAddress + "\n"));
        EXPECT_EQ(o.Load(), 0);
        EXPECT_EQ(messages.count("Warning: could not find posable .Objects.nothing"), 1) << messages.all();
        EXPECT_EQ(messages.count("missing operands"), 1);
        EXPECT_EQ(o.listManaged(), aAddress + " " + bAddress);
        // Written back: the count, the tracked set, the mode, the object's
        // lines, the operands.
        o.setMeanMode(true);
        // N_RECORDS is written from the operands held, so the 3 that was read comes back as 2. The
        // origin is the mean of (0, 0, 0) and (10, 4, 2), which is (5, 2, 1), not the zeros of the
        // file read.
        ASSERT_EQ(o.SaveAs(dir / "saved.avov"), 0);
        const std::string text = read(dir / "saved.avov");
        EXPECT_EQ(text, "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 2\nTRACKING HPSXYZ\nAVERAGE MEAN\n"
                        "LOCAL_ORIGIN 5.000000 2.000000 1.000000\n" + aAddress + "\n" + bAddress + "\n");
        AveragingOverview back(nullptr);
        back.SetFilename(dir / "saved.avov");
        EXPECT_EQ(back.Load(), 0);
        EXPECT_TRUE(back.isMeanMode());
        EXPECT_EQ(back.getTracked(), o.getTracked());
        EXPECT_EQ(back.listManaged(), o.listManaged());
    }
    // Counts that cannot be right fail the load instead of sizing the list.
    for (const char* bad : {"-1", "1000000000", "many"}) {
        ReportCatcher messages;
        AveragingOverview o(nullptr);
        o.SetFilename(write("bad.avov", std::string("BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS ") + bad + "\nLOCAL_ORIGIN 0 0 0\n"));
        EXPECT_EQ(o.Load(), 1) << bad;
        EXPECT_EQ(o.getOperandCapacity(), 0);
        EXPECT_EQ(messages.count("N_RECORDS needs a count"), 1) << messages.all();
    }
    {
        ReportCatcher messages;
        AveragingOverview o(nullptr);
        o.SetFilename(write("twice.avov", "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 1\nN_RECORDS 1\nLOCAL_ORIGIN 0 0 0\n" + aAddress + "\n"));
        EXPECT_EQ(o.Load(), 0) << "a second count before the operands only resizes";
        EXPECT_EQ(o.getOperandCount(), 1);
    }
}

TEST_F(Composite, AveragingOverviewFollowsTheBoxOrTheMeanOfItsOperands)
{
    Marker* a = marker("a", 0, 0, 0);
    Marker* b = marker("b", 10, 4, 2);
    AveragingOverview o(nullptr);
    EXPECT_FALSE(o.isVisible()) << "hidden until shown";
    // A single operand gives a box without size, so the extent falls back to 1. The scale is four
    // times the extent: 4 here, and 20 once b makes the box 10 long in x with an extent of half
    // that.
    o.manage(pose(a));
    EXPECT_EQ(at(o), Point(0, 0, 0));
    EXPECT_FLOAT_EQ(o.getExtent(), 1) << "the lower bound";
    EXPECT_DOUBLE_EQ(o.getPosable()->getScale(0x80003f), 4);
    o.manage(pose(b));
    EXPECT_EQ(at(o), Point(5, 2, 1));
    EXPECT_FLOAT_EQ(o.getExtent(), 5);
    EXPECT_DOUBLE_EQ(o.getPosable()->getScale(0x80003f), 20);

    // The holder of the minimum x moves right: the minimum passes to b.
    a->SetPosition(20, 0, 0);
    // a was at 0 and is now at 20, while b is at 10, so the middle is 15. A stale minimum of 0
    // would put it at 10.
    EXPECT_EQ(o.getMinimumHolder(0), pose(b));
    EXPECT_EQ(o.getMaximumHolder(0), pose(a));
    EXPECT_DOUBLE_EQ(o.getMinimum(0), 10);
    EXPECT_DOUBLE_EQ(at(o)[0], 15);

    // Headings are averaged as plain numbers.
    {
        ObjectPoseState west(nullptr, "", OrientationInfo::YawPitchRoll), east(nullptr, "", OrientationInfo::YawPitchRoll);
        AveragingOverview turned(nullptr);
        turned.manage(&west);
        turned.manage(&east);
        // The headings 350 and 10 are only 20 degrees apart on the circle, yet their average is
        // (350 + 10) / 2 = 180, with no wrap at 360. The other angle gives (4 + 2) / 2 = 3.
        west.setOrientation(4, 350, 0xbf0000);
        east.setOrientation(2, 10, 0xbf0000);
        EXPECT_NEAR(turned.getPosable()->getOrientationAxis(0xbf0000)[1], 180, 1e-4);
        EXPECT_NEAR(turned.getPosable()->getOrientationAxis(0xbf0000)[0], 3, 1e-4);
        turned.relinquish(&west);
        turned.relinquish(&east);
    }

    // In mean mode the position is the mean of the operands' positions.
    o.setMeanMode(true);
    b->SetPosition(0, 4, 2);
    EXPECT_NEAR(at(o)[0], 10, 1e-5);
    EXPECT_NEAR(at(o)[1], 2, 1e-5);

    // Tracking y alone: only changes of y count, and no scale is kept.
    AveragingOverview y(nullptr);
    y.SetFilename(write("y.avov", "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 0\nTRACKING Y\nAVERAGE MEAN\nLOCAL_ORIGIN 0 0 0\n"));
    ASSERT_EQ(y.Load(), 0);
    EXPECT_EQ(y.getTracked(), 0x400);
    {
        // Saved and read back, it tracks the same and keeps its mode; no
        // letter reads back as nothing tracked.
        ASSERT_EQ(y.SaveAs(dir / "y-saved.avov"), 0);
        AveragingOverview back(nullptr);
        back.SetFilename(dir / "y-saved.avov");
        ASSERT_EQ(back.Load(), 0);
        EXPECT_EQ(back.getTracked(), 0x400) << read(dir / "y-saved.avov");
        EXPECT_TRUE(back.isMeanMode());
        AveragingOverview none(nullptr);
        none.SetFilename(write("none.avov", "BEGIN AVERAGING_OVERVIEW 1.0\nN_RECORDS 0\nTRACKING\nLOCAL_ORIGIN 0 0 0\n"));
        ASSERT_EQ(none.Load(), 0);
        ASSERT_EQ(none.SaveAs(dir / "none-saved.avov"), 0);
        EXPECT_NE(read(dir / "none-saved.avov").find("\nTRACKING\nAVERAGE MIN_MAX\n"), std::string::npos)
            << read(dir / "none-saved.avov");
    }
    y.manage(pose(a));
    const double scale = y.getPosable()->getScale(0x80003f);
    const Point before = at(y);
    // The mask makes this write x alone, so a goes to x = 40 with y and z kept. The tracked set is
    // 0x400 and the mask 0x800100 does not contain it, so the overview stays where it was.
    a->getPosable()->setPosition(40, 0, 0, 0x800100);
    EXPECT_EQ(at(y), before) << "a change of x alone is not taken in";
    // Now y alone is written, the 0 for x being ignored, and a stands at (40, 7, 0). The tracked
    // bit decides when to update, not what is taken: the mean covers x as well, which brings in
    // the 40 passed over before.
    a->getPosable()->setPosition(0, 7, 0, 0x800400);
    EXPECT_NEAR(at(y)[0], 40, 1e-5) << "a change of y moves the overview to the mean";
    EXPECT_NEAR(at(y)[1], 7, 1e-5);
    EXPECT_DOUBLE_EQ(y.getPosable()->getScale(0x80003f), scale);
    y.relinquish(pose(a));

    // Letting an operand go gives its bounds to the others.
    o.setMeanMode(false);
    o.relinquish(pose(a));
    EXPECT_EQ(o.getMaximumHolder(0), pose(b));
    EXPECT_EQ(at(o), Point(0, 4, 2));
    o.relinquish(pose(b));
}

TEST_F(Composite, BoundaryFiresOnceForEachCrossing)
{
    EventLog log;
    const unsigned in = Boundary::boundaryCrossedInInputType()->code;
    const unsigned out = Boundary::boundaryCrossedOutInputType()->code;
    Marker* a = marker("a", 0, -1, 0);
    Boundary b(nullptr);
    Marker* probeIn = marker("north", 0, 5, 0);
    Marker* onPlane = marker("east", 3, 0, 0);
    Marker* south = marker("south", 0, -5, 0);
    // A fresh boundary stands at the origin with its inside towards positive y, and a point on the
    // plane itself, such as (3, 0, 0), counts as in.
    for (auto [m, answer] : std::vector<std::pair<Marker*, const char*>>{{probeIn, "in"}, {onPlane, "in"}, {south, "out"}}) {
        const std::string address = m->getPosable()->getAddress()->getAddress();
        EXPECT_EQ(tell(b, {"regionOf", address.c_str()}), TCL_OK);
        EXPECT_EQ(result(), answer) << address;
    }
    EXPECT_EQ(tell(b, {"regionOf"}), TCL_ERROR);
    EXPECT_EQ(result(), "usage: regionOf <pose>");
    EXPECT_TRUE(log.codes({in, out}).empty()) << "asking stores nothing and fires nothing";

    b.manage(pose(a));
    // Sides are stored as 1 for outside and -1 for inside. With no earlier side to compare with,
    // the first evaluation cannot be a crossing, though a lies outside.
    EXPECT_EQ(b.getStoredSide(0), 1);
    EXPECT_TRUE(log.codes({in, out}).empty()) << "the first evaluation only stores the side";
    a->SetPosition(0, 1, 0);
    ASSERT_EQ(log.codes({in, out}), std::vector<unsigned>{in});
    EXPECT_EQ(log.events.back().first, b.getPosable());
    EXPECT_EQ(log.events.back().second, pose(a));
    a->SetPosition(0, 2, 0);
    a->SetPosition(1, 3, 0);
    EXPECT_EQ(log.codes({in, out}).size(), 1u) << "moving within one side fires nothing";
    a->SetPosition(0, -2, 0);
    EXPECT_EQ(log.codes({in, out}), (std::vector<unsigned>{in, out}));

    // Turning the boundary round re-evaluates every operand.
    b.manage(pose(probeIn));
    b.manage(pose(onPlane));
    log.events.clear();
    // a at y = -2 and north at y = 5 change sides, while east at y = 0 is on the plane either way.
    // The codes come in operand order, a before north, which is why in precedes out.
    b.getPosable()->setOrientation(0, 180, 0xbf0000);
    EXPECT_EQ(log.codes({in, out}), (std::vector<unsigned>{in, out})) << "a goes in, north out, east stays on the plane";

    // More operands grow the sides by five and keep the known ones.
    b.manage(pose(south));
    // South is the fourth operand and fits in the first 5 places; the sixth operand forces the
    // growth to 10. Known sides must survive it, or the next move would look like a first
    // evaluation and its crossing would go unreported.
    EXPECT_EQ(b.getSidesCapacity(), 5);
    const std::vector<int> known = {b.getStoredSide(0), b.getStoredSide(1), b.getStoredSide(2), b.getStoredSide(3)};
    b.manage(pose(marker("x", 0, 9, 0)));
    b.manage(pose(marker("y", 0, 9, 0)));
    EXPECT_EQ(b.getSidesCapacity(), 10);
    EXPECT_EQ((std::vector<int>{b.getStoredSide(0), b.getStoredSide(1), b.getStoredSide(2), b.getStoredSide(3)}), known);
    for (int i = 0; i < 6; ++i) EXPECT_NE(b.getStoredSide(i), 0);
}

TEST_F(Composite, BoundaryWordsAndASurfaceThatBoundsTheInside)
{
    Boundary b(nullptr);
    struct Case {
        std::vector<const char*> words;
        int code;
        std::string answer;
    };
    // ground has to be the first marker made, since its deletion further down erases
    // markers.begin().
    Marker* ground = marker("ground", 0, 0, 0);
    ground->height = -10;
    const std::string groundAddress = ground->getPosable()->getAddress()->getAddress();
    // The order matters: inWhen above still answers an empty string because no surface is set yet,
    // and the last case sets ground, which the evaluations below depend on.
    for (const Case& c : std::vector<Case>{
             {{"heightRatio"}, TCL_OK, "0.000000"},
             {{"heightRatio", "0.25"}, TCL_OK, "0.250000"},
             {{"inWhen"}, TCL_ERROR, "usage: inWhen [not] above [<object>]"},
             {{"inWhen", "not"}, TCL_ERROR, "usage: inWhen [not] above [<object>]"},
             {{"inWhen", "not", "below"}, TCL_ERROR, "usage: inWhen [not] above [<object>]"},
             {{"inWhen", "below"}, TCL_ERROR, "usage: inWhen [not] above [<object>]"},
             {{"inWhen", "above"}, TCL_OK, ""},
             {{"inWhen", "above", "nothing"}, TCL_ERROR, "Invalid address: nothing"},
             {{"inWhen", "above", ".Objects"}, TCL_ERROR, ".Objects is not a valid Object."},
             {{"inWhen", "above", groundAddress.c_str()}, TCL_OK, groundAddress},
         }) {
        EXPECT_EQ(tell(b, c.words), c.code) << c.words.size();
        EXPECT_EQ(result(), c.answer) << c.words.size();
    }
    // Above the surface: inside by the plane; below it: outside anyway.
    Marker* high = marker("high", 0, 5, 0);
    Marker* low = marker("low", 0, 5, -20);
    // Both markers are at y = 5, inside by the plane, so the surface decides. Its height is -10: z
    // = 0 is above it and gives -1, inside; z = -20 is below it and gives 1. With "not" in the
    // rule the two answers swap.
    EXPECT_EQ(b.evaluatePose(pose(high)), -1);
    EXPECT_EQ(b.evaluatePose(pose(low)), 1);
    EXPECT_EQ(tell(b, {"inWhen", "not", "above", groundAddress.c_str()}), TCL_OK);
    EXPECT_EQ(b.evaluatePose(pose(high)), 1);
    EXPECT_EQ(b.evaluatePose(pose(low)), -1);
    // A surface without a height there counts as not above it.
    ground->height = Object::invalidHeight;
    EXPECT_EQ(b.evaluatePose(pose(high)), -1);

    // The surface's deletion leaves no pointer behind.
    markers.erase(markers.begin());
    EXPECT_EQ(b.getSurface(), nullptr);
    EXPECT_EQ(tell(b, {"inWhen", "above"}), TCL_OK);
    EXPECT_EQ(result(), "");

    // The keyword file: scale, height ratio and angles, written back as read.
    Boundary f(nullptr);
    // The first line is given in lower case to show that reading accepts it; writing uses capitals
    // and six decimals, so the text differs while the values do not.
    f.SetFilename(write("wall.boundary", "begin boundary 1.0\nN_RECORDS 0\nSCALE 3\nHEIGHT_RATIO 0.5\nYAW 90\nPITCH 10\nROLL 0\nLOCAL_ORIGIN 1 2 0\n"));
    ASSERT_EQ(f.Load(), 0);
    EXPECT_EQ(at(f), Point(1, 2, 0));
    ASSERT_EQ(f.SaveAs(dir / "back.boundary"), 0);
    EXPECT_EQ(read(dir / "back.boundary"), "BEGIN BOUNDARY 1.0\nN_RECORDS 0\nSCALE 3.000000\nHEIGHT_RATIO 0.500000\nYAW 90.000000\nPITCH 10.000000\nROLL 0.000000\nLOCAL_ORIGIN 1.000000 2.000000 0.000000\n");
}

TEST_F(Composite, ProximityAlarmRisesAndFallsWithHysteresis)
{
    EventLog log;
    const unsigned in = ProximityHighlighter::inProximityInputType()->code;
    const unsigned close = ProximityHighlighter::inCloseProximityInputType()->code;
    const unsigned out = ProximityHighlighter::outOfProximityInputType()->code;
    const unsigned outClose = ProximityHighlighter::outOfCloseProximityInputType()->code;
    const unsigned change = ProximityHighlighter::proximityHighlightChangeInputType()->code;
    const std::vector<unsigned> all = {in, close, out, outClose, change};
    ProximityHighlighter p(nullptr);
    EXPECT_EQ(tell(p, {"threshold"}), TCL_OK);
    EXPECT_EQ(result(), "60.000000");
    Marker* a = marker("a", 0, 0, 0);
    Marker* b = marker("b", 10, 0, 0);
    Marker* c = marker("c", 100, 0, 0);
    p.manage(pose(a));
    EXPECT_TRUE(log.codes(all).empty()) << "a single operand has no pair";
    EXPECT_EQ(p.getPairFirst(), -1);
    p.manage(pose(b));
    // With the threshold at 60 the alarm rises below 60 and 30 and falls past 66 and 33. A
    // distance of 10 is under both rising limits, so one update climbs both levels and fires both
    // events, then reports the new pair.
    EXPECT_EQ(log.codes(all), (std::vector<unsigned>{in, close, change}));
    EXPECT_EQ(log.events.back().first, pose(a));
    EXPECT_EQ(log.events.back().second, pose(b));
    p.manage(pose(c));
    EXPECT_EQ(p.getPairFirst(), 0);
    EXPECT_EQ(p.getPairSecond(), 1);
    EXPECT_FLOAT_EQ(p.getMinimumDistance(), 10);
    EXPECT_EQ(at(p), Point(5, 0, 0));
    EXPECT_DOUBLE_EQ(p.getPosable()->getScale(0x80003f), 20);
    EXPECT_EQ(p.getAlarmLevel(), 2);

    log.events.clear();
    // 50 is past 33 but not past 66, so the alarm steps down one level only. The pair is still a
    // and b, and no change event is fired for it.
    b->SetPosition(50, 0, 0);
    EXPECT_EQ(p.getPairFirst(), 0) << "both rows are 50 from their nearest: the first wins";
    EXPECT_EQ(log.codes(all), std::vector<unsigned>{outClose});
    EXPECT_EQ(p.getAlarmLevel(), 1);
    // 63 is above the rising limit of 60 and would not start an alarm, but it is below the falling
    // limit of 66, so the one in progress stays.
    b->SetPosition(0, 63, 0);
    EXPECT_EQ(p.getAlarmLevel(), 1) << "between T and 1.1 T nothing changes";
    EXPECT_EQ(log.codes(all), std::vector<unsigned>{outClose});
    b->SetPosition(0, 70, 0);
    EXPECT_EQ(log.codes(all), (std::vector<unsigned>{outClose, out}));
    EXPECT_EQ(p.getAlarmLevel(), 0);

    // A move costs one row and one column of distances.
    const long before = p.getDistanceCount();
    // Three operands have three pairs, of which only a-c and b-c involve c; a full rebuild would
    // cost 3.
    c->SetPosition(200, 0, 0);
    EXPECT_EQ(p.getDistanceCount() - before, 2);

    // With debug the box is drawn at level 0 too.
    EXPECT_EQ(tell(p, {"debug", "1"}), TCL_OK);
    EXPECT_EQ(result(), "1");

    // Saved and read back with tracking off: hidden, and it does not move.
    p.trackPosition(0);
    ASSERT_EQ(p.SaveAs(dir / "near.proximity"), 0);
    const std::string text = read(dir / "near.proximity");
    EXPECT_NE(text.find("N_RECORDS 3\nTHRESHOLD 60.000000\nTRACKING OFF\n"), std::string::npos) << text;
    ProximityHighlighter back(nullptr);
    back.SetFilename(dir / "near.proximity");
    // The operands are found by the addresses in the file, so the markers must still exist here. a
    // is now an operand of both highlighters, and its move below would shift this one if tracking
    // were on.
    ASSERT_EQ(back.Load(), 0);
    EXPECT_FALSE(back.isVisible());
    EXPECT_FALSE(back.isTracking());
    const Point where = at(back);
    a->SetPosition(1, 1, 0);
    EXPECT_EQ(at(back), where);
    EXPECT_EQ(back.getOperandCount(), 3);
}

TEST_F(Composite, DeletedOperandsLeaveNothingDangling)
{
    // Held by a collection, a composite that loses its last operand is
    // swept, not deleted under the collection.
    ObjectCollection root(1, 0);
    // These objects belong to root, not to the fixture's list, because the sweep deletes them; a
    // second owner would delete them twice.
    Marker* a = new Marker;
    a->SetLabel("a");
    Marker* b = new Marker;
    b->SetLabel("b");
    b->SetPosition(5, 0, 0);
    root.AddObject(a, 0);
    root.AddObject(b, 0);
    auto* overview = new AveragingOverview(nullptr);
    auto* boundary = new Boundary(nullptr);
    auto* proximity = new ProximityHighlighter(nullptr);
    for (CompositeObject* c : std::vector<CompositeObject*>{overview, boundary, proximity}) {
        root.AddObject(c, 0);
        c->manage(a->getPosable());
        c->manage(b->getPosable());
    }
    a->Unload();
    root.RemoveObject(nullptr);
    for (CompositeObject* c : std::vector<CompositeObject*>{overview, boundary, proximity}) {
        EXPECT_EQ(c->getOperandCount(), 1);
        EXPECT_EQ(c->getOperand(0), b->getPosable());
        EXPECT_FALSE(c->IsGarbage());
    }
    EXPECT_EQ(overview->getMinimumHolder(0), b->getPosable());
    EXPECT_EQ(proximity->getPairFirst(), -1);
    b->SetPosition(6, 0, 0); // still delivered, to the operand that is left
    EXPECT_DOUBLE_EQ(overview->getMinimum(0), 6);

    b->Unload();
    root.RemoveObject(nullptr);
    EXPECT_TRUE(root.IsEmpty()) << "the composites went with the sweep";

    // Not held by anything, the manager deletes it with its last operand.
    Marker* lone = new Marker;
    auto* loose = new Boundary(nullptr);
    loose->manage(lone->getPosable());
    // The count is taken after manage so that it includes loose. Deleting lone takes away its last
    // operand and with it loose itself, so neither pointer may be used, or deleted again,
    // afterwards.
    const int before = RelationshipManager::instance()->getRelationshipCount();
    delete lone;
    EXPECT_EQ(RelationshipManager::instance()->getRelationshipCount(), before - 1);
}

} // namespace
