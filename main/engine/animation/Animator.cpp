/*
 * Drives one pose a step at a time on idle events, leaving the step itself to the animate() of a
 * subclass, and keeps the operand poses that step reads. HandleInput checks that a resultant is
 * set and the animator is active before it calls animate; Tcl words and scene-file attributes
 * change the same state through addOperand, replaceResultant, setChangeMask and activate. The
 * holding flag tells whether the resultant is now held in continuous change, so a change of
 * resultant or of the active flag has to go through holdResultant. Animator classes sit in a
 * registry that is filled on the first query, and createFromClassname makes them from it by name.
 */
#include "engine/animation/Animator.h"
#include "engine/event/IdleDemand.h"

#include "kyrx/IsTrue.h"
#include "engine/animation/AnimatorRegistrationEntry.h"
#include "engine/animation/ImitatingAnimator.h"
#include "engine/animation/PathAnimator.h"
#include "engine/animation/VectorAnimator.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Neighborhood.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "utilities/AddressLookup.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/MarkupText.h"
#include "utilities/Report.h"
#include "utilities/XmlElement.h"

#include <tcl.h>

#include <algorithm>
#include <cstring>

namespace {

const char* const effectUsage = "Bad or missing effect descriptor string.  Must consist of the following:\n"
                                "    x - X position\n"
                                "    y - Y position\n"
                                "    z - Z position\n"
                                "    h - Heading\n"
                                "    p - Pitch\n"
                                "    r - Roll\n"
                                "    s - Scale";

struct EffectLetter {
    char letter;
    long bits;
};
// The order of the rows is the order in which effectLetters writes the letters. Matching is exact,
// so a capital X is refused by setChangeMask.
const EffectLetter effectTable[] = {{'x', PoseMask::X}, {'y', PoseMask::Y}, {'z', PoseMask::Z}, {'h', PoseMask::Heading}, {'p', PoseMask::Pitch}, {'r', PoseMask::Roll}, {'s', PoseMask::Scale}};

// A pose named in a scene file, under "Object", without messages from the
// look-up itself.
PosableStateBase* xmlPose(const std::string& name, const char* what)
{
    Addressable* found = nullptr;
    PosableStateBase* pose = nullptr;
    // AddressLookup::interp is shared by all look-ups, so it is saved here and put back before the
    // scratch interpreter is deleted; otherwise later look-ups would write into a deleted
    // interpreter.
    Tcl_Interp* saved = AddressLookup::interp;
    int code = TCL_ERROR;
    // An empty name skips the look-up with code still TCL_ERROR, so it is reported and gives null
    // just like a name that is not found.
    if (!name.empty()) {
        // The look-up writes its message into the interpreter; the scene
        // reader reports its own.
        Tcl_Interp* scratch = Tcl_CreateInterp();
        AddressLookup::interp = scratch;
        code = PosableStateBase::findPosable(name, found, pose, 0, ObjectNeighborhood);
        AddressLookup::interp = saved;
        Tcl_DeleteInterp(scratch);
    }
    if (code != TCL_OK) {
        ReportLine(Severity::Error) << "Error finding " << what << " named " << name << " for XML animator.\n";
        return nullptr;
    }
    return pose;
}

} // namespace

Animator::Animator(PosableStateBase* pose, int max) : Interactor(1) { init(pose, max); }

Animator::Animator(PosableStateBase* pose, std::string name, int max) : Interactor(1)
{
    init(pose, max);
    if (!name.empty()) {
        publishName(name);
        if (getAddress()) getAddress()->reparent(animatorNeighborhood());
    }
}

// Shared by both constructors. A new animator is active, cannot be cancelled and has no effect
// letters added to its mask yet.
void Animator::init(PosableStateBase* pose, int max)
{
    resultant = pose;
    holding = false;
    maxOperands = max;
    // Starts with at most five slots: a maximum of 2 gives 2, a maximum of 20 gives 5, and
    // addOperand grows the list later. A negative maximum is raised to 0 for the vector size
    // below, where the cast to size_t would otherwise make it huge.
    operandCapacity = std::min(maxOperands, 5);
    operands.assign(static_cast<size_t>(std::max(operandCapacity, 0)), nullptr);
    numOperands = 0;
    cancelable = false;
    active = true;
    changeMask = PoseMask::Current;
    // Has to come last: holdResultant reads resultant, active and holding, which have no value
    // until the lines above have run.
    holdResultant(true);
}

// Gives back the level still held, so that the pose does not stay in continuous change after its
// animator is gone.
Animator::~Animator() { holdResultant(false); }

// Passing true is a request, granted when the animator is active and has a resultant; callers can
// therefore ask without checking either. Passing false always releases.
void Animator::holdResultant(bool hold)
{
    hold = hold && active && resultant;
    // Acting on a change of state alone keeps the animator to one level, however often it is
    // activated or released in a row.
    if (hold == holding) return;
    holding = hold;
    if (resultant) resultant->setContinuousChange(hold ? 1 : 0);
}

// ---------------------------------------------------------------- poses

void Animator::replaceResultant(PosableStateBase* pose)
{
    // Setting the same pose again changes nothing, not even the hold: after a Break event it takes
    // activate(true) or a different pose to get the hold back.
    if (pose == resultant) return;
    // The old pose is released while resultant still points at it; after the assignment the
    // release would go to the new pose.
    holdResultant(false);
    resultant = pose;
    holdResultant(true);
}

PosableStateBase* Animator::getResultant() { return resultant; }

// Appends while there is room, even if an earlier slot is empty. Once the list is at its maximum,
// the first empty slot is reused: with a maximum of 2 and slots {null, P}, a new pose goes into
// slot 0. A null pose is accepted and takes up a slot.
int Animator::addOperand(PosableStateBase* pose)
{
    if (numOperands >= maxOperands) {
        for (int i = 0; i < numOperands; ++i)
            if (!operands[static_cast<size_t>(i)]) {
                operands[static_cast<size_t>(i)] = pose;
                return i;
            }
        return -1;
    }
    // Grows one slot early, when the new pose would fill the last one. With a maximum of 2 the
    // second pose raises the capacity from 2 to 7, so the capacity may exceed maxOperands; the
    // limit is kept by the test at the top, not by the vector size.
    if (numOperands + 1 >= operandCapacity) {
        operandCapacity += 5;
        operands.resize(static_cast<size_t>(operandCapacity), nullptr);
    }
    operands[static_cast<size_t>(numOperands)] = pose;
    return numOperands++;
}

// The last slot in use fills the gap, so the order of the operands is not kept: removing A from
// {A, B, C} leaves {C, B}. Passing null removes the empty slots in use. To empty a slot without
// moving the others, use replaceOperand with an index and null.
void Animator::removeOperand(PosableStateBase* pose)
{
    for (int i = 0; i < numOperands;) {
        // After a removal i stays where it is, because the pose moved into the slot has not been
        // compared yet and may be the same one.
        if (operands[static_cast<size_t>(i)] == pose) {
            --numOperands;
            operands[static_cast<size_t>(i)] = operands[static_cast<size_t>(numOperands)];
            operands[static_cast<size_t>(numOperands)] = nullptr;
        } else {
            ++i;
        }
    }
}

// Changes each slot in use that holds the old pose; an old pose of null fills all the empty slots
// in use. Indices and numOperands stay as they are.
void Animator::replaceOperand(PosableStateBase* old, PosableStateBase* pose)
{
    for (int i = 0; i < numOperands; ++i)
        if (operands[static_cast<size_t>(i)] == old) operands[static_cast<size_t>(i)] = pose;
}

// Cannot extend the list: an index at or above numOperands is ignored even if the vector has room
// there. A null pose empties the slot but leaves it in use.
void Animator::replaceOperand(PosableStateBase* pose, int index)
{
    if (index < 0) index = 0;
    if (index < numOperands) operands[static_cast<size_t>(index)] = pose;
}

PosableStateBase* Animator::getOprerand(int index)
{
    if (index < 0) index = 0;
    return operand(index);
}

// Unlike getOprerand, a negative index gives null here and not slot 0. Null may also mean an empty
// slot, so steps have to test the answer.
PosableStateBase* Animator::operand(int i) const
{
    return i >= 0 && i < numOperands ? operands[static_cast<size_t>(i)] : nullptr;
}

// ---------------------------------------------------------------- control

void Animator::activate(bool flag)
{
    // Releases while active is still true; the request below then finds active false and does
    // nothing. With flag true this line is skipped, and the request takes a hold lost to a Break
    // event.
    if (!flag) holdResultant(false);
    active = flag;
    holdResultant(true);
}

void Animator::setCancelable(bool flag) { cancelable = flag; }

bool Animator::IsCancelAction(int code, InputInfo* info)
{
    return cancelable && Interactor::IsCancelAction(code, info);
}

// Starts again from PoseMask::Current, so a descriptor replaces the earlier effect and does not
// add to it. For "xq" the answer is false, yet the mask now holds the x bit.
bool Animator::setChangeMask(const std::string& descriptor)
{
    changeMask = PoseMask::Current;
    for (char c : descriptor) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        const EffectLetter* e = std::find_if(std::begin(effectTable), std::end(effectTable),
                                             [c](const EffectLetter& l) { return l.letter == c; });
        if (e == std::end(effectTable)) return false;
        changeMask |= e->bits;
    }
    return true;
}

std::string Animator::effectLetters(long mask)
{
    std::string letters;
    for (const EffectLetter& e : effectTable)
        if (mask & e.bits) letters += e.letter;
    return letters;
}

int Animator::HandleInput(unsigned code, InputInfo* info)
{
    if (code == EventCode::Idle) {
        // The test comes before the call because a step may use the resultant without checking it,
        // as ImitatingAnimator::animate does.
        if (!resultant || !active) return 0;
        // An animation goes on at every cycle.
        IdleDemand::more();
        return animate();
    }
    if (code == EventCode::Break) {
        // A session starting to play: the resultant is let go of; the
        // animator goes on and takes it again when next activated.
        holdResultant(false);
        return 0;
    }
    if (code == PosableStateBase::PosableDeletedEvent() && info) {
        // The event carries a plain address, so the cast finds out whether it is a pose at all;
        // otherwise the event is ignored.
        PosableStateBase* gone = dynamic_cast<PosableStateBase*>(info->value1.address);
        if (!gone) return 0;
        if (gone == resultant) {
            // The pose is on its way out: its depth is not touched any more.
            holding = false;
            resultant = nullptr;
        }
        // One pose can be resultant and operand at once, so this runs in both cases. The call is
        // virtual and reaches a subclass that overrides it.
        removeOperand(gone);
    }
    return 0;
}

bool Animator::speedKey(unsigned code, InputInfo* info, float& speed)
{
    // Custom events are turned away first, since their codes are not key codes and a KeyDown bit
    // in one would mean nothing here.
    if (!info || (code & EventCode::Custom) || !(code & EventCode::KeyDown)) return false;
    const int key = info->value1.intValue;
    if (!(key & 0xff00)) return false;
    if (key == 0xff52)
        speed *= 1.25f;
    else if (key == 0xff54)
        speed /= 1.25f;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- Tcl

int Animator::lookupPose(Tcl_Interp* interp, const char* word, PosableStateBase*& pose)
{
    // Directs the look-up's message to the interpreter of the command for the length of this call,
    // so a failing word can return TCL_ERROR with the result already set.
    AddressLookup::InterpScope scope(interp);
    Addressable* found = nullptr;
    pose = nullptr;
    return PosableStateBase::findPosable(word ? word : "", found, pose, 1, PosableStateBase::posableNeighborhood());
}

namespace {

using Words = const CommandWords&;

// Declared ahead because the handlers in the operand table need the usage text, while the text is
// itself made from that table.
const char* operandUsage();

// operand remove {at <index> | <old-pose>}
int removeOperandWord(Animator& a, Words w, bool at)
{
    if (at) {
        if (w.count() < 2) return w.error(operandUsage());
        // Emptying by index keeps the other poses in their slots, while removal by pose below
        // closes the gap. For "operand remove at 1", w[1] is "at" and w[2] is the index.
        a.replaceOperand(nullptr, w.integer(2));
        return TCL_OK;
    }
    PosableStateBase* pose = nullptr;
    if (Animator::lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
    a.removeOperand(pose);
    return TCL_OK;
}

// operand replace {at <index> | <old-pose>} <new-pose>
int replaceOperandWord(Animator& a, Words w, bool at)
{
    PosableStateBase* pose = nullptr;
    if (at) {
        if (w.count() < 3) return w.error(operandUsage());
        // The new pose is looked up before the list is touched, so an unknown name leaves the
        // operands unchanged.
        if (Animator::lookupPose(w.interp, w[3], pose) != TCL_OK) return TCL_ERROR;
        a.replaceOperand(pose, w.integer(2));
        return TCL_OK;
    }
    PosableStateBase* old = nullptr;
    if (Animator::lookupPose(w.interp, w[1], old) != TCL_OK) return TCL_ERROR;
    if (Animator::lookupPose(w.interp, w[2], pose) != TCL_OK) return TCL_ERROR;
    a.replaceOperand(old, pose);
    return TCL_OK;
}

// The actions of the operand word; counts are of the words after the
// action.
const CommandTable<Animator>& operandWords()
{
    static const CommandTable<Animator> table{
        "Invalid subcommand.  Valid fomrats:\n",
        {
            {"add", 1, -1, "operand add <pose>",
             [](Animator& a, Words w) {
                 PosableStateBase* pose = nullptr;
                 if (Animator::lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
                 if (a.addOperand(pose) < 0)
                     return w.error("Maximum number of operands reached.  Use set to replace an existing operand.\n");
                 return TCL_OK;
             }},
            {"remove", 1, -1, "operand remove {at <index> | <old-pose>}",
             [](Animator& a, Words w) { return removeOperandWord(a, w, std::strcmp(w[1], "at") == 0); }},
            {"replace", 1, -1, "operand replace {at <index> | <old-pose>} <new-pose>",
             [](Animator& a, Words w) {
                 const bool at = std::strcmp(w[1], "at") == 0;
                 // The table asks for one word only, so the second pose of the form without "at"
                 // is checked here; the form with "at" checks its own count.
                 if (!at && w.count() < 2) return w.error(operandUsage());
                 return replaceOperandWord(a, w, at);
             }},
        }};
    return table;
}

const char* operandUsage()
{
    // Built on the first call, which comes from a handler and so after the table is complete.
    // Being static, the string keeps the returned pointer valid.
    static const std::string text = operandWords().usage();
    return text.c_str();
}

[[maybe_unused]] const bool operandWordsListed = enrolWords("Animator operand", &operandWords);

} // namespace

const CommandTable<Animator>& Animator::animatorWords()
{
    static const CommandTable<Animator> table{
        {"activate", 0, -1, "activate [1 | 0]",
         [](Animator& a, Words w) {
             // No argument means on. Of a number only the low byte counts, so 0 switches off and 1
             // switches on.
             a.activate(w.count() < 1 || (parseLong(w[1]) & 0xff) != 0);
             Tcl_ResetResult(w.interp);
             return TCL_OK;
         }},
        {"animate", 0, -1, "animate",
         [](Animator& a, Words w) {
             // Takes a step even when the animator is inactive, since only the resultant is
             // tested; this allows stepping by hand from a script.
             if (a.resultant) a.animate();
             Tcl_ResetResult(w.interp);
             return TCL_OK;
         }},
        {"resultant", 1, -1, "resultant <pose>",
         [](Animator& a, Words w) {
             PosableStateBase* pose = nullptr;
             if (lookupPose(w.interp, w[1], pose) != TCL_OK) return TCL_ERROR;
             a.replaceResultant(pose);
             return TCL_OK;
         },
         passOn},
        {"effect", 1, -1, "effect <effect-descriptor>",
         [](Animator& a, Words w) {
             // A refused descriptor still leaves the letters before the bad one in effect.
             if (!a.setChangeMask(w[1])) return w.error(effectUsage);
             return TCL_OK;
         },
         passOn},
        {"operand", 1, -1, "operand {add | remove | replace} [at <index>] <pose>...",
         [](Animator& a, Words w) {
             int code = TCL_OK;
             // Starting one word further makes the action the first word for the inner table, so
             // its handlers find the pose in w[1] where this one has it in w[2].
             if (w.count() >= 2 && operandWords().run(a, w.argc, w.argv, w.first + 1, w.interp, code)) return code;
             if (w.count() < 2) return w.error(operandUsage());
             // Any other action: the pose is looked up and nothing else is done.
             PosableStateBase* pose = nullptr;
             return lookupPose(w.interp, w[2], pose);
         },
         passOn},
    };
    return table;
}

[[maybe_unused]] const bool animatorWordsListed = enrolWords("Animator", &Animator::animatorWords);

int Animator::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The animator's own words are tried first; a word not found here goes on to Interactor.
    if (animatorWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Interactor::perform(argc, argv, interp);
}

int Animator::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, "resultant operand effect activate animate ", (char*)nullptr);
    return Interactor::list(interp);
}

// ---------------------------------------------------------------- scene files

Animator* Animator::LoadXML(XmlNode node, const boost::filesystem::path&, kyrx::netcdf::File)
{
    // Holds the attributes of the latest load alone, which xmlElement later writes back.
    xmlAttributes.clear();
    // What the attributes set: the animator's poses and effect, and whether
    // it starts active.
    struct Read {
        Animator& animator;
        // Kept aside until all poses are read, because "activate" may stand before "target" in the
        // document. The animator is active from construction, so it holds the target meanwhile;
        // activate(false) at the end gives that back.
        bool activation = true;
    };
    using V = const std::string&;
    static const AttributeTable<Read, std::string> attributes{
        {"label", [](Read& r, V value) { r.animator.publishName(value); }},
        {"target", [](Read& r, V value) { r.animator.replaceResultant(xmlPose(value, "target")); }},
        {"operand", [](Read& r, V value) { r.animator.addOperand(xmlPose(value, "operand")); }},
        {"effect",
         [](Read& r, V value) {
             if (!r.animator.setChangeMask(value))
                 ReportLine(Severity::Error) << "Error in effect string " << value
                                             << " for XML animator (choose any combo from xyzhprs).\n";
         }},
        {"activate", [](Read& r, V value) { r.activation = kyrx::ReadFlagAttribute("activate", value); }},
    };
    Read read{*this};
    for (auto a = node.GetFirstAttribute(); a; ++a) {
        const std::string name = a.Name();
        const std::string value = a.Value();
        // Stored even if the table below does not know the name, so that the attributes of a
        // subclass survive a save.
        xmlAttributes.emplace_back(name, value);
        attributes.read(read, name, value);
    }
    const bool activation = read.activation;
    // Slots past the first follow in Operand elements.
    for (XmlNode child = node.GetFirstNode("Operand"); child; child.Next("Operand")) {
        auto pose = child.GetFirstAttribute("pose");
        // A pose that is missing or not found is added as null after its error report, and loading
        // goes on.
        addOperand(xmlPose(pose ? pose.Value() : std::string(), "operand"));
    }
    activate(activation);
    if (getAddress()) animatorNeighborhood()->addChild(getAddress());
    if (globalInputMediator) globalInputMediator->PushInteractor(this, -1);
    return this;
}

void Animator::addXmlAttributes(XmlAttributes&) {}

PosableStateBase* Animator::xmlOperand(int i) const { return operand(i); }

namespace {

// The attributes every animator reads itself, written from its state.
bool isCommonAttribute(const std::string& name)
{
    // Has to match the names xmlElement writes from the current state; one left out would be set a
    // second time from the text once read, which may be out of date.
    for (const char* common : {"type", "label", "target", "operand", "effect", "activate"})
        if (name == common) return true;
    return false;
}

std::string poseAddress(PosableStateBase* pose)
{
    return pose && pose->getAddress() ? pose->getAddress()->getAddress() : std::string();
}

} // namespace

std::string Animator::xmlElement()
{
    XmlElement element("Animator");
    element.set("type", getRegistrationEntry()->className);
    if (getAddress()) element.set("label", getAddress()->getName());
    // Poses are named as they are now: one deleted since is named no more.
    if (resultant && resultant->getAddress()) element.set("target", poseAddress(resultant));
    // Empty slots are written only before a pose, so that the poses read
    // back into the slots they held. The first slot is the attribute; the
    // others, which one attribute cannot hold, are Operand elements.
    int used = numOperands;
    while (used > 0 && !xmlOperand(used - 1)) --used;
    // Slots {A, null, B, null} give used = 3: A becomes the attribute, then come an Operand
    // element with an empty pose and one for B.
    for (int i = 0; i < used; ++i) {
        const std::string address = poseAddress(xmlOperand(i));
        if (i == 0)
            element.set("operand", address);
        else
            element.add("Operand").set("pose", address);
    }
    element.set("effect", effectLetters(changeMask));
    element.setFlag("activate", active);
    XmlAttributes own;
    // Without stored attributes the animator was not read from a file, so its class is asked for
    // them. Otherwise the stored ones are used, less those already written above from the current
    // state.
    if (xmlAttributes.empty()) {
        addXmlAttributes(own);
    } else {
        for (const auto& a : xmlAttributes)
            if (!isCommonAttribute(a.first)) own.push_back(a);
    }
    for (const auto& a : own) element.set(a.first, a.second);
    return element.str();
}

// ---------------------------------------------------------------- registry

std::vector<AnimatorRegistrationEntry*>& Animator::registry()
{
    // A reference to the pointer in engineContext, so the assignment below is seen by all users.
    // Creating the vector on demand lets classes register during static initialisation.
    std::vector<AnimatorRegistrationEntry*>*& entries = engineContext.lasting.animatorClasses;
    if (!entries) entries = new std::vector<AnimatorRegistrationEntry*>();
    return *entries;
}

namespace {

// The animator classes and their event are there from the start.
struct StartupAnimators {
    StartupAnimators()
    {
        // Called for its side effect: asking for the size installs the built-in classes.
        Animator::getRegistrySize();
        ImitatingAnimator::imitationStabilizedEvent();
    }
} startupAnimators;

} // namespace

void Animator::installBuiltInClasses()
{
    bool& installed = engineContext.lasting.animatorClassesInstalled;
    if (installed) return;
    // Set before the registrations, so that a query made in the course of one returns at once
    // instead of starting them again.
    installed = true;
    VectorAnimator::registrationEntry();
    PathAnimator::registrationEntry();
    ImitatingAnimator::registrationEntry();
}

// The entry keeps the className pointer, not a copy, so the text must outlive the registry. Names
// are not checked for duplicates; getRegistryEntry finds the one registered first.
AnimatorRegistrationEntry* Animator::registerAnimator(const char* className, Animator* (*instantiate)())
{
    auto* entry = new AnimatorRegistrationEntry{className, instantiate};
    registry().push_back(entry);
    return entry;
}

AnimatorRegistrationEntry* Animator::getRegistryEntry(const char* className)
{
    installBuiltInClasses();
    if (!className) return nullptr;
    for (AnimatorRegistrationEntry* e : registry())
        if (std::strcmp(e->className, className) == 0) return e;
    return nullptr;
}

// An unknown name gives null, which the caller has to test. The new animator has no name and no
// poses yet.
Animator* Animator::createFromClassname(std::string className)
{
    AnimatorRegistrationEntry* e = getRegistryEntry(className.c_str());
    return e ? e->instantiate() : nullptr;
}

// Points into the vector's storage, so a later registerAnimator may make it invalid. It has no end
// marker: take the length from getRegistrySize.
AnimatorRegistrationEntry** Animator::getRegistry()
{
    installBuiltInClasses();
    return registry().data();
}

int Animator::getRegistrySize()
{
    installBuiltInClasses();
    return static_cast<int>(registry().size());
}
