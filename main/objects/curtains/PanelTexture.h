#ifndef KYRX_OBJECTS_CURTAINS_PANELTEXTURE_H
#define KYRX_OBJECTS_CURTAINS_PANELTEXTURE_H

#include "kyrx/glo/Texture.h"

#include <vector>

/// The picture of a curtain panel: one texel column per curtain column and
/// one texel row per sample (row 0 the top sample), and its OpenGL texture
/// with mipmaps. The picture is kept in memory; it goes to OpenGL at the
/// first draw after it changed, in the context that draws (every window
/// shares its textures with the main one).
class PanelTexture {
public:
    PanelTexture(int w, int h);

    /// Makes room for w by h texels, all (0, 0, 0, 0); nothing when the size
    /// is unchanged. Without memory it reports so and both sizes become 0.
    void SetSize(int w, int h);

    unsigned char* texel(int column, int row)
    {
        return &pixels[(static_cast<std::size_t>(row) * width + column) * 4];
    }
    const unsigned char* texel(int column, int row) const
    {
        return &pixels[(static_cast<std::size_t>(row) * width + column) * 4];
    }
    /// The picture changed: it is loaded again at the next Bind.
    void changed() { loaded = false; }
    /// Binds the texture, loading the picture and its mipmaps first when it
    /// changed since it was last loaded.
    void Bind();

    void Print() const;

    unsigned textureID() const { return texture.GetId(); }

    int width;
    int height;
    std::vector<unsigned char> pixels;

private:
    kyrx::glo::Texture texture;
    bool loaded;
};

#endif
