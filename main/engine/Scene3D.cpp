/*
 * Provides the base scene: a scene constructed while mainScene is null takes that place, files
 * turn into objects by extension, and the edit count and event types are shared through statics.
 * Reset and Fuse do nothing unless a subclass overrides them.
 */
#include "engine/Scene3D.h"

#include "engine/EventType.h"
#include "engine/Interactor.h"
#include "engine/Object.h"

int Scene3D::numEditedObjects = 0;
Scene3D* Scene3D::mainScene = nullptr;
DottedAddress* ObjectNeighborhood = nullptr;

Scene3D::Scene3D()
{
    if (!mainScene) mainScene = this;
}

Scene3D::~Scene3D()
{
    if (mainScene == this) mainScene = nullptr;
}

Object* Scene3D::LoadObject(const boost::filesystem::path& path)
{
    Object* object = Object::createFromExtension(path.extension().string());
    if (!object) return nullptr;
    // A true result from either call counts as failure; Load is skipped when SetFilename fails,
    // and the object is deleted here because the caller gets null.
    if (object->SetFilename(path) || object->Load()) {
        delete object;
        return nullptr;
    }
    return object;
}

void Scene3D::Reset() {}

void Scene3D::Fuse(Object*) {}

void Scene3D::objectEdited(bool edited)
{
    if (edited) ++numEditedObjects;
    else if (numEditedObjects > 0) --numEditedObjects;
}

EventType* Scene3D::sceneChangedInputType()
{
    // Made once on the first call, so later calls yield the same code.
    static EventType* type = Interactor::newEventType("sceneChanged", EventCode::NoValue);
    return type;
}

EventType* Scene3D::objectChangedInputType()
{
    static EventType* type = Interactor::newEventType("objectChanged", EventCode::NoValue);
    return type;
}

unsigned Scene3D::sceneChangedEvent()
{
    return sceneChangedInputType()->code;
}

unsigned Scene3D::objectChangedEvent()
{
    return objectChangedInputType()->code;
}
