// What ties an object into the scene: publication, the parent collection,
// the extras drawn before its geometry, the pose events it raises, and the
// texture, attribute and position services every type uses.
#include "engine/model/Object.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/draw/TextPainter.h"
#include "engine/event/EventType.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/model/MarkerDisc.h"
#include "engine/model/ObjectAnnouncements.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/ObjectHistory.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/ObjectViews.h"
#include "engine/model/SceneEvents.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/texture/Clut.h"
#include "engine/texture/TextureMap.h"
#include "kyrx/IsTrue.h"
#include "utilities/CLocale.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/ProgramInterp.h"
#include "utilities/SmartValue.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

const float Object::palette[12][3] = {
    {0.0f, 0.0f, 0.0f}, {0.1f, 0.5f, 0.1f}, {0.2f, 0.8f, 0.2f}, {0.2f, 0.9f, 0.9f}, {0.3f, 0.3f, 1.0f}, {0.6f, 0.6f, 0.6f}, {0.7f, 0.1f, 0.7f}, {0.8f, 0.6f, 0.2f}, {0.8f, 0.8f, 1.0f}, {0.9f, 1.0f, 0.0f}, {1.0f, 0.2f, 0.2f}, {1.0f, 1.0f, 1.0f}};

namespace {

void fire(InputMediator* mediator, unsigned code, void* first = nullptr, void* second = nullptr)
{
    if (mediator) mediator->Trigger(code, first, second);
}

const unsigned char noColour[4] = {255, 255, 255, 255};

enum AttributeIndex { Wireframe = 0,
                      Visible,
                      ClutMode,
                      UseTexturesAttr,
                      IsEditable,
                      RespondToPress,
                      RespondToPress2,
                      DegradationAttr,
                      Hud };

// A flag attribute's new value. A text (as the attribute panel and
// `attribute value` give it) is read as a number or a truth word, so that
// "0", "false" and "off" clear the flag; a text that is merely present does
// not set it.
bool flagValue(SmartValue& value)
{
    if (value.getType() != SmartMemory::String) return value.asBool();
    const char* text = value.asString();
    return text && (value.asInteger() != 0 || kyrx::IsTrue(text));
}

} // namespace

// ---------------------------------------------------------------------------
// Events

namespace {

// Registered at start-up, so that scripts can bind handlers to them before
// any object has fired one.
struct StartupObjectEvents {
    StartupObjectEvents()
    {
        ObjectEvents::clickedType();
        ObjectEvents::selectedType();
        ObjectEvents::poseChangedType();
        ObjectEvents::stabilizedType();
    }
} startupObjectEvents;

} // namespace

void Object::PoseContinuouslyChanging(PosableStateBase* pose, unsigned char changing)
{
    if (!changing && pose && pose == posable) fire(highLevelEventMediator, objectStabilizedEvent(), pose, nullptr);
}

// ---------------------------------------------------------------------------
// Publication and parent

bool Object::announcementDue()
{
    if (published != 0) return false;
    if (ObjectViews::installed().interfaceType() == 1) {
        published = 1;
        return false;
    }
    return true;
}

void Object::publish(int parentId)
{
    if (!announcementDue()) return;
    Tcl_Interp* interp = programInterp();
    if (!interp) return;
    evalWords(interp, {"addobj", "end", parentId == 0 ? std::string("root") : std::to_string(parentId), std::to_string(GetId()), label, getClassName()});
    published = 1;
}

void Object::publishAmong(ObjectAnnouncements& siblings)
{
    if (!siblings.together()) {
        publish(siblings.parentId());
        return;
    }
    if (announcementDue() && siblings.add(GetId(), label, getClassName())) published = 1;
}

void Object::setParent(ObjectCollection* collection)
{
    DottedAddress* address = getAddress();
    DottedAddress* home = collection ? collection->getAddress() : nullptr;
    if (address && home && address->getParent() != home) placeAddress(home, label);
    ObjectCollection* previous = parent;
    parent = collection;
    // A new parent replaces the coupling to the previous one, so that the
    // object follows the collection it is in.
    if (previous != collection) {
        delete parentLock;
        parentLock = nullptr;
        if (couplingSlot >= 0 && previous) previous->forgetWaitingCoupling(this);
        couplingSlot = -1;
    }
    // The coupling is made when first needed: most objects' collections
    // never move once they are loaded.
    if (!parentLock && couplingSlot < 0 && collection && collection->getPosable() && posable)
        collection->deferCoupling(this);
    if (collection && priority == 0.0f) priority = collection->getPriority();
}

void Object::coupleToParent(const PosableStateLock::OwnerPose& parentPose)
{
    couplingSlot = -1;
    if (parentLock || !parent || !parent->getPosable() || !posable) return;
    parentLock = new PosableStateLock(this, parent->getPosable(), posable, 0);
    // The object owns its parent lock and deletes it itself; the
    // relationship manager never does.
    parentLock->setDeleteThreshold(0);
    parentLock->lockAgainst(parentPose, 0x2a2a2a2a | PosableStateLock::TargetFollowsOwner, posable);
}

PosableStateLock* Object::getParentLock()
{
    if (couplingSlot >= 0 && parent) parent->makeWaitingCouplings();
    return parentLock;
}

// ---------------------------------------------------------------------------
// Drawing extras

ObjectSurroundings& Object::ensureSurroundings()
{
    if (!surroundings) surroundings.reset(new ObjectSurroundings);
    // A texture to apply, or the time around the history it is shown, is
    // taken up at the next idle.
    idleOnce();
    return *surroundings;
}

bool Object::drawsExtras() const
{
    return (surroundings && (surroundings->spheroid || surroundings->acousticDisc)) ||
           (history && history->isVisible()) || hud;
}

void Object::drawObjectExtras(float detail, const DrawContext& context)
{
    if (surroundings && surroundings->spheroid) {
        DrawStateScope state(context);
        glPushMatrix();
        state.colour(surroundings->spheroidColor[0], surroundings->spheroidColor[1], surroundings->spheroidColor[2]);
        glScalef(surroundings->spheroidAxes[0], surroundings->spheroidAxes[1], surroundings->spheroidAxes[2]);
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricDrawStyle(quadric, GLU_LINE);
        gluSphere(quadric, 1.0, 10, 10);
        gluDeleteQuadric(quadric);
        glPopMatrix();
    }
    if (surroundings && surroundings->acousticDisc) surroundings->acousticDisc->draw();
    if (history) {
        glPushMatrix();
        glLoadIdentity();
        if (context.hasView() && posable) {
            // The path is drawn in scene coordinates.
            const kyrx::Point<double>& reference = context.referencePoint();
            glTranslated(-reference[0], -reference[1], -reference[2]);
        }
        history->Draw(lastHistoryTime, detail, context);
        glPopMatrix();
    }
    if (hud) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluOrtho2D(0, 1, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        {
            DrawStateScope state(context);
            state.colour(1.0f, 1.0f, 1.0f);
            state.disable(GL_LIGHTING);
            if (const TextPainter* text = context.textPainter())
                text->printAt(0.01, 0.95, 0.0, GetHUDString().c_str(), 1, GLUT_BITMAP_HELVETICA_18, 0, 0, false);
        }
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

std::string Object::GetHUDString()
{
    kyrx::Point<double> p = posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
    std::string text = formatC("E%.1f, N%.1f   Depth: %.1f", p[0], p[1], p[2]);
    const float height = ObjectScene::installed().groundHeightAt(p[0], p[1]);
    if (height != invalidHeight) text += formatC("   Altitude: %.1f", p[2] - height);
    return text;
}

// ---------------------------------------------------------------------------
// Textures

void Object::SetDefaultTexture(const boost::shared_ptr<boost::shared_ptr<TextureMap>>& holder)
{
    defaulttextureptr = holder ? holder : boost::shared_ptr<boost::shared_ptr<TextureMap>>(new boost::shared_ptr<TextureMap>());
}

namespace {

// The default texture while a texture of an object's own is enabled over
// it, kept until that is disabled.
boost::shared_ptr<TextureMap> groundShown;

} // namespace

void Object::EnableTexture(int mode)
{
    if (!useTextures) return;
    boost::shared_ptr<TextureMap> texture = GetCurrentTexture();
    if (!texture) return;
    if (mode == 0) mode = clutMode;
    if (mode == 1) {
        double xyz[3];
        GetPosition(xyz);
        // A picture of the object's own laid by world coordinates may cover
        // only part of it: the rest shows what the object shows without
        // one, the default texture.
        groundShown.reset();
        if (texture == customTexture && defaulttextureptr && *defaulttextureptr != texture)
            groundShown = *defaulttextureptr;
        texture->EnableOverGround(xyz, groundShown.get());
    } else {
        texture->Enable();
    }
}

void Object::DisableTexture()
{
    boost::shared_ptr<TextureMap> texture = GetCurrentTexture();
    if (texture) texture->Disable();
    groundShown.reset();
}

const unsigned char* Object::GetColorAtValue(float value)
{
    boost::shared_ptr<TextureMap> texture = GetCurrentTexture();
    if (Clut* clut = dynamic_cast<Clut*>(texture.get())) {
        if (const unsigned char* colour = clut->GetColorAtValue(value)) return colour;
    }
    return noColour;
}

// ---------------------------------------------------------------------------
// Attributes

int Object::getAttribute(SmartValue& value, int index)
{
    switch (index) {
    case Wireframe:
        value.set(static_cast<bool>(wireframe));
        return 0;
    case Visible:
        value.set(visible);
        return 0;
    case ClutMode:
        value.set(clutMode);
        return 0;
    case UseTexturesAttr:
        value.set(useTextures);
        return 0;
    case IsEditable:
        value.set(static_cast<bool>(editable));
        return 0;
    case RespondToPress:
        value.set(static_cast<int>(respondToPress));
        return 0;
    case RespondToPress2:
        value.set(static_cast<int>(respondToPress2));
        return 0;
    case DegradationAttr: {
        const char* word = GetKeywordTable() ? Keyword(degradation) : nullptr;
        value.set(word ? word : "OFF");
        return 0;
    }
    case Hud:
        value.set(static_cast<bool>(hud));
        return 0;
    default:
        return 1;
    }
}

int Object::setAttribute(SmartValue& value, int index)
{
    // The integer attributes refuse a text that is no integer (1 returned,
    // the attribute unchanged) rather than take it as 0.
    const bool integer = index == Visible || index == ClutMode || index == UseTexturesAttr ||
                         index == RespondToPress || index == RespondToPress2;
    if (integer && !value.readsAsNumber(true)) return 1;
    switch (index) {
    case Wireframe:
        wireframe = flagValue(value) ? 1 : 0;
        break;
    case Visible:
        visible = value.asInteger();
        break;
    case ClutMode:
        clutMode = value.asInteger();
        break;
    case UseTexturesAttr:
        useTextures = value.asInteger();
        break;
    case IsEditable:
        editable = flagValue(value) ? 1 : 0;
        break;
    case RespondToPress:
        respondToPress = static_cast<unsigned char>(value.asInteger());
        return 0;
    case RespondToPress2:
        respondToPress2 = static_cast<unsigned char>(value.asInteger());
        return 0;
    case DegradationAttr: {
        const char* text = value.asString();
        int found = Lookup(text ? text : "", 1, 1);
        if (found < 0) return 1;
        degradation = found;
        break;
    }
    case Hud:
        hud = flagValue(value) ? 1 : 0;
        break;
    default:
        return 1;
    }
    fire(globalInputMediator, SceneEvents::objectChanged());
    return 0;
}

// ---------------------------------------------------------------------------
// Positions and bounding box

void Object::SetPosition(const kyrx::Point<double>& point)
{
    SetPosition(point[0], point[1], point[2]);
}

kyrx::Point<double> Object::GetPosition()
{
    return posable ? posable->getPosition(PoseMask::CurrentPosition) : kyrx::Point<double>(0, 0, 0);
}

void Object::GetPosition(double (&xyz)[3])
{
    kyrx::Point<double> p = GetPosition();
    for (int i = 0; i < 3; ++i) xyz[i] = p[i];
}

void Object::MergeBBox(const BBox& box)
{
    if (bbox.merge(box) && parent) parent->setBBoxStale();
}
