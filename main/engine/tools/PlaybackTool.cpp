#include "engine/tools/PlaybackTool.h"

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/window/ToglWindow.h"

PlaybackTool::PlaybackTool(SessionRecorder* r, bool playing)
    : Tool3D(playing ? "" : "playback"), recorder(r), started(0), forPlayback(playing), warping(false)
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
    // The motion Tk makes at once for a warp: it is the warp's, not the
    // session's, and goes no further.
    if (warping)
        return 1;
    if ((code & EventCode::KeyDown) && (info->value1.intValue == '*' || info->value1.intValue == hotkey))
        return 1;
    const unsigned mouse = EventCode::AnyButton | EventCode::Motion | EventCode::Enter | EventCode::Leave |
        EventCode::ButtonDown | EventCode::ButtonUp | EventCode::ButtonDouble;
    if (!(code & mouse) || !info->window)
        return 0;
    // The pointer follows the mouse of the session's own lines. A pointer
    // event from the display is where the pointer is already (the one the
    // server sends once the warp has moved it lands where the replayed
    // mouse is, and changes nothing the replay did): no warp, which would
    // only bring another.
    if (!recorder || !recorder->isReplayingLine())
        return 0;
    warping = true;
    info->window->MoveMouse(info->x.intValue, info->y.intValue);
    warping = false;
    return 0;
}
