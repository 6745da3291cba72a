#ifndef KYRX_ENGINE_SESSIONRECORDER_H
#define KYRX_ENGINE_SESSIONRECORDER_H

#include <chrono>
#include <fstream>
#include <string>

struct Tcl_Interp;
class ToglWindow;

/// Records a session as a Tcl script, one command per line, with time
/// stamps; state 0 idle, 1 recording, 5 recording paused (2 and 6 are
/// the playing states).
class SessionRecorder {
public:
    SessionRecorder();
    ~SessionRecorder();

    int getRecordingState() const { return state; }

    /// Starts recording into the named file (the kept name when null), or
    /// resumes a paused recording. 0 on success, 1 when the file cannot be
    /// opened.
    int record(const char* file);
    /// Pauses a running recording; 1 when not recording.
    int pause();
    /// Ends a recording and returns to idle; 1 when already idle.
    int stop();

    /// While recording: writes the text as one line; 0. Otherwise 1.
    int recordCommand(const char* line);
    /// While recording: writes the words as one Tcl list, so that each
    /// word reads back unchanged; 0. Otherwise 1.
    int recordCommand(int argc, const char* const* argv);
    /// While recording: writes a time stamp with an optional message.
    int recordTimestamp(const char* message);

    /// While recording: writes a bookmark line "#:<time> !{1.2}" whose
    /// counters number the bookmarks of each level 0..9; 0. Otherwise 1.
    int recordBookmark(const char* path, int level);
    /// Stops whatever runs, then keeps the name (none when null); 0.
    int setSessionFile(const char* name);
    /// Plays a session script back: evaluates its command lines in order in
    /// the interpreter (stamp and comment lines are skipped). 1 with "Error
    /// opening <name>." in the result when the file cannot be read.
    int play(const char* name, Tcl_Interp* interp);
    /// Links "recordingState" and "recorderResolution" through the window;
    /// nonzero when a link failed.
    int RegisterWithTcl(ToglWindow* window);

    /// Seconds since the recording began; -1 when it never ran.
    double getSessionTime() const;

private:
    void writeLine(const std::string& line);

    int state;
    std::string fileName;
    std::ofstream stream;
    bool watchStarted;
    std::chrono::steady_clock::time_point sessionStart;
    std::chrono::steady_clock::time_point pauseStart;
    double pausedTotal;
    int bookmarkCounters[10];
    int bookmarkLevel;
    int resolution;
};

/// The one session recorder.
extern SessionRecorder* sessionRecorder;

#endif
