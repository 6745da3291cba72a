#include "engine/model/SceneEvents.h"

#include "engine/event/EventType.h"
#include "engine/event/Interactor.h"

EventType* SceneEvents::addObjectType()
{
    static EventType* type = Interactor::newEventType("addObject", EventCode::NoValue);
    return type;
}

EventType* SceneEvents::sceneChangedType()
{
    static EventType* type = Interactor::newEventType("sceneChanged", EventCode::NoValue);
    return type;
}

EventType* SceneEvents::sceneResetType()
{
    static EventType* type = Interactor::newEventType("sceneReset", EventCode::NoValue);
    return type;
}

EventType* SceneEvents::objectChangedType()
{
    static EventType* type = Interactor::newEventType("objectChanged", EventCode::NoValue);
    return type;
}

unsigned SceneEvents::addObject() { return addObjectType()->code; }
unsigned SceneEvents::sceneChanged() { return sceneChangedType()->code; }
unsigned SceneEvents::sceneReset() { return sceneResetType()->code; }
unsigned SceneEvents::objectChanged() { return objectChangedType()->code; }
