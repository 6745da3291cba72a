#ifndef KYRX_OBJECTS_RUBBERBANDINTERACTOR_H
#define KYRX_OBJECTS_RUBBERBANDINTERACTOR_H

#include "engine/event/Interactor.h"
#include "objects/tools/RubberBandObject.h"

class Tarn;

/// Marks a rectangle on one terrain grid and acts on the cells under it
/// from the keyboard: c copies them into a new terrain object, h hides
/// them, r shows them again. With Control the band stays for a further
/// operation; without, it is taken off the grid.
class RubberbandInteractor : public Interactor {
public:
    RubberbandInteractor();
    ~RubberbandInteractor() override;

    /// Attaches the band to the terrain (null detaches), moving it from the
    /// terrain it was on; the first attachment pushes the interactor on the
    /// global input mediator.
    void attachToTarn(Tarn* terrain);
    int HandleInput(unsigned code, InputInfo* info) override;
    void RemovalNotify(InputMediator* mediator) override;

    Tarn* getTarn() const { return terrain; }
    RubberBandObject& getBand() { return band; }

private:
    RubberBandObject band;
    Tarn* terrain;
};

/// The program's terrain rubber band; null until made.
extern RubberbandInteractor*& tarnRubberband;

#endif
