#ifndef KYRX_ENGINE_TESTS_REPORTCATCHER_H
#define KYRX_ENGINE_TESTS_REPORTCATCHER_H

#include "utilities/Report.h"

#include <string>
#include <vector>

/// Catches the program's messages while it lives (the streams get none),
/// the library's among them, and counts the ones that hold a text. Catchers
/// nest: a sink or catcher set before this one gets what this one catches.
class ReportCatcher {
public:
    ReportCatcher()
    {
        previous = setReportPieceSink([this](Severity severity, const std::string& text, bool whole) {
            lines.push_back(text);
            (severity == Severity::Notice ? output : errors) += whole ? kyrx::StreamText(text) : text;
            if (previous) previous(severity, text, whole);
        });
    }
    ~ReportCatcher() { setReportPieceSink(previous); }
    ReportCatcher(const ReportCatcher&) = delete;
    ReportCatcher& operator=(const ReportCatcher&) = delete;

    int count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos;
        return n;
    }
    /// Forgets what was caught so far.
    void clear()
    {
        lines.clear();
        output.clear();
        errors.clear();
    }
    std::string all() const
    {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

    /// Every text as it came, a piece of a line as one entry.
    std::vector<std::string> lines;
    /// What standard output, respectively the error stream, would have
    /// received.
    std::string output;
    std::string errors;

private:
    ReportPieceSink previous;
};

#endif
