/*
 * Fits views into a pixel rectangle and draws them in the order they were appended. A reshape sets
 * the rectangle, refits the views and then redraws, so views appended before the canvas has a size
 * get theirs there.
 */
#include "kyrx/scene/Canvas.h"

#include "kyrx/scene/View.h"

#include "kyrx/glo/Context.h"

#include <GL/glew.h>

namespace kyrx {

Canvas::Canvas() : pixelSize(0.0001917f, 0.0001917f), pickSize(3.0f, 3.0f) {}

Canvas::~Canvas() = default;

void Canvas::SetDefaultContext() { context.reset(new glo::Context); }

// With a height of 600, row 0 becomes 599 and row 599 becomes 0.
int Canvas::flipY(int y) const { return static_cast<int>(getMax()[1] - static_cast<float>(y) - 1.0f); }

void Canvas::appendView(boost::shared_ptr<View> const& view)
{
    if (!view)
        return;
    views.push_back(view);
    if (!empty())
        SetViewSize(*view, Vector<double, 2u>(getSizes()));
    AppendHandler(view);
}

void Canvas::SetViewSize(View& view, Vector<double, 2u> size) const
{
    Vector<double, 2u> const o = size;
    Vector<double, 2u> d(0.0, 0.0);
    double const a = view.getAspect();
    if (a > 0.0) {
        // An 800 by 400 canvas with aspect 1 leaves a 400 by 400 area, shifted 200 to the right.
        if (size[0] / size[1] > a) {
            size[0] = size[1] * a;
            d[0] = (o[0] - size[0]) / 2;
        } else if (size[0] / size[1] < a) {
            size[1] = size[0] / a;
            d[1] = (o[1] - size[1]) / 2;
        }
    }
    Box<double, 2u> const& viewport = view.getNormalizedViewport();
    view.setMin(viewport.getMin() * size + d);
    view.setMax(viewport.getMax() * size + d);
}

void Canvas::OnReshape(int width, int height)
{
    setMin(Vector<float, 2u>(0.0f, 0.0f));
    setMax(Vector<float, 2u>(static_cast<float>(width), static_cast<float>(height)));
    for (boost::shared_ptr<View> const& view : views)
        if (view)
            SetViewSize(*view, Vector<double, 2u>(width, height));
    postRedisplay();
}

void Canvas::OnDisplay()
{
    if (context)
        context->MakeCurrent();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (boost::shared_ptr<View> const& view : views)
        if (view)
            (*view)(context, *this);
}

// Draws before returning, so calling this from OnDisplay would recurse without end unless a
// subclass overrides it.
void Canvas::postRedisplay() { OnDisplay(); }

} // namespace kyrx
