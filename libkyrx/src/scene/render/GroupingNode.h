#ifndef KYRX_SCENE_RENDER_GROUPINGNODE_H
#define KYRX_SCENE_RENDER_GROUPINGNODE_H

#include "kyrx/scene/GroupingNode.h"
#include "kyrx/scene/render/Renderer.h"

#include <boost/shared_ptr.hpp>

#include <map>

namespace kyrx {
namespace render {

/// Draws the children of a grouping node through their own renderers,
/// which it asks each child for once, at the child's first drawing, and
/// keeps (an empty answer included) for as long as it lives.
class GroupingNode : public Renderer {
public:
    typedef std::map<boost::shared_ptr<ChildNode>, boost::shared_ptr<Renderer>> Renderers;

    explicit GroupingNode(boost::shared_ptr<kyrx::GroupingNode> const& node);
    ~GroupingNode() override;

    /// Draws every child in list order under the same state; sets no
    /// OpenGL state of its own.
    void renderIn(ViewState const& state) override;

    boost::shared_ptr<kyrx::GroupingNode> const& getNode() const { return node; }
    Renderers const& getRenderers() const { return renderers; }

private:
    boost::shared_ptr<kyrx::GroupingNode> node;
    Renderers renderers;
};

} // namespace render
} // namespace kyrx

#endif
