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

LoadMessages::LoadMessages(Warnings warnings, Kind kind)
    : holdsWarnings(warnings == Warnings::Held), part(kind == Kind::Part), outer(innermost)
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
        // The errors of a part that went on are lines of their own.
        if (part)
            for (Held& message : held)
                if (message.severity == Severity::Error && message.whole) message.ownLine = true;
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
    // The lines of its parts, each in its place, and the first error of its
    // own; with neither, the line given.
    std::vector<Held> lines;
    if (!instead.empty()) {
        lines.push_back(Held{Severity::Error, instead, true});
    } else {
        bool own = errorTold;
        for (const Held& message : held) {
            if (message.severity != Severity::Error || !message.whole || (!message.ownLine && own))
                continue;
            own = own || !message.ownLine;
            lines.push_back(message);
        }
        if (lines.empty() && !errorTold && !otherwise.empty())
            lines.push_back(Held{Severity::Error, otherwise, true});
    }
    held.clear();
    if (lines.empty())
        return std::string();
    // The load around this one holds the lines in their place among the
    // rest: the first is the first error of that load too, should it fail.
    heard.replace(lines.front().text);
    for (Held& line : lines) {
        line.ownLine = line.ownLine || part;
        if (outer)
            outer->held.push_back(line);
        else
            tell(line);
    }
    return withoutLineEnd(lines.front().text);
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
