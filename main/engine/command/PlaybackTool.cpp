#include "engine/command/PlaybackTool.h"

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/window/ToglWindow.h"

PlaybackTool::PlaybackTool(SessionRecorder* r, bool playing)
    : Tool3D(playing ? "" : "playback"), recorder(r), started(0), forPlayback(playing)
{
    hotkey = '>';
}

int PlaybackTool::select()
{
    if (!recorder)
        return -1;
    if (recorder->getRecordingState() == SessionRecorder::Idle) {
        started = 0;
        if (recorder->selectForPlay(sessionFile) == 0)
            return 1;
        // The key gave no other sign of the refusal.
        ToglWindow::showResultAsError();
        return -1;
    }
    if (!forPlayback)
        return -1;
    started = 1;
    return 1;
}

int PlaybackTool::HandleInput(unsigned code, InputInfo* info)
{
    if (!started) {
        started = 1;
        if (recorder)
            recorder->play(this);
        if (globalInputMediator)
            globalInputMediator->Trigger(EventCode::Break, nullptr, nullptr);
        return -1;
    }
    if (!info || info->synthetic || (code & EventCode::Custom))
        return 0;
    if ((code & EventCode::KeyDown) && (info->value1.intValue == '*' || info->value1.intValue == hotkey))
        return 1;
    // The pointer is not warped after replayed mouse events: a warp makes
    // real motion events of its own, which would reach the interactors in
    // the middle of the replay and change what it reproduces.
    return 0;
}
