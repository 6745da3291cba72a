#include "objects/terrain/DynamicTides.h"

#include "engine/kyCommandInterface.h"

DynamicTides::DynamicTides() : Object(1, 0) {}

DynamicTides::~DynamicTides()
{
    if (kyCommandInterface::getDefaultTides() == this)
        kyCommandInterface::setDefaultTides(nullptr);
}
