#ifndef KYRX_OBJECTS_TERRAIN_TIMEVARYINGOBJECT_H
#define KYRX_OBJECTS_TERRAIN_TIMEVARYINGOBJECT_H

#include "engine/model/ObjectCollection.h"

#include <string>

/// A collection whose children are the time steps of one changing thing.
/// One made as a tide (the alias "Tide") becomes the scene's tide, which
/// every object can then read.
class TimeVaryingObject : public ObjectCollection {
public:
    TimeVaryingObject();
    /// The scene forgets a tide that goes away.
    ~TimeVaryingObject() override;

    void initializeAs(const std::string& name) override;
};

#endif
