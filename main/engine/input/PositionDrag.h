#ifndef KYRX_ENGINE_POSITIONDRAG_H
#define KYRX_ENGINE_POSITIONDRAG_H

#include "engine/event/Interactor.h"

class PosableStateBase;

/// Pans a window's view in its horizontal plane while button 1 is dragged
/// (the hb interface only).
class PositionDrag : public Interactor {
public:
    PositionDrag();
    ~PositionDrag() override;

    int HandleInput(unsigned code, InputInfo* info) override;
    void reset();

private:
    float lastX, lastY;
    PosableStateBase* draggedPose;
};

#endif
