#ifndef KYRX_OGR_GDALMESSAGES_H
#define KYRX_OGR_GDALMESSAGES_H

namespace kyrx {
namespace ogr {

/// Makes GDAL's errors, warnings and debug traces (those CPL_DEBUG asks
/// for) messages of the library (kyrx::Report), in the words GDAL's own
/// handler writes: "ERROR 4: ...", "Warning 1: ...", and after as many as
/// CPL_MAX_ERROR_REPORTS (1000 unless set) the notice that no more follow.
/// With CPL_LOG set GDAL keeps writing its own log file. Safe to call more
/// than once and from any thread; GDAL keeps the handler for the process.
void ReportGdalMessages();

} // namespace ogr
} // namespace kyrx

#endif
