#include "engine/window/IdleRest.h"

#include "engine/event/IdleDemand.h"
#include "utilities/EngineContext.h"

#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

namespace {

struct Rest {
    /// What the last cycle left for the next one: whether nothing, and how
    /// soon time brings a change.
    bool restful = false;
    double wait = std::numeric_limits<double>::infinity();
    /// The rest under way: until when (steady seconds) and what runs after
    /// it. Each call of rest is numbered: a rest goes on only as the last
    /// one asked, so that the loop goes on one way alone.
    bool resting = false;
    double until = 0;
    unsigned long number = 0;
    std::string script;
    Tcl_Interp* interp = nullptr;

    bool isFresh() const { return !restful && !resting && script.empty() && !interp; }
};

EngineContextValues<Rest> restState;

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void resume(ClientData data)
{
    Rest& r = restState.values;
    if (reinterpret_cast<std::uintptr_t>(data) != r.number || !r.interp)
        return;
    Tcl_Interp* interp = r.interp;
    const std::string script = r.script;
    Tcl_Preserve(interp);
    const int code = Tcl_EvalEx(interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
    if (code != TCL_OK)
        Tcl_BackgroundException(interp, code);
    Tcl_Release(interp);
}

// The event loop's wait ends at the rest's end at the latest; whatever
// ends a wait ends the rest.
void setUp(ClientData, int flags)
{
    const Rest& r = restState.values;
    if (!r.resting || !(flags & (TCL_WINDOW_EVENTS | TCL_FILE_EVENTS | TCL_TIMER_EVENTS)))
        return;
    const double left = std::max(0.0, r.until - steadySeconds());
    Tcl_Time block;
    block.sec = static_cast<long>(left);
    block.usec = static_cast<long>((left - static_cast<double>(block.sec)) * 1e6);
    Tcl_SetMaxBlockTime(&block);
}

void check(ClientData, int flags)
{
    Rest& r = restState.values;
    if (!r.resting || !(flags & (TCL_WINDOW_EVENTS | TCL_FILE_EVENTS | TCL_TIMER_EVENTS)))
        return;
    // A look without waiting (update) ends the rest only when what it
    // served asked for a cycle, or the rest is over: a cycle run from
    // within it would otherwise let it look again at once, for ever.
    if ((flags & TCL_DONT_WAIT) && !IdleDemand::asked() && steadySeconds() < r.until)
        return;
    r.resting = false;
    Tcl_DoWhenIdle(resume, reinterpret_cast<ClientData>(static_cast<std::uintptr_t>(r.number)));
}

} // namespace

void IdleRest::cycleEnded()
{
    Rest& r = restState.values;
    r.restful = IdleDemand::take(r.wait);
}

bool IdleRest::rest(Tcl_Interp* interp, const std::string& script)
{
    static const bool sourceMade = (Tcl_CreateEventSource(setUp, check, nullptr), true);
    (void)sourceMade;
    Rest& r = restState.values;
    // A rest asked before, and not yet over, gives way to this one.
    ++r.number;
    r.resting = false;
    if (!r.restful || !interp)
        return false;
    r.resting = true;
    r.until = steadySeconds() + std::min(restLimit, r.wait);
    r.script = script;
    r.interp = interp;
    return true;
}

bool IdleRest::resting()
{
    return restState.values.resting;
}
