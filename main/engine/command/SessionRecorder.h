#ifndef KYRX_ENGINE_SESSIONRECORDER_H
#define KYRX_ENGINE_SESSIONRECORDER_H

#include "engine/pose/SessionRecording.h"
#include "utilities/Stopwatch.h"

#include <fstream>
#include <string>

class Interactor;
class ToglWindow;

/// Records a session as a Tcl script and plays such scripts back. A
/// session script holds one Tcl command a line, with time stamps
/// ("#:<seconds> [message]") and bookmarks ("#:<seconds> !{1.2} [path]")
/// between them. Recording appends the lines other parts of the program
/// hand over; playback evaluates the command lines in order in the shared
/// interpreter and, at every line beginning with "#", waits one resolution
/// step in real time while keeping the windows alive.
///
/// The interface learns what the recorder does through its procedures
/// beginRecord, endRecord, beginPlayback, endPlayback and
/// updatePlaybackTime. There is one recorder in the process, the current
/// SessionRecording of the layers below.
class SessionRecorder final : public SessionRecording {
public:
    enum RecordingState {
        Idle = 0,
        Recording = 1,
        Playing = 2,
        /// Added to Recording or Playing while paused.
        Paused = 4,
        PausedRecording = 5,
        PausedPlayback = 6
    };

    SessionRecorder();
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    /// Links "recordingState" and "recorderResolution" through the window;
    /// nonzero when a link failed.
    int RegisterWithTcl(ToglWindow* window);

    int getRecordingState() const override { return state; }
    /// The session file, or null when none is kept.
    const char* getSessionFile() const { return hasFile ? fileName.c_str() : nullptr; }
    /// The pacing step of playback in milliseconds.
    int getResolution() const { return resolution; }

    /// Stops whatever runs, then keeps the name (none when null); 0.
    int setSessionFile(const char* name) override;
    /// 0 stop, 1 record, 2 play, 4 pause; any other state answers 1.
    int setState(int s, const char* name);

    /// From idle, starts recording into the named file (the kept one when
    /// null), emptying it; 1 when it cannot be opened. Resumes a paused
    /// recording; stops a playback and answers 1.
    int record(const char* name) override;
    /// Pauses a running recording; 1 when not recording.
    int pause() override;
    /// Ends a recording or a playback and returns to idle; 1 when already
    /// idle with nothing open.
    int stop() override;

    /// While recording: writes the text as it is; 0. Otherwise 1.
    int recordCommand(const char* text) override;
    /// While recording: writes the words as one Tcl list on one line, each
    /// word reading back unchanged; 0. Otherwise 1.
    int recordCommand(int argc, const char* const* argv) override;
    /// While recording: writes a time stamp, with the message in brackets
    /// when one is given (also an empty one); 0. Otherwise 1.
    int recordTimestamp(const char* message) override;
    /// While recording: writes a bookmark "#:<time> !{1.2}" whose counters
    /// number the bookmarks of each level 0..9, with the path in brackets
    /// when it is not empty; 0. Otherwise 1.
    int recordBookmark(const char* path, int level) override;

    /// Seconds of the session watch; −1 when it never ran.
    double getSessionTime() override;

    /// Keeps the name (stopping whatever runs) and opens the file for the
    /// next playback; 1 with "Error opening <name>." in the interpreter
    /// result when it cannot be read. The recorder stays idle.
    int selectForPlay(const char* name);
    /// From idle with a name, selects that file first; then plays.
    int play(const char* name) override;
    /// Starts a playback of the selected file and returns when it has
    /// ended, or resumes a paused one. Without a tool, one of its own
    /// serves the playback's cancel keys while it plays.
    int play(Interactor* tool);
    /// The tools' layer makes the recorder's own playback tool: on the
    /// global input mediator and armed for the playback under way. Without
    /// a maker a playback started without a tool has none.
    static void installPlaybackTool(Interactor* (*make)(SessionRecorder* recorder));
    /// While a playback runs a line of its session (the events it makes are
    /// the session's, not the user's).
    bool isReplayingLine() const { return replayingLine; }

private:
    int realPlay();
    /// Waits until a resolution step has passed since the pacing mark.
    void pace();
    bool writeLine(const std::string& line);
    void setStateValue(int s);
    std::string stampText();
    void closeStreams();

    Stopwatch sessionWatch;
    Stopwatch pauseWatch;
    int state;
    bool hasFile;
    std::string fileName;
    std::ofstream out;
    std::ifstream in;
    /// Counts the files opened for playback, so that a playback ends only
    /// the one it read.
    unsigned generation;
    int resolution;
    int bookmarkCounters[10];
    int bookmarkLevel;
    bool linked;
    bool replayingLine;
};

/// The one session recorder.
extern SessionRecorder*& sessionRecorder;

#endif
