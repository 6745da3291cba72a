#ifndef KYRX_ENGINE_SIMPLEOBJECT_H
#define KYRX_ENGINE_SIMPLEOBJECT_H

#include "utilities/BBox.h"

class DrawContext;

/// A small piece of geometry held by a SimpleObjectCollection: no pose, no
/// address, no Tcl words; it only draws itself and knows the space it covers
/// (in the collection's coordinates, read once when it is added).
class SimpleObject {
public:
    SimpleObject() = default;
    virtual ~SimpleObject() = default;
    SimpleObject(const SimpleObject&) = delete;
    SimpleObject& operator=(const SimpleObject&) = delete;

    /// Draws the piece in the current frame; detail 0 is full detail,
    /// larger values ask for less.
    virtual void Draw(float detail, const DrawContext& context) = 0;

    /// The space the piece covers; a piece that keeps no box answers an
    /// empty one.
    virtual BBox getBBox() const { return BBox(); }

private:
    friend class SimpleObjectCollection;
    /// The next piece of the collection that owns this one (its list).
    SimpleObject* nextPiece = nullptr;
};

#endif
