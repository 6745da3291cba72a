#ifndef KYRX_ENGINE_FRAMEGOVERNOR_H
#define KYRX_ENGINE_FRAMEGOVERNOR_H

#include <functional>

/// The frame-time governor of the end-idle event: it trades the level of
/// detail of low-resolution frames (the degradation factor, 0 finest to 1
/// coarsest) against frame time, stretches short frames to 30 ms, gives
/// the spare time of frames under 40 ms to deferred image loading and that
/// of frames under 30 ms to progressive work waiting (files read a piece at
/// a time), waiting out only what is left. The clock, the wait and the
/// work are supplied by the scene.
class FrameGovernor {
public:
    struct Hooks {
        /// Measures the time since the previous frame boundary, in seconds,
        /// and makes now the new boundary.
        std::function<double()> frameBoundary;
        /// Waits for the milliseconds (the scene serves its console
        /// meanwhile, as commands arrive).
        std::function<void(int)> sleep;
        /// One piece of deferred image work; true when it did work.
        std::function<bool()> imageWork;
        /// Sweeps the objects marked for removal.
        std::function<void()> sweep;
        /// Progressive work for up to the milliseconds, in pieces; true
        /// when it did any.
        std::function<bool(int)> spareWork;
    };

    /// The length a short frame is stretched to, in milliseconds.
    static constexpr int frameBudget = 30;

    /// One end-idle: answers the frame time in milliseconds as stored in
    /// the scene's frametime (before any stretching sleep).
    static int endIdle(float& degradation, bool drewLowRes, bool drewHighRes, bool sceneEmpty, const Hooks& hooks);

    /// The frame time that interactors scale their motion by: within 30 to
    /// 250 ms, at most 30 % up and 25 % down per call; 40 while a session
    /// is recorded (previous kept).
    static int smoothed(int frametime, int& previous, bool recording);
};

#endif
