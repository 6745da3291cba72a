#include "engine/command/PlaybackTool.h"

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"

PlaybackTool::PlaybackTool(SessionRecorder* r) : Interactor("playbackTool", 0), recorder(r), started(0), active(false) {}

int PlaybackTool::select()
{
    if (!recorder)
        return -1;
    if (recorder->getRecordingState() == SessionRecorder::Idle && recorder->selectForPlay("demo.tcl") != 0)
        return -1;
    active = true;
    return 0;
}

int PlaybackTool::HandleInput(unsigned code, InputInfo* info)
{
    if (!recorder || (code & EventCode::Custom) || code == EventCode::Idle)
        return 0;
    const int state = recorder->getRecordingState();
    if ((code & EventCode::KeyDown) && info &&
        (info->value1.intValue == hotkey || info->value1.intValue == '*') && (state & SessionRecorder::Playing)) {
        recorder->stop();
        return 1;
    }
    if (active && !started && state == SessionRecorder::Idle) {
        started = 1;
        recorder->play(this);
        if (globalInputMediator)
            globalInputMediator->Trigger(EventCode::Break, nullptr, nullptr);
        started = 0;
        active = false;
        return 1;
    }
    return 0;
}
