// The picture reader of the utilities: the PBM, PGM and PPM family, SGI
// Iris RGB and the grey RGBHCI form are read by its own code, the kind
// found from the file's first bytes (JPEG and TIFF go to their libraries).
#include "FuzzSupport.h"

#include "utilities/Pk_Raster.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    Pk_Raster raster;
    const boost::filesystem::path path = fuzz::writeFile("picture", data, size);
    if (raster.LoadFromFile(path.string().c_str(), PKR_AUTODETECT) != 0 || !raster.ImageLoaded()) return 0;
    unsigned sum = 0;
    const int w = raster.GetWidth(), h = raster.GetHeight();
    sum += raster.GetPixelValue(0, 0, 0) + raster.GetPixelValue(h - 1, w - 1, 3);
    return sum == 1 ? 0 : 0;
}
