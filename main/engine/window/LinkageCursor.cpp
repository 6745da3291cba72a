/*
 * Holds a single maker pointer for the process; a later install replaces the earlier one.
 */
#include "engine/window/LinkageCursor.h"

namespace {

LinkageCursor* (*installedMaker)() = nullptr;

} // namespace

LinkageCursor* LinkageCursor::make()
{
    return installedMaker ? installedMaker() : nullptr;
}

void LinkageCursor::installMaker(LinkageCursor* (*maker)())
{
    installedMaker = maker;
}
