/*
 * Picks a codec from the file name's extension and passes the call to a PNG, JPEG or Tiff object
 * built on the path for that one call. The choice is filetype's alone, so the file's content plays
 * no part in it, and an unknown name throws before a codec is built.
 */
#include "kyrx/image/ImageFile.h"

#include "kyrx/Exception.h"
#include "kyrx/image/CodecErrors.h"
#include "kyrx/image/JPEG.h"
#include "kyrx/image/PNG.h"
#include "kyrx/image/Tiff.h"
#include "kyrx/image/TypedImage.h"

#include <locale>
#include <new>

namespace kyrx {
namespace image {

std::string filetype(boost::filesystem::path const& path)
{
    // The extension of the last component, from its last dot; a name that
    // is only a dot or ends in one has none that counts.
    std::string name = path.filename().native();
    std::string::size_type dot = name.rfind('.');
    // "map.old.TIF" has its last dot at 7 and gives ".TIF"; "map" gives an empty string, which
    // matches nothing below and throws.
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // The classic locale keeps the result independent of the program's global locale, where "I"
    // may not lower to "i".
    std::locale const& classic = std::locale::classic();
    for (char& c : extension)
        c = std::tolower(c, classic);
    if (extension == ".png")
        return "png";
    if (extension == ".tif" || extension == ".tiff")
        return "tiff";
    if (extension == ".jpg" || extension == ".jpeg")
        return "jpeg";
    throw Exception("Unknown image file type");
}

Info info(boost::filesystem::path const& path)
{
    std::string type = filetype(path);
    if (type == "png")
        return PNG(path).GetInfo();
    if (type == "jpeg")
        return JPEG(path).GetInfo();
    // Only "tiff" is left here. A type added to filetype needs its own test here, in load and in
    // save, or it is opened as TIFF.
    return Tiff(path).GetInfo();
}

template <class Image>
Image load(boost::filesystem::path const& path)
{
    std::string type = filetype(path);
    // Only a failed allocation is reworded; the codecs' own Exceptions pass through unchanged.
    try {
        if (type == "png")
            return PNG(path).Load<Image>();
        if (type == "jpeg")
            return JPEG(path).Load<Image>();
        return Tiff(path).Load<Image>();
    } catch (std::bad_alloc const&) {
        // The converted copy of a large picture may not fit.
        throw Exception(CodecMessage("Error reading image data: ", path, "out of memory"));
    }
}

template <class Image>
void save(Image const& image, boost::filesystem::path const& path)
{
    std::string type = filetype(path);
    try {
        // A JPEG has no alpha: an RGBA8 image goes out as RGB8, an LA8 one as L8.
        if (type == "png")
            PNG(path).Save(image);
        else if (type == "jpeg")
            JPEG(path).Save(image);
        else
            Tiff(path).Save(image);
    } catch (std::bad_alloc const&) {
        throw Exception(CodecMessage("Error writing image data: ", path, "out of memory"));
    }
}

// The template bodies are visible only here, so a pixel type missing from this list compiles
// elsewhere but does not link. 5-5-5-1 can be loaded, not saved.
template TypedImage<Pixel<RGBA5_5_5_1>> load<TypedImage<Pixel<RGBA5_5_5_1>>>(boost::filesystem::path const&);
template TypedImage<Pixel<L8>> load<TypedImage<Pixel<L8>>>(boost::filesystem::path const&);
template TypedImage<Pixel<LA8>> load<TypedImage<Pixel<LA8>>>(boost::filesystem::path const&);
template TypedImage<Pixel<RGB8>> load<TypedImage<Pixel<RGB8>>>(boost::filesystem::path const&);
template TypedImage<Pixel<RGBA8>> load<TypedImage<Pixel<RGBA8>>>(boost::filesystem::path const&);
template void save(TypedImage<Pixel<L8>> const&, boost::filesystem::path const&);
template void save(TypedImage<Pixel<LA8>> const&, boost::filesystem::path const&);
template void save(TypedImage<Pixel<RGB8>> const&, boost::filesystem::path const&);
template void save(TypedImage<Pixel<RGBA8>> const&, boost::filesystem::path const&);

} // namespace image
} // namespace kyrx
