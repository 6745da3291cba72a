#ifndef KYRX_IMAGE_RASTER_H
#define KYRX_IMAGE_RASTER_H

#include "image/Pixel.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kyrx {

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

    std::vector<P> pixels_;
    std::uint32_t columns_;
    std::uint32_t rows_;
};

} // namespace kyrx

#endif
