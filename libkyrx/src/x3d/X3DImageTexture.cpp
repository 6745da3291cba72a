#include "kyrx/x3d/X3DImageTexture.h"

#include "kyrx/x3d/X3D.h"

#include "kyrx/Exception.h"
#include "kyrx/glo/PushAttrib.h"
#include "kyrx/image/ImageFile.h"

#include <GL/glew.h>

#include <boost/filesystem/operations.hpp>

namespace kyrx {

X3DImageTexture::X3DImageTexture() : texture(GL_TEXTURE_2D, GL_RGBA8), unloaded(false) {}

X3DImageTexture::~X3DImageTexture() = default;

void X3DImageTexture::Load(Element element, X3D* model)
{
    LoadArray(element, "url", urls);
    X3DTexture2DNode::Load(element, model);
    if (urls.empty())
        return;
    // A url that is an absolute path names its file itself; any other is
    // taken from the model's folder.
    boost::filesystem::path const folder = model->getFilename().parent_path();
    auto const resolve = [&folder](std::string const& url) {
        boost::filesystem::path const named(url);
        return named.is_absolute() ? named : folder / named;
    };
    boost::filesystem::path path = resolve(urls.front());
    // The urls are alternatives: when the first names no file, the first
    // later one that names a file is read (web addresses are not fetched);
    // when none does, the first is the one that fails.
    boost::system::error_code error;
    if (!boost::filesystem::exists(path, error)) {
        for (std::size_t k = 1; k < urls.size(); ++k) {
            if (urls[k].empty() || urls[k].find("://") != std::string::npos)
                continue;
            boost::filesystem::path const other = resolve(urls[k]);
            if (boost::filesystem::is_regular_file(other, error)) {
                path = other;
                break;
            }
        }
    }
    std::string format;
    try {
        format = image::info(path).format;
    } catch (Exception const& e) {
        // The picture readers' messages need not name the file ("File not
        // found"); this one does.
        throw Exception("X3D texture " + path.string() + " of model " + model->getFilename().string() + ": " +
                        e.what());
    }
    // A picture that is there but that the reader refuses (a layout it
    // cannot convert, damaged data) or whose layout no image here holds
    // is a texture that did not load: it is reported, and its shapes are
    // drawn as without a texture.
    try {
        if (format == "L8" || format == "L16")
            l8.Load(path);
        else if (format == "LA8" || format == "LA16")
            la8.Load(path);
        else if (format == "RGB8" || format == "RGB16")
            rgb8.Load(path);
        else if (format == "RGBA8" || format == "RGBA16")
            rgba8.Load(path);
        else
            throw Exception("pictures of the layout " + format + " are not read");
    } catch (Exception const& e) {
        l8 = TypedImage<Pixel<L8>>();
        la8 = TypedImage<Pixel<LA8>>();
        rgb8 = TypedImage<Pixel<RGB8>>();
        rgba8 = TypedImage<Pixel<RGBA8>>();
        unloaded = true;
        model->ReportTexture(path, e.what());
    }
}

void X3DImageTexture::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    if (unloaded)
        return;
    glEnable(GL_TEXTURE_2D);
    if (texture) {
        texture.Bind();
        return;
    }
    Fill();
}

void X3DImageTexture::Upload()
{
    if (texture || useTarget || unloaded)
        return;
    glo::PushAttrib binding(GL_TEXTURE_BIT);
    Fill();
}

void X3DImageTexture::Fill()
{
    texture.Bind(GL_TEXTURE_2D);
    if (l8)
        texture.Image(l8.GetRaster(), 0);
    else if (la8)
        texture.Image(la8.GetRaster(), 0);
    else if (rgb8)
        texture.Image(rgb8.GetRaster(), 0);
    else if (rgba8)
        texture.Image(rgba8.GetRaster(), 0);
    texture.WrapS(repeatS ? GL_REPEAT : 0x2900);
    texture.WrapT(repeatT ? GL_REPEAT : 0x2900);
    texture.MinFilter(GL_LINEAR);
    texture.MagFilter(GL_NEAREST);
}

} // namespace kyrx
