#include "kyrx/ogr/GdalMessages.h"

#include "kyrx/Reporting.h"

#include <cpl_conv.h>
#include <cpl_error.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace kyrx {
namespace ogr {

namespace {

void CPL_STDCALL ReportGdalMessage(CPLErr kind, CPLErrorNum number, char const* message)
{
    // A log file asked for is GDAL's own business.
    if (CPLGetConfigOption("CPL_LOG", nullptr)) {
        CPLDefaultErrorHandler(kind, number, message);
        return;
    }
    std::string const text = message ? message : "";
    if (kind == CE_Debug) {
        // GDAL hands these over only when CPL_DEBUG asks for them; they keep
        // to the error stream, where GDAL writes them.
        Report(Severity::Warning, text);
        return;
    }
    static std::atomic<int> count{0};
    int const most = std::atoi(CPLGetConfigOption("CPL_MAX_ERROR_REPORTS", "1000"));
    int const n = ++count;
    if (most > 0 && n > most)
        return;
    if (kind == CE_Warning) {
        Report(Severity::Warning, "Warning " + std::to_string(number) + ": " + text);
    } else {
        std::string const separator = CPLGetConfigOption("CPL_ERROR_SEPARATOR", ":");
        Report(Severity::Error, "ERROR " + std::to_string(number) + separator + " " + text);
    }
    if (most > 0 && n == most)
        Report(kind == CE_Warning ? Severity::Warning : Severity::Error,
               "More than " + std::to_string(most) +
                   " errors or warnings have been reported. No more will be reported from now.");
}

} // namespace

void ReportGdalMessages()
{
    static std::once_flag installed;
    std::call_once(installed, [] { CPLSetErrorHandler(ReportGdalMessage); });
}

} // namespace ogr
} // namespace kyrx
