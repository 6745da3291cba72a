#ifndef KYRX_ENGINE_TESTS_REPORTCATCHER_H
#define KYRX_ENGINE_TESTS_REPORTCATCHER_H

#include "utilities/Report.h"

#include <string>
#include <vector>

/// Catches the program's messages while it lives (the streams get none),
/// and counts the ones that hold a text.
class ReportCatcher {
public:
    ReportCatcher()
    {
        previous = setReportSink([this](Severity, const std::string& text) { lines.push_back(text); });
    }
    ~ReportCatcher() { setReportSink(previous); }
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    int count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    std::string all() const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    std::vector<std::string> lines;

private:
    ReportSink previous;
};

#endif
