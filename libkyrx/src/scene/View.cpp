/*
 * Draws a view's root nodes into its rectangle of the canvas and routes input to their renderers.
 * Handle passes pointer positions on but merely notes a pick request; the next drawing pass runs
 * that pick in Select before it draws. Both passes take their view state and OpenGL matrices from
 * Prepare, which measures the Screen in physical units. They share the renderer map: drawing fills
 * its gaps, picking only reads it.
 */
#include "kyrx/scene/View.h"

#include "kyrx/scene/Canvas.h"
#include "kyrx/scene/CenterOfWorkspace.h"
#include "kyrx/scene/Event.h"
#include "kyrx/scene/Idle.h"
#include "kyrx/scene/Node.h"
#include "kyrx/scene/Pick.h"
#include "kyrx/scene/PointerButton.h"
#include "kyrx/scene/ViewState.h"
#include "kyrx/scene/ViewpointNode.h"
#include "kyrx/scene/render/Renderer.h"

#include "kyrx/glo/Immediate.h"
#include "kyrx/glo/Select.h"
#include "kyrx/glo/Viewport.h"

namespace kyrx {

namespace {

/// The screen extent of a rectangle in canvas pixels, measured from a
/// reference centre, in the canvas's physical unit.
Box<float, 2u> Extent(Box<double, 2u> const& box, Vector<double, 2u> const& centre, Vector<float, 2u> const& pixel)
{
    // With 0.5 units per pixel and a centre at 400, pixels 0 to 800 become -200 to 200.
    Vector<double, 2u> const size(pixel);
    return Box<float, 2u>(Vector<float, 2u>((box.getMin() - centre) * size),
                          Vector<float, 2u>((box.getMax() - centre) * size));
}

Vector<double, 2u> Centre(Box<double, 2u> const& view, Canvas const& canvas, bool selfCentered)
{
    // On a canvas 1600 pixels wide, a view over pixels 0 to 800 is measured from 800 and lies left
    // of the centre; self-centred, it is measured from 400 and is symmetric.
    return selfCentered ? view.getCenter() : Vector<double, 2u>(canvas.getCenter());
}

} // namespace

Screen::Screen(Canvas const& canvas, View const& view)
{
    Vector<double, 2u> const sizes = view.getSizes();
    pixelCounts = Vector<int, 2u>(static_cast<int>(sizes[0]), static_cast<int>(sizes[1]));
    offset = canvas.GetOffset();
    static_cast<Box<float, 2u>&>(*this) =
        Extent(view, Centre(view, canvas, view.isSelfCentered()), canvas.GetPixelSize());
}

Screen::Screen(Canvas const& canvas, View const& view, Box<double, 2u> const& pick) : Screen(canvas, view)
{
    // Measured from the same centre as the extent, so that a self-centred
    // view picks what it draws.
    pickBox = Extent(pick, Centre(view, canvas, view.isSelfCentered()), canvas.GetPixelSize());
}

// Prepare dereferences the workspace without a test, so a new view already has one.
View::View(bool selfCentered)
    : workspace(new CenterOfWorkspace),
      nextSelectionName(0),
      pickPending(false),
      pickButton(0),
      normalizedViewport(Vector<double, 2u>(0.0, 0.0), Vector<double, 2u>(1.0, 1.0)),
      aspect(0.0f),
      selfCentered(selfCentered)
{
}

View::~View() = default;

// Needs a non-empty renderer. Names count up from 0 within the view; Select loads them to tell
// hits apart.
void View::Adopt(boost::shared_ptr<render::Renderer> const& renderer)
{
    AppendHandler(renderer);
    renderer->setSelectionName(nextSelectionName++);
}

void View::addRootNode(boost::shared_ptr<Node> const& node, boost::shared_ptr<render::Renderer> const& renderer)
{
    rootNodes.push_back(node);
    // Without a renderer no map entry is made, which tells the first drawing to call
    // CreateRenderer.
    if (renderer) {
        renderers[node] = renderer;
        Adopt(renderer);
    }
}

Vector<float, 2u> View::mouseToWindow(int x, int y) const
{
    // For a view from 0 to 800, x = 200 gives 2 * 200 / 800 - 1 = -0.5. The sizes are divisors, so
    // the view must have been sized.
    Vector<double, 2u> const sizes = getSizes();
    return Vector<float, 2u>(static_cast<float>(2.0 * (x - getMin()[0]) / sizes[0] - 1.0),
                             static_cast<float>(2.0 * (y - getMin()[1]) / sizes[1] - 1.0));
}

ViewState View::Prepare(boost::shared_ptr<glo::Context> const& context, Canvas const& canvas,
                        Box<double, 2u> const* pick) const
{
    Screen const screen = pick ? Screen(canvas, *this, *pick) : Screen(canvas, *this);
    ViewState state(screen, context, name);
    static boost::shared_ptr<ViewpointNode> const standard(new ViewpointNode);
    boost::shared_ptr<ViewpointNode> const& seen = viewpoint ? viewpoint : standard;
    // The scale is set before the viewpoint that applies it, and the matrices are loaded after the
    // workspace has had the state.
    state.setScale(workspace->getScale(seen));
    state.applyViewpoint(seen);
    workspace->setView(state);
    glMatrixMode(GL_PROJECTION);
    glo::LoadMatrix(state.getProjectionMatrix());
    glMatrixMode(GL_MODELVIEW);
    glo::LoadMatrix(state.getModelviewMatrix());
    return state;
}

void View::operator()(boost::shared_ptr<glo::Context> const& context, Canvas const& canvas)
{
    // The pick comes first because it changes the viewport and both matrices, which are then set
    // again for drawing.
    Select(context, canvas);
    glo::Viewport(static_cast<Box<double, 2u> const&>(*this)).Apply();
    ViewState const state = Prepare(context, canvas, nullptr);
    for (boost::shared_ptr<Node> const& node : rootNodes) {
        Renderers::iterator entry = renderers.find(node);
        if (entry == renderers.end()) {
            boost::shared_ptr<render::Renderer> const renderer =
                node ? node->CreateRenderer(node) : boost::shared_ptr<render::Renderer>();
            // Stored even when empty, so a node without a renderer is asked once, not on every
            // pass.
            entry = renderers.insert(std::make_pair(node, renderer)).first;
            if (renderer)
                Adopt(renderer);
        }
        if (entry->second)
            entry->second->renderIn(state);
    }
}

void View::Select(boost::shared_ptr<glo::Context> const& context, Canvas const& canvas)
{
    if (!pickPending)
        return;
    // Cleared before the bounds test, so a request with the pointer outside the view is dropped,
    // not kept for later.
    pickPending = false;
    Vector<double, 2u> const p(pointer.position[0], pointer.position[1]);
    if (!contains(p))
        return;
    Vector<double, 2u> const half(canvas.GetPickSize());
    // Pointer (100, 50) and pick size 5 in both directions give (95, 45) to (105, 55).
    Box<double, 2u> const region(p - half, p + half);
    glo::Viewport(region).Apply();
    ViewState const state = Prepare(context, canvas, &region);
    glo::Select selection(512);
    selection.Start();
    for (boost::shared_ptr<Node> const& node : rootNodes) {
        Renderers::const_iterator const entry = renderers.find(node);
        if (entry == renderers.end() || !entry->second)
            continue;
        glLoadName(entry->second->getSelectionName());
        entry->second->renderIn(state);
    }
    // Sent even when nothing was hit, so handlers must accept an empty selection.
    ui::Pick const pick(pickButton, selection.End());
    ui::Event event(pick);
    Propagate(event, false);
}

void View::Handle(ui::Event& event)
{
    if (event.IsType<ui::PointerPosition>()) {
        // Kept in canvas pixels, as Select compares it with the view's rectangle; only the copy
        // sent on is normalized.
        pointer = static_cast<ui::PointerPosition const&>(event);
        ui::PointerPosition moved(pointer);
        Vector<float, 2u> const window =
            mouseToWindow(static_cast<int>(pointer.position[0]), static_cast<int>(pointer.position[1]));
        moved.position[0] = window[0];
        moved.position[1] = window[1];
        ui::Event inner(moved);
        Propagate(inner, true);
        event.Consume(inner.NeedRedisplay());
    } else if (event.IsType<ui::PointerButton>()) {
        ui::PointerButton const& button = event;
        if ((button.button == 1 || button.button == 2) && button.action == 2) {
            // Only noted here, since Select needs the context and canvas of a drawing pass. A
            // second press before that pass replaces the button.
            pickPending = true;
            pickButton = button.button;
            event.Consume(true);
        }
    } else if (event.IsType<ui::Idle>()) {
        if (viewpoint) {
            Time const changed = viewpoint->getModificationTime();
            if (!viewpointTime.IsValid() || changed > viewpointTime) {
                viewpointTime = changed;
                event.Redisplay();
            }
        }
    }
}

} // namespace kyrx
