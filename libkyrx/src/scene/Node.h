#ifndef KYRX_SCENE_NODE_H
#define KYRX_SCENE_NODE_H

#include <boost/shared_ptr.hpp>

namespace kyrx {

namespace render {
class Renderer;
}

/// Content of a scene graph. How a node is drawn is up to the renderer it
/// hands out; a node never holds its renderers.
class Node {
public:
    Node() = default;
    virtual ~Node();

    /// The renderer for this node, or an empty pointer when it has none.
    /// `self` is the shared pointer that owns this very node, so that the
    /// renderer can keep it alive.
    virtual boost::shared_ptr<render::Renderer> CreateRenderer(boost::shared_ptr<Node> const& self) const;
};

} // namespace kyrx

#endif
