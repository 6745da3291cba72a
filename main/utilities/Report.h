#ifndef KYRX_UTILITIES_REPORT_H
#define KYRX_UTILITIES_REPORT_H

#include <functional>
#include <memory>
#include <sstream>
#include <string>

/// How much a message matters. Errors and warnings go to the error stream
/// with the names of loaded files; notices (connections opened and closed)
/// to standard output; debug traces only while debug messages are on.
enum class Severity { Debug,
                      Notice,
                      Warning,
                      Error };

/// The one channel of the program's messages: writes the text, as it is,
/// on a line of its own (a trailing newline is not doubled). Safe to call
/// from any thread; lines never interleave.
void report(Severity severity, const std::string& text);

/// Shorthands for the common severities.
inline void reportError(const std::string& text) { report(Severity::Error, text); }
inline void reportWarning(const std::string& text) { report(Severity::Warning, text); }
inline void reportNotice(const std::string& text) { report(Severity::Notice, text); }
inline void reportDebug(const std::string& text) { report(Severity::Debug, text); }

/// A message put together with << as on a stream (numbers in the "C"
/// locale), reported with its severity when the statement ends:
///     ReportLine(Severity::Error) << "Can't open " << name;
class ReportLine {
public:
    explicit ReportLine(Severity severity);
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
    std::ostringstream text;
};

/// Whether debug traces are written (off unless the setting turns them on).
bool reportDebugEnabled();
void setReportDebug(bool on);

/// Where messages go instead of the streams (tests catch them here); an
/// empty function restores the streams. Answers the previous sink.
using ReportSink = std::function<void(Severity, const std::string&)>;
ReportSink setReportSink(ReportSink sink);

/// Reports a message of one kind only the first time: later calls with the
/// same key say nothing until reset. For faults that could repeat per
/// datagram, per record or per frame.
class ReportOnce {
public:
    /// Answers whether the message was written.
    bool report(const std::string& key, Severity severity, const std::string& text);
    void reset();

private:
    struct Keys;
    std::shared_ptr<Keys> keys;
};

#endif
