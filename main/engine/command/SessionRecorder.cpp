#include "engine/command/SessionRecorder.h"

#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/window/ToglWindow.h"
#include "utilities/CLocale.h"
#include "utilities/EngineContext.h"
#include "utilities/Report.h"

#include "kyrx/RegularFile.h"

#include <tcl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace {
SessionRecorder sessionRecorderInstance;

// The words as one Tcl list on a single line: like Tcl_Merge, except that a
// word holding a line end is quoted with backslashes, so that "\n" stands in
// for it and every command of a session script stays on its own line.
std::string mergeOnOneLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const char* word = argv[i] ? argv[i] : "";
        int flags = 0;
        Tcl_ScanElement(word, &flags);
        if (std::strpbrk(word, "\n\r"))
            flags |= TCL_DONT_USE_BRACES;
        if (i > 0)
            flags |= TCL_DONT_QUOTE_HASH;
        std::vector<char> quoted(2 * std::strlen(word) + 4);
        int n = Tcl_ConvertElement(word, quoted.data(), flags);
        if (i > 0)
            line += ' ';
        line.append(quoted.data(), static_cast<size_t>(n));
    }
    return line;
}

// The session time as an output stream writes a double: six significant
// digits, so the first stamp of a recording shows 0.
std::string timeText(double seconds)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << seconds;
    return text.str();
}

// Runs a procedure of the interface; what it answers is no answer of the
// recorder's.
void callInterface(const std::string& script)
{
    ToglWindow::Tcl_Eval(script.c_str());
    if (ToglWindow::interp)
        Tcl_ResetResult(ToglWindow::interp);
}

// A stamp's message or a bookmark's path kept on the stamp's line: a line
// end in it would start a line that playback runs as a command.
std::string onOneLine(const char* text)
{
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            line += "\\n";
        else if (*p == '\r')
            line += "\\r";
        else
            line += *p;
    }
    return line;
}

void stripCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

const char* const beginMessage = "SESSION BEGUN";

// The session time of a stamp line ("#:" and the time), and in rest the
// text after it; false for a line that is no stamp.
bool readStamp(const std::string& line, double& time, const char*& rest)
{
    if (line.compare(0, 2, "#:") != 0)
        return false;
    const char* start = line.c_str() + 2;
    rest = start;
    time = parseDouble(start, &rest);
    return rest != start;
}

// Whether the line is the stamp every recording begins with: "#:", the
// session time, then the message of the beginning.
bool beginsRecording(std::string line)
{
    stripCarriageReturn(line);
    double time = 0.0;
    const char* rest = nullptr;
    return readStamp(line, time, rest) && std::string(rest) == std::string(" [") + beginMessage + "]";
}

} // namespace

SessionRecorder*& sessionRecorder = engineContext.lasting.sessionRecorder;

namespace {
const bool recorderSet = (sessionRecorder = &sessionRecorderInstance, true);
}

namespace {
const bool recorderInstalled =
    (SessionRecording::installCurrent([]() -> SessionRecording* { return sessionRecorder; }), true);
}

SessionRecorder::SessionRecorder()
    : state(Idle), hasFile(false), generation(0), resolution(25), bookmarkCounters{}, bookmarkLevel(0), linked(false),
      replayingLine(false)
{
}

SessionRecorder::~SessionRecorder()
{
    closeStreams();
    if (sessionRecorder == this)
        sessionRecorder = nullptr;
}

int SessionRecorder::RegisterWithTcl(ToglWindow* window)
{
    if (!window)
        return 1;
    int failed = window->Tcl_LinkVar("recordingState", &state, TCL_LINK_INT);
    failed |= window->Tcl_LinkVar("recorderResolution", &resolution, TCL_LINK_INT);
    linked = failed == 0;
    return failed;
}

void SessionRecorder::setStateValue(int s)
{
    state = s;
    // A write from here also ends a "vwait recordingState" of a paused
    // playback, as a script's write does.
    if (linked)
        ToglWindow::Tcl_UpdateLinkedVar_Root("recordingState");
}

void SessionRecorder::closeStreams()
{
    if (out.is_open()) {
        out.flush();
        out.close();
    }
    if (in.is_open())
        in.close();
    out.clear();
    in.clear();
}

int SessionRecorder::setSessionFile(const char* name)
{
    if (state != Idle || out.is_open() || in.is_open())
        stop();
    hasFile = name != nullptr;
    fileName = name ? name : "";
    return 0;
}

int SessionRecorder::setState(int s, const char* name)
{
    switch (s) {
    case Idle:
        return stop();
    case Recording:
        return record(name);
    case Playing:
        return play(name);
    case Paused:
        return pause();
    default:
        return 1;
    }
}

int SessionRecorder::record(const char* name)
{
    switch (state) {
    case Idle: {
        if (name)
            setSessionFile(name);
        errno = 0;
        if (hasFile && !fileName.empty())
            out.open(fileName, std::ios::out | std::ios::trunc);
        if (!out.is_open()) {
            const int reason = errno;
            const std::string shown = fileName;
            out.clear();
            stop();
            hasFile = false;
            fileName.clear();
            // The caller learns why (a tool or the interface shows it).
            const std::string why = shown.empty()
                ? std::string("No session file to record into.")
                : "Can't record the session into " + shown + ": " + std::strerror(reason ? reason : EINVAL) + ".";
            if (Tcl_Interp* interp = ToglWindow::interp)
                Tcl_AppendResult(interp, why.c_str(), (char*)nullptr);
            return 1;
        }
        setStateValue(Recording);
        sessionWatch.start();
        recordTimestamp(beginMessage);
        callInterface("beginRecord");
        return 0;
    }
    case PausedRecording: {
        setStateValue(Recording);
        const double paused = pauseWatch.stop();
        recordTimestamp(formatC("SESSION PAUSED:%4.6f", paused).c_str());
        sessionWatch.go();
        return 0;
    }
    case Playing:
    case PausedPlayback:
        stop();
        return 1;
    default:
        return 0;
    }
}

int SessionRecorder::pause()
{
    if (state != Recording)
        return 1;
    sessionWatch.stop();
    pauseWatch.start();
    setStateValue(PausedRecording);
    return 0;
}

int SessionRecorder::stop()
{
    if (state == Idle && !out.is_open() && !in.is_open())
        return 1;
    if (state & Recording) {
        callInterface("endRecord");
        recordTimestamp("SESSION ENDED");
    }
    pauseWatch.stop();
    closeStreams();
    hasFile = false;
    fileName.clear();
    setStateValue(Idle);
    return 0;
}

bool SessionRecorder::writeLine(const std::string& line)
{
    static ReportOnce failed;
    out << line << '\n';
    out.flush();
    if (!out) {
        failed.report(fileName, Severity::Error, "Can't write the session file " + fileName + ".");
        out.clear();
        return false;
    }
    return true;
}

int SessionRecorder::recordCommand(const char* text)
{
    if (state != Recording || !text)
        return 1;
    return writeLine(text) ? 0 : 1;
}

int SessionRecorder::recordCommand(int argc, const char* const* argv)
{
    if (state != Recording || argc <= 0 || !argv)
        return 1;
    return writeLine(mergeOnOneLine(argc, argv)) ? 0 : 1;
}

std::string SessionRecorder::stampText()
{
    return "#:" + timeText(getSessionTime());
}

int SessionRecorder::recordTimestamp(const char* message)
{
    if (state != Recording)
        return 1;
    std::string line = stampText();
    if (message)
        line += " [" + onOneLine(message) + "]";
    return writeLine(line) ? 0 : 1;
}

int SessionRecorder::recordBookmark(const char* path, int level)
{
    if (state != Recording)
        return 1;
    // A negative level counts as level 0, one above 9 as level 9.
    if (level < 0)
        level = 0;
    if (bookmarkLevel > level)
        for (int i = level + 1; i < 10; ++i)
            bookmarkCounters[i] = 0;
    if (level > 9)
        level = 9;
    bookmarkLevel = level;
    ++bookmarkCounters[level];
    std::string line = stampText() + " !{" + std::to_string(bookmarkCounters[0]);
    for (int i = 1; i <= level; ++i)
        line += "." + std::to_string(bookmarkCounters[i]);
    line += "}";
    if (path && *path)
        line += " [" + onOneLine(path) + "]";
    return writeLine(line) ? 0 : 1;
}

double SessionRecorder::getSessionTime()
{
    return sessionWatch.read();
}

int SessionRecorder::selectForPlay(const char* name)
{
    setSessionFile(name);
    errno = 0;
    // A recording is a file: a named pipe would be waited on, and a device
    // (a link to /dev/zero) would never end its first line.
    const std::string refusal = hasFile && !fileName.empty() ? kyrx::RegularFile::Refusal(fileName) : std::string();
    if (hasFile && !fileName.empty() && refusal.empty())
        in.open(fileName);
    if (!in.is_open()) {
        const int reason = errno;
        const std::string shown = fileName;
        stop();
        // The system's reason follows, so that a missing file reads as
        // missing rather than as one that is there but unreadable.
        const std::string why = refusal.empty()
            ? "Error opening " + shown + ". " + std::strerror(reason ? reason : ENOENT) + "."
            : "Error opening " + shown + ": " + refusal + ".";
        if (Tcl_Interp* interp = ToglWindow::interp)
            Tcl_AppendResult(interp, why.c_str(), (char*)nullptr);
        return 1;
    }
    // Playback runs the lines of the file as commands: only a recording,
    // which begins with its stamp, is played. Any other file (a scene, a
    // script, a text) is refused before a line of it runs.
    // The stamp is short: a first line that runs on past it (a file of
    // zeros) is not read through.
    std::string first;
    for (char c; first.size() < 256 && in.get(c) && c != '\n';) first += c;
    if (first.empty() || !beginsRecording(first)) {
        const std::string shown = fileName;
        stop();
        const std::string why = "Not a recorded session: " + shown + " (a recording begins with the line #:0 [" +
            beginMessage + "]); nothing was played.";
        if (Tcl_Interp* interp = ToglWindow::interp)
            Tcl_AppendResult(interp, why.c_str(), (char*)nullptr);
        return 1;
    }
    in.clear();
    in.seekg(0);
    ++generation;
    return 0;
}

int SessionRecorder::play(const char* name)
{
    if (state == Idle && name && selectForPlay(name) != 0)
        return 1;
    return play(static_cast<Interactor*>(nullptr));
}

namespace {

Interactor* (*playbackToolMaker)(SessionRecorder*) = nullptr;

} // namespace

void SessionRecorder::installPlaybackTool(Interactor* (*make)(SessionRecorder*))
{
    playbackToolMaker = make;
}

int SessionRecorder::play(Interactor* tool)
{
    switch (state) {
    case Recording:
    case PausedRecording:
        // The stopped recording leaves nothing to read: the playback that
        // follows ends at once.
        stop();
        [[fallthrough]];
    case Idle: {
        setStateValue(Playing);
        std::unique_ptr<Interactor> own;
        if (!tool && playbackToolMaker)
            own.reset(playbackToolMaker(this));
        sessionWatch.go();
        int result = realPlay();
        if (own && globalInputMediator)
            globalInputMediator->RemoveInteractor(own.get(), -1);
        return result;
    }
    case PausedPlayback:
        setStateValue(Playing);
        sessionWatch.go();
        return 0;
    default:
        return 0;
    }
}

void SessionRecorder::pace()
{
    auto elapsedMs = [this] { return static_cast<long>(std::floor(sessionWatch.sinceLastRead(false) * 1000 + 1e-6)); };
    while (elapsedMs() < resolution && in.is_open() && (state & Playing)) {
        ToglWindow::Tcl_Eval("global mainWindow; $mainWindow idleCallBack");
        ToglWindow::Tcl_Eval("update");
    }
    sessionWatch.sinceLastRead(true);
}

int SessionRecorder::realPlay()
{
    const unsigned playing = generation;
    callInterface("beginPlayback");
    std::string line;
    while (in.is_open() && in.good() && (state & Playing)) {
        if (state & Paused) {
            ToglWindow::Tcl_Eval("vwait recordingState");
            continue;
        }
        if (!std::getline(in, line))
            break;
        stripCarriageReturn(line);
        if (line.empty() || line[0] != '#') {
            // A command spread over several lines is read whole; an
            // unfinished one at the end of the file is not run.
            std::string command = line, next;
            while (!Tcl_CommandComplete(command.c_str()) && std::getline(in, next)) {
                stripCarriageReturn(next);
                command += "\n" + next;
            }
            if (!Tcl_CommandComplete(command.c_str())) {
                reportError("Incomplete command at the end of the session " + fileName + " not run.");
                break;
            }
            if (!command.empty()) {
                const bool outer = replayingLine;
                replayingLine = true;
                ToglWindow::Tcl_Eval(command.c_str());
                replayingLine = outer;
            }
            continue;
        }
        double time = 0.0;
        const char* rest = nullptr;
        if (readStamp(line, time, rest))
            callInterface(formatC("updatePlaybackTime %g", static_cast<float>(time)));
        pace();
    }
    // A playback ended from inside (stop, or a new recording or selection
    // made by a command it ran) leaves what replaced it alone.
    if (playing == generation && (state & Recording) == 0)
        stop();
    // The playback answers nothing of what its commands answered.
    callInterface("endPlayback");
    return 0;
}
