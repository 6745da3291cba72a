/*
 * Closes an idle cycle: it measures the frame, hands spare time to waiting work, then adjusts f
 * for the next low-resolution draw. A second method limits how fast the reported frame time may
 * change. Neither keeps state, so the caller holds f and previous between calls.
 */
#include "engine/scene/FrameGovernor.h"

#include <algorithm>

int FrameGovernor::endIdle(float& f, bool drewLowRes, bool drewHighRes, bool sceneEmpty, const Hooks& hooks)
{
    int t = hooks.frameBoundary ? static_cast<int>(hooks.frameBoundary() * 1000.0) : 0;
    if (t < 0) t = 0;
    int frametime = t;
    // Objects are destroyed only in cycles that drew no refinement.
    if (!drewHighRes && hooks.sweep) hooks.sweep();
    if (t < 40 && hooks.imageWork && hooks.imageWork()) {
        int extra = hooks.frameBoundary ? static_cast<int>(hooks.frameBoundary() * 1000.0) : 0;
        if (extra > 0) {
            t += extra;
            frametime += extra;
        }
    }
    // What a short frame would sleep goes first to the work waiting, which
    // counts in neither this frame's time nor the next one's.
    int worked = 0;
    if (t < frameBudget && hooks.spareWork && hooks.spareWork(frameBudget - t) && hooks.frameBoundary)
        worked = std::max(0, static_cast<int>(hooks.frameBoundary() * 1000.0));
    if (!drewLowRes || sceneEmpty) return frametime;
    // Both cuts apply at 10 ms or less: f = 0.5 becomes 0.45, then 0.4275.
    if (t <= 10) f = f * 0.9f;
    if (t <= 20) f = f * 0.95f;
    if (t <= frameBudget) {
        const int rest = frameBudget - t - worked;
        if (hooks.sleep && rest >= 0) hooks.sleep(rest);
        if (hooks.frameBoundary) hooks.frameBoundary();
        t = frameBudget;
    }
    if (t <= 40) return frametime;
    if (f <= 0.1f) f = 0.1f;
    // At 60 ms, f = 0.2 jumps halfway to 1, to 0.6.
    if (t >= 50 && f <= 0.93f)
        f = f + (1.0f - f) * 0.5f;
    else
        f = f * 1.01f;
    return frametime;
}

int FrameGovernor::smoothed(int frametime, int& previous, bool recording)
{
    if (recording) return 40;
    int t = frametime;
    if (t < 30) t = 30;
    if (t > 250) t = 250;
    // With previous at 100, a 200 ms frame answers 130 and a 30 ms one 75. previous must start
    // above 0, or this limit holds the answer at 0.
    if (t > 1.3 * previous)
        t = static_cast<int>(1.3 * previous);
    else if (t < 0.75 * previous)
        t = static_cast<int>(0.75 * previous);
    previous = t;
    return t;
}
