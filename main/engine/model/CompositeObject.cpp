/*
 * Keeps a growing array of operand poses and attaches each one to the RelationshipManager. The Tcl
 * word manage and the operand lines of a keyword file both end in manage(), so list and manager
 * are filled in one place. For a file, N_RECORDS must come first: processField sizes the array
 * with it, and readFrom then fills the slots. Tcl words are looked up in this class's own table
 * before Object sees them.
 */
#include "engine/model/CompositeObject.h"
#include "engine/draw/DrawStateScope.h"

#include "engine/model/ObjectScene.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "utilities/AddressLookup.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Empty for a null pose as well as for one without an address, so callers need only one test.
std::string addressOf(PosableStateBase* pose)
{
    DottedAddress* address = pose ? pose->getAddress() : nullptr;
    return address ? address->getAddress() : std::string();
}

} // namespace

// managing starts at 1 with no operands, and manage and relinquish move it together with count, so
// it stays one above it: two operands make numManaging answer 3.
CompositeObject::CompositeObject(void* creator, int pickMask, unsigned char makePose)
    : PosableStateRelationship(creator, 2), Object(0, pickMask), operands(nullptr), count(0), capacity(0), managing(1),
      followType(0), twoWayType(0)
{
    RelationshipManager::instance()->registerRelationship(this);
    if (makePose) posable = new ObjectPoseState(this, "", OrientationInfo::YawPitchRoll);
}

CompositeObject::~CompositeObject()
{
    // Tells code further up the call stack that the object is gone, before anything is taken
    // apart.
    DeletionWatch::objectGone(watching);
    RelationshipManager* manager = RelationshipManager::instance();
    // A pose managed twice was attached twice, so there is one detach for each slot rather than
    // for each distinct pose.
    for (int i = 0; i < count; ++i) manager->detach(this, operands[i]);
    manager->unregisterRelationship(this);
    delete[] operands;
}

void CompositeObject::makeRoom()
{
    // Grows by ten when full: an array sized 3 by N_RECORDS gets 13 slots for the fourth operand.
    // The empty parentheses set the new slots to null.
    if (count < capacity) return;
    PosableStateBase** grown = new PosableStateBase*[capacity + 10]();
    for (int i = 0; i < count; ++i) grown[i] = operands[i];
    delete[] operands;
    operands = grown;
    capacity += 10;
}

// Refuses null and the object's own pose with 0, since that pose is the target and cannot also be
// an owner. Duplicates are accepted and take a slot each. The answer is the new operand's position
// counted from 1, the index getPoseOfOwner takes.
int CompositeObject::manage(PosableStateBase* pose)
{
    if (!pose || pose == posable) return 0;
    makeRoom();
    operands[count++] = pose;
    RelationshipManager::instance()->attach(this, pose);
    ++managing;
    return count;
}

void CompositeObject::relinquish(PosableStateBase* pose)
{
    if (!pose || pose == posable) return;
    RelationshipManager* manager = RelationshipManager::instance();
    // Removes every occurrence by moving the last operand into the gap, so the order is not kept:
    // taking B from A B C D leaves A D C. Going backwards is what makes this right, because the
    // operand moved in comes from a position already checked.
    for (int i = count - 1; i >= 0; --i) {
        if (operands[i] != pose) continue;
        manager->detach(this, pose);
        --count;
        operands[i] = operands[count];
        operands[count] = nullptr;
        --managing;
    }
    // The manager asks a pose's relationships to let go of it while the
    // pose is destroyed, and deletes those left below their threshold. An
    // object still held by a collection leaves through the sweep instead.
    if (count == 0 && parent && !manager->getConcerning(pose)) {
        markGarbage();
        // managing is still 1 here, which is not below a threshold of 0, so the manager leaves the
        // object for the sweep.
        setDeleteThreshold(0);
    }
}

// Puts the new pose in the old one's slot, so the positions of the other operands stay as they
// are, unlike after relinquish.
void CompositeObject::replace(PosableStateBase* old, PosableStateBase* replacement)
{
    if (!old || old == posable) return;
    for (int i = count - 1; i >= 0; --i)
        if (operands[i] == old) {
            operands[i] = replacement;
            return;
        }
}

int CompositeObject::numManaging()
{
    return managing;
}

long CompositeObject::getType(long flags, PosableStateBase*)
{
    // The two flag bits are independent: with both set the types are combined, with neither the
    // answer is 0.
    long type = 0;
    if (flags & 0x2000000) type |= followType;
    if (flags & 0x1000000) type |= twoWayType;
    return type;
}

// Owners count from 1, and -1 stands for the first. With three operands, -1 and 1 give
// operands[0], 3 gives operands[2], and 0 or 4 give null.
PosableStateBase* CompositeObject::getPoseOfOwner(int index)
{
    if (index == -1) index = 1;
    return index >= 1 && index <= count ? operands[index - 1] : nullptr;
}

PosableStateBase* CompositeObject::getPoseOfTarget(int index)
{
    return index == 0 || index == -1 ? posable : nullptr;
}

int CompositeObject::indexOf(PosableStateBase* pose) const
{
    for (int i = 0; i < count; ++i)
        if (operands[i] == pose) return i;
    return -1;
}

std::string CompositeObject::listManaged() const
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string address = addressOf(operands[i]);
        if (i) text += " ";
        // "{}" is an empty element of a Tcl list, so an operand without an address still holds its
        // place and the positions match the operand list.
        text += address.empty() ? "{}" : address;
    }
    return text;
}

int CompositeObject::processField(int keyword, char** fields)
{
    if (keyword != NRecords) return Object::processField(keyword, fields);
    // The count sizes the operand list of a new object; it is checked
    // before anything is made of it.
    char* end = nullptr;
    const char* text = getNumFields() > 1 && fields[1] ? fields[1] : "";
    const long n = std::strtol(text, &end, 10);
    // end == text means no digits were found. A number too large for long comes back as LONG_MAX
    // and is refused by the upper bound.
    if (end == text || n < 0 || n > maxRecords) {
        ReportLine(Severity::Error) << "N_RECORDS needs a count from 0 to " << maxRecords << ", not \"" << text << "\"";
        return 1;
    }
    // Replacing the array now would lose poses that are already attached to the manager. Before
    // the first operand a repeated count merely replaces the empty array.
    if (count > 0) {
        ReportLine(Severity::Error) << "N_RECORDS given again after the operands were read";
        return 1;
    }
    delete[] operands;
    capacity = static_cast<int>(n);
    // A count of 0 leaves a null array, which makeRoom can still grow when a pose is managed
    // later.
    operands = capacity ? new PosableStateBase*[capacity]() : nullptr;
    return 0;
}

int CompositeObject::readFrom(std::FILE* file)
{
    if (Object::readFrom(file)) return 1;
    // Only a pose that was taken fills a slot; a name that cannot be resolved is reported and
    // reading goes on. As count is below capacity here, manage never has to enlarge the array.
    // Running out of lines gives a warning, not a failure.
    while (count < capacity) {
        char** fields = NextLine(0, 0);
        if (!fields) {
            reportError("Warning: missing operands\n");
            break;
        }
        const std::string name = fields[0] ? fields[0] : "";
        Addressable* item = nullptr;
        if (!name.empty() && name[0] == '.')
            item = getRootAddress()->findItem(name, false);
        else if (DottedAddress* neighbourhood = PosableStateBase::posableNeighborhood())
            item = neighbourhood->findItem(name, false);
        // The cast gives null both for a name not found and for an item that is no pose, so the
        // two share one warning.
        if (PosableStateBase* pose = dynamic_cast<PosableStateBase*>(item))
            manage(pose);
        else
            reportError("Warning: could not find posable " + name + "\n");
    }
    return 0;
}

int CompositeObject::writeTo(std::FILE* file)
{
    Object::writeTo(file);
    for (int i = 0; i < count; ++i) {
        const std::string address = addressOf(operands[i]);
        if (!address.empty())
            std::fprintf(file, "%s\n", address.c_str());
        else
            reportError("Warning: nameless operand (" + std::to_string(i + 1) + ") not written to file\n");
    }
    return 0;
}

PosableStateBase* CompositeObject::posableNamed(const char* name, Tcl_Interp* interp)
{
    Tcl_Interp* saved = AddressLookup::interp;
    // The look-up's messages go to the interpreter held in this shared variable, so the caller's
    // is put in for the call and the former one restored whatever the outcome.
    AddressLookup::interp = interp;
    Addressable* found = nullptr;
    PosableStateBase* pose = nullptr;
    const int code =
        PosableStateBase::findPosable(name ? name : "", found, pose, 1, PosableStateBase::posableNeighborhood());
    AddressLookup::interp = saved;
    return code == TCL_OK ? pose : nullptr;
}

const CommandTable<CompositeObject>& CompositeObject::compositeWords()
{
    // Built on the first call, so the enrolment below can use the table during static
    // initialisation.
    static const CommandTable<CompositeObject> table{
        {"manage", 1, -1, "usage: manage <newPose>",
         [](CompositeObject& c, const CommandWords& w) {
             PosableStateBase* pose = posableNamed(w[1], w.interp);
             if (!pose) return TCL_ERROR;
             c.manage(pose);
             return TCL_OK;
         }},
        {"relinquish", 1, -1, "usage: relinquish <oldPose>",
         [](CompositeObject& c, const CommandWords& w) {
             PosableStateBase* pose = posableNamed(w[1], w.interp);
             if (!pose) return TCL_ERROR;
             c.relinquish(pose);
             return TCL_OK;
         }},
        {"replace", 2, -1, "usage: replace <oldPose> <newPose>",
         [](CompositeObject& c, const CommandWords& w) {
             PosableStateBase* old = posableNamed(w[1], w.interp);
             if (!old) return TCL_ERROR;
             // Both names are resolved before anything changes, so a wrong second name leaves the
             // operands as they were.
             PosableStateBase* replacement = posableNamed(w[2], w.interp);
             if (!replacement) return TCL_ERROR;
             c.replace(old, replacement);
             return TCL_OK;
         }},
        {"numManaging", 0, -1, "numManaging",
         [](CompositeObject& c, const CommandWords& w) { return w.answer(std::to_string(c.numManaging())); }},
        {"listManaged", 0, -1, "listManaged",
         [](CompositeObject& c, const CommandWords& w) { return w.answer(c.listManaged()); }},
    };
    return table;
}

// The constant exists only so that its initialiser enrols the table when the program starts.
[[maybe_unused]] const bool compositeWordsListed = enrolWords("CompositeObject", &CompositeObject::compositeWords);

int CompositeObject::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // run answers whether the word was found in this table and puts its status into code. A word
    // found here therefore hides one of the same name in Object.
    if (compositeWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

int CompositeObject::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, compositeWords().list().c_str(), (char*)nullptr);
    return Object::list(interp);
}

// Draws nothing; a concrete type that has a low-resolution form overrides it.
void CompositeObject::DrawLowRes(float, const DrawContext&) {}

void CompositeObject::drawWireCube(const DrawContext& context, float r, float g, float b, float lineWidth)
{
    static const float corner[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}};
    // Corners 0 to 3 lie at z = -0.5 and 4 to 7 at z = 0.5, and each face lists its corners
    // counter-clockwise as seen from outside. A new face should keep that winding.
    static const int face[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    DrawStateScope state(context);
    state.colour(r, g, b);
    glNormal3f(0, 0, 1);
    // The state has to be set before glBegin, since OpenGL does not accept such changes between
    // glBegin and glEnd. The scope object puts it back on return.
    if (lineWidth > 0) state.lineWidth(lineWidth);
    state.disable(GL_LIGHTING);
    state.polygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_QUADS);
    for (const int* f : face)
        for (int k = 0; k < 4; ++k) glVertex3fv(corner[f[k]]);
    glEnd();
}

int CompositeObject::DrawHighRes(int, const DrawContext&)
{
    return 1;
}

void CompositeObject::ShowInfo(unsigned*, int)
{
    ObjectScene& scene = ObjectScene::installed();
    if (!scene.present()) return;
    ObjectRegistrationEntry* entry = getRegistrationEntry();
    // The registered class name is preferred; getClassName serves a type without a registration
    // entry.
    scene.appendInfo("Type:\t" + std::string(entry ? entry->className : getClassName()) + "\n", false);
    scene.appendInfo("Name:\t" + label + "\n", false);
    scene.appendInfo("File:\t" + (filename.empty() ? std::string("<none>") : filename.string()) + "\n", false);
    if (count > 0) {
        scene.appendInfo("Operands:\n", false);
        for (int i = 0; i < count; ++i) {
            // Operands without an address or with an empty name are left out of the list.
            DottedAddress* address = operands[i] ? operands[i]->getAddress() : nullptr;
            if (address && !address->getName().empty()) scene.appendInfo("  " + address->getName(), false);
        }
    }
    scene.appendInfo("--------------------\n", false);
}
