/*
 * Reads a list of normals and issues one by index, either as a normal or as a point offset by it;
 * an index outside the list issues nothing.
 */
#include "kyrx/x3d/X3DNormal.h"

#include "kyrx/glo/Immediate.h"

namespace kyrx {

X3DNormal::~X3DNormal() = default;

void X3DNormal::Load(Element element, X3D* model)
{
    LoadArray(element, "vector", vectors);
    X3DNode::Load(element, model);
}

void X3DNormal::Draw(int k)
{
    if (contains(k))
        glo::Normal(getVectors()[static_cast<std::size_t>(k)]);
}

void X3DNormal::Draw(int k, Vector<float, 3u> const& p)
{
    if (contains(k))
        glo::Vertex(p + getVectors()[static_cast<std::size_t>(k)]);
}

} // namespace kyrx
