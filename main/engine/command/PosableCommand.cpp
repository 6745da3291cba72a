/*
 * Reads, changes, builds and couples poses for "ky posable", replying through the interpreter that
 * kyCommandInterface shares. run() clears the result and passes the words to the table in forms();
 * its handlers find the named item with lookUp() and act on it. The acting functions count words
 * from "posable", so the pose's name is w[2], and fromPosable() shifts the table's words to match.
 * For value forms, readDescriptor() turns the letters into a bit mask and a pose record before the
 * pose is touched.
 */
#include "engine/command/PosableCommand.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/ExaggeratableState.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "engine/pose/TranslatableState.h"
#include "engine/pose/TranslatableWrapper.h"
#include "engine/pose/WindowPoseState.h"
#include "utilities/CLocale.h"
#include "utilities/ClassName.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"

#include <tcl.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Follows the rejected descriptor in the error message, so it begins with the quote that closes
// the one opened there.
const char* const descriptorHelp =
    "\".  Must consist of the following:\n"
    "    x - X position\n"
    "    y - Y position\n"
    "    z - Z position\n"
    "    h - Heading\n"
    "    p - Pitch\n"
    "    r - Roll\n"
    "    s - Scale\n"
    "    S - 1/Scale\n"
    "an optional class character is also allowed:\n"
    "    C - Current value (default, if no class char is present)\n"
    "    m - Minimum (lower limit on current value)\n"
    "    M - Maximum (upper limit on current value)\n"
    "    P - Preferred value (not implemented)\n"
    "    H - \"Home\" value\n";

// Printed when makePose() knows no such kind, so a kind added there must be added here too.
const char* const createKinds = "object\ntranslate\ntranslate_wrapper\nexaggerate\nwindow\n";
// The kinds substitute() accepts. It is shorter than the list above: a window or translate_wrapper
// pose can be created but not substituted for another.
const char* const substituteKinds = "object\ntranslate\nexaggerate\n";

Tcl_Interp* out()
{
    return kyCommandInterface::interp;
}

// Appends rather than replaces, so it relies on run() having cleared the result first. The cast on
// the terminator matters because the call is variadic: a bare NULL could be passed with the size
// of an int.
int fail(const std::string& text)
{
    Tcl_AppendResult(out(), text.c_str(), (char*)nullptr);
    return TCL_ERROR;
}

// Replaces whatever the result holds, unlike fail().
int answer(const std::string& text)
{
    Tcl_SetObjResult(out(), Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return TCL_OK;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The bits of a value letter, 0 for a character that is no value letter.
long letterBits(char c)
{
    // Position letters use bits of 0x3f00, orientation letters bits of 0x3f0000 and scale 0x3f.
    // None of them touches 0xc0c0c0, where the class bits lie, so one mask can carry both.
    switch (c) {
    case 'x':
        return 0x300;
    case 'y':
        return 0xc00;
    case 'z':
        return 0x3000;
    case 'p':
        return 0x30000;
    case 'h':
        return 0xc0000;
    case 'r':
        return 0x300000;
    case 's':
    case 'S':
        return 0x3f;
    default:
        return 0;
    }
}

long classBit(char c)
{
    // Case separates these from the value letters: "h" is heading but "H" the home class, "p"
    // pitch but "P" the preferred class.
    switch (c) {
    case 'C':
        return 0x800000;
    case 'm':
        return 0x40;
    case 'M':
        return 0x80;
    case 'P':
        return 0x4000;
    case 'H':
        return 0x400000;
    default:
        return 0;
    }
}

// The component a value letter names in a pose record.
double& component(PosableStateInfo& info, char c)
{
    // The reference serves both ways: readDescriptor() writes through it and getValues() reads.
    // Any letter not listed lands on the scale, so callers filter with letterBits() first.
    switch (c) {
    case 'x':
        return info.position[0];
    case 'y':
        return info.position[1];
    case 'z':
        return info.position[2];
    case 'p':
        return info.orientation.axis[0];
    case 'h':
        return info.orientation.axis[1];
    case 'r':
        return info.orientation.axis[2];
    default:
        return info.scale;
    }
}

// Whether a form expects value words after the descriptor: with Taken, each value letter uses up
// one word.
enum class Values { None,
                    Taken };

// Reads the descriptor at words[3] (values from words[4] on when taken):
// the mask and the record, or an error already in the result.
bool readDescriptor(const CommandWords& w, PosableStateBase* pose, Values values, long& mask, PosableStateInfo& info)
{
    const std::string descriptor = w[3];
    // The current class applies until a class letter replaces it.
    mask = 0x800000;
    int next = 4;
    for (char c : descriptor) {
        // count() is also the index of the last word. For "set a xyz 1 2" it is 5, and at "z" next
        // is 6, so no value remains and the usage text is given.
        const bool remains = values == Values::Taken && next <= w.count();
        double value = 0.0;
        const bool number = remains && finiteNumberWord(w[next], value);
        if (isBlank(c)) continue;
        if (const long bit = classBit(c)) {
            // Clears the former class before setting the new one, so the mask holds a single
            // class. "mx" goes from 0x800000 to 0x40 and then to 0x340. The class standing at the
            // end of the descriptor applies to the whole mask, including letters read earlier.
            mask = (mask & 0xff3f3f3f) | bit;
            continue;
        }
        const long bits = letterBits(c);
        if (!bits) {
            fail("Bad value descriptor string \"" + descriptor + descriptorHelp);
            return false;
        }
        if (values == Values::Taken) {
            if (!remains) {
                fail(PosableCommand::usageText);
                return false;
            }
            // A value that is no finite number, or a scale that is not
            // positive, would leave the pose unable to place anything (the
            // view then draws one flat colour): refused, the pose kept. A
            // word that starts with no number would read as 0 and move the
            // pose there; one that starts with a number reads as atof
            // reads it.
            if (!number) {
                fail(std::string("Bad value \"") + w[next] + "\" for " + c + ": values must be finite numbers.\n");
                return false;
            }
            // Tested before the general scale check so that a zero reciprocal gets its own
            // message.
            if (c == 'S' && value == 0) {
                fail("A reciprocal scale (S) of 0 has no scale.\n");
                return false;
            }
            if ((c == 's' || c == 'S') && !(value > 0)) {
                fail(std::string("Bad scale \"") + w[next] + "\" for " + c + ": a scale must be a positive number.\n");
                return false;
            }
            // The record stores the plain scale, so "S" with the value 4 is kept as 0.25. Since
            // "s" and "S" share this field, the later of the two wins.
            component(info, c) = c == 'S' ? 1.0 / value : value;
            ++next;
        }
        // A component the pose does not support in this class is left out of the mask without an
        // error. Its value word has been used up all the same, which keeps later letters matched
        // to their own values.
        if (pose->supportMask(bits | (mask & 0xc0c0c0)) & bits) mask |= bits;
    }
    return true;
}

int getValues(const CommandWords& w, PosableStateBase* pose)
{
    long mask = 0;
    PosableStateInfo info;
    if (!readDescriptor(w, pose, Values::None, mask, info)) return TCL_ERROR;
    pose->getPoseInfo(info, mask);
    // The position of a class other than the current one is not part of
    // the record getPoseInfo fills: it is read on its own.
    if (!(mask & PoseMask::Current) && (mask & PoseMask::Position)) {
        const kyrx::Point<double> p = pose->getPosition(mask);
        if (p.IsValid()) info.position = p;
    }
    std::string text;
    // Walks the descriptor a second time so the numbers come out in its order, one for each value
    // letter, even one dropped from the mask. "S" answers the reciprocal: a scale of 0.5 prints as
    // 2.000000000000.
    for (char c : std::string(w[3])) {
        if (!letterBits(c)) continue;
        const double value = c == 'S' ? 1.0 / info.scale : component(info, c);
        if (!text.empty()) text += ' ';
        text += formatC("%.12f", value);
    }
    return answer(text);
}

// The word of a pose's kind, from the name of its class.
std::string kindOf(PosableStateBase* pose)
{
    const std::string name = classNameOf(*pose);
    if (name.empty()) return "unknown";
    // The first letter decides, except for "T", which two classes share and which needs the full
    // name. A new pose class beginning with E, O or W would be reported as one of the existing
    // kinds.
    switch (name[0]) {
    case 'E':
        return "exaggerate";
    case 'O':
        return "object";
    case 'W':
        return "window";
    case 'T':
        if (name == "TranslatableState") return "translate";
        if (name == "TranslatableWrapper") return "translate_wrapper";
        return "";
    default:
        return "unknown";
    }
}

PosableStateBase* makePose(const std::string& kind)
{
    if (kind == "object") return new ObjectPoseState(nullptr, "", OrientationInfo::YawPitchRoll);
    if (kind == "translate") return new TranslatableState(nullptr, "");
    if (kind == "translate_wrapper") return new TranslatableWrapper(nullptr, "");
    if (kind == "exaggerate") return new ExaggeratableState(nullptr, nullptr);
    if (kind == "window") return new WindowPoseState(nullptr, "", OrientationInfo::YawPitchRoll);
    return nullptr;
}

// Builds a pose of the kind that takes over the old one (which is deleted).
bool substitute(PosableStateBase* old, const std::string& kind)
{
    // The new pose is not returned, and the old pointer must not be used once this has succeeded.
    // An unknown kind returns false with the old pose untouched.
    if (kind == "object")
        new ObjectPoseState(old, 1);
    else if (kind == "translate")
        new TranslatableState(old, 1);
    else if (kind == "exaggerate")
        new ExaggeratableState(old, 1);
    else
        return false;
    return true;
}

// The first plain coupling between the two poses, or null.
PosableStateLock* firstLockBetween(PosableStateBase* a, PosableStateBase* b)
{
    // The query result is freed on return while callers go on using the lock, so it must not own
    // the lock. The cast gives null for a relationship of another class.
    std::unique_ptr<RelationshipQueryResult> found(relationshipManager->getLocksBetween(a, b));
    return dynamic_cast<PosableStateLock*>(found->first());
}

std::string addressOf(Addressable* item)
{
    DottedAddress* node = item ? item->getAddress() : nullptr;
    return node ? node->getAddress() : std::string();
}

int couple(const CommandWords& w, PosableStateBase* pose)
{
    Addressable* found = nullptr;
    PosableStateBase* source = nullptr;
    // w[3] is the joining word "to", which puts the source at w[4] and the coupling type at w[5].
    // The table's minimum of four words guarantees that both exist.
    if (kyCommandInterface::findPosable(w[4], found, source, 1, PosableStateBase::posableNeighborhood()) != TCL_OK)
        return TCL_ERROR;
    const long mask = PosableCommand::parseCouplingType(w[5]);
    // The parser has already put its usage text in the result, so no message is added here.
    if (mask < 0) return TCL_ERROR;
    PosableStateLock* lock = firstLockBetween(source, pose);
    // A coupling that already joins the two poses is reused with the new mask; otherwise one is
    // made under a numbered name and listed among the couplings.
    if (lock) {
        lock->lock(mask, nullptr);
    } else {
        lock = new PosableStateLock(source->getUser(), source, pose, mask);
        lock->publishName("Coupling_" + std::to_string(kyCommandInterface::getUniqueCount()));
        couplingNeighborhood()->addChild(lock->getAddress());
    }
    return answer(addressOf(lock));
}

int decouple(const CommandWords& w, PosableStateBase* pose)
{
    Addressable* found = nullptr;
    PosableStateBase* source = nullptr;
    if (kyCommandInterface::findPosable(w[4], found, source, 1, PosableStateBase::posableNeighborhood()) != TCL_OK)
        return TCL_ERROR;
    // Without a coupling type the mask covers all 24 bits, so every part of the coupling is
    // released.
    long mask = 0xffffff;
    if (w.count() >= 5) {
        mask = PosableCommand::parseCouplingType(w[5]);
        if (mask < 0) return TCL_ERROR;
    }
    PosableStateLock* lock = firstLockBetween(source, pose);
    if (!lock) return fail(std::string("No coupling exists with ") + w[4] + ".\n");
    lock->unlock(mask, nullptr);
    return answer(addressOf(lock));
}

int create(const CommandWords& w, Addressable* parent)
{
    // The kind is optional: "create p n" ends at w[3], giving a count of 3 and an object pose.
    const std::string kind = w.count() >= 4 ? w[4] : "object";
    PosableStateBase* pose = makePose(kind);
    if (!pose) return fail("Invalid <posable-type>: " + kind + ".  Should be one of\n" + createKinds);
    pose->publishName(w[3]);
    if (DottedAddress* home = parent->getAddress()) home->addChild(pose->getAddress());
    return answer("");
}

} // namespace

long PosableCommand::parseCouplingType(const std::string& type)
{
    return PosableStateLock::parseCouplingType(type);
}

namespace {

// The words of a form as the whole subcommand counts them, from "posable".
CommandWords fromPosable(const CommandWords& form)
{
    // The table's words start at the form, so form[1] is the name. Starting one word earlier makes
    // the same name w[2].
    return CommandWords{form.argc, form.argv, form.first - 1, form.interp};
}

// The pose (or, with anyItem, any item) that the form's first word names.
struct Named {
    Addressable* found = nullptr;
    PosableStateBase* pose = nullptr;
};

// With anyItem the name may belong to something that is no pose, so list and create use
// named.found and leave named.pose alone.
bool lookUp(const CommandWords& form, bool anyItem, Named& named)
{
    return kyCommandInterface::findPosable(form[1], named.found, named.pose, anyItem ? 0 : 1,
                                           PosableStateBase::posableNeighborhood()) == TCL_OK;
}

// A form that works on the named pose, given the words from "posable".
template <int (*act)(const CommandWords& w, PosableStateBase* pose)>
int onPose(PosableCommand&, const CommandWords& form)
{
    // The acting function is a template argument, so each table entry gets its own plain handler,
    // and the act runs only once the pose has been found.
    Named named;
    if (!lookUp(form, false, named)) return TCL_ERROR;
    return act(fromPosable(form), named.pose);
}

// get, set, offset and unset of the values that the descriptor names.
int changeValues(const CommandWords& w, PosableStateBase* pose)
{
    const std::string word = w[1];
    long mask = 0;
    PosableStateInfo info;
    const bool withValues = word == "set" || word == "offset";
    // The whole descriptor is checked before any change, so a bad letter or value late in it
    // leaves the pose as it was.
    if (!readDescriptor(w, pose, withValues ? Values::Taken : Values::None, mask, info)) return TCL_ERROR;
    if (word == "set")
        pose->setPoseInfo(info, mask);
    else if (word == "offset")
        pose->offsetPoseInfoBy(info, mask);
    else
        pose->unsetPoseInfo(mask);
    return answer("");
}

int typeOf(const CommandWords&, PosableStateBase* pose) { return answer(kindOf(pose)); }

int deletePose(const CommandWords& w, PosableStateBase* pose)
{
    // A pose with a user is refused, since deleting it would leave that user holding a dead
    // pointer.
    if (pose->getUser())
        return fail(std::string("Cannot delete ") + w[2] +
                    " because it is in use.\nEither destroy its user or substitute it to delete it.");
    delete pose;
    return answer("");
}

int substitutePose(const CommandWords& w, PosableStateBase* pose)
{
    if (!substitute(pose, w[3]))
        return fail(std::string("Invalid <posable-type>: ") + w[3] + ".  Should be one of\n" + substituteKinds);
    return answer("");
}

// The forms; the counts are of the words after the form's own.
const CommandTable<PosableCommand>& forms()
{
    // Built on first call, so it is ready even when another initialiser asks for it during
    // start-up.
    static const CommandTable<PosableCommand> table{
        "Incorrect use of posable subcommand.  Usage options:\n",
        {
            {"get", 2, -1, "ky posable get <name> <value-descriptor>", onPose<getValues>},
            {"unset", 2, -1, "ky posable unset <name> <value-descriptor>", onPose<changeValues>},
            {"set", 2, -1, "ky posable set <name> <value-descriptor> [<value>...]", onPose<changeValues>},
            {"offset", 2, -1, "ky posable offset <name> <value-descriptor> [<value>...]", onPose<changeValues>},
            {"list", 0, 1, "ky posable list [<name>]",
             [](PosableCommand&, const CommandWords& form) {
                 Named named;
                 if (form.count() >= 1 && !lookUp(form, true, named)) return TCL_ERROR;
                 // Without a name nothing was looked up, and the listing starts at the posable
                 // neighbourhood itself.
                 DottedAddress* node = named.found ? named.found->getAddress() : PosableStateBase::posableNeighborhood();
                 return kyCommandInterface::listChildrenOf(node, 1);
             }},
            {"substitute", 2, -1, "ky posable substitute <name> <posable-type>", onPose<substitutePose>},
            {"create", 2, -1, "ky posable create <parent> <newname> <posable-type>",
             [](PosableCommand&, const CommandWords& form) {
                 Named named;
                 if (!lookUp(form, true, named)) return TCL_ERROR;
                 return create(fromPosable(form), named.found);
             }},
            {"delete", 1, -1, "ky posable delete <name>", onPose<deletePose>},
            {"type", 1, 1, "ky posable type <name>", onPose<typeOf>},
            {"couple", 4, -1, "ky posable couple <name> to <source-name> <coupling-type>", onPose<couple>},
            {"decouple", 3, -1, "ky posable decouple <name> and <source-name> [<coupling-type>]", onPose<decouple>},
        }};
    return table;
}

// The variable exists so that the call runs during static initialisation; its value is not read.
[[maybe_unused]] const bool formsListed = enrolWords("ky posable", &forms);

const std::string& usageOfForms()
{
    // Static because usageText keeps a pointer into this string for the life of the program.
    static const std::string text = forms().usage();
    return text;
}

} // namespace

const char* const PosableCommand::usageText = usageOfForms().c_str();

int PosableCommand::run(const CommandWords& w)
{
    // Needed because fail() appends: text left by an earlier command would otherwise come before
    // the error.
    Tcl_ResetResult(out());
    PosableCommand self;
    int code = TCL_OK;
    // False means the table did not handle the words, and the full usage is the answer. Otherwise
    // the handler's own Tcl code is passed on.
    if (forms().run(self, w.argc, w.argv, w.first + 1, w.interp, code)) return code;
    return fail(usageText);
}

int kyCommandInterface::PosableCommand(int argc, const char** argv)
{
    // argv[0] is "ky", so the words start at 1 with "posable". The leading :: picks the class, as
    // the plain name here means this method.
    return ::PosableCommand::run(CommandWords{argc, argv, 1, interp});
}

long kyCommandInterface::parseCouplingType(std::string type, unsigned char)
{
    return ::PosableCommand::parseCouplingType(type);
}
