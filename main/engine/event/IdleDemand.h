#ifndef KYRX_ENGINE_IDLEDEMAND_H
#define KYRX_ENGINE_IDLEDEMAND_H

/// Whether the idle loop has work for its next cycle. What has work that
/// goes on from cycle to cycle (a view that is drawn or refined, a view
/// moving while a key is held, an animation, objects with a feed) asks for
/// the next cycle while a cycle runs; a change that time brings (the scene
/// time reaching a history) says how soon it comes. A cycle in which nobody
/// asked lets the loop wait for the next event, or until that time, instead
/// of running cycles that find nothing to do.
class IdleDemand {
public:
    /// The next cycle has work.
    static void more();
    /// The next cycle has work in at most that many seconds.
    static void within(double seconds);
    /// The end of a cycle: true when nothing asked for the next one, with
    /// wait the longest the loop may then wait (seconds; an infinity when
    /// nothing will come with time). What was asked is forgotten.
    static bool take(double& wait);
    /// Whether the next cycle was asked for since the last take.
    static bool asked();
};

#endif
