#ifndef KYRX_TESTSUPPORT_REPORTLOG_H
#define KYRX_TESTSUPPORT_REPORTLOG_H

#include "kyrx/Reporting.h"

#include <mutex>
#include <string>

namespace kyrx {
namespace test {

/// Catches the library's messages while it lives (the streams get none) and
/// keeps them as the streams would have received them.
class ReportLog {
public:
    ReportLog();
    ~ReportLog();
    ReportLog(const ReportLog&) = delete;
    ReportLog& operator=(const ReportLog&) = delete;

    /// What standard output, respectively the error stream, would have
    /// received.
    std::string output() const;
    std::string errors() const;

private:
    mutable std::mutex lock_;
    std::string output_;
    std::string errors_;
    ReportHook previous_;
};

} // namespace test
} // namespace kyrx

#endif
