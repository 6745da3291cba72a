#ifndef KYRX_ENGINE_PROCEDURALTEXTURE_H
#define KYRX_ENGINE_PROCEDURALTEXTURE_H

#include "engine/texture/TextureMap.h"

/// What the procedural textures (grid and lattice) share: an image drawn
/// at the size OpenGL accepts, uploaded with mipmaps and mapped fixed to the
/// world, over a background colour.
class ProceduralTexture : public TextureMap {
public:
    /// proxyBySmallerSide: the size loop halves while the smaller side (else
    /// the larger one) is at least 2; magnification: the filter up close.
    ProceduralTexture(bool proxyBySmallerSide, int magnification);

    /// Draws the image at w x h pixels.
    virtual void BuildImage(int w, int h) = 0;

    void Build() override;
    bool Enable(const double* position) override;
    bool Enable() override;
    void Disable() override;

    const unsigned char* getImage() const { return image; }
    const unsigned char* getBackground() const { return background; }

protected:
    bool transparent() const { return background[3] != 255; }
    /// Init: the description file (the default name when none is set), or
    /// the built-in defaults with the message when it does not load.
    void initFrom(const char* defaultName, const char* fallbackMessage);

    unsigned char background[4];

private:
    bool proxyBySmallerSide;
    int magnification;
    bool matrixPushed;
};

#endif
