#include "objects/terrain/DynamicTides.h"

DynamicTides* DynamicTides::defaultTides = nullptr;

DynamicTides::DynamicTides() : Object(1, 0) {}

DynamicTides::~DynamicTides()
{
    if (defaultTides == this) defaultTides = nullptr;
}

float DynamicTides::getTideOffset(double, double, double)
{
    // Without a grid every point lies outside it.
    return 0.0f;
}
