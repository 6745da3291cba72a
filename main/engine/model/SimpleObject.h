#ifndef KYRX_ENGINE_SIMPLEOBJECT_H
#define KYRX_ENGINE_SIMPLEOBJECT_H

#include "utilities/BBox.h"

class Window3D;

/// A light piece of geometry that is not a scene object: no pose, address
/// or Tcl words. It draws itself in the current OpenGL frame and knows the
/// space it covers, in the coordinates of the collection that holds it.
class SimpleObject {
public:
    SimpleObject() = default;
    virtual ~SimpleObject();
    SimpleObject(const SimpleObject&) = default;
    SimpleObject& operator=(const SimpleObject&) = default;

    /// Draws the piece; detail 0 asks for full detail, larger values for less.
    virtual void Draw(float detail, Window3D* window) = 0;

    BBox getBBox() const { return bbox; }

protected:
    /// Filled by the piece itself before it is added to a collection.
    BBox bbox;
};

#endif
