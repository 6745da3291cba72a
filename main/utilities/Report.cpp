#include "utilities/Report.h"
#include "utilities/Contract.h"

#include "ogr/GdalMessages.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <mutex>

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

ReportPieceSink& sink()
{
    static ReportPieceSink s;
    return s;
}

std::atomic<bool> debugOn{false};

void write(Severity severity, const std::string& text, bool whole)
{
    if (severity == Severity::Debug && !debugOn) return;
    std::lock_guard<std::mutex> guard(lock());
    if (sink()) {
        sink()(severity, text, whole);
        return;
    }
    // The channel's own sink: the streams.
    std::FILE* stream = severity == Severity::Notice ? stdout : stderr;
    const std::string bytes = whole ? kyrx::StreamText(text) : text;
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// The library's messages, GDAL's among them, join the channel from the
// start of the program.
const bool libraryJoined = (kyrx::SetReportHook([](Severity severity, const std::string& text) { report(severity, text); }),
                            kyrx::ogr::ReportGdalMessages(), true);

} // namespace

void report(Severity severity, const std::string& text) { write(severity, text, true); }

void reportPiece(Severity severity, const std::string& text) { write(severity, text, false); }

bool reportDebugEnabled() { return debugOn; }

void setReportDebug(bool on) { debugOn = on; }

ReportPieceSink setReportPieceSink(ReportPieceSink next)
{
    std::lock_guard<std::mutex> guard(lock());
    ReportPieceSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

ReportSink setReportSink(ReportSink next)
{
    ReportPieceSink previous = setReportPieceSink(
        next ? ReportPieceSink([next](Severity s, const std::string& t, bool) { next(s, t); }) : ReportPieceSink());
    if (!previous) return ReportSink();
    return [previous](Severity s, const std::string& t) { previous(s, t, true); };
}

ReportLine::ReportLine(Severity s, LineEnd e) : severity(s), end(e) { text.imbue(std::locale::classic()); }

ReportLine::~ReportLine() { write(severity, text.str(), end == LineEnd::Added); }

void contractBroken(const char* file, int line, const char* condition)
{
    // Straight to the error stream, past any sink: the process ends here.
    std::fprintf(stderr, "%s:%d: Assertion `%s' failed.\n", file, line, condition);
    std::abort();
}
