#ifndef KYRX_IMAGE_RASTER_H
#define KYRX_IMAGE_RASTER_H

#include "kyrx/image/Pixel.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kyrx {

/// The allocator of raster pixels: it leaves new pixels unset, so that the
/// raster decides which ones get a value (a picture reader writes every
/// pixel itself, and setting gigabytes first would only cost time).
template <class T>
class PixelAllocator : public std::allocator<T> {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "pixels are plain values");

public:
    template <class U>
    struct rebind {
        typedef PixelAllocator<U> other;
    };

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(PixelAllocator<U> const&) noexcept
    {
    }

    template <class U>
    void construct(U*) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

/// A rectangular picture in memory: rows of pixels of one format with no gap
/// between them. Row 0 is the bottom row of the picture (the order of OpenGL
/// pixel transfers); the picture-file codecs turn rows over.
template <class P>
class Raster {
public:
    typedef boost::shared_ptr<Raster> Ptr;
    typedef P PixelType;

    Raster() : columns_(0), rows_(0) {}
    Raster(Raster const&) = default;
    Raster& operator=(Raster const&) = default;

    /// Takes over the other's pixels, which leaves it 0 x 0.
    Raster(Raster&& other) noexcept : pixels_(std::move(other.pixels_)), columns_(other.columns_), rows_(other.rows_)
    {
        other.columns_ = other.rows_ = 0;
    }
    Raster& operator=(Raster&& other) noexcept
    {
        if (this != &other) {
            pixels_ = std::move(other.pixels_);
            columns_ = other.columns_;
            rows_ = other.rows_;
            other.pixels_.clear();
            other.columns_ = other.rows_ = 0;
        }
        return *this;
    }

    /// Converts every pixel of a raster of another format through its colour.
    template <class Q>
    explicit Raster(Raster<Q> const& other)
        : pixels_(Count(other.GetColumns(), other.GetRows())),
          columns_(other.GetColumns()),
          rows_(other.GetRows())
    {
        Q const* source = other.front();
        for (std::size_t i = 0, n = pixels_.size(); i < n; ++i)
            pixels_[i] = source[i];
    }

    /// Sets the counts and resizes the pixel array: pixels keep their index
    /// (they are not laid out again by row), new ones are opaque white.
    void Resize(unsigned columns, unsigned rows)
    {
        const std::size_t kept = pixels_.size();
        Allocate(columns, rows);
        if (pixels_.size() > kept)
            std::fill(pixels_.begin() + kept, pixels_.end(), P());
    }

    /// Resizes like Resize but leaves new pixels unset: for a reader that
    /// writes every pixel before the raster is used.
    void Allocate(unsigned columns, unsigned rows)
    {
        pixels_.resize(Count(columns, rows));
        columns_ = columns;
        rows_ = rows;
    }

    unsigned GetColumns() const { return columns_; }
    unsigned GetRows() const { return rows_; }

    /// The first pixel of a row; the row must be below GetRows().
    P* GetRow(unsigned row) { return pixels_.data() + std::size_t(row) * columns_; }
    P const* GetRow(unsigned row) const { return pixels_.data() + std::size_t(row) * columns_; }

    P* front() { return pixels_.data(); }
    P const* front() const { return pixels_.data(); }

    /// The pixels as one block of bytes, row 0 first.
    void* raw() { return pixels_.data(); }
    void const* raw() const { return pixels_.data(); }

private:
    static std::size_t Count(unsigned columns, unsigned rows)
    {
        return std::size_t(columns) * std::size_t(rows);
    }

    std::vector<P, PixelAllocator<P>> pixels_;
    std::uint32_t columns_;
    std::uint32_t rows_;
};

/// The first bytes of a raster's rows in the order picture files store
/// them, the top row (the raster's last) first: the lines of a codec's row
/// calls. The codecs' write calls take as mutable the lines they only read.
template <class P>
std::vector<unsigned char*> FileOrderRows(Raster<P> const& raster)
{
    const std::uint32_t rows = raster.GetRows();
    std::vector<unsigned char*> lines(rows);
    for (std::uint32_t i = 0; i < rows; ++i)
        lines[i] = reinterpret_cast<unsigned char*>(const_cast<P*>(raster.GetRow(rows - 1 - i)));
    return lines;
}

} // namespace kyrx

#endif
