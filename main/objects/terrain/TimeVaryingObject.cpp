#include "objects/terrain/TimeVaryingObject.h"

#include "engine/scene/Scene3D.h"

TimeVaryingObject::TimeVaryingObject() : ObjectCollection(1, 0x201) {}

TimeVaryingObject::~TimeVaryingObject()
{
    if (Scene3D::mainScene)
        Scene3D::mainScene->forgetTide(this);
}

void TimeVaryingObject::initializeAs(const std::string& name)
{
    if (name == "Tide" && Scene3D::mainScene)
        Scene3D::mainScene->SetTide(this);
}
