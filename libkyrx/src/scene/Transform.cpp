/*
 * Builds a transform's matrix and its inverse from the same five parts, and creates its renderer.
 */
#include "kyrx/scene/Transform.h"

#include "kyrx/scene/CreateRenderer.h"
#include "kyrx/scene/render/Transform.h"

namespace kyrx {

Transform::Transform(Translation<float> const& center, Rotation<float> const& rotation,
                     Scale<float> const& scale, Rotation<float> const& scaleOrientation,
                     Translation<float> const& translation)
    : center(center), rotation(rotation), scale(scale), scaleOrientation(scaleOrientation),
      translation(translation)
{
}

Transform::~Transform() = default;

Matrix<float, 4, 4> Transform::GetMatrix() const
{
    // The rightmost factor acts first: with centre 1, scale 2, translation 0 and no rotations, x =
    // 3 becomes 2, 4, then 5.
    return translation.GetMatrix() * center.GetMatrix() * rotation.GetMatrix() *
        scaleOrientation.GetMatrix() * scale.GetMatrix() * scaleOrientation.GetInverseMatrix() *
        center.GetInverseMatrix();
}

Matrix<float, 4, 4> Transform::GetInverseMatrix() const
{
    // The parts are inverted one by one in reverse order, so no scale factor may be 0.
    return center.GetMatrix() * scaleOrientation.GetMatrix() * scale.GetInverseMatrix() *
        scaleOrientation.GetInverseMatrix() * rotation.GetInverseMatrix() *
        center.GetInverseMatrix() * translation.GetInverseMatrix();
}

boost::shared_ptr<render::Renderer> Transform::CreateRenderer(boost::shared_ptr<Node> const& self) const
{
    // Qualified because the member of the same name hides the free template.
    return kyrx::CreateRenderer<render::Transform, Transform>(self);
}

} // namespace kyrx
