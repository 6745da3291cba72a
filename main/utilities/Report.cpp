/*
 * Brings the messages of the program and its library into one path: a message passes the debug
 * switch, the first-error record and the load messages' hold, and what is left goes under a lock
 * to the sink set, or else to the standard streams. Whole messages and pieces differ only by a
 * flag carried along the way.
 */
#include "utilities/Report.h"
#include "utilities/Contract.h"
#include "utilities/FirstReportedError.h"
#include "utilities/LoadMessages.h"

#include "kyrx/ogr/GdalMessages.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <mutex>

namespace {

// Made on first use, as is the sink, so that a message reported while the program's static objects
// are still being built finds them ready.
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

// Atomic because write reads it before taking the lock.
std::atomic<bool> debugOn{false};

// The channel's own sink: notices to standard output, the rest to the
// error stream.
void writeToStreams(Severity severity, const std::string& text, bool whole)
{
    std::FILE* stream = severity == Severity::Notice ? stdout : stderr;
    const std::string bytes = whole ? kyrx::StreamText(text) : text;
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void write(Severity severity, const std::string& text, bool whole)
{
    if (severity == Severity::Debug && !debugOn) return;
    // Heard before the hold below, so an error counts even if its text is held back; pieces do not
    // count.
    if (severity == Severity::Error && whole) FirstReportedError::hear(text);
    if (LoadMessages::holds(severity, text, whole)) return;
    // Stays locked while the sink runs, and the mutex is not recursive: a sink must not report or
    // replace the sink itself.
    std::lock_guard<std::mutex> guard(lock());
    if (sink()) {
        sink()(severity, text, whole);
        return;
    }
    writeToStreams(severity, text, whole);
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
    // An empty function has to stay empty here; wrapped, it would look like a sink and throw when
    // called.
    ReportPieceSink previous = setReportPieceSink(
        next ? ReportPieceSink([next](Severity s, const std::string& t, bool) { next(s, t); }) : ReportPieceSink());
    if (!previous) return ReportSink();
    return [previous](Severity s, const std::string& t) { previous(s, t, true); };
}

ReportLine::ReportLine(Severity s, LineEnd e) : severity(s), end(e) { text.imbue(std::locale::classic()); }

// One write for the whole text, so parts joined with << cannot be split by another thread's
// message.
ReportLine::~ReportLine() { write(severity, text.str(), end == LineEnd::Added); }

void contractBroken(const char* file, int line, const char* condition)
{
    // To the channel's own sink, past any other (and without waiting for
    // the channel's lock): the process ends here.
    writeToStreams(Severity::Error, std::string(file) + ":" + std::to_string(line) + ": Assertion `" + condition + "' failed.\n", false);
    std::abort();
}
