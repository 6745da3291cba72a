#include "utilities/LoadMessages.h"

namespace {

thread_local LoadMessages* innermost = nullptr;

// Set while held messages go out through the channel, which would
// otherwise hold them again.
thread_local bool telling = false;

std::string withoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

LoadMessages::LoadMessages(Warnings warnings) : holdsWarnings(warnings == Warnings::Held), outer(innermost)
{
    innermost = this;
}

LoadMessages::~LoadMessages()
{
    if (!ended)
        succeeded();
}

void LoadMessages::end()
{
    ended = true;
    innermost = outer;
}

void LoadMessages::succeeded()
{
    if (ended)
        return;
    end();
    if (outer) {
        outer->held.insert(outer->held.end(), held.begin(), held.end());
        outer->errorTold = outer->errorTold || errorTold;
    } else {
        tellHeld();
    }
    held.clear();
}

std::string LoadMessages::failed(const std::string& otherwise, const std::string& instead)
{
    if (ended)
        return std::string();
    end();
    std::string line;
    if (!instead.empty()) {
        line = instead;
    } else if (!errorTold) {
        line = otherwise;
        for (const Held& message : held) {
            if (message.severity == Severity::Error && message.whole) {
                line = message.text;
                break;
            }
        }
    }
    held.clear();
    if (line.empty())
        return line;
    // The load around this one holds the line in its place among the
    // rest: it is the first error of that load too, should it fail.
    heard.replace(line);
    if (outer)
        outer->held.push_back(Held{Severity::Error, line, true});
    else
        tell(Held{Severity::Error, line, true});
    return withoutLineEnd(line);
}

std::string LoadMessages::toldByCaller()
{
    if (ended)
        return std::string();
    end();
    std::string reason;
    for (Severity kind : {Severity::Error, Severity::Warning})
        for (const Held& message : held)
            if (reason.empty() && message.severity == kind && message.whole)
                reason = message.text;
    held.clear();
    heard.forget();
    return withoutLineEnd(reason);
}

void LoadMessages::tellHeld()
{
    for (const Held& message : held) {
        if (message.severity == Severity::Error)
            errorTold = true;
        tell(message);
    }
    held.clear();
}

void LoadMessages::tell(const Held& message)
{
    telling = true;
    if (message.whole)
        report(message.severity, message.text);
    else
        reportPiece(message.severity, message.text);
    telling = false;
}

bool LoadMessages::holds(Severity severity, const std::string& text, bool whole)
{
    if (telling || !innermost)
        return false;
    if (severity == Severity::Info || severity == Severity::Error ||
        (severity == Severity::Warning && innermost->holdsWarnings)) {
        innermost->held.push_back(Held{severity, text, whole});
        return true;
    }
    if (severity == Severity::Warning) {
        // What came before the warning goes before it, from the outermost
        // load in; an error told here is one of every load around it too.
        std::vector<LoadMessages*> loads;
        for (LoadMessages* load = innermost; load; load = load->outer)
            loads.insert(loads.begin(), load);
        for (LoadMessages* load : loads)
            load->tellHeld();
        bool errors = false;
        for (LoadMessages* load = innermost; load; load = load->outer) {
            errors = errors || load->errorTold;
            load->errorTold = errors;
        }
    }
    return false;
}
