/*
 * Defines Marker's shared data and its low-resolution drawing, which records the call and draws
 * nothing.
 */
#include "testsupport/ObjectTestSupport.h"

#include "engine/window/Window3D.h"

ObjectRegistrationEntry* Marker::entry = nullptr;
int Marker::alive = 0;

void Marker::DrawLowRes(float detail, const DrawContext& context)
{
    drawn.push_back(detail);
    // -99 marks a context without a window.
    drawnAtLevel.push_back(context.window() ? context.transparencyLevel() : -99);
}
