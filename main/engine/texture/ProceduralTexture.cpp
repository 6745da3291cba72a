#include "engine/texture/ProceduralTexture.h"

#include "engine/texture/TextureDescription.h"
#include "utilities/Report.h"

#include <GL/glew.h>

ProceduralTexture::ProceduralTexture(bool bySmallerSide, int filter)
    : background{0, 0, 0, 0}, proxyBySmallerSide(bySmallerSide), magnification(filter), matrixPushed(false)
{
}

void ProceduralTexture::Build()
{
    textureWidth = width;
    textureHeight = height;
    if (textureWidth > 0 && textureHeight > 0)
        TextureDescription::acceptedSize(textureWidth, textureHeight, proxyBySmallerSide);
    BuildImage(textureWidth, textureHeight);
    TextureDescription::upload(textureName, image, width, height, magnification);
    built = 1;
}

bool ProceduralTexture::Enable(const double* p)
{
    if (!built)
        Build();
    if (!image)
        return false;
    const double origin[3] = {0, 0, 0};
    TextureDescription::enableWorldFixed(textureName, p ? p : origin, repeatX, repeatY, envMode, transparent());
    matrixPushed = true;
    return true;
}

bool ProceduralTexture::Enable()
{
    if (!built)
        Build();
    if (!image)
        return false;
    if (transparent()) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, transparentBlendThreshold);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(envMode));
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureName);
    matrixPushed = false;
    return true;
}

void ProceduralTexture::Disable()
{
    if (!image)
        return;
    // Only what the enable with a position pushed is popped.
    TextureDescription::disable(transparent(), matrixPushed);
    matrixPushed = false;
}

void ProceduralTexture::initFrom(const char* defaultName, const char* fallbackMessage)
{
    Destroy();
    if (GetFilename().empty())
        SetFilename(defaultName);
    if (Load() != 0) {
        reportWarning(fallbackMessage);
        CreateDefault();
    }
}
