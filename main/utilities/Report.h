#ifndef KYRX_UTILITIES_REPORT_H
#define KYRX_UTILITIES_REPORT_H

#include "kyrx/Reporting.h"

#include <functional>
#include <sstream>
#include <string>

/// How much a message matters. Errors and warnings go to the error stream
/// with the names of loaded files (information); notices (connections
/// opened and closed, progress such as "loading...") to standard output;
/// debug traces only while debug messages are on. The library's scale, so
/// that its messages (kyrx::Report) join this channel as they are.
using Severity = kyrx::Severity;

/// The one channel of the program's messages: writes the text, as it is,
/// on a line of its own (a trailing newline is not doubled). Safe to call
/// from any thread; lines never interleave.
void report(Severity severity, const std::string& text);

/// A piece of a line, written as it is with no line end added: progress
/// told in steps ("Calculating normals..." and later "Done.").
void reportPiece(Severity severity, const std::string& text);

/// Shorthands for the common severities.
inline void reportError(const std::string& text) { report(Severity::Error, text); }
inline void reportWarning(const std::string& text) { report(Severity::Warning, text); }
inline void reportNotice(const std::string& text) { report(Severity::Notice, text); }
inline void reportDebug(const std::string& text) { report(Severity::Debug, text); }

/// A message put together with << as on a stream (numbers in the "C"
/// locale), reported with its severity when the statement ends:
///     ReportLine(Severity::Error) << "Can't open " << name;
/// With LineEnd::Open it is a piece of a line (reportPiece).
enum class LineEnd { Added,
                     Open };
class ReportLine {
public:
    explicit ReportLine(Severity severity, LineEnd end = LineEnd::Added);
    ~ReportLine();
    ReportLine(const ReportLine&) = delete;
    ReportLine& operator=(const ReportLine&) = delete;

    template <class T>
    ReportLine& operator<<(const T& value)
    {
        text << value;
        return *this;
    }

private:
    Severity severity;
    LineEnd end;
    std::ostringstream text;
};

/// Whether debug traces are written (off unless the setting turns them on).
bool reportDebugEnabled();
void setReportDebug(bool on);

/// Where messages go instead of the streams (tests catch them here); an
/// empty function restores the streams. Answers the previous sink. A sink
/// set here is given pieces of lines like whole messages.
using ReportSink = std::function<void(Severity, const std::string&)>;
ReportSink setReportSink(ReportSink sink);

/// The same for a sink that needs to tell pieces from whole messages (the
/// streams end a whole message's line, a piece's not): `whole` is false for
/// what reportPiece gives.
using ReportPieceSink = std::function<void(Severity, const std::string&, bool whole)>;
ReportPieceSink setReportPieceSink(ReportPieceSink sink);

/// Reports a message of one kind only the first time: later calls with the
/// same key say nothing until reset (the library's, so that the program and
/// the library share one).
using ReportOnce = kyrx::ReportOnce;

#endif
