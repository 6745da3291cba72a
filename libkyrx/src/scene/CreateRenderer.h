#ifndef KYRX_SCENE_CREATERENDERER_H
#define KYRX_SCENE_CREATERENDERER_H

#include "kyrx/scene/Node.h"
#include "kyrx/scene/render/Renderer.h"

#include <boost/shared_ptr.hpp>

namespace kyrx {

/// A new R for the node when it is an N; otherwise (an empty pointer
/// included) an empty pointer.
template <class R, class N>
boost::shared_ptr<render::Renderer> CreateRenderer(boost::shared_ptr<Node> const& node)
{
    boost::shared_ptr<N> const typed = boost::dynamic_pointer_cast<N>(node);
    if (!typed)
        return boost::shared_ptr<render::Renderer>();
    return boost::shared_ptr<render::Renderer>(new R(typed));
}

} // namespace kyrx

#endif
