#ifndef KYRX_OBJECTS_TERRAIN_DYNAMICTIDES_H
#define KYRX_OBJECTS_TERRAIN_DYNAMICTIDES_H

#include "engine/Object.h"

/// The scene-object type of the tide model. The command interface keeps one
/// of them as the default tide object, which chart buoys read.
class DynamicTides : public Object {
public:
    DynamicTides();
    ~DynamicTides() override;
};

#endif
