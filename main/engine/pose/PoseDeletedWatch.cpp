/*
 * Registers with the global input mediator for the pose-deleted event from construction to
 * destruction, and runs the action when the event names the watched pose. Without a mediator at
 * construction it registers nowhere.
 */
#include "engine/pose/PoseDeletedWatch.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/pose/PosableStateBase.h"

#include <utility>

PoseDeletedWatch::PoseDeletedWatch(PosableStateBase* watched, std::function<void()> action)
    : Interactor(0), pose(watched), gone(std::move(action))
{
    if (globalInputMediator) globalInputMediator->PushInteractor(this, PosableStateBase::PosableDeletedEvent());
}

PoseDeletedWatch::~PoseDeletedWatch()
{
    if (globalInputMediator) globalInputMediator->RemoveInteractor(this, PosableStateBase::PosableDeletedEvent());
}

int PoseDeletedWatch::HandleInput(unsigned code, InputInfo* info)
{
    if (code == PosableStateBase::PosableDeletedEvent() && info &&
        info->value1.address == static_cast<Addressable*>(pose) && gone)
        gone();
    return 0;
}
