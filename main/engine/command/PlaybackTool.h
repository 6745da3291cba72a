#ifndef KYRX_ENGINE_PLAYBACKTOOL_H
#define KYRX_ENGINE_PLAYBACKTOOL_H

#include "engine/event/Interactor.h"

class SessionRecorder;

/// The tool "playback" of a session recorder. Selected while the recorder
/// is idle it opens the session "demo.tcl" and plays it at the next input
/// event; while a playback runs, its hotkey ">" or the "*" key stops it.
class PlaybackTool : public Interactor {
public:
    explicit PlaybackTool(SessionRecorder* recorder);

    static const char* getToolName() { return "playback"; }
    static constexpr int hotkey = '>';

    /// With the recorder idle, selects "demo.tcl" for playback (−1 when it
    /// cannot be opened); otherwise only marks the tool active. 0 when
    /// active.
    int select();
    bool isActive() const { return active; }

    int HandleInput(unsigned code, InputInfo* info) override;

private:
    SessionRecorder* recorder;
    int started;
    bool active;
};

#endif
