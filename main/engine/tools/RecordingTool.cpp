#include "engine/tools/RecordingTool.h"

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputInfo.h"
#include "engine/window/ToglWindow.h"

RecordingTool::RecordingTool(SessionRecorder* r) : Tool3D("recorder"), recorder(r)
{
    hotkey = '*';
}

int RecordingTool::select()
{
    if (!recorder || (recorder->getRecordingState() & SessionRecorder::Playing))
        return -1;
    if (recorder->record(sessionFile) == 0)
        return 1;
    // The key gave no other sign of the refusal.
    ToglWindow::showResultAsError();
    return -1;
}

bool RecordingTool::IsCancelAction(int code, InputInfo* info)
{
    if (!(code & EventCode::KeyDown) || (code & EventCode::Custom) || !info || info->value1.intValue != hotkey)
        return false;
    if (!recorder)
        return true;
    // A recording stopped elsewhere (the Session menu, "recorder stop") leaves
    // the tool armed; its hotkey then starts a new recording, as it would
    // from the palette, instead of only disarming the tool.
    if (recorder->getRecordingState() == SessionRecorder::Idle) {
        if (recorder->record(sessionFile) == 0)
            return false;
        ToglWindow::showResultAsError();
        return true;
    }
    recorder->stop();
    return true;
}

int RecordingTool::HandleInput(unsigned code, InputInfo* info)
{
    if (int result = Tool3D::HandleInput(code, info))
        return result;
    if (!info || info->synthetic || !recorder)
        return 0;
    if ((code & EventCode::KeyDown) && !(code & EventCode::Custom) && info->value1.intValue == ' ') {
        const int state = recorder->getRecordingState();
        if (state == SessionRecorder::Recording)
            recorder->pause();
        else if (state == SessionRecorder::PausedRecording)
            recorder->record(nullptr);
    }
    return 0;
}
