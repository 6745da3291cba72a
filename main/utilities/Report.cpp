#include "utilities/Report.h"

#include <atomic>
#include <cstdio>
#include <locale>
#include <mutex>
#include <set>

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

ReportSink& sink()
{
    static ReportSink s;
    return s;
}

std::atomic<bool> debugOn{false};

} // namespace

void report(Severity severity, const std::string& text)
{
    if (severity == Severity::Debug && !debugOn) return;
    std::lock_guard<std::mutex> guard(lock());
    if (sink()) {
        sink()(severity, text);
        return;
    }
    std::FILE* stream = severity == Severity::Notice ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), stream);
    if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
    std::fflush(stream);
}

bool reportDebugEnabled() { return debugOn; }

void setReportDebug(bool on) { debugOn = on; }

ReportSink setReportSink(ReportSink next)
{
    std::lock_guard<std::mutex> guard(lock());
    ReportSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

ReportLine::ReportLine(Severity s) : severity(s) { text.imbue(std::locale::classic()); }

ReportLine::~ReportLine() { report(severity, text.str()); }

struct ReportOnce::Keys {
    std::mutex m;
    std::set<std::string> seen;
};

bool ReportOnce::report(const std::string& key, Severity severity, const std::string& text)
{
    if (!keys) keys = std::make_shared<Keys>();
    {
        std::lock_guard<std::mutex> guard(keys->m);
        if (!keys->seen.insert(key).second) return false;
    }
    ::report(severity, text);
    return true;
}

void ReportOnce::reset()
{
    if (!keys) return;
    std::lock_guard<std::mutex> guard(keys->m);
    keys->seen.clear();
}
