/*
 * Puts a hook in the library's reporting that sorts messages into two strings under a lock, and
 * restores the previous hook at the end, so nested logs must end in reverse order.
 */
#include "kyrx/testsupport/ReportLog.h"

namespace kyrx {
namespace test {

ReportLog::ReportLog()
{
    previous_ = SetReportHook([this](Severity severity, std::string const& text) {
        if (severity == Severity::Debug)
            return;
        std::lock_guard<std::mutex> guard(lock_);
        (severity == Severity::Notice ? output_ : errors_) += StreamText(text);
    });
}

ReportLog::~ReportLog()
{
    // The hook holds this object's address.
    SetReportHook(previous_);
}

std::string ReportLog::output() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return output_;
}

std::string ReportLog::errors() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return errors_;
}

} // namespace test
} // namespace kyrx
