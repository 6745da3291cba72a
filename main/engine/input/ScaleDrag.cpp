/*
 * Turns pointer distance from a window's centre line into a change of view scale or height
 * exaggeration. A press, or the first motion of a kept drag, records the starting distance and the
 * window's pose and view; each later motion multiplies the value by the ratio of the new distance
 * to the last. The held pose is in continuous change from the start until reset, which the
 * release, the break event and the destructor go through.
 */
#include "engine/input/ScaleDrag.h"

#include "engine/event/InputInfo.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"

#include <cmath>

ScaleDrag::ScaleDrag(bool keep, bool isVertical)
    : Interactor("scaleDrag", 1), lastFactor(0), pose(nullptr), view(nullptr), kept(keep), vertical(isVertical)
{
}

ScaleDrag::~ScaleDrag()
{
    reset();
}

void ScaleDrag::reset()
{
    if (pose)
        pose->setContinuousChange(0);
    pose = nullptr;
    view = nullptr;
}

void ScaleDrag::RemovalNotify(InputMediator*)
{
    if (!kept)
        delete this;
}

float ScaleDrag::factorIn(InputInfo* info) const
{
    Window3D* window = Window3D::cast(info->window);
    if (!window)
        return 0;
    const float half = static_cast<float>(vertical ? window->getHeight() : window->getWidth()) / 2;
    if (!(half > 0))
        return 0;
    const float p = static_cast<float>(vertical ? info->y.intValue : info->x.intValue);
    // In a window 800 wide, x = 600 gives |600 - 400| / 400 = 0.5; both edges give 1.
    return std::fabs(p - half) / half;
}

int ScaleDrag::HandleInput(unsigned code, InputInfo* info)
{
    if (code & EventCode::Custom) {
        if (code != EventCode::Break)
            return 0;
        reset();
        return kept ? 0 : -1;
    }
    if (!info || !(code & EventCode::IntValue))
        return 0;
    const bool press = (code & EventCode::Button1) && (code & EventCode::ButtonDown);
    if (press || (kept && !pose && (code & EventCode::Motion))) {
        Window3D* window = Window3D::cast(info->window);
        if (!window)
            return 0;
        lastFactor = factorIn(info);
        // A start too near the line is refused, which also keeps the later division by lastFactor
        // away from zero.
        if (!(lastFactor > 0.01f))
            return 0;
        // A second press without a release closes the earlier pose's continuous change, so that
        // begin and end calls stay paired.
        if (pose)
            pose->setContinuousChange(0);
        pose = window->getPoseInfo();
        if (pose)
            pose->setContinuousChange(1);
        view = window->getViewInfo();
        return 1;
    }
    if (code & EventCode::Button1) {
        if (!(code & EventCode::ButtonUp))
            return 0;
        if (vertical && view)
            if (Window3D* window = view->getParentWin())
                if (Scene3D* scene = window->getScene3D())
                    scene->setHeightExaggeration(view->getHeightExaggeration());
        reset();
        return kept ? 1 : -1;
    }
    if ((code & EventCode::Motion) && pose) {
        const float f = factorIn(info);
        // Near the line lastFactor is left alone, so scaling resumes from the last accepted
        // distance. Going from 0.5 to 0.6 multiplies by 1.2.
        if (f > 0.01f) {
            if (vertical && view)
                view->setHeightExaggeration(view->getHeightExaggeration() * f / lastFactor);
            else
                pose->scaleBy(f / lastFactor, PoseMask::CurrentScale);
            lastFactor = f;
        }
        return 1;
    }
    return 0;
}
