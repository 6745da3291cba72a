/*
 * Loads a list of texture coordinates and sends one at a time to OpenGL by index.
 */
#include "kyrx/x3d/X3DTextureCoordinate.h"

#include <GL/glew.h>

namespace kyrx {

X3DTextureCoordinate::~X3DTextureCoordinate() = default;

void X3DTextureCoordinate::Load(Element element, X3D* model)
{
    LoadArray(element, "point", points);
    X3DNode::Load(element, model);
}

void X3DTextureCoordinate::Draw(int k)
{
    Points const& list = getPoints();
    // The sign is tested first because -1 cast to size_t becomes huge.
    if (k >= 0 && static_cast<std::size_t>(k) < list.size())
        glTexCoord2fv(list[static_cast<std::size_t>(k)].front());
}

} // namespace kyrx
