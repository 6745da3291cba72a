#ifndef KYRX_ENGINE_OBJECTEVENTS_H
#define KYRX_ENGINE_OBJECTEVENTS_H

class EventType;

/// The events an object raises (named objectClicked, objectSelected,
/// objectPoseChanged and objectStabilized): the clicked or selected
/// object's pose with a number (its part, or -1), the changed pose with the
/// mask of the change, and the pose that stopped changing. Each is made on
/// first use; the objects' sources ask for them all at start-up.
class ObjectEvents {
public:
    static unsigned clicked();
    static unsigned selected();
    static unsigned poseChanged();
    static unsigned stabilized();
    static EventType* clickedType();
    static EventType* selectedType();
    static EventType* poseChangedType();
    static EventType* stabilizedType();
};

#endif
