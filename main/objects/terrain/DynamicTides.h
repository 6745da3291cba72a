#ifndef KYRX_OBJECTS_TERRAIN_DYNAMICTIDES_H
#define KYRX_OBJECTS_TERRAIN_DYNAMICTIDES_H

#include "engine/model/Object.h"

/// The scene-object type of the tide model. One of them may be the default
/// tide object (set by `ky defaultTides`), which chart buoys read.
class DynamicTides : public Object {
public:
    DynamicTides();
    ~DynamicTides() override;

    /// The default tide object, or null; a destroyed one is forgotten.
    static DynamicTides* getDefault() { return defaultTides; }
    static void setDefault(DynamicTides* tides) { defaultTides = tides; }

    /// The tide height offset, in scene height units, at the scene point
    /// (x, y) and the time (NaN: the tide's current time); 0 outside the
    /// grid or the time span of its series.
    virtual float getTideOffset(double x, double y, double time);

private:
    static DynamicTides* defaultTides;
};

#endif
