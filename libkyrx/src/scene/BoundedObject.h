#ifndef KYRX_SCENE_BOUNDEDOBJECT_H
#define KYRX_SCENE_BOUNDEDOBJECT_H

#include "kyrx/math/Vector.h"

namespace kyrx {

/// A declared bounding box: centre and size, both zero unless set.
class BoundedObject {
public:
    BoundedObject() = default;
    virtual ~BoundedObject();

    Vector<float, 3> bboxCenter;
    Vector<float, 3> bboxSize;
};

} // namespace kyrx

#endif
