#include "testsupport/ObjectTestSupport.h"

#include "engine/window/Window3D.h"

ObjectRegistrationEntry* Marker::entry = nullptr;
int Marker::alive = 0;

void Marker::DrawLowRes(float detail, Window3D* window)
{
    drawn.push_back(detail);
    drawnAtLevel.push_back(window ? window->getTransparencyLevel() : -99);
}
