#ifndef KYRX_X3D_X3DIMAGETEXTURE_H
#define KYRX_X3D_X3DIMAGETEXTURE_H

#include "kyrx/x3d/X3DTexture2DNode.h"

#include "kyrx/glo/Texture.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <string>
#include <vector>

namespace kyrx {

/// An ImageTexture element: the picture of its first url (an absolute path
/// as it is, any other relative to the model's folder), or of the first
/// later one that names a file when the first names none, read while
/// loading, handed to OpenGL at the first draw.
class X3DImageTexture : public X3DTexture2DNode {
public:
    X3DImageTexture();
    ~X3DImageTexture() override;

    /// Reads the picture. A picture that cannot be found or opened fails
    /// the load; one the reader refuses, or of a layout no image here
    /// holds, is reported once (X3D::ReportTexture) and leaves the texture
    /// unloaded. A texture without a url has no picture.
    void Load(Element element, X3D* model) override;
    /// Enables 2-D texturing and binds the texture, creating and filling
    /// it at the first draw; an unloaded texture changes nothing, so that
    /// its shapes draw as without one.
    void renderIn(ViewState const& state) override;
    /// Creates and fills the texture when it has no OpenGL name yet; the
    /// binding of the current texture unit is kept. The model calls it
    /// before it records a display list.
    void Upload();

    std::vector<std::string> const& getUrls() const { return urls; }
    TypedImage<Pixel<L8>> const& getL8() const { return l8; }
    TypedImage<Pixel<LA8>> const& getLA8() const { return la8; }
    TypedImage<Pixel<RGB8>> const& getRGB8() const { return rgb8; }
    TypedImage<Pixel<RGBA8>> const& getRGBA8() const { return rgba8; }
    glo::Texture const& getTexture() const { return texture; }
    /// Whether the picture was there but could not be read.
    bool isUnloaded() const { return unloaded; }

private:
    /// Binds a new texture name and uploads the picture.
    void Fill();

    std::vector<std::string> urls;
    TypedImage<Pixel<L8>> l8;
    TypedImage<Pixel<LA8>> la8;
    TypedImage<Pixel<RGB8>> rgb8;
    TypedImage<Pixel<RGBA8>> rgba8;
    glo::Texture texture;
    bool unloaded;
};

} // namespace kyrx

#endif
