/*
 * Drags a window's viewpoint across the ground with button 1. The press stores the window's pose
 * and the pointer position, each motion adds an offset turned by the heading, and release or Break
 * goes through reset, which clears the pose's changing mark.
 */
#include "engine/input/PositionDrag.h"

#include "engine/event/InputInfo.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/window/Window3D.h"

#include <cmath>

PositionDrag::PositionDrag() : Interactor("positionDrag", 1), lastX(-1), lastY(-1), draggedPose(nullptr) {}

PositionDrag::~PositionDrag()
{
    reset();
}

void PositionDrag::reset()
{
    // The mark has to be cleared before the pointer is dropped, as nothing else here remembers
    // which pose was being dragged.
    if (draggedPose)
        draggedPose->setContinuousChange(0);
    lastX = lastY = -1;
    draggedPose = nullptr;
}

int PositionDrag::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        if (code == EventCode::Break)
            reset();
        return 0;
    }
    if (!info || !(code & EventCode::IntValue))
        return 0;
    if (code & EventCode::Button1) {
        if (code & EventCode::ButtonDown) {
            Window3D* window = Window3D::cast(info->window);
            if (!window || !window->getPoseInfo())
                return 0;
            // A second press without a release in between would otherwise leave the earlier pose
            // marked as changing.
            if (draggedPose)
                draggedPose->setContinuousChange(0);
            draggedPose = window->getPoseInfo();
            draggedPose->setContinuousChange(1);
            lastX = static_cast<float>(info->x.intValue);
            lastY = static_cast<float>(info->y.intValue);
            return 1;
        }
        if (code & EventCode::ButtonUp) {
            reset();
            return 1;
        }
        return 0;
    }
    if (code & EventCode::Motion) {
        if ((lastX < 0 && lastY < 0) || !draggedPose)
            return 0;
        const float x = static_cast<float>(info->x.intValue), y = static_cast<float>(info->y.intValue);
        double s = draggedPose->getScale(PoseMask::CurrentScale);
        if (s == 0)
            s = 1;
        const float k = static_cast<float>(0.001 / s);
        float heading = 0, pitch = 0;
        if (OrientationInfo* o = draggedPose->getOrientation(PoseMask::CurrentOrientation)) {
            pitch = static_cast<float>(o->axis[0]);
            heading = static_cast<float>(o->axis[1]);
        }
        const float pi = static_cast<float>(3.141592653589793);
        const float h = heading * pi / 180, p = pitch * pi / 180;
        // Vertical motion is stretched by pitch: at scale 1, k is 0.001, so m is 601 at pitch 0
        // and about 1 at pitch 90.
        const float m = 1 + 0.6f * std::cos(p) * std::cos(p) / k;
        const float dx = x - lastX, dy = (y - lastY) * m;
        PosableStateInfo step;
        step.scale = 0;
        // Rotates the pointer step by the heading. At heading 0, scale 1 and dx 10 the x offset is
        // -0.01, so the view moves against the pointer; height stays unchanged.
        step.position = kyrx::Point<double>((std::sin(h) * static_cast<double>(dy) - std::cos(h) * static_cast<double>(dx)) * k,
                                            (std::sin(h) * static_cast<double>(dx) + std::cos(h) * static_cast<double>(dy)) * k, 0);
        draggedPose->offsetPoseInfoBy(step, 0x800f00);
        // Offsets are incremental, so the next motion must measure from this position.
        lastX = x;
        lastY = y;
        return 1;
    }
    return 0;
}
