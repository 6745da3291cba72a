#ifndef KYRX_SCENE_SCREEN_H
#define KYRX_SCENE_SCREEN_H

#include "kyrx/math/Box.h"
#include "kyrx/math/SixDOF.h"
#include "kyrx/math/Vector.h"

namespace kyrx {

class Canvas;
class View;

/// The physical screen of a view: its extent (the box base, in the
/// canvas's physical length unit, relative to the screen centre), its size
/// in pixels, the extent of the pick region (empty unless picking) and the
/// pose of the screen in the workspace.
class Screen : public Box<float, 2u> {
public:
    Screen() = default;
    /// The screen of a view of a canvas: the view's pixel counts, the
    /// canvas's screen pose, and the extent of the view rectangle measured
    /// from the canvas centre (from the view's centre when the view is
    /// self-centred), in the canvas's physical unit.
    Screen(Canvas const& canvas, View const& view);
    /// The same with a pick region (in canvas pixels) as the pick box.
    Screen(Canvas const& canvas, View const& view, Box<double, 2u> const& pick);
    Screen(Screen const&) = default;
    Screen& operator=(Screen const&) = default;

    bool isPicking() const { return !pickBox.empty(); }
    Box<float, 2u> const& getPickBox() const { return pickBox; }
    Vector<int, 2u> const& getPixelCounts() const { return pixelCounts; }
    SixDOF<float> const& getOffset() const { return offset; }

    Vector<int, 2u> pixelCounts;
    Box<float, 2u> pickBox;
    SixDOF<float> offset;
};

} // namespace kyrx

#endif
