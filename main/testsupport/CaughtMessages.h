#ifndef KYRX_ENGINE_TESTS_CAUGHTMESSAGES_H
#define KYRX_ENGINE_TESTS_CAUGHTMESSAGES_H

#include "utilities/Report.h"

#include <string>

/// While it lives, the program's messages are collected in `all` (one line
/// each) instead of going to the streams.
struct CaughtMessages {
    CaughtMessages()
    {
        previous = setReportSink([this](Severity, const std::string& text) { all += text + "\n"; });
    }
    ~CaughtMessages() { setReportSink(previous); }
    CaughtMessages(const CaughtMessages&) = delete;
    CaughtMessages& operator=(const CaughtMessages&) = delete;
    std::string all;
    ReportSink previous;
};

#endif
