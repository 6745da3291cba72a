#include "kyrx/image/CodecErrors.h"

#include "kyrx/image/PictureSizeLimit.h"

#include "kyrx/Reporting.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <jerror.h>

namespace kyrx {
namespace image {

void PngErrorExit(png_structp png, png_const_charp message)
{
    PngErrorSink* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    if (sink) {
        std::snprintf(sink->message, sizeof sink->message, "%s",
                      message ? message : "unknown libpng error");
    }
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp message)
{
    Report(Severity::Warning, std::string("libpng warning: ") + (message ? message : ""));
}

namespace {

void JpegOutputMessage(j_common_ptr codec)
{
    char text[JMSG_LENGTH_MAX];
    (*codec->err->format_message)(codec, text);
    Report(Severity::Warning, text);
}

void JpegErrorExit(j_common_ptr codec)
{
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
    (*codec->err->format_message)(codec, manager->message);
    std::longjmp(manager->jump, 1);
}

void JpegEmitMessage(j_common_ptr codec, int level)
{
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
    const int code = codec->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        // The decoder would go on with blank data: the caller fails instead.
        if (!manager->prematureEnd)
            (*codec->err->format_message)(codec, manager->ending);
        manager->prematureEnd = true;
        return;
    }
    if (level < 0 && code == JWRN_BOGUS_PROGRESSION)
        (*codec->err->error_exit)(codec);
    // The standard behaviour: warnings once (or all with tracing), traces by
    // trace level.
    jpeg_error_mgr* err = codec->err;
    if (level < 0) {
        if (err->num_warnings == 0 || err->trace_level >= 3)
            (*err->output_message)(codec);
        err->num_warnings++;
    } else if (err->trace_level >= level) {
        (*err->output_message)(codec);
    }
}

int TiffRecordError(TIFF*, void* user, char const* module, char const* format, va_list args)
{
    TiffErrorSink* sink = static_cast<TiffErrorSink*>(user);
    if (sink && sink->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        sink->message = text;
    }
    return 1; // handled: nothing is printed
}

/// Whether a warning is libtiff's note that it met one of the tags that
/// GeoTIFF files carry (the model's scale, tie points and transformation,
/// the geo keys and their parameters) or that GDAL adds (metadata, no-data
/// value). Every GeoTIFF has some; the picture reads the same without them.
bool IsGeoTiffTagNote(char const* text)
{
    static char const prefix[] = "Unknown field with tag ";
    if (std::strncmp(text, prefix, sizeof prefix - 1) != 0)
        return false;
    char* end = nullptr;
    const unsigned long tag = std::strtoul(text + sizeof prefix - 1, &end, 10);
    if (end == text + sizeof prefix - 1 || *end != ' ')
        return false;
    switch (tag) {
    case 33550: // ModelPixelScale
    case 33922: // ModelTiepoint
    case 34264: // ModelTransformation
    case 34735: // GeoKeyDirectory
    case 34736: // GeoDoubleParams
    case 34737: // GeoAsciiParams
    case 42112: // GDAL_METADATA
    case 42113: // GDAL_NODATA
        return true;
    default:
        return false;
    }
}

int TiffReportWarning(TIFF*, void*, char const* module, char const* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (IsGeoTiffTagNote(text))
        return 1;
    Report(Severity::Warning, (module ? std::string(module) + ": " : std::string()) + "Warning, " + text + ".");
    return 1;
}

} // namespace

jpeg_error_mgr* InstallJpegErrors(JpegErrorManager& manager)
{
    jpeg_std_error(&manager.base);
    manager.base.error_exit = JpegErrorExit;
    manager.base.emit_message = JpegEmitMessage;
    manager.base.output_message = JpegOutputMessage;
    manager.message[0] = '\0';
    manager.prematureEnd = false;
    manager.ending[0] = '\0';
    return &manager.base;
}

void JpegFail(j_common_ptr codec, char const* text)
{
    JpegErrorManager* manager = reinterpret_cast<JpegErrorManager*>(codec->err);
    std::snprintf(manager->message, sizeof manager->message, "%s", text);
    std::longjmp(manager->jump, 1);
}

TIFF* OpenTiff(boost::filesystem::path const& path, char const* mode, TiffErrorSink& sink)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffRecordError, &sink);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffReportWarning, nullptr);
    // No buffer of libtiff's own may pass the picture size limit either.
    const std::uint64_t limit = PictureSizeLimit::Get();
    const std::uint64_t largest = std::uint64_t(std::numeric_limits<tmsize_t>::max());
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(limit < largest ? limit : largest));
    TIFF* tiff = TIFFOpenExt(path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

std::string CodecMessage(char const* prefix, boost::filesystem::path const& path,
                         std::string const& detail)
{
    std::string text = prefix + path.native();
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

} // namespace image
} // namespace kyrx
