/*
 * Converts material values to the form fixed-function OpenGL takes and issues them at each draw.
 * The converted values are cached: Load sets the update flag, and the next renderIn that gets past
 * preDraw recomputes them and clears it. Code that changes a source value must set the flag too,
 * or the old colours stay in use.
 */
#include "kyrx/x3d/X3DMaterial.h"

#include <GL/glew.h>

namespace kyrx {

X3DMaterial::X3DMaterial()
    : ambientIntensity(0.2f), diffuseColor(0.8f), emissiveColor(0.0f), shininess(0.2f),
      specularColor(0.0f), transparency(0.0f), update(true), glShininess(0.0f)
{
}

X3DMaterial::~X3DMaterial() = default;

void X3DMaterial::Load(Element element, X3D* model)
{
    LoadItem(element, "ambientIntensity", ambientIntensity);
    LoadItem(element, "diffuseColor", diffuseColor);
    LoadItem(element, "emissiveColor", emissiveColor);
    LoadItem(element, "shininess", shininess);
    LoadItem(element, "specularColor", specularColor);
    LoadItem(element, "transparency", transparency);
    update = true;
    X3DNode::Load(element, model);
}

void X3DMaterial::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    // With colour material enabled, the current colour would override some of the values set
    // below.
    glDisable(GL_COLOR_MATERIAL);
    if (update) {
        // OpenGL wants opacity, the reverse of transparency: 0.25 gives an alpha of 0.75. The
        // defaults give an ambient of 0.8 * 0.2 = 0.16 per channel and a shininess of 0.2 * 128 =
        // 25.6, where 128 is the largest exponent OpenGL accepts.
        float const a = 1.0f - transparency;
        glAmbient = Vector<float, 4u>(diffuseColor[0] * ambientIntensity, diffuseColor[1] * ambientIntensity,
                                      diffuseColor[2] * ambientIntensity, a);
        glDiffuse = Vector<float, 4u>(diffuseColor[0], diffuseColor[1], diffuseColor[2], a);
        glEmission = Vector<float, 4u>(emissiveColor[0], emissiveColor[1], emissiveColor[2], a);
        glShininess = shininess * 128.0f;
        glSpecular = Vector<float, 4u>(specularColor[0], specularColor[1], specularColor[2], a);
        update = false;
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, glAmbient.front());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, glDiffuse.front());
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glEmission.front());
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &glShininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, glSpecular.front());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drops fragments of alpha 0, which would otherwise still write depth and hide what is drawn
    // behind them later.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
}

} // namespace kyrx
