#ifndef KYRX_IMAGE_CODECERRORS_H
#define KYRX_IMAGE_CODECERRORS_H

// The one place where the errors of libpng, libjpeg and libtiff are caught.
// libpng and libjpeg report fatal errors by a non-local exit: their handlers
// here record the library's message and jump back to a recovery point that
// the caller armed with setjmp, in a frame that holds no object with a
// destructor; the caller then throws a kyrx::Exception. libtiff returns
// failure codes; its per-handle handler records the message. The warnings
// of the three libraries are reported (kyrx::Report) in the words the
// libraries' own handlers would print.

#include <boost/filesystem/path.hpp>

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace kyrx {
namespace image {

/// Receives the message of a fatal libpng error.
struct PngErrorSink {
    char message[256];
};

/// libpng error function: records the message in the sink given as the error
/// pointer and jumps to png_jmpbuf (which the caller armed).
void PngErrorExit(png_structp png, png_const_charp message);

/// libpng warning function: reports the warning.
void PngWarning(png_structp png, png_const_charp message);

/// libjpeg error manager whose fatal exit records the message and jumps to
/// `jump`. Warnings are reported as libjpeg's standard output would print
/// them (once per picture, the library's default), except those of data
/// that end early (at the end of the file, or at a marker inside the coded
/// data): they are recorded in `ending`, so that the caller fails a cut-off
/// picture instead of taking it as whole; and a progression whose scans do
/// not follow from one another, which is fatal: such scans only cost time
/// (a file of thousands of them holds the decoder for minutes).
struct JpegErrorManager {
    jpeg_error_mgr base; // first, so that libjpeg's pointer leads back here
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool prematureEnd;
    char ending[JMSG_LENGTH_MAX];
};

/// Installs the standard error manager with the recovering exit; returns the
/// pointer to store in the codec structure's `err`.
jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& manager);

/// A fatal error of the program's own in a libjpeg callback: records the
/// text as the message and jumps as the fatal exit does (so the caller's
/// frame holds no object with a destructor either).
[[noreturn]] void JpegFail(j_common_ptr codec, char const* text);

/// Collects the errors that libtiff reports for one handle.
struct TiffErrorSink {
    std::string message;
};

/// TIFFOpen with an error handler that records into the sink instead of
/// printing, and warnings reported, except libtiff's note on meeting the
/// GeoTIFF and GDAL tags, which it does not know; the sink must outlive the
/// handle.
TIFF* OpenTiff(boost::filesystem::path const& path, char const* mode, TiffErrorSink& sink);

/// "<prefix><path>" followed by ": <detail>" when there is a detail.
std::string CodecMessage(char const* prefix, boost::filesystem::path const& path,
                         std::string const& detail);

} // namespace image
} // namespace kyrx

#endif
