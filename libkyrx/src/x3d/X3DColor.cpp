/*
 * Supplies colours either as a client array for a whole point set or one at a time by index.
 */
#include "kyrx/x3d/X3DColor.h"

#include <GL/glew.h>

namespace kyrx {

X3DColor::~X3DColor() = default;

void X3DColor::Load(Element element, X3D* model)
{
    LoadArray(element, "color", colors);
    X3DNode::Load(element, model);
}

void X3DColor::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    glEnable(GL_COLOR_MATERIAL);
    // OpenGL keeps only this pointer, so the vector must not change until the points are drawn.
    glColorPointer(3, GL_FLOAT, 0, colors.empty() ? nullptr : colors.front().front());
    glEnableClientState(GL_COLOR_ARRAY);
}

void X3DColor::Draw(int k)
{
    Colors const& list = getColors();
    if (list.empty())
        return;
    // A negative k turns into a huge unsigned value and so falls back to colour 0 as well.
    std::size_t const index = static_cast<unsigned>(k);
    glColor3fv(list[index < list.size() ? index : 0].front());
}

} // namespace kyrx
