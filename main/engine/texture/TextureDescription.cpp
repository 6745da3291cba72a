/*
 * Helpers that convert colours between description text and bytes, find an image size OpenGL
 * takes, upload the image with mipmaps and map it fixed to the world. They keep no state of their
 * own: sizes and the texture name are updated through references, and drawing state goes through
 * the caller's scope.
 */
#include "engine/texture/TextureDescription.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/texture/TextureMap.h"
#include "utilities/CLocale.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

namespace TextureDescription {

unsigned char component(double fraction)
{
    // The small addition undoes the loss from six printed decimals before the cast truncates: 178
    // is written as 0.698039, which gives 177.99995 and would otherwise come back as 177.
    double v = fraction * 255 + 1e-3;
    // Written as a negation so that NaN also ends up as 0.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<unsigned char>(v);
}

void writeColor(std::FILE* file, const unsigned char (&color)[4])
{
    CLocaleScope c;
    std::fprintf(file, "%.6f %.6f %.6f %.6f", color[0] / 255.0, color[1] / 255.0, color[2] / 255.0,
                 color[3] / 255.0);
}

void readColor(char** fields, int count, int first, unsigned char (&color)[4])
{
    for (int k = 0; k < 4; ++k) {
        const int i = first + k;
        if (i < count && fields[i])
            color[k] = component(parseDouble(fields[i]));
        else
            color[k] = k == 3 ? 255 : 0;
    }
}

// The proxy target tests a size without storing an image and reports 0 for one it refuses. Both
// sides halve together, so 4096 x 1024 becomes 2048 x 512. The loop also ends once the chosen side
// is below 2, even if that size was refused.
void acceptedSize(int& w, int& h, bool bySmallerSide)
{
    for (;;) {
        GLint pw = 0, ph = 0;
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &pw);
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &ph);
        if (pw != 0 && ph != 0)
            return;
        const int side = bySmallerSide ? std::min(w, h) : std::max(w, h);
        if (side < 2)
            return;
        w /= 2;
        h /= 2;
    }
}

void upload(unsigned& name, const unsigned char* image, int w, int h, int magnification)
{
    // The name is made once and reused, and exists even when there is no image to upload.
    if (!name)
        glGenTextures(1, &name);
    if (!image || w <= 0 || h <= 0)
        return;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

void enableWorldFixed(DrawStateScope& state, unsigned name, const double* position, float repeatX, float repeatY,
                      unsigned envMode, bool transparent)
{
    if (transparent) {
        TextureMap::seeThrough(state);
    }
    state.enable(GL_TEXTURE_GEN_S);
    state.enable(GL_TEXTURE_GEN_T);
    state.enable(GL_TEXTURE_2D);
    state.bindTexture(GL_TEXTURE_2D, name);
    // One tile spans repeatX by repeatY object units; both are divisors and must not be 0.
    const GLdouble s[4] = {1.0 / repeatX, 0, 0, 0}, t[4] = {0, 1.0 / repeatY, 0, 0};
    state.textureGen(GL_S, GL_OBJECT_LINEAR, s);
    state.textureGen(GL_T, GL_OBJECT_LINEAR, t);
    state.textureEnvMode(static_cast<GLint>(envMode));
    state.pushTextureMatrix([&] {
        glLoadIdentity();
        // Only the fraction of a tile: large coordinates keep their precision.
        const double fx = position[0] / repeatX - std::trunc(position[0] / repeatX);
        const double fy = position[1] / repeatY - std::trunc(position[1] / repeatY);
        glTranslated(fx, fy, 0);
    });
}

} // namespace TextureDescription
