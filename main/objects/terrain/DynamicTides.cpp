#include "objects/terrain/DynamicTides.h"

DynamicTides* DynamicTides::defaultTides = nullptr;

DynamicTides::DynamicTides() : Object(1, 0) {}

DynamicTides::~DynamicTides()
{
    if (defaultTides == this) defaultTides = nullptr;
}
