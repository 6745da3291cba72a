#include "utilities/FirstReportedError.h"

namespace {

thread_local FirstReportedError* listening = nullptr;

} // namespace

FirstReportedError::FirstReportedError() : outer(listening) { listening = this; }

FirstReportedError::~FirstReportedError()
{
    listening = outer;
    if (outer && outer->heard.empty()) outer->heard = heard;
}

void FirstReportedError::hear(const std::string& text)
{
    FirstReportedError* scope = listening;
    if (!scope || !scope->heard.empty()) return;
    scope->replace(text);
}

void FirstReportedError::replace(const std::string& text)
{
    std::string::size_type end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
    heard.assign(text, 0, end);
}
