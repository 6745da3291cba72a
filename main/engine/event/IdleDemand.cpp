/*
 * Collects what is asked of the next cycle in one shared record, which take reads and then resets.
 */
#include "engine/event/IdleDemand.h"

#include "utilities/EngineContext.h"

#include <algorithm>
#include <limits>

namespace {

struct Demand {
    bool more = false;
    double within = std::numeric_limits<double>::infinity();

    bool isFresh() const { return !more && within == std::numeric_limits<double>::infinity(); }
};

EngineContextValues<Demand> demand;

} // namespace

void IdleDemand::more()
{
    demand.values.more = true;
}

void IdleDemand::within(double seconds)
{
    Demand& d = demand.values;
    // The shortest wait wins and a negative one counts as 0: asking 5, then 2, leaves 2.
    d.within = std::min(d.within, std::max(0.0, seconds));
}

bool IdleDemand::take(double& wait)
{
    const Demand asked = demand.values;
    demand.values = Demand();
    wait = asked.within;
    return !asked.more;
}

bool IdleDemand::asked()
{
    return demand.values.more;
}
