// The view's proxy: what of it is drawn in the other windows.
#include "engine/window/ViewManager.h"
#include "engine/window/WindowAnchor.h"

void ViewManager::setVisible(bool visible)
{
    // A view without a proxy drops the request and keeps no note of it.
    if (anchor)
        anchor->setVisible(visible);
}

bool ViewManager::isAnchorVisible() const
{
    return anchor && anchor->isVisible();
}

void ViewManager::setMinimized(bool minimized)
{
    if (anchor)
        anchor->setMinimized(minimized);
}

bool ViewManager::isAnchorMinimized() const
{
    return anchor && anchor->isMinimized();
}

void ViewManager::enablePick()
{
    if (anchor)
        anchor->enablePick();
}

int ViewManager::DrawIn(Window3D* w)
{
    // Without a proxy there is nothing to draw, yet the answer is still 1, the value the header
    // promises.
    return anchor ? anchor->DrawIn(w) : 1;
}
