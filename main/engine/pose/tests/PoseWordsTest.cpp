/*
 * Tests what a pose answers when spoken to in words, what its information page shows, and how pose
 * records are combined. The word tests pass argument lists to perform with a bare Tcl interpreter
 * and check both the return code and the result text; attribute words go on to a user that stores
 * tagged values, so a test can look at the stored value as well as the answer. The page tests read
 * the generated HTML as text. The arithmetic tests call the static record functions, where a mask
 * selects single components.
 */
#include "testsupport/PoseTestSupport.h"

#include "engine/pose/ObjectPoseState.h"
#include "utilities/DottedAddress.h"
#include "utilities/SmartValue.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// A user with three attributes it keeps as tagged values.
class AttributeUser : public RecordingUser {
public:
    AttributeUser()
    {
        static const char* const names[] = {"depth", "speed", "label"};
        setNames(names, 3);
    }
    // Returns 0 when a value was found and 1 when none has been set yet, in which case value is
    // left as it came. The pose turns the 1 into an "Unable to get attribute" error.
    int getAttribute(SmartValue& value, int index) override
    {
        auto it = values.find(index);
        if (it == values.end()) return 1;
        value = it->second;
        return 0;
    }
    int setAttribute(SmartValue& value, int index) override
    {
        // Refusing an index outside 0 to 2 is what makes the write to attribute "5" fail in the
        // tests below.
        if (index < 0 || index >= 3) return 1;
        values[index] = value;
        return 0;
    }
    std::map<int, SmartValue> values;
};

class PoseWords : public ::testing::Test {
protected:
    void SetUp() override { interp = Tcl_CreateInterp(); }
    void TearDown() override { Tcl_DeleteInterp(interp); }

    // The pose's answer to the words, and its code.
    std::string tell(PosableStateBase& pose, std::vector<const char*> words, int expected = TCL_OK)
    {
        // Clears the previous answer, so a word that sets no result reads as empty and not as the
        // text of the call before.
        Tcl_ResetResult(interp);
        int code = pose.perform(static_cast<int>(words.size()), words.data(), interp);
        EXPECT_EQ(code, expected) << words[0] << ": " << Tcl_GetStringResult(interp);
        return Tcl_GetStringResult(interp);
    }

    Tcl_Interp* interp = nullptr;
};

TEST_F(PoseWords, ContinuousChangeCountsRunsAndReadsItsFlagAsAnInteger)
{
    RecordingUser user;
    TwoClassPose pose(&user);
    // The level goes 1, 2, 1, 0 over these four calls. The answer tells whether a run is on, not
    // how deep it is, so it stays "1" at level 2. The user hears only of the outermost start and
    // end, hence the two entries in runs.
    EXPECT_EQ(tell(pose, {"continuousChange", "1"}), "1");
    EXPECT_EQ(tell(pose, {"continuousChange", "1"}), "1");
    EXPECT_EQ(tell(pose, {"continuousChange", "0"}), "1");
    EXPECT_EQ(tell(pose, {"continuousChange", "abc"}), "0"); // integer value 0 ends a level
    EXPECT_EQ(tell(pose, {"continuousChange"}), "0");
    EXPECT_EQ(user.runs, (std::vector<int>{1, 0}));
}

TEST_F(PoseWords, ObjectTypeNamesTheUsersClass)
{
    AttributeUser user;
    TwoClassPose owned(&user), lonely;
    EXPECT_EQ(tell(owned, {"objectType"}), "AttributeUser");
    EXPECT_EQ(tell(lonely, {"objectType"}), "");
}

TEST_F(PoseWords, AttributesAreReadAndWrittenThroughTheUser)
{
    AttributeUser user;
    TwoClassPose pose(&user);
    EXPECT_EQ(tell(pose, {"attribute", "count"}), "3");
    EXPECT_EQ(tell(pose, {"attribute", "index", "speed"}), "1");
    EXPECT_EQ(tell(pose, {"attribute", "index", "nosuch"}), "-1");
    EXPECT_EQ(tell(pose, {"attribute", "name", "2"}), "label");
    EXPECT_EQ(tell(pose, {"attribute", "name", "99"}), "");

    struct Case {
        const char* key;
        const char* text;
        SmartMemory::IndexType type;
        const char* stored;
    };
    // A known prefix, in either case, picks the type and is removed: "S:deep water" is stored as
    // "deep water". Text with an unknown prefix, or with "i:" and no number, stays a string in
    // full. "I:-4x" keeps the number and drops the rest, and "[exit]" is stored without being run
    // as Tcl.
    const Case cases[] = {
        {"2", "i:7", SmartMemory::Integer, "7"},
        {"2", "i:", SmartMemory::String, "i:"},
        {"speed", "x:3", SmartMemory::String, "x:3"},
        {"0", "f:2.5", SmartMemory::Float, "2.500000"},
        {"0", "S:deep water", SmartMemory::String, "deep water"},
        {"label", "[exit]", SmartMemory::String, "[exit]"},
        {"1", "I:-4x", SmartMemory::Integer, "-4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tell(pose, {"attribute", "value", c.key, c.text}), "") << c.text;
        // A key that starts with a digit is taken as the index itself, while "speed" is looked up
        // by name and gives 1.
        const int index = std::isdigit(static_cast<unsigned char>(c.key[0])) ? std::atoi(c.key) : user.getAttributeIndex(c.key);
        // This must stop the test on failure, since values[index] on the next line would add an
        // empty entry for a missing index.
        ASSERT_EQ(user.values.count(index), 1u) << c.text;
        EXPECT_EQ(user.values[index].getType(), c.type) << c.text;
        EXPECT_EQ(tell(pose, {"attribute", "value", c.key}), c.stored) << c.text;
    }

    // An address cannot be given as a pointer value from a script.
    user.values.clear();
    tell(pose, {"attribute", "value", "0", "p:1234"}, TCL_ERROR);
    EXPECT_TRUE(user.values.empty());
    // An attribute given by its number is named by its name, where it has one.
    EXPECT_EQ(tell(pose, {"attribute", "value", "5", "1"}, TCL_ERROR), "Unable to set attribute \"5\".");
    EXPECT_EQ(tell(pose, {"attribute", "value", "0"}, TCL_ERROR), "Unable to get attribute \"depth\".");

    TwoClassPose lonely;
    EXPECT_EQ(tell(lonely, {"attribute", "value", "0"}, TCL_ERROR), "Unable to get attribute \"0\".");
    const std::string usage = "Incorrect usage.  Should be one of:\nattribute panel {show | hide | close}\n"
                              "attribute index <name>\nattribute name <index>\nattribute count\n"
                              "attribute value <index> [<value>]\n";
    EXPECT_EQ(tell(pose, {"attribute"}, TCL_ERROR), usage);
    EXPECT_EQ(tell(pose, {"attribute", "index"}, TCL_ERROR), usage);
    EXPECT_EQ(tell(pose, {"attribute", "bogus", "1"}, TCL_ERROR), usage);
}

TEST_F(PoseWords, TheAttributePanelGetsTheAddressAndWordAsSingleArguments)
{
    AttributeUser user;
    TwoClassPose pose(&user, "buoy [one] $x");
    getRootAddress()->addChild(PosableStateBase::posableNeighborhood());
    PosableStateBase::posableNeighborhood()->addChild(pose.getAddress());
    // Stands in for the real panel and records its two arguments as a Tcl list. The address has a
    // space, brackets and a dollar sign: pasted into a script as plain text it would be split and
    // substituted, and the list would not hold exactly the address and the word.
    Tcl_Eval(interp, "proc attributePanel {address word} { set ::panel [list $address $word]; return shown }");
    EXPECT_EQ(tell(pose, {"attribute", "panel", "show"}), "shown");
    EXPECT_STREQ(Tcl_GetVar(interp, "panel", TCL_GLOBAL_ONLY), "{.Posable.buoy [one] $x} show");
}

TEST_F(PoseWords, UnknownWordsGoToTheUserAndListNamesEveryWord)
{
    AttributeUser user;
    TwoClassPose pose(&user), lonely;
    EXPECT_EQ(tell(pose, {"listAttributes"}), "depth\nspeed\nlabel");
    // rfind with position 0 can only match at the start, so this tests a prefix. The pose's own
    // three words come first, then the user's listAttributes; without a user that word is absent.
    EXPECT_EQ(tell(pose, {"list"}).rfind("continuousChange objectType attribute listAttributes ", 0), 0u);
    EXPECT_EQ(tell(lonely, {"list"}).rfind("continuousChange objectType attribute getName", 0), 0u);
    tell(lonely, {"nosuch"}, TCL_ERROR);
}

// Every tag opened is closed in order, and no value leaves a raw < or &.
bool wellFormed(const std::string& html)
{
    // Names of the tags still open, innermost last. A closing tag must match the last one, so
    // "<b><i></b></i>" is refused.
    std::vector<std::string> open;
    // Only lower-case tag names match. Any other "<" stays in the text and fails the check at the
    // end.
    std::regex tag("<(/?)([a-z0-9]+)[^>]*>");
    const std::string voids = " br hr input ";
    for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it) {
        const std::string name = (*it)[2];
        // The spaces around the name keep "b" from being found inside "br".
        if (voids.find(" " + name + " ") != std::string::npos) continue;
        if ((*it)[1] == "") {
            open.push_back(name);
        } else {
            if (open.empty() || open.back() != name) return false;
            open.pop_back();
        }
    }
    // With the tags removed, an ampersand may remain only as part of one of the four entities
    // listed.
    const std::string text = std::regex_replace(html, tag, "");
    return open.empty() && text.find('<') == std::string::npos && text.find('>') == std::string::npos &&
        std::regex_replace(text, std::regex("&(amp|lt|gt|quot);"), "").find('&') == std::string::npos;
}

TEST(PoseInformationPage, ShowsPlaceAnglesAndScaleAndEscapesTheAddress)
{
    ObjectPoseState pose(nullptr, "a<b & \"c\"", OrientationInfo::YawPitchRoll);
    PosableStateBase::posableNeighborhood()->addChild(pose.getAddress());
    pose.setPosition(1, 2, 3, PoseMask::CurrentPosition);
    OrientationInfo o;
    // The axis holds pitch, heading and roll in that order, whereas the page prints yaw first: 90,
    // 10, 0.
    o.axis = kyrx::Point<double>(10, 90, 0);
    pose.setOrientation(o, PoseMask::CurrentOrientation);
    pose.setScale(0.5, PoseMask::CurrentScale);
    std::stringstream page;
    pose.getHtmlInfo(page, 2);
    const std::string html = page.str();
    EXPECT_NE(html.find("<h2>PosableStateBase:</h2><h3>Posable State</h3>"), std::string::npos) << html;
    EXPECT_NE(html.find("Position: 1, 2, 3<br>\n"), std::string::npos) << html;
    EXPECT_NE(html.find("Yaw, pitch, roll: 90, 10, 0<br>\n"), std::string::npos) << html;
    EXPECT_NE(html.find("Scale: 1:2<br>"), std::string::npos) << html;
    EXPECT_NE(html.find("a&lt;b &amp; &quot;c&quot;"), std::string::npos) << html;
    EXPECT_TRUE(wellFormed(html)) << html;

    // A scale of 0 cannot be written as a ratio of the form 1:n, so the page leaves the line out.
    pose.setScale(0, PoseMask::CurrentScale);
    std::stringstream again;
    pose.getHtmlInfo(again, 1);
    EXPECT_EQ(again.str().find("Scale"), std::string::npos);
}

PosableStateInfo record(double x, double y, double z, double pitch, double heading, double roll, double scale)
{
    PosableStateInfo info;
    info.position = kyrx::Point<double>(x, y, z);
    info.orientation.axis = kyrx::Point<double>(pitch, heading, roll);
    info.scale = scale;
    return info;
}

TEST(PoseArithmetic, RecordsAddSubtractAndScaleComponentByComponent)
{
    PosableStateInfo a = record(1, 2, 3, 10, 20, 30, 2);
    const PosableStateInfo b = record(10, 20, 30, 1, 2, 3, 3);
    // Scale is a factor, so adding multiplies and subtracting divides: 2 * 3 = 6, then 6 / 3 = 2,
    // then 2 / 3. The mask 0x3f leaves position alone.
    PosableStateBase::incrementPoseInfo(a, b, 0x3f);
    EXPECT_DOUBLE_EQ(a.scale, 6);
    EXPECT_EQ(a.position, kyrx::Point<double>(1, 2, 3));
    PosableStateBase::decrementPoseInfo(a, b, 0x3f);
    PosableStateBase::decrementPoseInfo(a, b, 0x3f);
    EXPECT_DOUBLE_EQ(a.scale, 2.0 / 3.0);

    PosableStateInfo c = record(1, 2, 3, 10, 20, 30, 1);
    // Each component has two bits of its own. 0x300 and 0x3000 select x and z, giving 1 + 10 = 11
    // and 3 + 30 = 33 while y stays 2; 0xc0000 selects the heading, 20 + 2 = 22.
    PosableStateBase::incrementPoseInfo(c, b, 0x800300 | 0x3000 | 0xc0000);
    EXPECT_EQ(c.position, kyrx::Point<double>(11, 2, 33));
    EXPECT_EQ(c.orientation.axis, kyrx::Point<double>(10, 22, 30));
    // Step from start to end, then back to the end from the start.
    const PosableStateInfo start = record(0, 0, 0, 0, 0, 0, 1), end = record(4, -2, 1, 5, 90, -3, 4);
    PosableStateInfo step = end;
    // No class bit is needed here, unlike with a pose's setters, since a record holds just one set
    // of values.
    PosableStateBase::decrementPoseInfo(step, start, 0x3f3f3f);
    PosableStateInfo again = start;
    PosableStateBase::incrementPoseInfo(again, step, 0x3f3f3f);
    EXPECT_EQ(again.position, end.position);
    EXPECT_EQ(again.orientation.axis, end.orientation.axis);
    EXPECT_DOUBLE_EQ(again.scale, end.scale);

    // Angles of orientations of different types are left alone.
    PosableStateInfo turned = record(0, 0, 0, 1, 1, 1, 1);
    PosableStateInfo quaternion = record(0, 0, 0, 5, 5, 5, 1);
    quaternion.orientation.type = OrientationInfo::PseudoQuaternion;
    PosableStateBase::incrementPoseInfo(turned, quaternion, 0x3f0000);
    EXPECT_EQ(turned.orientation.axis, kyrx::Point<double>(1, 1, 1));

    PosableStateInfo half = record(2, 4, 6, 10, 20, 30, 3);
    PosableStateBase::multiplyPoseInfo(half, 0.5f, 0x3f);
    EXPECT_DOUBLE_EQ(half.scale, 1.5);
    EXPECT_EQ(half.position, kyrx::Point<double>(2, 4, 6));
    PosableStateBase::multiplyPoseInfo(half, 0.5f, 0x30000 | 0x300);
    EXPECT_EQ(half.position, kyrx::Point<double>(1, 4, 6));
    EXPECT_EQ(half.orientation.axis, kyrx::Point<double>(5, 20, 30));
}

TEST(PoseArithmetic, DirectionsBecomeHeadingAndPitch)
{
    struct Case {
        double x, y, z, heading, pitch;
    };
    for (const Case& c : {Case{1, 0, 0, 90, 0}, Case{0, 1, 1, 0, -45}, Case{0, 0, 1, 0, -90}, Case{-1, 0, 0, -90, 0}}) {
        // The output starts with values that no case produces, to show what is replaced: the three
        // angles and the type are, while magnitude, position and scale must survive. Heading
        // counts from +y towards +x, and an upward direction has negative pitch.
        PosableStateInfo out = record(7, 7, 7, 3, 3, 3, 9), in = record(c.x, c.y, c.z, 0, 0, 0, 1);
        out.orientation.type = OrientationInfo::PseudoQuaternion;
        out.orientation.magnitude = 12;
        PosableStateBase::vectorToAnglePoseInfo(out, in);
        EXPECT_NEAR(out.orientation.axis[1], c.heading, 1e-5);
        EXPECT_NEAR(out.orientation.axis[0], c.pitch, 1e-5);
        EXPECT_EQ(out.orientation.axis[2], 0);
        EXPECT_EQ(out.orientation.type, OrientationInfo::YawPitchRoll);
        EXPECT_EQ(out.orientation.magnitude, 12);
        EXPECT_EQ(out.position, kyrx::Point<double>(7, 7, 7));
        EXPECT_EQ(out.scale, 9);
    }

    ObjectPoseState pose(nullptr, "", OrientationInfo::YawPitchRoll);
    pose.setPosition(1, 1, 1, PoseMask::CurrentPosition);
    OrientationInfo o;
    double distance = 0;
    pose.approachToPosition(o, distance, kyrx::Point<double>(4, 1, 5));
    // From 1, 1, 1 to 4, 1, 5 the difference is 3, 0, 4, whose length is 5.
    EXPECT_DOUBLE_EQ(distance, 5);
    EXPECT_DOUBLE_EQ(o.axis[1], 90);
    EXPECT_NEAR(o.axis[0], -std::atan2(4.0, 5.0) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(o.axis[0], -38.66, 0.01);
    pose.approachFromPosition(o, distance, kyrx::Point<double>(4, 1, 5));
    EXPECT_DOUBLE_EQ(o.axis[1], -90);
    EXPECT_NEAR(o.axis[0], 38.66, 0.01);
    // An invalid target must leave both outputs as the caller set them, so they are filled with
    // recognisable values first.
    OrientationInfo untouched;
    untouched.axis = kyrx::Point<double>(1, 2, 3);
    distance = 42;
    pose.approachToPosition(untouched, distance, kyrx::Point<double>::Invalid());
    EXPECT_EQ(untouched.axis, kyrx::Point<double>(1, 2, 3));
    EXPECT_EQ(distance, 42);
}

} // namespace
