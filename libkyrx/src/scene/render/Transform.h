#ifndef KYRX_SCENE_RENDER_TRANSFORM_H
#define KYRX_SCENE_RENDER_TRANSFORM_H

#include "kyrx/scene/Transform.h"
#include "kyrx/scene/render/GroupingNode.h"

namespace kyrx {
namespace render {

/// Draws a transform's children in its frame: multiplies the transform's
/// matrix onto the current OpenGL matrix (restored afterwards) and hands
/// the children a view state that follows the same transform. Reads the
/// transform afresh at every drawing.
class Transform : public GroupingNode {
public:
    explicit Transform(boost::shared_ptr<kyrx::Transform> const& transform);
    ~Transform() override;

    void renderIn(ViewState const& state) override;

private:
    boost::shared_ptr<kyrx::Transform> transform;
};

} // namespace render
} // namespace kyrx

#endif
