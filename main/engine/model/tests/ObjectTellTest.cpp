/*
 * Sends command words to a marker through perform and checks the return code, the text left in the
 * interpreter and the state of the object afterwards. Most checks pair tell, which clears the
 * result and runs the words, with result, which must be read before the next command replaces it.
 * The tests also follow the effects further out: to change events, the history behind the path
 * words, the parent's bounding box, the scene's spatial reference and the scene clock. Several
 * tests send a series of words to one object, so the order of their steps matters.
 */
#include "testsupport/ObjectTestSupport.h"

#include "engine/clock/SceneClock.h"
#include "engine/model/ObjectHistory.h"
#include "engine/pose/PosableStateBase.h"

#include <tcl.h>

#include <string>
#include <vector>

namespace {

class ObjectTell : public ObjectFixture {
protected:
    int tell(Object& o, std::vector<const char*> words)
    {
        Tcl_ResetResult(interp);
        return o.perform(static_cast<int>(words.size()), words.data(), interp);
    }
    std::string result() { return Tcl_GetStringResult(interp); }
    // Reads the current position only, so a timed sample shows up here after an idle has reached
    // its time, not when the word is sent.
    kyrx::Point<double> where(Object& o) { return o.getPosable()->getPosition(PoseMask::CurrentPosition); }
};

TEST_F(ObjectTell, PositionWordsCheckTheirCountsAndReadLeadingNumbers)
{
    Marker m;
    m.SetLabel("m");
    EXPECT_EQ(tell(m, {"setPosition", "1", "2"}), TCL_ERROR);
    EXPECT_EQ(result(), "Usage: setPosition x y z");
    EXPECT_EQ(where(m)[0], 0.0) << "a refused call leaves the object where it was";
    // Text after a number is dropped and text without one counts as zero, so "2m" gives 2 and
    // "abc" gives 0, and the call still succeeds. Only the number of words is refused.
    EXPECT_EQ(tell(m, {"setPosition", "1.5", "2m", "abc"}), TCL_OK);
    EXPECT_EQ(where(m)[0], 1.5);
    EXPECT_EQ(where(m)[1], 2.0);
    EXPECT_EQ(where(m)[2], 0.0);

    EXPECT_EQ(tell(m, {"setPositionTime", "1", "2", "3"}), TCL_ERROR);
    EXPECT_EQ(result(), "Usage: setPositionTime x y z t");
    EXPECT_EQ(tell(m, {"setPositionTime", "4", "5", "6", "100"}), TCL_OK);
    // The qualified call runs Object's own Idle, even where a derived class overrides it.
    m.Object::Idle(100);
    EXPECT_EQ(where(m)[2], 6.0) << "a timed sample moves the object at the idle that reaches its time";

    EXPECT_EQ(tell(m, {"setPositionOrientationTime", "1", "2", "3", "90", "10"}), TCL_ERROR);
    EXPECT_EQ(result(), "Usage: setPositionOrientationTime x y z heading pitch roll time");
    // The words give heading before pitch, but the axes are stored the other way round: 90 ends up
    // in axis[1] and 10 in axis[0].
    EXPECT_EQ(tell(m, {"setPositionOrientationTime", "7", "8", "9", "90", "10", "5", "0"}), TCL_OK);
    m.Object::Idle(0);
    EXPECT_EQ(where(m)[0], 7.0);
    OrientationInfo* o = m.getPosable()->getOrientation(PoseMask::CurrentOrientation);
    if (o) {
        EXPECT_EQ(o->axis[0], 10.0) << "pitch";
        EXPECT_EQ(o->axis[1], 90.0) << "heading";
    }
}

TEST_F(ObjectTell, FlagWordsAnswerTheirValues)
{
    Marker m;
    struct Case {
        std::vector<const char*> words;
        std::string answer;
    };
    // The cases run in order on one marker, so each sees what the earlier ones set. A word without
    // a value asks for the current one. The last wireframe case, " yes", reads as off, which is
    // why wireframe is 0 after the loop. The hud answers end in a newline and the others do not.
    const Case cases[] = {
        {{"wireframe"}, "0"},
        {{"wireframe", "yes"}, "1"},
        {{"wireframe", " yes"}, "0"}, // no trimming
        {{"hud"}, "0\n"},
        {{"hud", "on"}, "1\n"},
        {{"clutMode", "3xyz"}, "3"},
        {{"clutMode", "word"}, "0"},
        {{"transparencyLevel", "2"}, "2"},
        {{"minimumPixelsPerMeter", "0.5"}, "0.500000"},
        {{"respondToPress2", "5"}, "5"},
        {{"respondToPress", "0"}, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tell(m, c.words), TCL_OK) << c.words[0];
        EXPECT_EQ(result(), c.answer) << c.words[0] << (c.words.size() > 1 ? c.words[1] : "");
    }
    EXPECT_TRUE(m.asWireframe() == 0);
    EXPECT_EQ(m.getTransparencyLevel(), 2);
}

TEST_F(ObjectTell, PickResponsesFollowTheFlags)
{
    Marker m; // made with the mask 0x201
    EXPECT_EQ(m.getPickMask(), 0x201);
    EXPECT_EQ(tell(m, {"respondToClick", "1"}), TCL_OK);
    EXPECT_EQ(result(), "") << "the same value changes nothing and answers nothing";
    // Clears bit 0 of the mask. A real change answers with the new value, unlike the repeated 1
    // above.
    EXPECT_EQ(tell(m, {"respondToClick", "0"}), TCL_OK);
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(m.getPickMask() & 1, 0);

    tell(m, {"respondToPress1", "1"});
    EXPECT_EQ(result(), "1");
    EXPECT_EQ(m.getPickMask() & 3, 2) << "presses, not clicks";
    // Turning presses off brings clicks back, although they were switched off earlier: the two low
    // bits have gone from 1 to 0, then to 2, and now to 1.
    tell(m, {"respondToPress", "0"});
    EXPECT_EQ(m.getPickMask() & 3, 1);

    tell(m, {"respondToPress2", "1"});
    EXPECT_EQ(m.getPickMask() & 32, 32);
    // Any number is accepted, but 5 clears bit 5 (value 32) that the 1 before it had set.
    tell(m, {"respondToPress2", "5"});
    EXPECT_EQ(m.getPickMask() & 32, 0) << "only exactly 1 locks the view";

    m.SetLabel("pressy");
    EXPECT_EQ(tell(m, {"respondToPress3", "1"}), TCL_ERROR);
    EXPECT_EQ(result().find("Unrecognized command sent to "), 0u) << result();
}

TEST_F(ObjectTell, SelectionVisibilityAndDeletion)
{
    Marker m;
    EventRecorder changes(globalInputMediator);
    EXPECT_EQ(tell(m, {"select", "1"}), TCL_OK);
    EXPECT_EQ(result(), "1") << "select forces even a non-editable object";
    EXPECT_EQ(Object::getSelectedObject(), &m);
    tell(m, {"select", "0"});
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(Object::getSelectedObject(), nullptr);

    // Editing and selection go together here: 1 makes the object editable and selects it, 0 undoes
    // both.
    tell(m, {"edit", "1"});
    EXPECT_TRUE(m.isEditable());
    EXPECT_EQ(Object::getSelectedObject(), &m);
    tell(m, {"edit", "0"});
    EXPECT_FALSE(m.isEditable());
    EXPECT_EQ(Object::getSelectedObject(), nullptr);

    // Counted just before the two words, so events from the selecting and editing above do not
    // help the check pass. More than two events are allowed.
    int before = changes.count(Scene3D::objectChangedEvent());
    tell(m, {"hide"});
    EXPECT_FALSE(m.isVisible());
    tell(m, {"show"});
    EXPECT_TRUE(m.isVisible());
    EXPECT_GE(changes.count(Scene3D::objectChangedEvent()), before + 2);

    EXPECT_EQ(tell(m, {"projection", "UTM"}), TCL_OK);
    EXPECT_EQ(tell(m, {"projection", "Geographic"}), TCL_OK);
    EXPECT_EQ(tell(m, {"save", "anything", "at", "all"}), TCL_ERROR) << "a save that does not happen says so";
    EXPECT_EQ(result(), "save: Saves by the object's own word (use ky saveobject) are not available.");

    // The word marks the object as garbage instead of freeing it at once, which is what lets it be
    // sent to a marker on the stack.
    EXPECT_EQ(tell(m, {"delete"}), TCL_OK);
    EXPECT_TRUE(m.IsGarbage());
    m.keep();
}

TEST_F(ObjectTell, UsageAndUnrecognisedForms)
{
    Marker m;
    m.SetLabel("forms");
    const std::string renderUsage = "Usage: renderWindows {all | only <window>}";
    // Three ways to miss the form: no argument, "only" without a window, and an unknown mode
    // followed by a name.
    for (std::vector<const char*> words : {std::vector<const char*>{"renderWindows"}, {"renderWindows", "only"}, {"renderWindows", "some", "x"}}) {
        EXPECT_EQ(tell(m, words), TCL_ERROR);
        EXPECT_EQ(result(), renderUsage);
    }
    EXPECT_EQ(tell(m, {"renderWindows", "all"}), TCL_OK);
    EXPECT_EQ(tell(m, {"renderWindows", "only", "noSuchWindow"}), TCL_ERROR);

    EXPECT_EQ(tell(m, {"setTexture"}), TCL_ERROR);
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The object's label appears in the name the message gives.
    EXPECT_EQ(result().rfind("Unrecognized command sent to .Objects.forms: setTexture", 0), 0u) << result();
    EXPECT_EQ(tell(m, {"select"}), TCL_ERROR) << "select takes exactly one argument";

    EXPECT_EQ(tell(m, {"path", "list"}), TCL_ERROR);
    EXPECT_EQ(result(), "This object doesn't have a path.");

    // list is called directly and not through tell, so the result has to be cleared by hand.
    Tcl_ResetResult(interp);
    m.list(interp);
    const std::string listed = result();
    EXPECT_EQ(listed.rfind("hide show info reload delete wireframe edit clutMode transparencyLevel respondToPress "
                           "respondToPress2 respondToClick renderWindows goto select listAttributes ",
                           0),
              0u)
        << listed;
    // Two spaces in a row would mean an empty word or a doubled separator in the list.
    EXPECT_EQ(listed.find("  "), std::string::npos);
    EXPECT_NE(listed.find("getName list"), std::string::npos);
}

TEST_F(ObjectTell, PathWordsGoToTheHistory)
{
    ObjectCollection group(1, 0);
    group.SetLabel("group");
    Marker m;
    m.setParent(&group);
    // The timed sample gives the marker a history; without one the path words are refused with a
    // message, as the test above shows.
    ASSERT_EQ(tell(m, {"setPositionTime", "1", "2", "3", "100"}), TCL_OK);
    ASSERT_NE(m.getHistory(), nullptr);
    EventRecorder changes(globalInputMediator);

    struct Case {
        std::vector<const char*> words;
        std::string answer;
        bool changes;
    };
    // Order matters, since queries answer what earlier cases set. A wrong number of values is
    // treated as a query: "off extra" still answers 1, and three colour values leave the four set
    // before. Text that is not a number does set a value, so "end x" replaces 12 with 0 and counts
    // as a change.
    const Case cases[] = {
        {{"path", "visible"}, "0", false},
        {{"path", "visible", "on"}, "1", true},
        {{"path", "visible", "off", "extra"}, "1", false},
        {{"path", "start"}, "0", false},
        {{"path", "start", "-30.5"}, "-30.5", true},
        {{"path", "end", "12abc"}, "12", true},
        {{"path", "end", "x"}, "0", true},
        {{"path", "timeOffset", "100"}, "100", true},
        {{"path", "color"}, "1, 1, 1, 1", false},
        {{"path", "color", "0.5", "0.25", "0", "0.75"}, "0.5, 0.25, 0, 0.75", true},
        {{"path", "color", "0", "0", "0"}, "0.5, 0.25, 0, 0.75", false},
        {{"path", "highlightColor", "1", "0", "0.125", "1"}, "1, 0, 0.125, 1", true},
    };
    for (const Case& c : cases) {
        // The box is brought up to date before the count is taken, so the difference below covers
        // only events raised by the word itself.
        group.GetBoundingBox();
        int before = changes.count(Scene3D::objectChangedEvent());
        EXPECT_EQ(tell(m, c.words), TCL_OK) << c.words[1];
        EXPECT_EQ(result(), c.answer) << c.words[1] << " with " << c.words.size() - 2 << " values";
        EXPECT_EQ(changes.count(Scene3D::objectChangedEvent()) - before, c.changes ? 1 : 0) << c.words[1];
    }

    ObjectHistory* h = m.getHistory();
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->getStartShow(), -30.5);
    EXPECT_EQ(h->getEndShow(), 0.0);
    EXPECT_EQ(h->getTimeOffset(), 100.0);
    EXPECT_FLOAT_EQ(h->getColor()[3], 0.75f);
    EXPECT_FLOAT_EQ(h->getHighlightColor()[2], 0.125f);

    group.GetBoundingBox();
    tell(m, {"path", "timeOffset", "5"});
    EXPECT_TRUE(group.isBBoxStale()) << "a new time offset moves the object: the group's box must be recomputed";
    group.GetBoundingBox();
    // The start only limits what is shown of the path, so the box computed just before stays
    // valid.
    tell(m, {"path", "start", "1"});
    EXPECT_FALSE(group.isBBoxStale());

    for (std::vector<const char*> words :
         {std::vector<const char*>{"path"}, {"path", "list"}, {"path", "startHighlight", "3"}}) {
        // Planted text shows that a refused path word empties the result. perform is called
        // directly because tell would clear the text first. TCL_STATIC suits a literal, which Tcl
        // must neither copy nor free.
        Tcl_SetResult(interp, const_cast<char*>("left over"), TCL_STATIC);
        EXPECT_EQ(m.perform(static_cast<int>(words.size()), words.data(), interp), TCL_ERROR);
        EXPECT_EQ(result(), "") << words.size();
    }
    // The parent was set by hand, without adding the marker to the group, so it is taken off by
    // hand too.
    m.setParent(nullptr);
}

TEST_F(ObjectTell, ConnectOpensAFreshFeedEachTime)
{
    Marker m;
    ASSERT_EQ(tell(m, {"connect"}), TCL_OK);
    // stoi throws if the answer does not begin with a number, which also fails the test.
    int first = std::stoi(result());
    EXPECT_GT(first, 0);
    ASSERT_EQ(tell(m, {"connect"}), TCL_OK) << "a second connect replaces the first without hanging";
    EXPECT_GT(std::stoi(result()), 0);
}

} // namespace

namespace {

TEST_F(ObjectTell, GeographicPositionsGoThroughTheScenesReference)
{
    // Records the coordinates as they arrive at the override, after any conversion, and then
    // passes them on so the marker still behaves as usual.
    struct Sampled : Marker {
        void SetPositionOrientation(double x, double y, double z, const OrientationInfo& o, double t,
                                    float above) override
        {
            sample = kyrx::Point<double>(x, y, z);
            heading = o.axis[1];
            Marker::SetPositionOrientation(x, y, z, o, t, above);
        }
        kyrx::Point<double> sample;
        double heading = 0;
    };
    Scene3D scene;
    // The conversion uses the main scene's reference, so the check means nothing if this scene is
    // not the main one.
    if (Scene3D::mainScene != &scene)
        GTEST_SKIP() << "another scene is the main one";
    Sampled m;
    tell(m, {"projection", "Geographic"});
    ASSERT_EQ(tell(m, {"setPositionOrientationTime", "-63.6", "44.6", "-5", "90", "0", "0", "0"}), TCL_OK)
        << result();
    // The first geographic position chooses the scene's UTM zone (20 north).
    EXPECT_GT(m.sample[0], 400000.0);
    // Zone 20 has its central meridian at -63, where the easting is 500000. The position is 0.6
    // degrees west of it, about 48 km at this latitude, so the easting comes to roughly 452000.
    EXPECT_LT(m.sample[0], 500000.0);
    EXPECT_GT(m.sample[1], 4900000.0);
    EXPECT_LT(m.sample[1], 5000000.0);
    // Only the horizontal coordinates are converted; height and heading come through unchanged.
    EXPECT_DOUBLE_EQ(m.sample[2], -5.0);
    EXPECT_DOUBLE_EQ(m.heading, 90.0);
}

// An object the scene clock reads its real time from leaves the clock when
// it is deleted: the clock read the freed object at the next idle.
TEST_F(ObjectTell, AnObjectThatDrivesTheClockLeavesItWhenDeleted)
{
    SceneClock clock;
    // Allocated on the heap so that it can be deleted while the clock is still alive.
    auto* driver = new Marker;
    EXPECT_EQ(tell(*driver, {"setRT"}), TCL_OK);
    EXPECT_EQ(clock.getRTsource(), static_cast<RTSource*>(driver));
    EXPECT_TRUE(clock.isRT());
    delete driver;
    EXPECT_EQ(clock.getRTsource(), nullptr);
    // An update with no source left must still run through.
    clock.updateCurrentTime(1);
}

} // namespace
