#ifndef KYRX_REPORTING_H
#define KYRX_REPORTING_H

#include <functional>
#include <memory>
#include <string>

namespace kyrx {

/// How much a message matters, and so where it goes: notices to standard
/// output; information (what the error stream tells beside warnings and
/// errors: the names of the files being loaded), warnings and errors to the
/// error stream; debug traces only where the program turns them on.
enum class Severity { Debug,
                      Notice,
                      Info,
                      Warning,
                      Error };

/// The library's messages: codec warnings, model data that is skipped,
/// listings the caller asked for. The text is written as it is on a line of
/// its own (a trailing newline is not doubled), unless a hook takes it;
/// without a hook, debug traces go nowhere. Safe to call from any thread.
void Report(Severity severity, std::string const& text);

/// Where the library's messages go instead of the streams: the program
/// hands them to its own channel. An empty hook restores the streams.
/// Answers the previous hook.
using ReportHook = std::function<void(Severity, std::string const&)>;
ReportHook SetReportHook(ReportHook hook);

/// The bytes a message puts on its stream: the text, with a line end added
/// when it has none.
std::string StreamText(std::string const& text);

/// Reports a message of one kind only the first time: later calls with the
/// same key say nothing until reset. For faults that could repeat per
/// datagram, per record, per node or per frame.
class ReportOnce {
public:
    /// Answers whether the message was reported.
    bool report(std::string const& key, Severity severity, std::string const& text);
    void reset();

private:
    struct Keys;
    std::shared_ptr<Keys> keys;
};

} // namespace kyrx

#endif
