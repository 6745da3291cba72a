// The AUV marker: its body, wake, marker file, own sub-window and the
// double click that couples a view to it.
#include "objects/vehicles/Hugin.h"

#include "engine/draw/DrawContext.h"
#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputInfo.h"
#include "engine/model/ObjectType.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/ObjectPoseState.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateLock.h"
#include "engine/pose/RelationshipManager.h"
#include "engine/pose/RelationshipQueryResult.h"
#include "engine/scene/Scene3D.h"
#include "objects/glyphs/Solids.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"

#include <GL/glew.h>

#include <memory>

namespace {
// The view follows the marker's position and heading.
constexpr long viewLockMask = 0x22A2A00;
} // namespace

Hugin::Hugin() : Object(0, 5), tail(30, 0.5f)
{
    // The pose is made before the scene is asked for a window, so the scene is handed a marker
    // that already has one. Without a main window or a main scene no window is requested.
    posable = new ObjectPoseState(this, formatC("Hugin_%d", GetId()), OrientationInfo::YawPitchRoll);
    // The marker's own window: the scene asks the main window for one.
    if (Window3D* main = ObjectViews::installed().window3D(engineContext.mainWindow))
        if (Scene3D::mainScene) Scene3D::mainScene->requestNewSubwindow(this, main);
}

Hugin::~Hugin() = default;

void Hugin::registerType() { ObjectType<Hugin>::registerAs("Hugin", "", defaultContextMenu); }

ObjectRegistrationEntry* Hugin::getRegistrationEntry() { return ObjectType<Hugin>::entry(); }

int Hugin::readFrom(std::FILE* file)
{
    if (!file) return 0;
    char line[160];
    // The first line is read only to get past it. The buffer takes 159 characters of it, and the
    // numbers are expected right after.
    if (!std::fgets(line, sizeof line, file)) return 0;
    double x = 0, y = 0, z = 0;
    CLocaleScope scope;
    // The position changes only when all three numbers were read. The C locale set above makes the
    // dot the decimal sign whatever the user's settings are.
    if (std::fscanf(file, "%lf %lf %lf", &x, &y, &z) == 3) SetPosition(x, y, z);
    return 0;
}

void Hugin::PoseChanged(PosableStateBase* pose, long mask)
{
    // The wake gets a point only when the position changed, so a turn on the spot adds none.
    if ((mask & PoseMask::Position) && posable) tail.newPosition(posable->getPosition(PoseMask::CurrentPosition));
    Object::PoseChanged(pose, mask);
}

void Hugin::DrawLowRes(float, const DrawContext& context)
{
    highResDone = 0;
    DrawStateScope state(context);
    glColor3f(1.0f, 0.2f, 0.0f);
    glPushMatrix();
    // Stretches the sphere of radius 1 to a body 10 long in y and 2 across.
    glScalef(1, 5, 1);
    solids::sphere(1.0, 10, 10);
    glPopMatrix();
    state.enable(GL_LIGHTING);
    state.disable(GL_LINE_SMOOTH);
    // The wake is kept in scene coordinates: drawn in the parent's frame.
    glPopMatrix();
    tail.DrawIn(context);
    // Puts the stack back to the depth the caller expects for its own pop. The new top is a copy
    // of the parent's matrix, so anything in the marker's frame has to be drawn before this.
    glPushMatrix();
}

int Hugin::DrawHighRes(int pass, const DrawContext& context)
{
    DrawLowRes(0, context);
    // DrawLowRes has just cleared the flag, so it can be set only after that call.
    if (pass == context.dominantEye() || pass == 2) highResDone = 1;
    return 1;
}

bool Hugin::toggleViewLock(Window3D* window)
{
    PosableStateBase* view = ObjectViews::installed().viewPose(window);
    if (!view || !posable) return false;
    // The query result is owned here, but the lock it lists is not: deleting the lock is what
    // releases the view.
    std::unique_ptr<RelationshipQueryResult> locks(RelationshipManager::instance()->getLocksBetween(posable, view));
    if (PosableStateRelationship* lock = locks ? locks->first() : nullptr) {
        delete lock;
        return false;
    }
    // The new lock is not kept in the marker; the next call finds it again through the
    // relationship manager.
    new PosableStateLock(this, posable, view, viewLockMask);
    return true;
}

int Hugin::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    if (action != 4) return Object::pickAction(action, info, names, count);
    Window3D* window = info ? ObjectViews::installed().window3D(info->window) : nullptr;
    if (!window) return 0;
    // The result is not needed: the click counts as handled whether it coupled the view or
    // released it.
    toggleViewLock(window);
    return 1;
}
