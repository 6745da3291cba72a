#ifndef KYRX_ENGINE_SCALEDRAG_H
#define KYRX_ENGINE_SCALEDRAG_H

#include "engine/event/Interactor.h"

class PosableStateBase;
class ViewManager;

/// One mouse drag that changes a window's view scale (or, vertical, its
/// height exaggeration) by how far the pointer is from the window's centre
/// line: moving away from it magnifies in proportion to the distance,
/// moving back reduces. Within 1% of half the window from the line nothing
/// changes. A drag that is not kept deletes itself when it leaves the chain.
class ScaleDrag : public Interactor {
public:
    ScaleDrag(bool kept, bool vertical);
    ~ScaleDrag() override;

    /// Ends the continuous change of the held pose and forgets it.
    void reset();
    void RemovalNotify(InputMediator* mediator) override;
    int HandleInput(unsigned code, InputInfo* info) override;

    bool isDragging() const { return pose != nullptr; }

private:
    /// The pointer's distance from the centre line over half the window.
    float factorIn(InputInfo* info) const;

    float lastFactor;
    PosableStateBase* pose;
    ViewManager* view;
    bool kept;
    bool vertical;
};

#endif
