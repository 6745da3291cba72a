#ifndef KYRX_IMAGE_TESTS_IMAGETESTSUPPORT_H
#define KYRX_IMAGE_TESTS_IMAGETESTSUPPORT_H

// Fixtures shared by the picture-file tests: a temporary folder, small
// pictures with a distinct colour in every pixel, and ImageMagick as an
// outside reader and writer.

#include "kyrx/Exception.h"
#include "kyrx/image/TypedImage.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/TempFolder.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kyrx {
namespace imagetest {

namespace fs = boost::filesystem;

class TempDir : public kyrx::test::TempFolder {
public:
    TempDir() : TempFolder("kyrx-image") {}
};

inline std::string Quote(fs::path const& p) { return "'" + p.native() + "'"; }

inline int Shell(std::string const& command) { return std::system(command.c_str()); }

/// The standard output of a shell command.
inline std::string Capture(std::string const& command) { return kyrx::test::commandOutput(command); }

inline bool HaveImageMagick()
{
    static const bool have = Shell("convert -version >/dev/null 2>&1") == 0 && Shell("identify -version >/dev/null 2>&1") == 0;
    return have;
}

// A test that needs ImageMagick fails without it rather than passing
// unchecked (setup.sh installs it).
#define KYRX_REQUIRE_IMAGEMAGICK()                                                                 \
    do {                                                                                           \
        if (!::kyrx::imagetest::HaveImageMagick())                                                 \
            GTEST_FAIL() << "ImageMagick's convert and identify are needed (package imagemagick)"; \
    } while (0)

inline void WriteBytes(fs::path const& p, std::string const& bytes)
{
    std::ofstream out(p.native(), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadBytes(fs::path const& p)
{
    std::ifstream in(p.native(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// An RGB8 picture whose every pixel differs from the others and whose rows
/// are told apart by their green component.
inline Raster<Pixel<RGB8>> DistinctPicture(unsigned columns, unsigned rows)
{
    Raster<Pixel<RGB8>> r;
    r.Resize(columns, rows);
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < columns; ++x) {
            Pixel<RGB8>& p = r.GetRow(y)[x];
            p[0] = static_cast<unsigned char>(17 * x + 3);
            p[1] = static_cast<unsigned char>(40 * y + 1);
            p[2] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
        }
    return r;
}

/// The bytes of a raster in file order (top row first), as ImageMagick's raw
/// output gives them.
template <class P>
std::string TopRowFirst(Raster<P> const& r)
{
    std::string bytes;
    std::size_t rowBytes = std::size_t(r.GetColumns()) * sizeof(P);
    for (unsigned k = 0; k < r.GetRows(); ++k) {
        char const* row = reinterpret_cast<char const*>(r.GetRow(r.GetRows() - 1 - k));
        bytes.append(row, rowBytes);
    }
    return bytes;
}

template <class P>
std::vector<int> Bytes(Raster<P> const& r)
{
    unsigned char const* b = static_cast<unsigned char const*>(r.raw());
    return std::vector<int>(b, b + std::size_t(r.GetColumns()) * r.GetRows() * sizeof(P));
}

/// Runs `f` and returns the message of the kyrx::Exception it throws, or
/// "<no exception>".
template <class F>
std::string FailureOf(F f)
{
    try {
        f();
    } catch (Exception const& e) {
        return e.what();
    }
    return "<no exception>";
}

} // namespace imagetest
} // namespace kyrx

#endif
