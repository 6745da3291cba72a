#ifndef KYRX_ENGINE_IDLEREST_H
#define KYRX_ENGINE_IDLEREST_H

#include <string>

struct Tcl_Interp;

/// The rest of the interface's idle loop. A cycle that leaves nothing for
/// the next one (IdleDemand) lets the loop rest: instead of running cycles
/// a few milliseconds apart, it waits for the next event of the event loop
/// (input, a timer, a socket), for the time at which the scene time brings
/// a change, or for restLimit, whichever comes first, and then goes on.
class IdleRest {
public:
    /// The end of an idle cycle: takes what was asked of the next one.
    static void cycleEnded();
    /// When the last cycle left nothing to do: arranges for the script to
    /// be run (at global level) at the event loop's next idle moment after
    /// the rest, and answers true; otherwise arranges nothing and answers
    /// false.
    static bool rest(Tcl_Interp* interp, const std::string& script);
    /// Whether a rest is under way.
    static bool resting();

    /// The longest rest, in seconds.
    static constexpr double restLimit = 0.1;
};

#endif
