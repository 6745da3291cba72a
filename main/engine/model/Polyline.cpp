/*
 * Stores one maker function for the whole program; make answers null without it.
 */
#include "engine/model/Polyline.h"

namespace {

Polyline* (*installedMaker)() = nullptr;

} // namespace

Polyline* Polyline::make()
{
    return installedMaker ? installedMaker() : nullptr;
}

void Polyline::installMaker(Polyline* (*maker)())
{
    installedMaker = maker;
}
