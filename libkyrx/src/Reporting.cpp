/*
 * Hands messages to the installed hook or, without one, to stdout or stderr. Report and
 * SetReportHook reach the one hook under HookLock, and ReportOnce puts a set of seen keys in front
 * of Report.
 */
#include "kyrx/Reporting.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace kyrx {

namespace {

std::mutex& HookLock()
{
    static std::mutex m;
    return m;
}

ReportHook& Hook()
{
    static ReportHook h;
    return h;
}

} // namespace

void Report(Severity severity, std::string const& text)
{
    // The hook is copied under the lock and called after it is let go, so a hook may itself call
    // Report or SetReportHook without a deadlock.
    ReportHook hook;
    {
        std::lock_guard<std::mutex> guard(HookLock());
        hook = Hook();
    }
    if (hook) {
        hook(severity, text);
        return;
    }
    if (severity == Severity::Debug)
        return;
    // The streams themselves, for a program that has no channel of its own.
    static std::mutex streams;
    std::lock_guard<std::mutex> guard(streams);
    std::FILE* stream = severity == Severity::Notice ? stdout : stderr;
    std::string const bytes = StreamText(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

std::string StreamText(std::string const& text)
{
    if (!text.empty() && text.back() == '\n')
        return text;
    return text + '\n';
}

ReportHook SetReportHook(ReportHook next)
{
    std::lock_guard<std::mutex> guard(HookLock());
    ReportHook previous = std::move(Hook());
    Hook() = std::move(next);
    return previous;
}

struct ReportOnce::Keys {
    std::mutex m;
    std::set<std::string> seen;
};

bool ReportOnce::report(std::string const& key, Severity severity, std::string const& text)
{
    if (!keys)
        keys = std::make_shared<Keys>();
    {
        std::lock_guard<std::mutex> guard(keys->m);
        // insert gives false for a key already seen. The lock ends before Report, so a hook may
        // use the same object.
        if (!keys->seen.insert(key).second)
            return false;
    }
    Report(severity, text);
    return true;
}

void ReportOnce::reset()
{
    if (!keys)
        return;
    std::lock_guard<std::mutex> guard(keys->m);
    keys->seen.clear();
}

} // namespace kyrx
