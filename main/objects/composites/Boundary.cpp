/*
 * Watches which side of a tilted plane each operand lies on and fires an event when one changes
 * sides. PoseChanged drives it: a change of the boundary's own pose refreshes the cached sines and
 * cosines and tests the operands again, while an operand that moves is tested alone. The test by
 * pose keeps no state; the test by index compares its answer with the entry in sides, stores it
 * and then fires. An entry of 0 means not tested yet, so a first test sets the side silently.
 * Event handlers run in the middle of this and may delete the object.
 */
#include "objects/composites/Boundary.h"

#include "engine/command/kyCommandInterface.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/Neighborhood.h"
#include "engine/event/EventType.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/model/ObjectType.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PoseDeletedWatch.h"
#include "engine/scene/Scene3D.h"
#include "utilities/CLocale.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

// The order is fixed: a word's index is its keyword number, so SCALE must stay at 8 and ROLL at 12
// to match BoundaryKeyword. The empty string ends the table.
const char* const Boundary::BoundaryNames[] = {"PROJECT", "SPATIAL_REFERENCE", "LOCAL_ORIGIN", "REVERSED_XY",
                                               "DEGRADATION", "ON", "OFF", "N_RECORDS", "SCALE", "HEIGHT_RATIO",
                                               "YAW", "PITCH", "ROLL", ""};

namespace {

const long CurrentPosition = 0x803f00;
const double radiansPerDegree = 0.017453292519943295;

} // namespace

// Sine 0 and cosine 1 stand for heading 0 and pitch 0, so the side test works before the first
// orientation change fills the cache.
Boundary::Boundary(void* creator)
    : CompositeObject(creator, 0x201, 1), suspended(0), heightRatio(0), sinHeading(0), cosHeading(1), sinPitch(0),
      cosPitch(1), surface(nullptr), insideWhenNotAbove(0)
{
    SetTypeAndVersion("BOUNDARY", 1, 0);
    SetKeywordTable(BoundaryNames);
    followType = 0x1500;
    twoWayType = 0;
    visible = 1;
}

Boundary::~Boundary() = default;

Object* Boundary::instantiate()
{
    return new Boundary(nullptr);
}

void Boundary::registerType()
{
    if (!ObjectType<Boundary>::registerAs("Boundary", "boundary", defaultContextMenu, instantiate)) return;
    // Calling the two accessors creates their event types now, so they exist before any operand
    // has crossed. Each keeps its type in a local static and creates it once.
    boundaryCrossedInInputType();
    boundaryCrossedOutInputType();
}

ObjectRegistrationEntry* Boundary::getRegistrationEntry() { return ObjectType<Boundary>::entry(); }

EventType* Boundary::boundaryCrossedInInputType()
{
    static EventType* type = Interactor::newEventType("boundaryCrossedIn", 4);
    return type;
}

EventType* Boundary::boundaryCrossedOutInputType()
{
    static EventType* type = Interactor::newEventType("boundaryCrossedOut", 4);
    return type;
}

// An object without a pose counts as no surface, so later code may use surface->getPosable()
// unchecked. The stored sides are left as they are until the next evaluation.
void Boundary::setSurface(Object* object, bool notAbove)
{
    // The old watch goes first, so that the former surface's deletion can't clear the new one.
    surfaceWatch.reset();
    surface = object && object->getPosable() ? object : nullptr;
    // The surface is another object: when its pose is deleted (the object
    // is gone) the boundary forgets it.
    if (surface) surfaceWatch = std::make_unique<PoseDeletedWatch>(surface->getPosable(), [this] { surface = nullptr; });
    insideWhenNotAbove = notAbove ? 1 : 0;
}

int Boundary::manage(PosableStateBase* pose)
{
    const int answer = CompositeObject::manage(pose);
    if (!answer || suspended) return answer;
    if (count < getSidesCapacity()) {
        // Clears a side left in this slot by an earlier operand; otherwise the newcomer could seem
        // to have crossed.
        sides[count - 1] = 0;
        evaluatePose(count - 1);
    } else {
        evaluatePose(-1);
    }
    return answer;
}

int Boundary::readFrom(std::FILE* file)
{
    // While suspended, neither manage nor evaluatePose(int) tests an operand, so none is compared
    // with a plane that is only partly read. One pass after loading covers them all.
    suspended = 1;
    const int answer = CompositeObject::readFrom(file);
    suspended = 0;
    evaluatePose(-1);
    return answer;
}

// Works from current positions and neither reads nor changes sides, so it also serves poses that
// are not operands.
int Boundary::evaluatePose(PosableStateBase* p)
{
    const kyrx::Point<double> P = p->getPosition(CurrentPosition);
    if (surface) {
        const float h = surface->GetHeightAt(P[0], P[1], nullptr, 0);
        // A height of -1.0e7 or less counts as not above. With a surface at 100 and a pose at 120,
        // above is true: the pose is outside if insideWhenNotAbove is set, and otherwise goes on
        // to the plane test.
        const bool above = h > -1.0e7f && h < P[2];
        if (above == (insideWhenNotAbove != 0)) return 1;
    }
    const kyrx::Point<double> Q = posable ? posable->getPosition(CurrentPosition) : kyrx::Point<double>(0, 0, 0);
    // Subtracts in double and narrows only the differences, which keeps precision when the
    // coordinates are large.
    const float dx = static_cast<float>(P[0] - Q[0]), dy = static_cast<float>(P[1] - Q[1]),
                dz = static_cast<float>(P[2] - Q[2]);
    // Signed distance from the plane, positive on the inner side. At heading 90 and pitch 0 it
    // reduces to dx, so an operand 10 units along +x is inside and one at -10 is outside. A point
    // exactly on the plane is inside. Roll plays no part.
    const float v = cosPitch * (sinHeading * dx + cosHeading * dy) - sinPitch * dz;
    return v >= 0 ? -1 : 1;
}

void Boundary::evaluatePose(int index)
{
    if (suspended) return;
    while (getSidesCapacity() <= count) sides.resize(sides.size() + 5, 0);
    const int from = index < 0 ? 0 : index, to = index < 0 ? count - 1 : index;
    DeletionWatch watch(watching);
    // Tests i against count again on each turn, because a handler may have removed operands.
    for (int i = from; i <= to && i < count; ++i) {
        PosableStateBase* operand = operands[i];
        const int s = evaluatePose(operand);
        // Sides are 1 and -1, so a crossing is a stored side equal to the negated new one; 0 never
        // matches.
        const bool crossed = sides[i] != 0 && sides[i] == -s;
        // Stored before the event fires, so a handler that causes another evaluation sees the new
        // side and doesn't fire the same crossing again.
        sides[i] = s;
        if (!crossed || !highLevelEventMediator) continue;
        EventType* type = s == 1 ? boundaryCrossedOutInputType() : boundaryCrossedInInputType();
        highLevelEventMediator->Trigger(type->code, posable, operand);
        // A handler may have deleted the boundary or changed its operands.
        if (watch.gone()) return;
        while (getSidesCapacity() <= count) sides.resize(sides.size() + 5, 0);
    }
}

void Boundary::PoseChanged(PosableStateBase* pose, long mask)
{
    // Changes without this bit are ignored, for the boundary and its operands alike.
    if (!(mask & 0x800000)) return;
    if (pose == posable) {
        DeletionWatch watch(watching);
        // The base class may run code that deletes this object, hence the watch before any member
        // is touched again.
        Object::PoseChanged(pose, mask);
        if (watch.gone()) return;
        const kyrx::Point<double> o = posable->getOrientationAxis(0xbf0000);
        // Only the angle named in the mask is recomputed. The pitch and heading bits are the ones
        // processField uses to set them.
        if (mask & 0x30000) {
            sinPitch = static_cast<float>(std::sin(o[0] * radiansPerDegree));
            cosPitch = static_cast<float>(std::cos(o[0] * radiansPerDegree));
        }
        if (mask & 0xc0000) {
            sinHeading = static_cast<float>(std::sin(o[1] * radiansPerDegree));
            cosHeading = static_cast<float>(std::cos(o[1] * radiansPerDegree));
        }
        evaluatePose(-1);
    } else if (mask & 0x3f00) {
        // Only a change of position can move an operand across the plane, so its other changes are
        // skipped.
        const int i = indexOf(pose);
        if (i >= 0) evaluatePose(i);
    }
}

int Boundary::processField(int keyword, char** fields)
{
    // Keywords outside this class's own range belong to the base class. Without a pose the value
    // is converted but dropped, even for the height ratio.
    if (keyword < Scale || keyword > Roll) return CompositeObject::processField(keyword, fields);
    const float value = ConvertFloatAt(1);
    if (!posable) return 0;
    OrientationInfo o;
    o.type = OrientationInfo::YawPitchRoll;
    switch (keyword) {
    case Scale:
        posable->setScale(value, 0x80003f);
        break;
    case HeightRatio:
        heightRatio = value;
        break;
    case Yaw:
        o.axis[1] = value;
        posable->setOrientation(o, 0x8c0000);
        break;
    case Pitch:
        o.axis[0] = value;
        posable->setOrientation(o, 0x830000);
        break;
    default:
        o.axis[2] = value;
        posable->setOrientation(o, 0xb00000);
        break;
    }
    return 0;
}

int Boundary::writeTo(std::FILE* file)
{
    // printf's %f follows the process locale, so the scope opens before any number is written.
    CLocaleScope scope;
    std::fprintf(file, "%s %d\n", Keyword(NRecords), count);
    // Without a pose the file gets scale 1 and angles 0.
    const double scale = posable ? posable->getScale(0x80003f) : 1.0;
    const double yaw = posable ? posable->getOrientationAxis(0x8c0000)[1] : 0.0;
    const double pitch = posable ? posable->getOrientationAxis(0x830000)[0] : 0.0;
    const double roll = posable ? posable->getOrientationAxis(0xb00000)[2] : 0.0;
    std::fprintf(file, "%s %f\n", Keyword(Scale), scale);
    std::fprintf(file, "%s %f\n", Keyword(HeightRatio), heightRatio);
    std::fprintf(file, "%s %f\n", Keyword(Yaw), yaw);
    std::fprintf(file, "%s %f\n", Keyword(Pitch), pitch);
    std::fprintf(file, "%s %f\n", Keyword(Roll), roll);
    return CompositeObject::writeTo(file);
}

const CommandTable<Boundary>& Boundary::boundaryWords()
{
    static const CommandTable<Boundary> table{
        {"regionOf", 1, -1, "usage: regionOf <pose>",
         [](Boundary& b, const CommandWords& w) {
             // Asks for the side afresh instead of reading the stored one, so the query fires no
             // event.
             PosableStateBase* pose = posableNamed(w[1], w.interp);
             if (!pose) return TCL_ERROR;
             return w.answer(b.evaluatePose(pose) == -1 ? "in" : "out");
         }},
        {"heightRatio", 0, -1, "heightRatio [<ratio>]",
         [](Boundary& b, const CommandWords& w) {
             if (w.count() >= 1) b.heightRatio = static_cast<float>(w.real(1));
             return w.answer(formatC("%f", b.heightRatio));
         }},
        {"inWhen", 0, -1, "usage: inWhen [not] above [<object>]",
         [](Boundary& b, const CommandWords& w) {
             static const char* const usage = "usage: inWhen [not] above [<object>]";
             const std::string first = w[1];
             const bool negated = first == "not";
             if (w.count() < 1 || (!negated && first != "above") || (negated && std::string(w[2]) != "above"))
                 return w.error(usage);
             // "not" shifts the object by one word: it is word 2 in "above hill" and word 3 in
             // "not above hill". With no object word the command only reports the current surface,
             // and the sense stays unchanged.
             const int objectAt = negated ? 3 : 2;
             if (w.count() >= objectAt) {
                 const std::string word = w[objectAt];
                 Object* object = nullptr;
                 // An empty word leaves object null, which removes the surface.
                 if (!word.empty()) {
                     // The lookup uses the shared interpreter pointer, so the caller's is put in
                     // for the call and the old one restored before any return.
                     Tcl_Interp* saved = kyCommandInterface::interp;
                     kyCommandInterface::interp = w.interp;
                     Addressable* item = nullptr;
                     const int code = kyCommandInterface::findAddressIn(word, ObjectNeighborhood, item,
                                                                        PosableStateBase::posableNeighborhood());
                     kyCommandInterface::interp = saved;
                     if (code != TCL_OK) return TCL_ERROR;
                     PosableStateBase* pose = dynamic_cast<PosableStateBase*>(item);
                     object = pose ? dynamic_cast<Object*>(pose->getUser()) : nullptr;
                     if (!object) return w.error(word + " is not a valid Object.");
                 }
                 b.setSurface(object, negated);
             }
             DottedAddress* address = b.surface ? b.surface->getPosable()->getAddress() : nullptr;
             return w.answer(address ? address->getAddress() : std::string());
         }},
    };
    return table;
}

[[maybe_unused]] const bool boundaryWordsListed = enrolWords("Boundary", &Boundary::boundaryWords);

int Boundary::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // Own words come first; what the table doesn't take goes to the base class.
    if (boundaryWords().run(*this, argc, argv, 0, interp, code)) return code;
    return CompositeObject::perform(argc, argv, interp);
}

int Boundary::list(Tcl_Interp* interp)
{
    Tcl_AppendResult(interp, boundaryWords().list().c_str(), (char*)nullptr);
    return CompositeObject::list(interp);
}

void Boundary::DrawLowRes(float, const DrawContext& context)
{
    DrawStateScope state(context);
    glNormal3f(0, 0, 1);
    state.lineWidth(1);
    state.disable(GL_LIGHTING);
    state.colour(1, 0.4f, 0.4f);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    // heightRatio shapes only this drawing, not the side test. At its initial 0 the wall has no
    // area.
    glVertex3f(1, 0, heightRatio);
    glVertex3f(0, 0, heightRatio);
    glEnd();
}

int Boundary::DrawHighRes(int, const DrawContext& context)
{
    DrawLowRes(0, context);
    return 1;
}
