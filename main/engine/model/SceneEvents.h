#ifndef KYRX_ENGINE_SCENEEVENTS_H
#define KYRX_ENGINE_SCENEEVENTS_H

class EventType;

/// The events that tell the views an object was added, the scene changed or
/// was reset, or one of its objects changed (named addObject, sceneChanged,
/// sceneReset and objectChanged). The objects raise them and the scene and
/// its windows answer them, so they are made here, below both; Scene3D
/// answers them under its own names as well. Each is made on first use.
class SceneEvents {
public:
    static unsigned addObject();
    static unsigned sceneChanged();
    static unsigned sceneReset();
    static unsigned objectChanged();
    static EventType* addObjectType();
    static EventType* sceneChangedType();
    static EventType* sceneResetType();
    static EventType* objectChangedType();
};

#endif
