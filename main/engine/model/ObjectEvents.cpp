/*
 * Hands out the event types and their numeric codes, one set for the whole engine context. A type
 * is made by the first call that asks for it and kept in the context's lasting part, where later
 * calls find it. The code getters go through the type getters, so asking for a code is enough to
 * make its type.
 */
#include "engine/model/ObjectEvents.h"

#include "engine/event/EventType.h"
#include "engine/event/Interactor.h"
#include "utilities/EngineContext.h"

EventType* ObjectEvents::clickedType()
{
    // A reference to the context's slot, not a copy of the pointer: the assignment below has to
    // reach the context, or each call would make another type.
    EventType*& type = engineContext.lasting.objectClickedType;
    if (!type)
        type = Interactor::newEventType("objectClicked", 4, EventCode::LongValue);
    return type;
}

EventType* ObjectEvents::selectedType()
{
    EventType*& type = engineContext.lasting.objectSelectedType;
    if (!type)
        type = Interactor::newEventType("objectSelected", 4, EventCode::LongValue);
    return type;
}

EventType* ObjectEvents::poseChangedType()
{
    EventType*& type = engineContext.lasting.objectPoseChangedType;
    if (!type)
        type = Interactor::newEventType("objectPoseChanged", 4, EventCode::LongValue);
    return type;
}

EventType* ObjectEvents::stabilizedType()
{
    EventType*& type = engineContext.lasting.objectStabilizedType;
    if (!type)
        type = Interactor::newEventType("objectStabilized", 4);
    return type;
}

unsigned ObjectEvents::clicked() { return clickedType()->code; }
unsigned ObjectEvents::selected() { return selectedType()->code; }
unsigned ObjectEvents::poseChanged() { return poseChangedType()->code; }
unsigned ObjectEvents::stabilized() { return stabilizedType()->code; }
