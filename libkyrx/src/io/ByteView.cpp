/*
 * Decodes little-endian numbers from a byte range the view does not own. Each typed getter first
 * asks Holds whether the whole field fits, then lets Bits assemble it, so a short buffer gives a
 * fallback value instead of a bad read.
 */
#include "kyrx/io/ByteView.h"

#include <cstring>
#include <limits>

namespace kyrx {
namespace binary {

ByteView::ByteView() : data_(nullptr), size_(0) {}

ByteView::ByteView(const void* data, std::size_t size)
    : data_(static_cast<const unsigned char*>(data)), size_(data ? size : 0)
{
}

bool ByteView::Holds(std::size_t offset, std::size_t length) const
{
    // Subtracting after the first test keeps this from wrapping, as offset + length could: with
    // size 10, offset 8 and length 4, 4 <= 2 fails.
    return offset <= size_ && length <= size_ - offset;
}

unsigned char ByteView::Byte(std::size_t offset) const { return Holds(offset, 1) ? data_[offset] : 0; }

std::uint64_t ByteView::Bits(std::size_t offset, std::size_t length) const
{
    // Unchecked, so callers must call Holds first. Going from the last byte down makes the first
    // the lowest: bytes 34 12 (hex) give 0x1234 on any host.
    std::uint64_t bits = 0;
    for (std::size_t i = length; i-- > 0;)
        bits = (bits << 8) | data_[offset + i];
    return bits;
}

std::uint16_t ByteView::UInt16(std::size_t offset) const
{
    return Holds(offset, 2) ? static_cast<std::uint16_t>(Bits(offset, 2)) : 0;
}

float ByteView::Float(std::size_t offset) const
{
    if (!Holds(offset, 4))
        return std::numeric_limits<float>::quiet_NaN();
    const std::uint32_t bits = static_cast<std::uint32_t>(Bits(offset, 4));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteView::Double(std::size_t offset) const
{
    if (!Holds(offset, 8))
        return std::numeric_limits<double>::quiet_NaN();
    const std::uint64_t bits = Bits(offset, 8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace binary
} // namespace kyrx
