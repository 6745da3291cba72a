#ifndef KYRX_ENGINE_VALUEDRAG_H
#define KYRX_ENGINE_VALUEDRAG_H

#include "engine/event/Interactor.h"

/// One mouse drag that changes a float of its owner by the pointer's
/// movement along a screen axis at a chosen angle, in pixels or scaled to
/// world units. The owner keeps it, pushes it on a chain for each drag and
/// hands it the button-1 press; it leaves the chain on the release or the
/// "break" event.
class ValueDrag : public Interactor {
public:
    /// Scale: world units per pixel, 0 for the window's pixel size.
    ValueDrag(float* variable, float axisAngle, float scale);

    /// Degrees: 0 measures movement to the right, 90 upwards.
    void setAxisAngle(float angle);
    float getAxisAngle() const { return axisAngle; }
    /// Set to true on every change of the variable.
    void setFlagVariable(bool* flag) { flagVariable = flag; }
    /// A negative result is replaced by its negation.
    void setValueAlwaysPositive(bool on) { alwaysPositive = on; }

    int HandleInput(unsigned code, InputInfo* info) override;

private:
    float pressX;
    float pressY;
    float startValue;
    float* variable;
    float axisAngle;
    float axisSine;
    float axisCosine;
    float scale;
    bool alwaysPositive;
    bool* flagVariable;
};

#endif
