// Releasing floaters into the layer: the armed placement, the pointer's
// point on the sea plane and the markers that show what a click releases.
#include "objects/currents/CurrentLayer.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/model/ObjectViews.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/scene/SceneWindows.h"
#include "objects/currents/Current.h"
#include "objects/currents/Floater.h"
#include "utilities/RealRand.h"

#include <GL/gl.h>

#include <cstdio>
#include <ctime>

// Floaters that are armed but not released belong to the layer alone, so they are deleted here.
// Both pointers end up null, so a second call does no harm.
void CurrentLayer::dropPending()
{
    delete pendingFloater;
    pendingFloater = nullptr;
    if (pendingGroup) {
        for (PendingMember& m : *pendingGroup) delete m.floater;
        delete pendingGroup;
        pendingGroup = nullptr;
    }
}

void CurrentLayer::arm(int keep, int group)
{
    // Dropping first keeps at most one of pendingFloater and pendingGroup set, which HandleInput
    // and the markers rely on.
    dropPending();
    keepPlacing = keep;
    // An armed placement sees the clicks before anything pushed since.
    if (globalInputMediator) globalInputMediator->BringInteractorToTop(this, -1);
    if (group < 0) {
        pendingFloater = new Floater;
    } else {
        // Has to be set before newFloaters, which reads it to choose between cluster and grid.
        gridMode = group;
        pendingGroup = newFloaters();
    }
}

std::vector<CurrentLayer::PendingMember>* CurrentLayer::newFloaters()
{
    // groupSize must match the 10 × 10 loops, which fill indices 0 to 99.
    auto* group = new std::vector<PendingMember>(groupSize);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            PendingMember& m = (*group)[static_cast<std::size_t>(i * 10 + j)];
            if (gridMode == 0) {
                m.dx = RealRand::gauss(0, 0.01, static_cast<int>(std::time(nullptr)));
                m.dy = RealRand::gauss(0, 0.01, 0);
            } else {
                // Offsets run from -0.05 to 0.04 in steps of 0.01. Dividing by 10.0 keeps the
                // fraction that integer division would lose.
                m.dx = (i / 10.0) * 0.1 - 0.05;
                m.dy = (j / 10.0) * 0.1 - 0.05;
            }
            m.floater = new Floater;
        }
    return group;
}

double CurrentLayer::viewScale() const
{
    PosableStateBase* pose = SceneWindows::installed().mainView();
    const double s = pose ? pose->getScale(PoseMask::CurrentScale) : 1.0;
    return s > 0 ? s : 1.0;
}

void CurrentLayer::updateCursor(InputInfo* info)
{
    // Two points of the pixel's line of sight (the far plane lies too far
    // for the precision of the unprojection), and where the line meets the
    // sea plane z = 0.
    double near[3], far[3];
    // On either early return the cursor keeps its last point.
    if (!ObjectViews::installed().lineOfSight(info->window, info->x.intValue, info->y.intValue, near, far)) return;
    if (far[2] == near[2]) return;
    // Solves for z = 0 along the line: near at 100 and far at -100 give k = 0.5. The test above
    // rules out a line parallel to the plane, which would divide by zero.
    const double k = -near[2] / (far[2] - near[2]);
    cursorX = near[0] + (far[0] - near[0]) * k - GetPosition(0);
    cursorY = near[1] + (far[1] - near[1]) * k - GetPosition(1);
    cursorKnown = true;
}

// Turns an armed floater into a child of the layer. The cursor is layer-local, so the layer's
// position is added back.
void CurrentLayer::release(Floater* floater, double dx, double dy)
{
    floater->SetPosition(cursorX + dx + GetPosition(0), cursorY + dy + GetPosition(1), 0);
    char label[64];
    std::snprintf(label, sizeof label, "Floater_%i", floater->GetId());
    floater->SetLabel(label);
    // Needs the position set above, because the whole track is computed from it at this moment.
    floater->setCurrent(this, layerTime);
    floater->setTailLength(floaterTailLength);
    floater->respondTo(0x201);
    AddObject(floater, 1);
    if (Scene3D::mainScene) Scene3D::mainScene->PostAddObject(floater);
}

// Clicks and cancels are consumed, while motion only moves the markers and returns 0 so that
// others see it too. A click of another button leaves the placement armed.
int CurrentLayer::HandleInput(unsigned code, InputInfo* info)
{
    if (!pendingFloater && !pendingGroup) return 0;
    const double s = viewScale();
    // A click of button 1 releases; only the detector's own record counts
    // (a click triggered from a script carries none).
    bool click = false;
    if ((code & EventCode::Custom) && code == DoubleClickInteractor::clickEvent() && info && info->value1.pointer &&
        info->value1.pointer == DoubleClickInteractor::recordInFlight()) {
        const InputInfo* mouse = static_cast<const InputInfo*>(info->value1.pointer);
        click = (mouse->code & EventCode::Button1) != 0;
        if (click) updateCursor(const_cast<InputInfo*>(mouse));
    }
    const bool cancel = !(code & EventCode::Custom) && (code & EventCode::ButtonDown) && (code & EventCode::Button3);
    const bool motion = !(code & EventCode::Custom) && (code & EventCode::Motion) && info;
    if (click) {
        if (pendingFloater) {
            Floater* floater = pendingFloater;
            // Cleared before the release, so that dropPending can no longer delete a floater that
            // has become a child.
            pendingFloater = nullptr;
            release(floater, 0, 0);
            if (keepPlacing == 1) pendingFloater = new Floater;
        } else {
            std::vector<PendingMember>* group = pendingGroup;
            pendingGroup = nullptr;
            // Divided by the same scale as the markers, so the floaters land where these were
            // shown.
            for (PendingMember& m : *group) release(m.floater, m.dx / s, m.dy / s);
            // Only the list goes; its floaters now live on as children of the layer.
            delete group;
            if (keepPlacing == 1) pendingGroup = newFloaters();
        }
        Current::redrawAll();
        return 1;
    }
    if (cancel) {
        dropPending();
        return 1;
    }
    if (motion) {
        updateCursor(info);
        Current::redrawAll();
    }
    return 0;
}

// Previews the release with one point for each armed floater, once the pointer has been found on
// the sea plane.
void CurrentLayer::drawPlacementMarkers(const DrawContext& context)
{
    if ((!pendingFloater && !pendingGroup) || !cursorKnown) return;
    DrawStateScope state(context);
    // getZ takes the northing first, and false says that the cursor is in layer-local coordinates.
    const float h = getZ(static_cast<float>(cursorY), static_cast<float>(cursorX), timeIndex, false) -
        static_cast<float>(GetPosition(2));
    const double s = viewScale();
    auto points = [&](float size, float g) {
        state.pointSize(size);
        glColor3f(1, g, 0);
        glBegin(GL_POINTS);
        if (pendingFloater)
            glVertex3d(cursorX, cursorY, h);
        else
            for (const PendingMember& m : *pendingGroup) glVertex3d(cursorX + m.dx / s, cursorY + m.dy / s, h);
        glEnd();
    };
    // A red point of 10 pixels, then a yellow one of 5 at the same depth. GL_LEQUAL lets the
    // second pass over the first, which leaves a red rim.
    points(10, 0);
    state.depthFunc(GL_LEQUAL);
    points(5, 1);
}
