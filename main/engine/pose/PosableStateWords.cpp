// The Tcl words every pose answers through its address (continuous change,
// the user's class, the user's named attributes) and its information page.
#include "engine/pose/PosableStateBase.h"

#include "engine/pose/PosableStateUser.h"
#include "utilities/CLocale.h"
#include "utilities/ClassName.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/ProgramInterp.h"
#include "utilities/SmartValue.h"

#include <tcl.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char* const attributeUsage =
    "Incorrect usage.  Should be one of:\n"
    "attribute panel {show | hide | close}\n"
    "attribute index <name>\n"
    "attribute name <index>\n"
    "attribute count\n"
    "attribute value <index> [<value>]\n";

// The one value through which attribute value reads and writes.
SmartValue& sharedValue()
{
    // Made on first use and overwritten by the next attribute read or write, whichever pose that
    // is for.
    static std::unique_ptr<SmartValue> value(new SmartValue);
    return *value;
}

// The integer at the start of the word (an optional sign and digits), 0 for none.
int leadingInteger(const char* word)
{
    return static_cast<int>(std::strtol(word ? word : "", nullptr, 10));
}

// A written attribute text: "<type>:<value>" chooses the type by its first
// character, anything else is stored whole as a string. Answers false for
// a pointer text: an address cannot come from a script.
bool convertText(const char* text, SmartValue& value)
{
    const size_t length = std::strlen(text);
    // At least one character must follow the colon, so "s:" alone is stored as it stands. "f:2.5"
    // stores the number 2.5, "i:12abc" the integer 12, and "x:5" falls through to be stored whole.
    if (length > 2 && text[1] == ':') {
        const char* rest = text + 2;
        switch (text[0]) {
        case '$':
        case 'S':
        case 's':
            value.set(strdup(rest), 0);
            return true;
        case '%':
        case 'F':
        case 'f':
            value.set(static_cast<float>(parseDouble(rest)));
            return true;
        case '@':
        case 'P':
        case 'p':
            return false;
        case 'I':
        case 'i':
            value.set(leadingInteger(rest));
            return true;
        default:
            break;
        }
    }
    value.set(strdup(text), 0);
    return true;
}

// count() leaves out the word "attribute" itself, so w[1] is the sub-word and w[2] its argument.
int attributeWord(PosableStateBase& pose, const CommandWords& w)
{
    const std::string what = w.count() >= 1 ? w[1] : "";
    // Tested before the check for two words, because count is the one sub-word that takes no
    // argument.
    if (what == "count" && w.count() >= 1) return w.answer(formatC("%d", pose.getNumAttributes()));
    if (w.count() < 2) return w.error(attributeUsage);
    if (what == "panel") {
        DottedAddress* node = pose.getAddress();
        // The panel action is not checked here but left to the Tcl command attributePanel. A pose
        // without a node passes an empty address.
        return evalWords(w.interp, {"attributePanel", node ? node->getAddress() : std::string(), w[2]});
    }
    if (what == "index") return w.answer(formatC("%d", pose.getAttributeIndex(w[2])));
    if (what == "name") return w.answer(pose.getAttributeName(w.integer(2)));
    if (what != "value") return w.error(attributeUsage);

    const char* key = w[2];
    // The first character decides: "2" and "2nd" both mean index 2, while "-1" is looked up as a
    // name. A name that begins with a digit can therefore be reached only by its index.
    const bool byNumber = std::isdigit(static_cast<unsigned char>(key[0])) != 0;
    const int index = byNumber ? leadingInteger(key) : pose.getAttributeIndex(key);
    // Messages name the attribute, also when it was given by its number
    // (as the attribute panel gives it); the number when it has no name.
    const std::string named = byNumber ? pose.getAttributeName(index) : std::string();
    // key now points into named, which has to outlive the last message built below.
    if (!named.empty()) key = named.c_str();
    SmartValue& value = sharedValue();
    if (w.count() < 3) {
        // The index is passed on unchecked; a nonzero answer is how an unusable one shows.
        if (pose.getAttribute(value, index) != 0) {
            Tcl_AppendResult(w.interp, "Unable to get attribute \"", key, "\".", (char*)nullptr);
            return TCL_ERROR;
        }
        const char* text = value.asString();
        return w.answer(text ? text : "");
    }
    // Converted before the pose is touched, so a refused text leaves the attribute as it was.
    if (!convertText(w[3], value)) {
        Tcl_AppendResult(w.interp, "Unable to set attribute \"", key, "\": pointer values cannot be given from Tcl.",
                         (char*)nullptr);
        return TCL_ERROR;
    }
    if (pose.setAttribute(value, index) != 0) {
        Tcl_AppendResult(w.interp, "Unable to set attribute \"", key, "\".", (char*)nullptr);
        return TCL_ERROR;
    }
    // A successful write answers nothing, even if setAttribute left text in the result.
    Tcl_ResetResult(w.interp);
    return TCL_OK;
}

// Built once, on the first call. A word listed here hides a user's word of the same name, since
// perform looks here first.
const CommandTable<PosableStateBase>& poseWords()
{
    static const CommandTable<PosableStateBase> table{
        {"continuousChange", 0, -1, "continuousChange [0 | 1]",
         [](PosableStateBase& pose, const CommandWords& w) {
             // Without an argument the state is only read. A word that does not start with a
             // number counts as 0, so "on" switches the change off. The answer is the state
             // afterwards.
             if (w.count() >= 1) pose.setContinuousChange(leadingInteger(w[1]) != 0);
             return w.answer(formatC("%d", pose.isInContinuousChange() ? 1 : 0));
         }},
        {"objectType", 0, -1, "objectType",
         [](PosableStateBase& pose, const CommandWords& w) {
             // Names the class of the user, not of the pose; the answer is empty when there is no
             // user.
             return w.answer(pose.getUser() ? classNameOf(*pose.getUser()) : std::string());
         }},
        {"attribute", 0, -1, "attribute {panel {show | hide | close} | index <name> | name <index> | count | value <index> [<value>]}", attributeWord},
        {"list", 0, -1, "list",
         [](PosableStateBase& pose, const CommandWords& w) {
             // pose.list appends to the result, so earlier text has to go first.
             Tcl_ResetResult(w.interp);
             return pose.list(w.interp);
         }},
    };
    return table;
}

[[maybe_unused]] const bool poseWordsListed = enrolWords("PosableStateBase", &poseWords);

} // namespace

bool PosableStateBase::ownWord(const char* word)
{
    // Answers false for "list" even though perform finds that word in the table and runs it.
    return word && std::strcmp(word, "list") != 0 && poseWords().find(word);
}

// The pose's words come first, then the user's; TellableInterface is asked directly only when
// there is no user. wordsTold runs just before the user's perform, and not for words the pose
// answers itself.
int PosableStateBase::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    if (poseWords().run(*this, argc, argv, 0, interp, code)) return code;
    if (user) {
        user->wordsTold();
        return user->perform(argc, argv, interp);
    }
    return TellableInterface::perform(argc, argv, interp);
}

int PosableStateBase::list(Tcl_Interp* interp)
{
    // Written out by hand, so a word added to poseWords must be added here too. The trailing blank
    // parts it from what the user or the base class appends.
    Tcl_AppendResult(interp, "continuousChange objectType attribute ", (char*)nullptr);
    if (user) return user->list(interp);
    return TellableInterface::list(interp);
}

void PosableStateBase::getHtmlInfo(std::stringstream& out, short level)
{
    // Lives until the function returns, so the user's part at the end is written under it as well.
    CLocaleScope scope;
    Addressable::getHtmlInfo(out, level);
    out << "<h" << level << ">PosableStateBase:</h" << level << ">";
    out << "<h" << level + 1 << ">Posable State</h" << level + 1 << ">";
    const kyrx::Point<double> p = getPosition(PoseMask::CurrentPosition);
    if (p.IsValid()) out << "Position: " << p[0] << ", " << p[1] << ", " << p[2] << "<br>\n";
    if (const OrientationInfo* o = getOrientation(PoseMask::CurrentOrientation)) {
        // axis holds pitch, yaw and roll in that order, hence the indexes 1, 0, 2.
        if (o->type == OrientationInfo::YawPitchRoll)
            out << "Yaw, pitch, roll: " << o->axis[1] << ", " << o->axis[0] << ", " << o->axis[2];
        else
            out << (o->type == OrientationInfo::Quaternion ? "Quaternion: " : "PseudoQuaternion: ") << "Angle: "
                << o->magnitude << ", Axis: " << o->axis[0] << ", " << o->axis[1] << ", " << o->axis[2];
        out << "<br>\n";
    }
    const double scale = getScale(PoseMask::CurrentScale);
    // A scale of 0 means the pose keeps none, and the test also prevents a division by zero. A
    // scale of 0.5 is shown as 1:2.
    if (scale != 0) out << "Scale: 1:" << 1.0 / scale << "<br>";
    if (user) user->getHtmlInfo(out, level);
}
