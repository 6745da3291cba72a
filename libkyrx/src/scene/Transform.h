#ifndef KYRX_SCENE_TRANSFORM_H
#define KYRX_SCENE_TRANSFORM_H

#include "kyrx/scene/GroupingNode.h"

#include "kyrx/math/Matrix.h"
#include "kyrx/math/Rotation.h"
#include "kyrx/math/Scale.h"
#include "kyrx/math/Translation.h"

namespace kyrx {

/// A grouping node that places its children in a frame of their own, made
/// of the five parts of an X3D Transform: a point p of the children
/// becomes translation + center + R(SR(S(SR^-1(p - center)))) in the
/// parent.
class Transform : public GroupingNode {
public:
    Transform() = default;
    Transform(Translation<float> const& center, Rotation<float> const& rotation,
              Scale<float> const& scale, Rotation<float> const& scaleOrientation,
              Translation<float> const& translation);
    ~Transform() override;

    /// Children's coordinates to the parent's: Tt Tc R SR S SR^-1 Tc^-1.
    Matrix<float, 4, 4> GetMatrix() const;
    /// Parent coordinates to the children's: Tc SR S^-1 SR^-1 R^-1 Tc^-1 Tt^-1.
    Matrix<float, 4, 4> GetInverseMatrix() const;

    /// A render::Transform for `self` when it is a Transform.
    boost::shared_ptr<render::Renderer> CreateRenderer(boost::shared_ptr<Node> const& self) const override;

    Translation<float> center;
    Rotation<float> rotation;
    Scale<float> scale;
    Rotation<float> scaleOrientation;
    Translation<float> translation;
};

} // namespace kyrx

#endif
