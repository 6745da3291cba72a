// The writers of the raster class.
#include "utilities/Pk_Raster.h"

#include "utilities/Report.h"

#include "kyrx/image/JPEG_WriteContext.h"
#include "kyrx/image/Repack.h"
#include "kyrx/image/TIFF_WriteContext.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Closes a written file; false when not everything reached it.
bool closeWritten(std::FILE* file)
{
    // The error flag must be read before fclose, after which the stream may no longer be touched.
    const bool failed = std::ferror(file) != 0;
    // fclose comes first in the condition so that the file is closed even after an earlier error.
    // It also flushes the buffer, so a full disk may show up only here.
    return (std::fclose(file) == 0) && !failed;
}

// Common way out for a writer that cannot write: it closes the stream it was given, so its caller
// must not. A null file is accepted, since SaveToFile calls the unimplemented writers without one.
int notWritten(std::FILE* file, const char* message)
{
    if (file)
        std::fclose(file);
    reportError(message);
    return -1;
}

// The kinds a writer exists for; the others are refused before any file is
// made, so an existing file of that name stays as it was.
bool writable(PKR_FileType type)
{
    // Both TIFF types are accepted, though _WriteTIFF is not told which was asked for and writes
    // big-endian files for either.
    return type == PKR_PPM6 || type == PKR_JPEG || type == PKR_TIFF_MM || type == PKR_TIFF_II || type == PKR_EPS;
}

} // namespace

int Pk_Raster::SaveToFile(const char* path, PKR_FileType type)
{
    // Refuses PKR_AUTODETECT too: the type decides the format written and is not derived from the
    // path.
    if (type < 1 || type > 15) {
        reportError("Pk_Raster::SaveToFile() - Unsupported file type.");
        return -1;
    }
    if (!ImageLoaded()) {
        reportError("Pk_Raster::SaveToFile() - No image to save!");
        return -1;
    }
    // Answered here because the switch below has no case for it and would pass it to the TDRScalar
    // writer.
    if (type == PKR_RGBHCI) {
        reportError("Pk_Raster::SaveToFile() - Unknown or unsupported file type.");
        return -1;
    }
    // These writers only report and return -1. They get a null stream because nothing has been
    // opened yet.
    if (!writable(type)) {
        switch (type) {
        case PKR_PPM1:
            return _WritePPM1(nullptr);
        case PKR_PPM2:
            return _WritePPM2(nullptr);
        case PKR_PPM3:
            return _WritePPM3(nullptr);
        case PKR_PPM4:
            return _WritePPM4(nullptr);
        case PKR_PPM5:
            return _WritePPM5(nullptr);
        case PKR_GIF:
            return _WriteGIF(nullptr);
        case PKR_IRISRGB:
            return _WriteIrisRGB(nullptr);
        case PKR_RAWRGB:
            return _WriteRawRGB(nullptr);
        default:
            // Only PKR_TDRSCALAR gets this far; the other types in the range were handled above or
            // have a case.
            return _WriteTDRScalar(path);
        }
    }
    // TIFF goes by path because its write context opens the file itself, so it must branch off
    // before fopen.
    if (type == PKR_TIFF_MM || type == PKR_TIFF_II)
        return _WriteTIFF(path);
    // Opening for writing empties an existing file, which is why the refusals all come earlier.
    std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) {
        reportError(std::string("Pk_Raster::SaveToFile() - Unable to write to file ") + (path ? path : ""));
        return -1;
    }
    int result = -1;
    switch (type) {
    case PKR_PPM6:
        result = _WritePPM6(file);
        break;
    case PKR_JPEG:
        result = _WriteJPEG(file);
        break;
    // Only PKR_EPS is left here. Like the other two writers, _WriteEPS closes the file on success
    // and on failure, so the removal below works on a closed file.
    default:
        result = _WriteEPS(file);
        break;
    }
    // What a failed writer left is no picture.
    if (result != 0)
        std::remove(path);
    return result;
}

int Pk_Raster::_WritePPM1(std::FILE* f) { return notWritten(f, "Pk_Raster::_WritePPM1() - PPM1 File writing is not implemented."); }
int Pk_Raster::_WritePPM2(std::FILE* f) { return notWritten(f, "Pk_Raster::_WritePPM2() - PPM2 File writing is not implemented."); }
int Pk_Raster::_WritePPM3(std::FILE* f) { return notWritten(f, "Pk_Raster::_WritePPM3() - PPM3 File writing is not implemented."); }
int Pk_Raster::_WritePPM4(std::FILE* f) { return notWritten(f, "Pk_Raster::_WritePPM4() - PPM4 File writing is not implemented."); }
int Pk_Raster::_WritePPM5(std::FILE* f) { return notWritten(f, "Pk_Raster::_WritePPM5() - PPM5 File writing is not implemented."); }
int Pk_Raster::_WriteIrisRGB(std::FILE* f) { return notWritten(f, "Pk_Raster::_WriteIrisRGB() - Iris RGB File writing is not implemented."); }
int Pk_Raster::_WriteRawRGB(std::FILE* f) { return notWritten(f, "Pk_Raster::_WriteRawRGB() - Raw RGB File writing is not implemented."); }
int Pk_Raster::_WriteGIF(std::FILE* f) { return notWritten(f, "Pk_Raster::_WriteGIF() - GIF support has been compiled out of the Pk_Raster library."); }
int Pk_Raster::_WriteTDRScalar(const char*) { return notWritten(nullptr, "Pk_Raster::_WriteTDRScalar() - TDRScalar support has been compiled out of the Pk_Raster library."); }

// Takes over the stream and closes it on every path, as the caller does not.
int Pk_Raster::_WritePPM6(std::FILE* file)
{
    if (!ImageLoaded())
        return notWritten(file, "Pk_Raster::_WritePPM6() - No image to write!");
    const int width = GetWidth(), height = GetHeight();
    // The header holds a comment line, then width and height, then the maximum value 255. A single
    // line end must follow the 255, because the samples begin with the very next byte.
    std::fprintf(file, "P6%c#CREATOR: ZQW ZOR Lab Pk_Raster class%c%d %d%c%d%c", '\n', '\n', width, height, '\n', 255, '\n');
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // The format wants the top row first, and that is the last row in memory. readPNM turns the
    // rows back when such a file is read.
    for (int r = height - 1; r >= 0; --r) {
        // Copies bytes 0, 1 and 2 of each 4-byte pixel, dropping alpha, so one row buffer of 3 *
        // width bytes serves for all rows.
        kyrx::image::Repack<4, 0, 1, 2>(reinterpret_cast<const unsigned char*>(pixels.GetRow(r)), row.data(), width);
        const std::size_t written = std::fwrite(row.data(), 1, row.size(), file);
        if (written != row.size()) {
            // The failure is already known, so the stream is closed directly, without
            // closeWritten.
            std::fclose(file);
            reportError("Pk_Raster::_WritePPM6() - ERROR: File write error!\ncnt = " +
                        std::to_string(written % 3) + "expected 3.");
            return -1;
        }
    }
    if (!closeWritten(file)) {
        reportError("Pk_Raster::_WritePPM6() - ERROR: File write error!");
        return -1;
    }
    return 0;
}

int Pk_Raster::_WriteJPEG(std::FILE* file)
{
    if (!ImageLoaded())
        return notWritten(file, "Pk_Raster::_WriteJPEG() - Error: No image to save!");
    // The colours as they are, without alpha.
    const kyrx::Raster<kyrx::Pixel<kyrx::RGB8>> rgb = kyrx::image::Repacked<kyrx::Pixel<kyrx::RGB8>, 0, 1, 2>(pixels);
    // The error text is kept until after the file is closed, so that success and failure share one
    // closing path.
    std::string failure;
    bool ok = true;
    try {
        // The context lives only inside the try block, so it is destroyed before closeWritten
        // closes the stream it writes to.
        kyrx::image::JPEG_WriteContext context(file, rgb.GetColumns(), rgb.GetRows());
        context.Write(rgb, JCS_RGB, 80);
    } catch (const std::exception& e) {
        ok = false;
        failure = e.what();
    }
    const bool closed = closeWritten(file);
    if (!ok || !closed) {
        // The detail is added only after an exception. When just the closing failed, failure is
        // empty and the colon is left out.
        reportError(std::string("Pk_Raster::_WriteJPEG() - Error writing the file") + (ok ? "" : ": ") + failure);
        return -1;
    }
    return 0;
}

int Pk_Raster::_WriteTIFF(const char* path)
{
    if (!ImageLoaded()) {
        reportError("Pk_Raster::_WriteTIFF() - Error: No image to save!");
        return -1;
    }
    // SaveToFile hands the path on unchecked for TIFF, so null has to be caught here.
    if (!path) {
        reportError("Pk_Raster::_WriteTIFF() - Error opening file.");
        return -1;
    }
    // Big-endian, LZW with horizontal differencing, the bottom row first in
    // strips of one row.
    kyrx::image::TiffLayout layout;
    layout.bigEndian = true;
    layout.predictor = true;
    // Memory already holds the bottom row first, so the rows are described as they lie.
    layout.bottomUp = true;
    layout.rowsPerStrip = 1;
    const kyrx::Raster<kyrx::Pixel<kyrx::RGB8>> rgb = kyrx::image::Repacked<kyrx::Pixel<kyrx::RGB8>, 0, 1, 2>(pixels);
    try {
        kyrx::image::TIFF_WriteContext context(path, "RGB8", rgb.GetColumns(), rgb.GetRows(), layout);
        context.WriteRows(rgb);
        // Closed explicitly inside the try, so that an exception from finishing the file is
        // reported too.
        context.Close();
    } catch (const std::exception& e) {
        // The library's messages name the path; libtiff's own words follow it.
        const std::string what = e.what(), failed = std::string("Error writing image data: ") + path + ": ";
        // rfind with position 0 tests for a prefix. An opening failure gets a fixed message; for a
        // writing failure the part naming the path is cut off, so "Error writing image data:
        // a.tif: disk full" adds only ": disk full".
        if (what.rfind("Error opening file: ", 0) == 0)
            reportError("Pk_Raster::_WriteTIFF() - Error opening file.");
        else
            reportError("Pk_Raster::_WriteTIFF() - Error writing the file" +
                        (what.rfind(failed, 0) == 0 ? ": " + what.substr(failed.size()) : std::string()));
        return -1;
    }
    return 0;
}

int Pk_Raster::_WriteEPS(std::FILE* file)
{
    if (!ImageLoaded())
        return notWritten(file, "Pk_Raster::_WriteEPS() - No image to write!");
    const int width = GetWidth(), height = GetHeight();
    const unsigned char* const data = GetImageDataPTR();
    // A doubled percent sign prints one, so these lines start with the %% or %! that PostScript
    // comments need.
    std::fprintf(file, "%%!PS-Adobe-2.0 EPSF-1.2\n%%%%Creator: OpenGLpixmap render output\n");
    std::fprintf(file, "%%%%BoundingBox: 0 0 %d %d\n", width, height);
    std::fprintf(file, "%%%%EndComments\ngsave\n");
    // A fallback for interpreters without colorimage: it averages each red, green and blue triple
    // to one grey value and passes the result to the plain image operator.
    static const char* const bwproc[] = {"/bwproc {",
                                         "    rgbproc",
                                         "    dup length 3 idiv string 0 3 0 ",
                                         "    5 -1 roll {",
                                         "    add 2 1 roll 1 sub dup 0 eq",
                                         "    { pop 3 idiv 3 -1 roll dup 4 -1 roll dup",
                                         "       3 1 roll 5 -1 roll } put 1 add 3 0 ",
                                         "    { 2 1 roll } ifelse",
                                         "    }forall",
                                         "    pop pop pop",
                                         "} def",
                                         "systemdict /colorimage known not {",
                                         "   /colorimage {",
                                         "       pop",
                                         "       pop",
                                         "       /rgbproc exch def",
                                         "       { bwproc } image ",
                                         "    } def",
                                         "} if"};
    for (const char* line : bwproc)
        std::fprintf(file, "%s\n", line);
    // The string holds one row of 3 bytes a pixel, and each readhexstring call fills it once.
    std::fprintf(file, "/picstr %d string def\n", 3 * width);
    // Stretches the unit square in which PostScript draws images to one point a pixel, matching
    // the bounding box.
    std::fprintf(file, "%d %d scale\n", width, height);
    std::fprintf(file, "%d %d %d\n", width, height, 8);
    // This matrix has no vertical flip, so the first data row is drawn at the bottom. That fits
    // the order in memory, and the loop below can run straight through.
    std::fprintf(file, "[%d 0 0 %d 0 0]\n", width, height);
    std::fprintf(file, "{currentfile picstr readhexstring pop}\n");
    // Says that the three colours come interleaved from a single source rather than from three.
    std::fprintf(file, "false %d\n", 3);
    std::fprintf(file, "colorimage\n");
    static const char hex[] = "0123456789abcdef";
    const std::size_t n = static_cast<std::size_t>(width) * height;
    std::string line;
    // Room for 13 pixels of 6 hex digits and the line end, 79 characters.
    line.reserve(13 * 6 + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = data + i * 4;
        for (int k = 0; k < 3; ++k) {
            // High half first, so a pixel of 255, 16, 0 becomes ff1000. Alpha is not written.
            line += hex[p[k] >> 4];
            line += hex[p[k] & 15];
        }
        // Lines break after 13 pixels, regardless of the image's rows, and after the last one: 15
        // pixels give lines of 13 and 2.
        if ((i + 1) % 13 == 0 || i + 1 == n) {
            line += '\n';
            std::fputs(line.c_str(), file);
            line.clear();
        }
    }
    std::fprintf(file, "grestore\n");
    // The prints above are not checked one by one; a failed one leaves the stream's error flag
    // set, which is tested here.
    if (!closeWritten(file)) {
        reportError("Pk_Raster::_WriteEPS() - ERROR: File write error!");
        return -1;
    }
    return 0;
}
