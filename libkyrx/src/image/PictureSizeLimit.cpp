#include "kyrx/image/PictureSizeLimit.h"

#include "kyrx/Budget.h"
#include "kyrx/Exception.h"
#include "kyrx/image/CodecErrors.h"

#include <boost/filesystem/operations.hpp>

#include <string>

namespace kyrx {
namespace image {

namespace {

// A picture may take at most what one load may.
SizeLimit& Limit() { return Budget::LoadBytes(); }

std::string Size(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

} // namespace

std::uint64_t PictureSizeLimit::Get() { return Limit().Get(); }

void PictureSizeLimit::Set(std::uint64_t bytes) { Limit().Set(bytes); }

std::uint64_t PictureSizeLimit::Default() { return Limit().Default(); }

void PictureSizeLimit::Require(boost::filesystem::path const& path, std::uint64_t width, std::uint64_t height,
                               unsigned bytesPerPixel, std::uint64_t leastFileBytes)
{
    const std::uint64_t limit = Get();
    // Both sizes come from 32-bit fields, so the pixel count cannot overflow;
    // the byte count is compared without multiplying past 64 bits.
    const std::uint64_t pixels = width * height;
    if (bytesPerPixel > 0 && pixels > limit / bytesPerPixel)
        throw Exception(CodecMessage("Error reading image data: ", path,
                                     Size(width, height) + " of " + std::to_string(bytesPerPixel) +
                                         " bytes are more than the limit of " + std::to_string(limit) +
                                         " bytes for a picture"));
    if (leastFileBytes == 0)
        return;
    boost::system::error_code error;
    const std::uintmax_t fileBytes = boost::filesystem::file_size(path, error);
    if (!error && fileBytes < leastFileBytes)
        throw Exception(CodecMessage("Error reading image data: ", path,
                                     "a file of " + std::to_string(fileBytes) + " bytes cannot hold " +
                                         Size(width, height)));
}

} // namespace image
} // namespace kyrx
