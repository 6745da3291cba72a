/*
 * Supplies the default refresh and unloaded-share answer for items a cache manages.
 */
#include "engine/texture/Cacheable.h"

void Cacheable::refresh(int policy)
{
    load(1.0f, 1.0f, policy);
}

float Cacheable::getSmallestQuantum(int)
{
    const float full = getFullSize();
    return full > 0 ? 1.0f - getCurrentSize() / full : 0.0f;
}
