#ifndef KYRX_ENGINE_RECORDINGTOOL_H
#define KYRX_ENGINE_RECORDINGTOOL_H

#include "engine/tools/Tool3D.h"

class SessionRecorder;

/// The tool "recorder" (hotkey *): armed, it records the session into
/// "test.tcl" through the session recorder (or resumes a paused recording);
/// the space bar pauses and resumes; its hotkey stops the recording and
/// disarms it, or, when the recording was stopped elsewhere, records anew.
/// It refuses to be armed while a playback runs.
class RecordingTool : public Tool3D {
public:
    explicit RecordingTool(SessionRecorder* recorder);

    const char* getToolName() override { return "Record"; }
    int select() override;
    bool IsCancelAction(int code, InputInfo* info) override;
    int HandleInput(unsigned code, InputInfo* info) override;

    static constexpr const char* sessionFile = "test.tcl";

private:
    SessionRecorder* recorder;
};

#endif
