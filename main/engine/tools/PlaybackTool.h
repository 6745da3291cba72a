#ifndef KYRX_ENGINE_PLAYBACKTOOL_H
#define KYRX_ENGINE_PLAYBACKTOOL_H

#include "engine/tools/Tool3D.h"

class SessionRecorder;

/// The tool "playback" (hotkey >). Armed while the recorder is idle, it
/// opens the session "demo.tcl" and plays it at the next event that
/// reaches it, then breaks off every other armed tool and disarms itself.
/// While the playback runs it swallows the hotkeys of recording and
/// playback, and the pointer follows the replayed mouse. The recorder's
/// own tool, armed for a playback started without one, is armed in that
/// started state; a user's tool refuses to be armed while the recorder is
/// busy, so that it never stands in the way of stopping a recording.
class PlaybackTool : public Tool3D {
public:
    /// forPlayback: the recorder's own tool for a playback already under way.
    explicit PlaybackTool(SessionRecorder* recorder, bool forPlayback = false);

    const char* getToolName() override { return "Playback"; }
    int select() override;
    int HandleInput(unsigned code, InputInfo* info) override;

    bool isStarted() const { return started != 0; }

    static constexpr const char* sessionFile = "demo.tcl";

private:
    SessionRecorder* recorder;
    int started;
    bool forPlayback;
    /// While the pointer is warped after a replayed mouse event.
    bool warping;
};

#endif
