/*
 * Holds view values, starting at the origin with unit scales; getPixelSizeAt ignores the point.
 */
#include "engine/ViewManager.h"

ViewManager::ViewManager() : referencePoint(0, 0, 0), pixelSize(1), heightExaggeration(1) {}

ViewManager::~ViewManager() = default;

double ViewManager::getPixelSizeAt(const kyrx::Point<double>&) const
{
    return pixelSize;
}
