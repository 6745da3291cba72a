#ifndef KYRX_SCENE_VIEW_H
#define KYRX_SCENE_VIEW_H

#include "kyrx/scene/EventHandler.h"
#include "kyrx/scene/PointerPosition.h"

#include "kyrx/Time.h"
#include "kyrx/math/Box.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>
#include <vector>

namespace kyrx {

namespace glo {
class Context;
}
namespace render {
class Renderer;
}

class Canvas;
class Node;
class ViewpointNode;
class ViewState;
class Workspace;

/// A part of a canvas (its rectangle in canvas pixels, empty until the
/// canvas sizes it) that draws a list of root nodes through their
/// renderers, seen from the bound viewpoint with the projection of its
/// workspace. A button press asks for a pick, made at the start of the
/// next drawing pass and sent to the renderers as a pick event.
class View : public Box<double, 2u>, public ui::EventHandler {
public:
    typedef std::vector<boost::shared_ptr<Node>> RootNodes;
    typedef std::map<boost::shared_ptr<Node>, boost::shared_ptr<render::Renderer>> Renderers;

    explicit View(bool selfCentered = false);
    ~View() override;

    /// Pointer positions (always consumed, passed on in the view's
    /// normalized coordinates), pick buttons and idle ticks.
    void Handle(ui::Event& event) override;

    /// Appends a root node with its renderer (an empty one is made by the
    /// node's CreateRenderer at the first drawing).
    void addRootNode(boost::shared_ptr<Node> const& node,
                     boost::shared_ptr<render::Renderer> const& renderer = boost::shared_ptr<render::Renderer>());
    /// The drawing pass (a pending pick first).
    void operator()(boost::shared_ptr<glo::Context> const& context, Canvas const& canvas);
    /// The pick pass, when a pick is pending.
    void Select(boost::shared_ptr<glo::Context> const& context, Canvas const& canvas);

    /// The viewpoint the view is seen from; without one the view is seen
    /// from a default viewpoint, and idle ticks ask for no redisplay.
    void bindViewpoint(boost::shared_ptr<ViewpointNode> const& value) { viewpoint = value; }
    boost::shared_ptr<ViewpointNode> const& getViewpoint() const { return viewpoint; }
    void setWorkspace(boost::shared_ptr<Workspace> const& value) { workspace = value; }
    boost::shared_ptr<Workspace> const& getWorkspace() const { return workspace; }

    /// A pixel's position in the view's normalized device coordinates.
    Vector<float, 2u> mouseToWindow(int x, int y) const;

    void setNormalizedViewport(Box<double, 2u> const& value) { normalizedViewport = value; }
    Box<double, 2u> const& getNormalizedViewport() const { return normalizedViewport; }
    void setAspect(float value) { aspect = value; }
    float getAspect() const { return aspect; }
    void setName(std::string const& value) { name = value; }
    std::string const& getName() const { return name; }
    bool isSelfCentered() const { return selfCentered; }

    RootNodes const& getRootNodes() const { return rootNodes; }
    Renderers const& getRenderers() const { return renderers; }
    bool isPickPending() const { return pickPending; }
    ui::PointerPosition const& getPointer() const { return pointer; }

private:
    /// Viewport, view state, viewpoint and projection of a pass.
    ViewState Prepare(boost::shared_ptr<glo::Context> const& context, Canvas const& canvas,
                      Box<double, 2u> const* pick) const;
    void Adopt(boost::shared_ptr<render::Renderer> const& renderer);

    boost::shared_ptr<Workspace> workspace;
    boost::shared_ptr<ViewpointNode> viewpoint;
    Time viewpointTime;
    RootNodes rootNodes;
    Renderers renderers;
    ui::PointerPosition pointer;
    unsigned nextSelectionName;
    bool pickPending;
    int pickButton;
    Box<double, 2u> normalizedViewport;
    float aspect;
    std::string name;
    bool selfCentered;
};

} // namespace kyrx

#endif
