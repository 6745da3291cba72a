// The picture readers of the library (PNG, TIFF and JPEG through their
// codecs, with the library's own checks of sizes and layouts around them):
// the first byte picks the kind and the pixels to load into; the header is
// read first, as the texture cache does.
#include "FuzzSupport.h"

#include "kyrx/image/ImageFile.h"
#include "kyrx/image/Pixel.h"
#include "kyrx/image/TypedImage.h"

#include <exception>

using namespace kyrx;

namespace {

template <class Image>
void load(const boost::filesystem::path& path)
{
    Image image = image::load<Image>(path);
    (void)image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    if (size < 1) return 0;
    static const char* const names[] = {"picture.png", "picture.tif", "picture.jpg"};
    const boost::filesystem::path path = fuzz::writeFile(names[data[0] % 3], data + 1, size - 1);
    try {
        image::info(path);
        switch ((data[0] / 3) % 5) {
        case 0: load<TypedImage<Pixel<RGBA8>>>(path); break;
        case 1: load<TypedImage<Pixel<RGB8>>>(path); break;
        case 2: load<TypedImage<Pixel<L8>>>(path); break;
        case 3: load<TypedImage<Pixel<LA8>>>(path); break;
        default: load<TypedImage<Pixel<RGBA5_5_5_1>>>(path); break;
        }
    } catch (const std::exception&) {
        // Refused files throw; the callers report it.
    }
    return 0;
}
