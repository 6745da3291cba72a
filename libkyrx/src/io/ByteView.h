#ifndef KYRX_IO_BYTEVIEW_H
#define KYRX_IO_BYTEVIEW_H

#include <cstddef>
#include <cstdint>

namespace kyrx {
namespace binary {

/// Received bytes read in place: little-endian numbers at any offset,
/// without alignment. Nothing is read past the end: a field beyond it
/// reads as NaN (floating point) or 0 (integers).
class ByteView {
public:
    /// No bytes.
    ByteView();
    /// The bytes stay owned by the caller and must outlive the view.
    ByteView(const void* data, std::size_t size);

    const unsigned char* GetData() const { return data_; }
    std::size_t GetSize() const { return size_; }

protected:
    bool Holds(std::size_t offset, std::size_t length) const;
    unsigned char Byte(std::size_t offset) const;
    std::uint16_t UInt16(std::size_t offset) const;
    float Float(std::size_t offset) const;
    double Double(std::size_t offset) const;

private:
    std::uint64_t Bits(std::size_t offset, std::size_t length) const;

    const unsigned char* data_;
    std::size_t size_;
};

} // namespace binary
} // namespace kyrx

#endif
