#ifndef KYRX_IMAGE_PICTURESIZELIMIT_H
#define KYRX_IMAGE_PICTURESIZELIMIT_H

#include <boost/filesystem/path.hpp>

#include <cstdint>

namespace kyrx {
namespace image {

/// How large a picture the file readers accept. A header's size is untrusted
/// until the pixels arrive, so every reader asks here before it allocates:
/// the pixels in memory must stay within the limit (the bytes one load may
/// take, Budget::LoadBytes; by default a quarter of the machine's memory),
/// and the file must be large enough to hold that many pixels. What the
/// picture's holder keeps is drawn from the budgets (Budget::Take).
class PictureSizeLimit {
public:
    /// The largest number of bytes the pixels of one picture may take.
    static std::uint64_t Get();
    /// Changes the limit (that of one load) for every reader from now on.
    static void Set(std::uint64_t bytes);
    /// A quarter of the physical memory.
    static std::uint64_t Default();

    /// Throws kyrx::Exception "Error reading image data: <path>: ..." when
    /// width × height pixels of that many bytes pass the limit, or when the
    /// file is smaller than `leastFileBytes`, the fewest bytes that can
    /// encode them (0 when the coding has no such bound).
    static void Require(boost::filesystem::path const& path, std::uint64_t width, std::uint64_t height,
                        unsigned bytesPerPixel, std::uint64_t leastFileBytes);
};

} // namespace image
} // namespace kyrx

#endif
