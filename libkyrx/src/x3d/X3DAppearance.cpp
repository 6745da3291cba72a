/*
 * Reads the child nodes of an Appearance element and turns them into the OpenGL state that later
 * drawing uses. Load fills the three node fields, and renderIn applies them in the order material,
 * texture, line properties. OpenGL state outlives the shape that set it, so a missing material or
 * texture has a branch of its own that resets what an earlier shape may have left on.
 */
#include "kyrx/x3d/X3DAppearance.h"

#include "kyrx/x3d/X3DImageTexture.h"
#include "kyrx/x3d/X3DLineProperties.h"
#include "kyrx/x3d/X3DMaterial.h"

#include <GL/glew.h>

namespace kyrx {

X3DAppearance::~X3DAppearance() = default;

void X3DAppearance::Load(Element element, X3D* model)
{
    for (Element child = element.GetFirstNode(); child; child.Next()) {
        if (child.GetPtr()->type() != rapidxml::node_element)
            continue;
        std::string const name = child.Name();
        if (name == "Material")
            material = SFNode(new X3DMaterial, child, model);
        else if (name == "ImageTexture")
            texture = SFNode(new X3DImageTexture, child, model);
        else if (name == "LineProperties")
            lineProperties = SFNode(new X3DLineProperties, child, model);
        else
            PassOver(child, model);
    }
    X3DNode::Load(element, model);
}

void X3DAppearance::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    if (material) {
        material->renderIn(state);
    } else {
        glDisable(GL_LIGHTING);
        glEnable(GL_COLOR_MATERIAL);
        glColor3f(1, 1, 1);
    }
    if (texture) {
        texture->renderIn(state);
        // Set after the texture node has rendered, so this mode is the one that stays. With a
        // material the texels are multiplied by the lit colour; without one they replace the plain
        // white set above.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, material ? GL_MODULATE : GL_REPLACE);
    } else {
        glDisable(GL_TEXTURE_1D);
        glDisable(GL_TEXTURE_2D);
        glDisable(0x806F);
        glDisable(0x8513);
    }
    if (lineProperties)
        lineProperties->renderIn(state);
}

} // namespace kyrx
