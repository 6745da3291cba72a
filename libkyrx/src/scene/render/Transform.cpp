/*
 * Draws a transform's children with its matrix applied twice over: to the OpenGL stack for
 * drawing, and to a derived view state for code that reads the state.
 */
#include "kyrx/scene/render/Transform.h"

#include "kyrx/scene/ViewState.h"

#include "kyrx/glo/Immediate.h"

#include <GL/glew.h>

namespace kyrx {
namespace render {

Transform::Transform(boost::shared_ptr<kyrx::Transform> const& transform)
    : GroupingNode(transform), transform(transform)
{
}

Transform::~Transform() = default;

namespace {

// Pops the matrix also when a child throws.
struct MatrixGuard {
    MatrixGuard() { glPushMatrix(); }
    ~MatrixGuard() { glPopMatrix(); }
};

} // namespace

void Transform::renderIn(ViewState const& state)
{
    if (!transform)
        return;
    // Must come before the multiplication, so that the saved matrix is the parent's.
    MatrixGuard guard;
    glo::MultMatrix(transform->GetMatrix());
    ViewState const child(state, transform);
    GroupingNode::renderIn(child);
}

} // namespace render
} // namespace kyrx
