#ifndef KYRX_X3D_X3DMATERIAL_H
#define KYRX_X3D_X3DMATERIAL_H

#include "kyrx/x3d/X3DMaterialNode.h"

#include "kyrx/math/Vector.h"

namespace kyrx {

/// A Material element; its OpenGL colours are computed at the first draw
/// after a load.
class X3DMaterial : public X3DMaterialNode {
public:
    X3DMaterial();
    ~X3DMaterial() override;

    void Load(Element element, X3D* model) override;
    /// Sets the material of front and back faces, with blending and an
    /// alpha test that discards fully transparent fragments.
    void renderIn(ViewState const& state) override;

    float getAmbientIntensity() const { return ambientIntensity; }
    Vector<float, 3u> const& getDiffuseColor() const { return diffuseColor; }
    Vector<float, 3u> const& getEmissiveColor() const { return emissiveColor; }
    float getShininess() const { return shininess; }
    Vector<float, 3u> const& getSpecularColor() const { return specularColor; }
    float getTransparency() const { return transparency; }

    /// The OpenGL values (after a draw).
    Vector<float, 4u> const& getGLAmbient() const { return glAmbient; }
    Vector<float, 4u> const& getGLDiffuse() const { return glDiffuse; }
    Vector<float, 4u> const& getGLEmission() const { return glEmission; }
    Vector<float, 4u> const& getGLSpecular() const { return glSpecular; }
    float getGLShininess() const { return glShininess; }

private:
    float ambientIntensity;
    Vector<float, 3u> diffuseColor;
    Vector<float, 3u> emissiveColor;
    float shininess;
    Vector<float, 3u> specularColor;
    float transparency;
    bool update;
    Vector<float, 4u> glAmbient;
    Vector<float, 4u> glDiffuse;
    Vector<float, 4u> glEmission;
    Vector<float, 4u> glSpecular;
    float glShininess;
};

} // namespace kyrx

#endif
