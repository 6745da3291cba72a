#ifndef KYRX_ENGINE_ZOOMWINDOWTOOL_H
#define KYRX_ENGINE_ZOOMWINDOWTOOL_H

#include "engine/tools/Tool3D.h"

/// The tool "zoomportCreator" (hotkey z): the next click of the first
/// mouse button on the scene's surface opens a sub-window centred on the
/// point under the mouse, closer in by the size of the view; the click
/// disarms the tool whether or not it found a surface.
class ZoomWindowTool : public Tool3D {
public:
    ZoomWindowTool();

    const char* getToolName() override { return "Zoom Window"; }
    int HandleInput(unsigned code, InputInfo* info) override;

    /// The sub-window's scale for a view of that scale and viewport, with
    /// the world size of a pixel at the view's centre point and at the
    /// clicked point.
    static double zoomScale(double viewScale, int width, int height, double pixelSize, double pixelSizeAtPoint);
};

#endif
