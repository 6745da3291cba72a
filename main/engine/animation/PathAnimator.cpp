/*
 * Each call of animate moves the wrapper in slot 0 to its next index, reads its pose, adds the
 * offset from slot 1, and writes position, then scale, then orientation to the resultant. The Tcl
 * words and the scene file reader only store settings, choose operands and place the wrapper's
 * index, and the next step picks up the result. Attribute names are kept beside cached indices,
 * where -1 means "look the name up again". A change of time attribute, line or wrapper raises
 * resetTimeBounds, which the next timed step consumes before it asks the wrapper for a time.
 */
#include "engine/animation/PathAnimator.h"

#include "kyrx/IsTrue.h"
#include "engine/animation/AnimatorRegistrationEntry.h"
#include "engine/event/InputInfo.h"
#include "engine/model/Object.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateWrapper.h"
#include "engine/pose/PosableWrapperSupport.h"
#include "engine/pose/TranslatableWrapper.h"
#include "engine/clock/SceneClock.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"
#include "utilities/SmartValue.h"

#include <tcl.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The height that counts as "no ground here". animate compares for exact equality, so the test
// must come before stayAboveOffset is added to the height.
constexpr float noHeight = -10000000.0f;

// Sets the whole Tcl result, replacing what was there, and hands back the code so that callers can
// return it directly. The interpreter takes its own reference to the new object, so nothing is
// freed here.
int answer(Tcl_Interp* interp, const std::string& text, int code = TCL_OK)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return code;
}

// Numbers go out with six decimals, so a speed of 0.005 is answered as 0.005000.
int answerReal(Tcl_Interp* interp, double value) { return answer(interp, formatC("%f", value)); }

// Only the low byte decides: 1 and 257 read as true, while 0 and 256 read as false.
bool flagWord(const char* word) { return (parseLong(word) & 0xff) != 0; }

const char* const timeUsage = "Invalid syntax.  Usage:\n"
                              "timeAttribute name [<attribute> | -]\n"
                              "timeAttribute offset [<startingTime> | now]\n"
                              "timeAttribute scale [<timeScale>]\n";
const char* const scaleUsage = "Invalid syntax.  Usage:\n"
                               "scaleAttribute name [<attribute> | -]\n"
                               "scaleAttribute invert [0 | 1]\n"
                               "scaleAttribute asExponent [0 | 1]\n";

} // namespace

PathAnimator::PathAnimator(PosableStateBase* pose, PosableStateBase* source) : Animator(pose, 2) { init(source); }

PathAnimator::PathAnimator(std::string name, PosableStateBase* pose, PosableStateBase* source)
    : Animator(pose, std::move(name), 2)
{
    init(source);
}

// Shared by both constructors. The order of the addOperand calls fixes the slots: slot 0, the
// path, starts empty, and the source given to the constructor becomes slot 1, the offset. The path
// arrives later, for instance through the wrapper word.
void PathAnimator::init(PosableStateBase* source)
{
    addOperand(nullptr);
    addOperand(source);
    speed = 0.1f;
    idleSpeed = 0.005f;
    negativeSpeedFactor = 1.0f;
    lastHeading = 0;
    keyboard = true;
    joystickSpeed = joystickHeading = true;
    stayAboveObject = nullptr;
    stayAbovePose = nullptr;
    stayAboveOffset = 0;
    timeOffset = 0;
    // Must not start at zero, because animate divides by it.
    timeScale = 1.0;
    headingAttributeIndex = pitchAttributeIndex = rollAttributeIndex = scaleAttributeIndex = -1;
    invertScale = scaleAsExponent = resetTimeBounds = false;
    ownWrapper = nullptr;
}

// Only the wrapper made by LoadXML is owned. It is freed here even when the wrapper word has since
// put another one in slot 0.
PathAnimator::~PathAnimator()
{
    if (ownWrapper) {
        PosableStateWrapper* w = ownWrapper;
        ownWrapper = nullptr;
        // The operand goes before the delete, so that the base class is not left holding a pointer
        // to a freed wrapper while it is torn down.
        removeOperand(w);
        delete w;
    }
}

Animator* PathAnimator::instantiate() { return new PathAnimator("", nullptr, nullptr); }

AnimatorRegistrationEntry* PathAnimator::registrationEntry()
{
    static AnimatorRegistrationEntry* entry = registerAnimator("PathAnimator", &PathAnimator::instantiate);
    return entry;
}

AnimatorRegistrationEntry* PathAnimator::getRegistrationEntry() { return registrationEntry(); }

// Gives null both for an empty slot and for an ordinary pose, since a dynamic_cast of null is
// null. Callers must test the result. It is worked out afresh on each call, so a changed operand
// takes effect at once.
PosableStateWrapper* PathAnimator::wrapper() const { return dynamic_cast<PosableStateWrapper*>(operand(0)); }

// ---------------------------------------------------------------- settings

bool PathAnimator::setTimeAttribute(PosableStateWrapper* w, std::string name)
{
    // The name is stored before any lookup. Without a wrapper that is all that happens, and
    // wrapperWord applies the name once a wrapper is given. An empty name turns indexing by
    // attribute off with -1.
    timeAttribute = name;
    if (name.empty()) {
        if (w) w->setIndexingAttribute(-1);
        return true;
    }
    if (!w) return true;
    const int number = w->getAttributeIndex(name);
    if (number < 0) return false;
    w->setIndexingAttribute(number);
    // The bounds are not recomputed here but at the next timed step, so an offset or scale set in
    // between is still taken into account.
    resetTimeBounds = true;
    return true;
}

// Common part of the heading, pitch, roll and scale setters, which pass their own name field and
// index. With no wrapper the name is kept and the index left at -1, and attributeValue resolves it
// later. False means that a wrapper was there but does not know the name.
bool PathAnimator::setAttribute(PosableStateWrapper* w, std::string name, std::string& field, int& index)
{
    field = name;
    if (name.empty() || !w) {
        index = -1;
        return true;
    }
    index = w->getAttributeIndex(name);
    return index >= 0;
}

bool PathAnimator::setHeadingAttribute(PosableStateWrapper* w, std::string name)
{
    return setAttribute(w, std::move(name), headingAttribute, headingAttributeIndex);
}

bool PathAnimator::setPitchAttribute(PosableStateWrapper* w, std::string name)
{
    return setAttribute(w, std::move(name), pitchAttribute, pitchAttributeIndex);
}

bool PathAnimator::setRollAttribute(PosableStateWrapper* w, std::string name)
{
    return setAttribute(w, std::move(name), rollAttribute, rollAttributeIndex);
}

bool PathAnimator::setScaleAttribute(PosableStateWrapper* w, std::string name)
{
    return setAttribute(w, std::move(name), scaleAttribute, scaleAttributeIndex);
}

bool PathAnimator::setTimeOffset(std::string text)
{
    // Done before the time is read, because "now" would otherwise take the time of the clock's
    // last update.
    if (SceneClock* clock = SceneClock::current()) clock->updateCurrentTime(0);
    timeOffset = text == "now" ? SceneClock::getKYTime() : parseDouble(text.c_str());
    return true;
}

void PathAnimator::setStayAbove(Object* object, PosableStateBase* objectPose, float offset)
{
    stayAboveObject = object;
    // The pose is kept only together with an object, so passing a null object clears both and
    // animate skips the height test.
    stayAbovePose = object ? objectPose : nullptr;
    stayAboveOffset = offset;
}

// Appends to the interpreter's result instead of replacing it, so the caller clears the result
// first. Without a wrapper the list of suggestions is simply empty.
int PathAnimator::reportAttributeError(Tcl_Interp* interp, PosableStateWrapper* w, std::string name)
{
    std::string text = "Unable to find attribute " + name + ".  Did you mean one of these?\n";
    for (int i = 0; w && i < w->getNumAttributes(); ++i) text += "\t" + w->getAttributeName(i) + "\n";
    Tcl_AppendResult(interp, text.c_str(), (char*)nullptr);
    return TCL_ERROR;
}

// ---------------------------------------------------------------- stepping

int PathAnimator::HandleInput(unsigned code, InputInfo* info)
{
    // A key that speedKey accepts ends here, and the base class does not see it. With the keyboard
    // setting off, keys go straight on to the base class.
    if (keyboard && speedKey(code, info, speed)) return 1;
    // When the pose given to setStayAbove is deleted, the object is dropped too, so that animate
    // does not go on asking it for heights. The event still travels on to the base class.
    if (code == PosableStateBase::PosableDeletedEvent() && info && stayAbovePose &&
        dynamic_cast<PosableStateBase*>(info->value1.address) == stayAbovePose)
        setStayAbove(nullptr, nullptr, 0);
    return Animator::HandleInput(code, info);
}

// Looks the name up only while the index is negative, then reuses the cached number on later
// steps. When it returns false, value is untouched and the caller falls back on the pose or the
// motion.
bool PathAnimator::attributeValue(PosableStateWrapper* w, const std::string& name, int& index, float& value)
{
    if (!w || name.empty()) return false;
    if (index < 0) index = w->getAttributeIndex(name);
    if (index < 0) return false;
    SmartValue v;
    w->getAttribute(v, index);
    value = v.asFloat();
    return true;
}

int PathAnimator::animate()
{
    const long M = changeMask;
    PosableStateWrapper* w = wrapper();

    if (w) {
        if (!timeAttribute.empty()) {
            if (resetTimeBounds) {
                // Must run before indexByAttributeValue below, as the wrapper's bounds may still
                // belong to another line, attribute or wrapper.
                w->resetTimeBoundsOnAttribute(timeOffset, timeScale);
                resetTimeBounds = false;
            }
            // Turns scene time into the data's own time. With an offset of 100 and a scale of 2,
            // scene time 130 asks the wrapper for the value 15.
            const float t = static_cast<float>((SceneClock::getKYTime() - timeOffset) / timeScale);
            if (!w->indexByAttributeValue(t)) {
                ReportLine(Severity::Error) << "Error using " << timeAttribute
                                            << " to drive PathAnimator.  Attribute disabled.\n";
                // With the name gone, the next step takes the speed branch instead, so the error
                // is not reported again on every event.
                timeAttribute.clear();
            }
        } else {
            // Speed is in units of the index per step, not distance: index 4 with speed 0.1
            // becomes 4.1. A negative speed runs the path backwards.
            w->setIndex(w->getFloatIndex(0) + speed, 0);
        }
    }

    PosableStateInfo a;
    PosableStateBase* path = operand(0);
    PosableStateBase* offset = operand(1);
    if (path) {
        a.scale = 1;
        path->getPoseInfo(a, M);
        if (offset) {
            PosableStateInfo extra;
            offset->getPoseInfo(extra, M);
            PosableStateBase::incrementPoseInfo(a, extra, M);
        }
    } else if (offset) {
        offset->getPoseInfo(a, M);
    } else {
        // Leaves before AccumulateNotifications, so the accumulate and resume calls below stay
        // paired.
        return 0;
    }

    if (stayAboveObject) {
        float h = stayAboveObject->GetHeightAt(a.position[0], a.position[1], nullptr, false);
        if (h != noHeight) {
            h += stayAboveOffset;
            // Only ever raises the point. With ground at 10 and an offset of 2, a path height of
            // 11 becomes 12, while 15 stays as it is.
            if (a.position[2] < h) a.position[2] = h;
        }
    }

    PosableStateInfo before;
    // Has to be read before setPosition, because the heading comes from the difference between the
    // old and the new position, which would be zero afterwards.
    resultant->getPoseInfo(before, M);
    // From here to ResumeSingularNotification the setters run with notifications held back, since
    // one step can change position, scale and orientation separately.
    resultant->AccumulateNotifications();

    if (M & PoseMask::Position) resultant->setPosition(a.position, M);

    if (M & PoseMask::Scale) {
        float v = 0;
        if (attributeValue(w, scaleAttribute, scaleAttributeIndex, v)) {
            // The order matters: exponent first, then absolute value, then inverse. A data value
            // of -3 gives 0.125 as an exponent and 8 when also inverted; without the exponent it
            // gives 3, or 1/3 inverted. Values up to 0.0001 are not inverted, which avoids
            // division by zero and huge scales.
            if (scaleAsExponent) v = std::pow(2.0f, v);
            v = std::fabs(v);
            if (invertScale && v > 0.0001f) v = 1 / v;
            resultant->setScale(v, PoseMask::CurrentScale);
        } else {
            resultant->setScale(a.scale, M);
        }
    }

    if (M & PoseMask::Orientation) {
        float v = 0;
        if (attributeValue(w, headingAttribute, headingAttributeIndex, v)) {
            // Sets the heading alone. The motion is not consulted in this branch, so pitch changes
            // only if it has an attribute of its own.
            resultant->setOrientation(0, std::fmod(static_cast<double>(v), 360.0), PoseMask::Current | PoseMask::Heading);
        } else {
            // The displacement of this step, taken from the final point with offset and ground
            // height included. A rise forced by the ground therefore tilts the pitch as well.
            PosableStateInfo d = a;
            PosableStateBase::decrementPoseInfo(d, before, M);
            if (d.position[0] != 0 || d.position[1] != 0 || d.position[2] != 0) {
                // Running backwards, the displacement is turned round so that the resultant backs
                // along the path instead of facing about. A step of (0, -1, 0) at speed -0.1 is
                // treated as (0, 1, 0).
                if (speed < 0) d.position = kyrx::Point<double>(-d.position[0], -d.position[1], -d.position[2]);
                PosableStateBase::vectorToAnglePoseInfo(d, d);
                lastHeading = std::fmod(d.orientation.axis[1], 360.0);
                for (int i = 0; i < 3; ++i) d.orientation.axis[i] = std::fmod(d.orientation.axis[i], 360.0);
                resultant->setOrientation(d.orientation, M);
            } else {
                // A step without displacement has no direction, so the heading of the last real
                // move is set again. Before any move that is 0.
                resultant->setOrientation(0, std::fmod(lastHeading, 360.0), PoseMask::Current | PoseMask::Heading);
            }
        }
        // Pitch and roll from the data come last, so that they override what the motion gave.
        if (attributeValue(w, pitchAttribute, pitchAttributeIndex, v))
            resultant->setOrientation(v, 0, PoseMask::Current | PoseMask::Pitch);
        if (attributeValue(w, rollAttribute, rollAttributeIndex, v)) {
            // Roll needs a full OrientationInfo, because the two-number form of setOrientation
            // used above carries only pitch and heading.
            OrientationInfo roll;
            roll.type = OrientationInfo::YawPitchRoll;
            roll.axis = kyrx::Point<double>(0, 0, v);
            resultant->setOrientation(roll, PoseMask::Current | PoseMask::Roll);
        }
    }

    resultant->ResumeSingularNotification(false);
    return 0;
}

// ---------------------------------------------------------------- Tcl

int PathAnimator::speedWord(Tcl_Interp* interp, int argc, const char** argv)
{
    // With no argument this only reports. Otherwise it stores the value and answers with what is
    // now stored, so "speed 2" answers 2.000000, and "speed idle" without a value leaves idleSpeed
    // alone.
    if (argc < 2) return answerReal(interp, speed);
    const std::string word = argv[1];
    if (word == "usage") return answer(interp, "Usage: speed {usage | {[idle | negativeFactor] [<value>]}}");
    if (word == "idle" || word == "negativeFactor") {
        float& field = word == "idle" ? idleSpeed : negativeSpeedFactor;
        if (argc >= 3) field = static_cast<float>(parseDouble(argv[2]));
        return answerReal(interp, field);
    }
    speed = static_cast<float>(parseDouble(argv[1]));
    return answerReal(interp, speed);
}

int PathAnimator::advanceLine(Tcl_Interp* interp, int argc, const char** argv)
{
    PosableStateWrapper* w = wrapper();
    if (!w) return answer(interp, "Cannot advanceLine--no wrapper target has been specified.", TCL_ERROR);
    w->delayIndexNotification();
    SceneClock* clock = SceneClock::current();
    // A timed path takes its place from the scene clock, so the clock goes back to 0 along with
    // the index. This is the current scene clock, so whatever else follows it is set back too.
    if (!timeAttribute.empty() && clock) clock->setKYTime(0, 1);
    w->setIndex(0.0f, 0);
    int line = w->getIntegerIndex(2) + 1;
    if (argc >= 2) {
        const char* word = argv[1];
        if (word[0] == '@') {
            const long n = parseLong(word + 1);
            line = n >= 0 ? static_cast<int>(n) : w->getIntegerIndex(2);
        } else {
            line = w->getIntegerIndex(2) + static_cast<int>(parseLong(word));
        }
    }
    w->setIndex(line, 2);
    // The new line may cover other times than the old one, so the next timed step has to reset the
    // bounds.
    resetTimeBounds = true;
    w->resumeIndexNotification(1);
    // Read back from the wrapper instead of echoing the request, so the answer is the index the
    // wrapper really holds.
    return answer(interp, std::to_string(w->getIntegerIndex(2)));
}

// Serves five Tcl words at once and tells them apart by argv[0]. The "name" part is common to
// them; offset and scale belong to timeAttribute, invert and asExponent to scaleAttribute.
int PathAnimator::attributeWord(Tcl_Interp* interp, int argc, const char** argv)
{
    const std::string word = argv[0];
    PosableStateWrapper* w = wrapper();
    if (argc < 2) {
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    const std::string part = argv[1];
    if (part == "name") {
        std::string* field = word == "timeAttribute" ? &timeAttribute
            : word == "headingAttribute"             ? &headingAttribute
            : word == "pitchAttribute"               ? &pitchAttribute
            : word == "rollAttribute"                ? &rollAttribute
                                                     : &scaleAttribute;
        if (argc < 3) return answer(interp, *field);
        // A lone "-" becomes the empty name, which the setters take as "no attribute".
        const std::string name = std::strcmp(argv[2], "-") == 0 ? std::string() : std::string(argv[2]);
        bool ok = word == "timeAttribute" ? setTimeAttribute(w, name)
            : word == "headingAttribute"  ? setHeadingAttribute(w, name)
            : word == "pitchAttribute"    ? setPitchAttribute(w, name)
            : word == "rollAttribute"     ? setRollAttribute(w, name)
                                          : setScaleAttribute(w, name);
        // Cleared before reportAttributeError, which appends its text.
        Tcl_ResetResult(interp);
        return ok ? TCL_OK : reportAttributeError(interp, w, name);
    }
    if (word == "timeAttribute") {
        if (part == "offset") {
            if (argc >= 3) setTimeOffset(argv[2]);
            return answerReal(interp, timeOffset);
        }
        if (part == "scale") {
            if (argc >= 3) timeScale = parseDouble(argv[2]);
            return answerReal(interp, timeScale);
        }
        return answer(interp, timeUsage, TCL_ERROR);
    }
    if (word == "scaleAttribute") {
        if (part == "invert" || part == "asExponent") {
            bool& flag = part == "invert" ? invertScale : scaleAsExponent;
            if (argc >= 3) flag = flagWord(argv[2]);
            return answer(interp, flag ? "1" : "0");
        }
        return answer(interp, scaleUsage, TCL_ERROR);
    }
    return answer(interp, "Usage: " + word + " name [<attribute> | -]\n", TCL_ERROR);
}

const CommandTable<PathAnimator>& PathAnimator::pathWords()
{
    using W = const CommandWords&;
    // Built once and shared by the path animators, so the lambdas get the animator as an argument.
    // Arguments start at w[1] and count() leaves out the word itself, while the argc given to
    // speedWord and the like includes it.
    static const CommandTable<PathAnimator> table{
        {"keyboard", 0, -1, "Usage: keyboard [0 | 1]",
         [](PathAnimator& a, W w) {
             if (w.count() >= 1) a.keyboard = flagWord(w[1]);
             return w.answer(a.keyboard ? "1" : "0");
         }},
        {"speed", 0, -1, "Usage: speed {usage | {[idle | negativeFactor] [<value>]}}",
         [](PathAnimator& a, W w) { return a.speedWord(w.interp, w.wordCount(), w.words()); }},
        {"wrapper", 1, -1, "Usage: wrapper <pose>", [](PathAnimator& a, W w) { return a.wrapperWord(w); }},
        {"offset", 1, -1, "Usage: offset <pose>",
         [](PathAnimator& a, W w) {
             PosableStateBase* pose = nullptr;
             // The lookup comes before the replacement, so an unknown name leaves the old offset
             // in place.
             if (lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
             a.replaceOperand(pose, 1);
             return TCL_OK;
         }},
        {"stayabove", 2, -1, "Usage: stayabove <object-pose> <z-offset>",
         [](PathAnimator& a, W w) {
             PosableStateBase* pose = nullptr;
             if (lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
             Object* object = dynamic_cast<Object*>(pose->getUser());
             // Runs before the object is tested: naming a pose that belongs to no object ends any
             // earlier staying above and then answers with an error.
             a.setStayAbove(object, pose, static_cast<float>(parseDouble(w[2])));
             if (!object) return w.error(std::string(w[1]) + " is not a valid object");
             return TCL_OK;
         }},
        {"advanceLine", 0, -1, "Usage: advanceLine [<lines> | @<line>]",
         [](PathAnimator& a, W w) { return a.advanceLine(w.interp, w.wordCount(), w.words()); }},
        {"timeAttribute", 0, -1, timeUsage,
         [](PathAnimator& a, W w) { return a.attributeWord(w.interp, w.wordCount(), w.words()); }},
        {"headingAttribute", 0, -1, "Usage: headingAttribute name [<attribute> | -]\n",
         [](PathAnimator& a, W w) { return a.attributeWord(w.interp, w.wordCount(), w.words()); }},
        {"pitchAttribute", 0, -1, "Usage: pitchAttribute name [<attribute> | -]\n",
         [](PathAnimator& a, W w) { return a.attributeWord(w.interp, w.wordCount(), w.words()); }},
        {"rollAttribute", 0, -1, "Usage: rollAttribute name [<attribute> | -]\n",
         [](PathAnimator& a, W w) { return a.attributeWord(w.interp, w.wordCount(), w.words()); }},
        {"scaleAttribute", 0, -1, scaleUsage,
         [](PathAnimator& a, W w) { return a.attributeWord(w.interp, w.wordCount(), w.words()); }},
        {"joystick", 1, -1, "Usage: joystick {speed | heading} [0 | 1]",
         [](PathAnimator& a, W w) {
             const std::string part = w[1];
             if (part != "speed" && part != "heading") return w.error("Usage: joystick {speed | heading} [0 | 1]");
             bool& flag = part == "speed" ? a.joystickSpeed : a.joystickHeading;
             if (w.count() >= 2) flag = flagWord(w[2]);
             return w.answer(flag ? "1" : "0");
         }},
    };
    return table;
}

// Exists only for its initializer, which enrols the words at program start. The function is
// passed, not its result, so this line does not itself ask for the table.
[[maybe_unused]] const bool pathWordsListed = enrolWords("PathAnimator", &PathAnimator::pathWords);

int PathAnimator::wrapperWord(const CommandWords& w)
{
    PosableStateBase* pose = nullptr;
    if (lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
    auto* wrapped = dynamic_cast<PosableStateWrapper*>(pose);
    // Tested before slot 0 is touched, so a pose of the wrong kind leaves the current path
    // running.
    if (!wrapped) return w.error(std::string(w[1]) + " is not a wrapper.");
    replaceOperand(pose, 0);
    if (!timeAttribute.empty()) {
        // The indexing attribute is a setting of the wrapper, not of this animator, so a new
        // wrapper has to be told about the name already chosen.
        wrapped->setIndexingAttribute(wrapped->getAttributeIndex(timeAttribute));
        resetTimeBounds = true;
    }
    return TCL_OK;
}

int PathAnimator::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The path words are tried first, so one of them hides a base word of the same name. When run
    // returns false, the base class gets the command unchanged.
    if (pathWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Animator::perform(argc, argv, interp);
}

int PathAnimator::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp,
                     "keyboard speed wrapper offset stayabove advanceLine timeAttribute headingAttribute "
                     "pitchAttribute rollAttribute scaleAttribute ",
                     (char*)nullptr);
    return Animator::list(interp);
}

// ---------------------------------------------------------------- scene files

void PathAnimator::addXmlAttributes(XmlAttributes& attributes)
{
    // A wrapper given from Tcl is saved as the operand it is.
    attributes.emplace_back("useWrapper", "false");
}

// While the wrapper made by LoadXML sits in slot 0, the pose it wraps is reported in its place.
PosableStateBase* PathAnimator::xmlOperand(int i) const
{
    if (i == 0 && ownWrapper && operand(0) == ownWrapper) return wrappedPose;
    return Animator::xmlOperand(i);
}

void PathAnimator::removeOperand(PosableStateBase* pose)
{
    // xmlOperand hands this pointer out, so it must not outlive the pose's removal.
    if (pose && pose == wrappedPose) wrappedPose = nullptr;
    Animator::removeOperand(pose);
}

// The base class goes first because it reads the operands, and slot 0 then holds the data's pose.
// Unless useWrapper is false, a wrapper is put around that pose and takes its slot.
Animator* PathAnimator::LoadXML(XmlNode node, const boost::filesystem::path& directory, kyrx::netcdf::File file)
{
    Animator::LoadXML(node, directory, file);
    bool useWrapper = true;
    node.GetFirstAttribute("useWrapper").GetFlag(useWrapper);
    if (!useWrapper) return this;

    PosableStateBase* path = operand(0);
    PosableWrapperSupport* support = path ? dynamic_cast<PosableWrapperSupport*>(path->getUser()) : nullptr;
    if (!support) {
        ReportLine(Severity::Error) << "Unable to create a wrapper for XML animator target.\n";
        // The animator is still returned, with the pose itself left in slot 0, so it follows that
        // pose directly.
        return this;
    }
    auto* w = new TranslatableWrapper(static_cast<PosableStateUser*>(nullptr), std::string("path"));
    if (w->getAddress() && getAddress()) w->getAddress()->reparent(getAddress());
    ownWrapper = w;
    wrappedPose = path;
    replaceOperand(w, 0);
    // Attached before the attributes are read, because the name setters look each name up in the
    // wrapper.
    w->attachTo(support);
    w->setNumDimensions(2);
    w->setIndex(0.0f, 0);
    // The attributes of the wrapper it rides, read into it.
    struct Read {
        PathAnimator& animator;
        TranslatableWrapper* wrapper;
    };
    using V = const std::string&;
    // Built once for the whole program, so the animator and wrapper being read travel in Read
    // instead of being captured.
    static const AttributeTable<Read, std::string> attributes{
        {"spline",
         [](Read& r, V value) {
             if (kyrx::ReadFlagAttribute("spline", value)) r.wrapper->setIndex("cubic_spline", 1);
         }},
        {"time_name", [](Read& r, V value) { r.animator.setTimeAttribute(r.wrapper, value); }},
        {"time_offset", [](Read& r, V value) { r.animator.setTimeOffset(value); }},
        {"time_scale", [](Read& r, V value) { r.animator.timeScale = parseDouble(value.c_str()); }},
        {"heading_name", [](Read& r, V value) { r.animator.setHeadingAttribute(r.wrapper, value); }},
        {"pitch_name", [](Read& r, V value) { r.animator.setPitchAttribute(r.wrapper, value); }},
        {"roll_name", [](Read& r, V value) { r.animator.setRollAttribute(r.wrapper, value); }},
        {"scale_name", [](Read& r, V value) { r.animator.setScaleAttribute(r.wrapper, value); }},
    };
    Read read{*this, w};
    // Attributes are applied in the order of the node. Time offset and scale may follow the time
    // name, since the bounds are reset only at the first step.
    for (auto a = node.GetFirstAttribute(); a; ++a) attributes.read(read, a.Name(), a.Value());
    return this;
}
