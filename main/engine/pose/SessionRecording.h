#ifndef KYRX_ENGINE_SESSIONRECORDING_H
#define KYRX_ENGINE_SESSIONRECORDING_H

/// The session recorder as the layers below the command know it: its state,
/// the lines they hand it while it records, and the recorder words of the
/// windows. The command layer's recorder (SessionRecorder) installs itself;
/// before that there is none.
class SessionRecording {
public:
    virtual ~SessionRecording() = default;

    /// 0 idle, 1 recording, 2 playing; 4 added while paused.
    virtual int getRecordingState() const = 0;
    /// While recording, each writes its line and answers 0; otherwise 1.
    virtual int recordCommand(const char* text) = 0;
    virtual int recordCommand(int argc, const char* const* argv) = 0;
    virtual int recordTimestamp(const char* message) = 0;
    virtual int recordBookmark(const char* path, int level) = 0;

    virtual int setSessionFile(const char* name) = 0;
    virtual int record(const char* name) = 0;
    virtual int play(const char* name) = 0;
    virtual int pause() = 0;
    virtual int stop() = 0;
    virtual double getSessionTime() = 0;

    /// The recorder of the process, or null.
    static SessionRecording* current() { return currentOf ? currentOf() : nullptr; }
    /// The recorder is what the function answers from now on.
    static void installCurrent(SessionRecording* (*current)()) { currentOf = current; }
    /// True while the recorder records.
    static bool recording()
    {
        SessionRecording* recorder = current();
        return recorder && recorder->getRecordingState() == 1;
    }

private:
    static inline SessionRecording* (*currentOf)() = nullptr;
};

#endif
