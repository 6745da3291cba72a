#ifndef KYRX_ENGINE_POSEDELETEDWATCH_H
#define KYRX_ENGINE_POSEDELETEDWATCH_H

#include "engine/event/Interactor.h"

#include <functional>

class PosableStateBase;

/// Lets a holder of a pointer to another object forget it as it goes: the
/// action is called when the watched pose is deleted (its PosableDeleted
/// event on the global input mediator, sent as the object is destroyed).
/// Destroying the watch ends the watching.
class PoseDeletedWatch : public Interactor {
public:
    PoseDeletedWatch(PosableStateBase* pose, std::function<void()> gone);
    ~PoseDeletedWatch() override;
    PoseDeletedWatch(const PoseDeletedWatch&) = delete;
    PoseDeletedWatch& operator=(const PoseDeletedWatch&) = delete;

    int HandleInput(unsigned code, InputInfo* info) override;

private:
    PosableStateBase* pose;
    std::function<void()> gone;
};

#endif
