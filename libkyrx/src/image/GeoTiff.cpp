#include "kyrx/image/GeoTiff.h"

#include "kyrx/image/CodecErrors.h"

#include <boost/filesystem/operations.hpp>
#include <boost/shared_ptr.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cctype>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace kyrx {
namespace image {
namespace GeoTiff {

namespace {

// Tags that libtiff does not know and keeps as they are stored.
const unsigned modelPixelScale = 33550;
const unsigned modelTiepoint = 33922;
const unsigned modelTransformation = 34264;
const unsigned geoKeyDirectory = 34735;
const unsigned gdalNoData = 42113;
// The geo key of the raster type and its value for pixels taken as points.
const unsigned rasterTypeKey = 1025;
const unsigned pixelIsPoint = 2;

typedef boost::shared_ptr<TIFF> TiffPtr;

TiffPtr Open(boost::filesystem::path const& path, TiffErrorSink& errors)
{
    boost::system::error_code failed;
    if (!boost::filesystem::is_regular_file(path, failed))
        return TiffPtr();
    TIFF* tiff = OpenTiff(path, "r", errors);
    return tiff ? TiffPtr(tiff, TIFFClose) : TiffPtr();
}

/// The values of a tag that libtiff keeps as stored: their count and
/// where they lie, or 0 when the file has no such tag. libtiff hands over
/// a tag it does not know with a 32-bit count; GDAL, once loaded, teaches
/// every libtiff handle these tags, the arrays with a 16-bit count and its
/// no-data text without one. A tag stored in another type than `type` (of
/// which T is the C type) counts as missing.
template <class T>
std::uint32_t Values(TIFF* tiff, unsigned tag, TIFFDataType type, T const*& values)
{
    values = nullptr;
    const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
    if (!field || TIFFFieldDataType(field) != type)
        return 0;
    void* data = nullptr;
    std::uint32_t count = 0;
    if (!TIFFFieldPassCount(field)) {
        if (TIFFGetField(tiff, tag, &data) != 1 || !data)
            return 0;
        // Only text comes without a count: up to its end.
        if (type != TIFF_ASCII)
            return 0;
        count = static_cast<std::uint32_t>(std::strlen(static_cast<char const*>(data)));
    } else if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        if (TIFFGetField(tiff, tag, &count, &data) != 1 || !data)
            return 0;
    } else {
        std::uint16_t shortCount = 0;
        if (TIFFGetField(tiff, tag, &shortCount, &data) != 1 || !data)
            return 0;
        count = shortCount;
    }
    values = static_cast<T const*>(data);
    return count;
}

/// Whether the geo keys mark the raster's pixels as points.
bool PixelsArePoints(TIFF* tiff)
{
    std::uint16_t const* keys = nullptr;
    const std::uint32_t count = Values(tiff, geoKeyDirectory, TIFF_SHORT, keys);
    if (count < 4)
        return false;
    // A header of four shorts (the last the number of keys), then four
    // shorts a key: its id, where its value lies (0: in the entry), the
    // count and the value.
    for (std::uint32_t i = 4; i + 3 < count && i / 4 <= keys[3]; i += 4)
        if (keys[i] == rasterTypeKey && keys[i + 1] == 0)
            return keys[i + 3] == pixelIsPoint;
    return false;
}

bool Finite(double const* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

bool Placement(boost::filesystem::path const& path, double transform[6])
{
    TiffErrorSink errors;
    TiffPtr tiff = Open(path, errors);
    if (!tiff)
        return false;
    double t[6];
    double const* matrix = nullptr;
    double const* scale = nullptr;
    double const* tie = nullptr;
    if (Values(tiff.get(), modelTransformation, TIFF_DOUBLE, matrix) >= 16) {
        // x = m0 i + m1 j + m3, y = m4 i + m5 j + m7.
        t[0] = matrix[3], t[1] = matrix[0], t[2] = matrix[1];
        t[3] = matrix[7], t[4] = matrix[4], t[5] = matrix[5];
    } else if (Values(tiff.get(), modelPixelScale, TIFF_DOUBLE, scale) >= 2 && Values(tiff.get(), modelTiepoint, TIFF_DOUBLE, tie) >= 6 &&
               scale[0] != 0 && scale[1] != 0) {
        // The first tie point: raster (i, j) lies at model (x, y).
        t[1] = scale[0], t[2] = 0;
        t[4] = 0, t[5] = -scale[1];
        t[0] = tie[3] - tie[0] * t[1];
        t[3] = tie[4] - tie[1] * t[5];
    } else {
        return false;
    }
    if (PixelsArePoints(tiff.get())) {
        t[0] -= (t[1] + t[2]) / 2;
        t[3] -= (t[4] + t[5]) / 2;
    }
    if (!Finite(t, 6))
        return false;
    for (int i = 0; i < 6; ++i)
        transform[i] = t[i];
    return true;
}

bool NoData(TIFF* tiff, double& value)
{
    char const* text = nullptr;
    const std::uint32_t count = Values(tiff, gdalNoData, TIFF_ASCII, text);
    if (count == 0)
        return false;
    // The text as GDAL writes it: a number in the "C" form, or nan.
    std::string number(text, text + count);
    while (!number.empty() && (number.back() == '\0' || number.back() == ' '))
        number.pop_back();
    std::string lower;
    for (char c : number)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double v = 0;
    if (lower == "nan" || lower == "-nan") {
        v = std::numeric_limits<double>::quiet_NaN();
    } else if (lower == "inf" || lower == "-inf") {
        v = lower[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else {
        std::istringstream in(number);
        in.imbue(std::locale::classic());
        if (!(in >> v))
            return false;
        in >> std::ws;
        if (!in.eof())
            return false;
    }
    value = v;
    return true;
}

} // namespace GeoTiff
} // namespace image
} // namespace kyrx
