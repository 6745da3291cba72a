/*
 * Makes four event types on first request and keeps them in engineContext.lasting, so later calls
 * answer the same EventType while its slot stays set; the unsigned functions answer that type's
 * code.
 */
#include "engine/model/SceneEvents.h"

#include "engine/event/EventType.h"
#include "engine/event/Interactor.h"
#include "utilities/EngineContext.h"

EventType* SceneEvents::addObjectType()
{
    // A reference to the context's own pointer, so the assignment below fills the slot; with a
    // copy, the slot would stay null and the next call would make another type.
    EventType*& type = engineContext.lasting.addObjectType;
    if (!type)
        type = Interactor::newEventType("addObject", EventCode::NoValue);
    return type;
}

EventType* SceneEvents::sceneChangedType()
{
    EventType*& type = engineContext.lasting.sceneChangedType;
    if (!type)
        type = Interactor::newEventType("sceneChanged", EventCode::NoValue);
    return type;
}

EventType* SceneEvents::sceneResetType()
{
    EventType*& type = engineContext.lasting.sceneResetType;
    if (!type)
        type = Interactor::newEventType("sceneReset", EventCode::NoValue);
    return type;
}

EventType* SceneEvents::objectChangedType()
{
    EventType*& type = engineContext.lasting.objectChangedType;
    if (!type)
        type = Interactor::newEventType("objectChanged", EventCode::NoValue);
    return type;
}

// Asking for a code also makes the type when its slot is still empty.
unsigned SceneEvents::addObject() { return addObjectType()->code; }
unsigned SceneEvents::sceneChanged() { return sceneChangedType()->code; }
unsigned SceneEvents::sceneReset() { return sceneResetType()->code; }
unsigned SceneEvents::objectChanged() { return objectChangedType()->code; }
