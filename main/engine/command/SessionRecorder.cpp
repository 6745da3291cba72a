#include "engine/command/SessionRecorder.h"

#include "engine/window/ToglWindow.h"

#include <tcl.h>

#include <clocale>
#include <cstdio>
#include <sstream>

namespace {
SessionRecorder theSessionRecorder;
}

SessionRecorder* sessionRecorder = &theSessionRecorder;

SessionRecorder::SessionRecorder()
    : state(0), watchStarted(false), pausedTotal(0), bookmarkCounters{}, bookmarkLevel(0), resolution(0)
{
}

SessionRecorder::~SessionRecorder()
{
    if (stream.is_open())
        stream.close();
    if (sessionRecorder == this)
        sessionRecorder = nullptr;
}

double SessionRecorder::getSessionTime() const
{
    if (!watchStarted)
        return -1;
    auto now = (state == 5) ? pauseStart : std::chrono::steady_clock::now();
    return std::chrono::duration<double>(now - sessionStart).count() - pausedTotal;
}

void SessionRecorder::writeLine(const std::string& line)
{
    stream << line << '\n';
    stream.flush();
}

int SessionRecorder::record(const char* file)
{
    if (state == 5) {
        double paused = std::chrono::duration<double>(std::chrono::steady_clock::now() - pauseStart).count();
        state = 1;
        char text[64];
        std::snprintf(text, sizeof text, "SESSION PAUSED:%4.6f", paused);
        recordTimestamp(text);
        pausedTotal += paused;
        return 0;
    }
    if (state == 2 || state == 6) {
        stop();
        return 1;
    }
    if (state != 0)
        return 0;
    if (file)
        fileName = file;
    if (fileName.empty())
        return 1;
    stream.open(fileName, std::ios::out | std::ios::trunc);
    if (!stream.is_open()) {
        stop();
        return 1;
    }
    state = 1;
    watchStarted = true;
    pausedTotal = 0;
    sessionStart = std::chrono::steady_clock::now();
    recordTimestamp("SESSION BEGUN");
    return 0;
}

int SessionRecorder::pause()
{
    if (state != 1)
        return 1;
    pauseStart = std::chrono::steady_clock::now();
    state = 5;
    return 0;
}

int SessionRecorder::stop()
{
    if (state == 0 && !stream.is_open())
        return 1;
    if (state == 1)
        recordTimestamp("SESSION ENDED");
    if (stream.is_open())
        stream.close();
    fileName.clear();
    state = 0;
    return 0;
}

int SessionRecorder::recordCommand(const char* line)
{
    if (state != 1 || !line)
        return 1;
    writeLine(line);
    return 0;
}

int SessionRecorder::recordCommand(int argc, const char* const* argv)
{
    if (state != 1)
        return 1;
    char* merged = Tcl_Merge(argc, argv);
    writeLine(merged);
    Tcl_Free(merged);
    return 0;
}

int SessionRecorder::recordTimestamp(const char* message)
{
    if (state != 1)
        return 1;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "#:" << getSessionTime();
    if (message)
        out << " [" << message << "]";
    writeLine(out.str());
    return 0;
}

int SessionRecorder::recordBookmark(const char* path, int level)
{
    if (state != 1)
        return 1;
    if (level < 0)
        level = 0;
    if (level > 9)
        level = 9;
    if (bookmarkLevel > level)
        for (int i = level + 1; i < 10; ++i)
            bookmarkCounters[i] = 0;
    bookmarkLevel = level;
    ++bookmarkCounters[level];
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "#:" << getSessionTime() << " !{" << bookmarkCounters[0];
    for (int i = 1; i <= level; ++i)
        out << "." << bookmarkCounters[i];
    out << "}";
    if (path && *path)
        out << " [" << path << "]";
    writeLine(out.str());
    return 0;
}

int SessionRecorder::setSessionFile(const char* name)
{
    if (state != 0 || stream.is_open())
        stop();
    fileName = name ? name : "";
    return 0;
}

int SessionRecorder::play(const char* name, Tcl_Interp* interp)
{
    if (state == 1 || state == 5)
        stop();
    if (state != 0)
        return 0;
    if (name)
        setSessionFile(name);
    std::ifstream in(fileName);
    if (!in) {
        if (interp)
            Tcl_AppendResult(interp, "Error opening ", fileName.c_str(), ".", (char*)nullptr);
        stop();
        return 1;
    }
    state = 2;
    std::string line;
    while (state == 2 && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#' || !interp)
            continue;
        Tcl_EvalEx(interp, line.c_str(), -1, TCL_EVAL_GLOBAL);
    }
    state = 0;
    fileName.clear();
    return 0;
}

int SessionRecorder::RegisterWithTcl(ToglWindow* window)
{
    if (!window)
        return 1;
    int failed = window->Tcl_LinkVar("recordingState", &state, TCL_LINK_INT);
    failed |= window->Tcl_LinkVar("recorderResolution", &resolution, TCL_LINK_INT);
    return failed;
}
