#ifndef KYRX_SCENE_CANVAS_H
#define KYRX_SCENE_CANVAS_H

#include "kyrx/scene/EventHandler.h"

#include "kyrx/math/Box.h"
#include "kyrx/math/SixDOF.h"
#include "kyrx/math/Vector.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace kyrx {

namespace glo {
class Context;
}

class View;

/// One OpenGL drawing surface divided into views: its rectangle in pixels
/// ((0, 0) to (width, height) once reshaped), the physical size of a pixel,
/// the half size of the pick region and the pose of the physical screen.
/// The root of the event-handler tree: its children are its views.
class Canvas : public Box<float, 2u>, public ui::EventHandler {
public:
    typedef std::vector<boost::shared_ptr<View>> Views;

    Canvas();
    ~Canvas() override;

    /// Makes the context current (if any), clears colour and depth, draws
    /// every view in order.
    virtual void OnDisplay();
    /// Sets the rectangle, sizes every view, asks for a redisplay.
    virtual void OnReshape(int width, int height);
    /// Here the redisplay happens at once; a window binding schedules it.
    virtual void postRedisplay();

    void SetContext(boost::shared_ptr<glo::Context> const& value) { context = value; }
    void SetDefaultContext();
    boost::shared_ptr<glo::Context> const& GetContext() const { return context; }

    Vector<float, 2u> const& GetPixelSize() const { return pixelSize; }
    void SetPixelSize(float width, float height) { pixelSize = Vector<float, 2u>(width, height); }
    Vector<float, 2u> const& GetPickSize() const { return pickSize; }
    void SetPickSize(double width, double height)
    {
        pickSize = Vector<float, 2u>(static_cast<float>(width), static_cast<float>(height));
    }
    SixDOF<float> const& GetOffset() const { return offset; }
    void SetOffset(SixDOF<float> const& value) { offset = value; }
    Views const& getViews() const { return views; }

    /// A window-system row (from the top) as an OpenGL row (from the bottom).
    int flipY(int y) const;
    /// Appends a view, sizes it when the canvas has a size, and routes
    /// events to it.
    void appendView(boost::shared_ptr<View> const& view);
    /// The view's rectangle for a canvas size: the area of the view's
    /// aspect centred in the canvas (all of it without an aspect), divided
    /// by the view's normalized viewport.
    void SetViewSize(View& view, Vector<double, 2u> size) const;

private:
    Vector<float, 2u> pixelSize;
    Vector<float, 2u> pickSize;
    SixDOF<float> offset;
    Views views;
    boost::shared_ptr<glo::Context> context;
};

} // namespace kyrx

#endif
