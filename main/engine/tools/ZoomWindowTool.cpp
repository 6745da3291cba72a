/*
 * Waits for a click event, finds the scene point under it and opens a sub-window there at a scale
 * derived from the view. The base class is asked first, so Escape, a break or the hotkey never
 * reaches the click handling.
 */
#include "engine/tools/ZoomWindowTool.h"

#include "engine/event/InputInfo.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/window/SubWindow.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/Report.h"

#include <algorithm>

ZoomWindowTool::ZoomWindowTool() : Tool3D("zoomportCreator")
{
    hotkey = 'z';
}

double ZoomWindowTool::zoomScale(double viewScale, int width, int height, double pixelSize,
                                 double pixelSizeAtPoint)
{
    const int m = std::min(width, height);
    const double ratio = pixelSizeAtPoint > 0 ? pixelSize / pixelSizeAtPoint : 1;
    // A scale of 2 in a 400 by 300 viewport gives 2 * (300 * 2.5 / 300) = 5 at equal pixel sizes;
    // a pixel half as large at the point doubles that to 10.
    return viewScale * (m * 2.5 / 300) * ratio;
}

int ZoomWindowTool::HandleInput(unsigned code, InputInfo* info)
{
    if (int result = Tool3D::HandleInput(code, info))
        return result;
    if (code != DoubleClickInteractor::clickEvent() || !info)
        return 0;
    // The click event carries the mouse event, which tells the button, the window and the
    // position.
    auto* event = static_cast<InputInfo*>(info->value1.pointer);
    if (!event || !(event->code & EventCode::Button1))
        return 0;
    Window3D* window = Window3D::cast(event->window);
    kyrx::Point<double> point;
    if (window && window->getViewInfo() && window->getPoseInfo() &&
        window->getSelectedLocation(event, point, nullptr, true)) {
        ViewManager* view = window->getViewInfo();
        const int* viewport = view->getViewport(true);
        // The pixel at the view's centre, where its scale holds, against the
        // pixel at the point; the pixel of the screen plane lies far nearer
        // the eye than the scene does and would shrink the window's scale.
        const double scale = zoomScale(window->getPoseInfo()->getScale(PoseMask::CurrentScale), viewport[2],
                                       viewport[3], view->getPixelSizeAt(view->getReferencePoint()),
                                       view->getPixelSizeAt(point));
        auto* sub = new SubWindow(window, point, scale, "");
        // The window receives a sub-window that was really created; a failed one is deleted here,
        // after its problem has been read.
        if (sub->isCreated()) {
            window->AddSubwindow(sub);
        } else {
            reportError("No zoom window: " + sub->getProblem());
            delete sub;
        }
    }
    return -1;
}
