/*
 * Loads the parts of a transformation and draws the children with its matrix pushed on
 * X3DMatrixStack.
 */
#include "kyrx/x3d/X3DTransform.h"

#include "kyrx/x3d/X3DMatrixStack.h"

namespace kyrx {

X3DTransform::~X3DTransform() = default;

void X3DTransform::Load(Element element, X3D* model)
{
    LoadItem(element, "center", center);
    Vector<float, 4> r(0.0f, 0.0f, 1.0f, 0.0f);
    LoadItem(element, "rotation", r);
    LoadItem(element, "scale", scale);
    Vector<float, 4> so(0.0f, 0.0f, 1.0f, 0.0f);
    LoadItem(element, "scaleOrientation", so);
    LoadItem(element, "translation", translation);
    // An axis of length 0 turns nothing: from the identity, Set leaves it.
    rotation = Rotation<float>();
    // The element gives the axis first and the angle last, so '0 0 1 1.5708' passes 1.5708 and (0,
    // 0, 1).
    rotation.Set(r[3], Point<float>(r[0], r[1], r[2]));
    scaleOrientation = Rotation<float>();
    scaleOrientation.Set(so[3], Point<float>(so[0], so[1], so[2]));
    X3DGroupingNode::Load(element, model);
}

void X3DTransform::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    // The early return stands before Push, so each Push meets its Pop.
    X3DMatrixStack::Push(GetMatrix());
    X3DGroupingNode::renderIn(state);
    X3DMatrixStack::Pop();
}

} // namespace kyrx
