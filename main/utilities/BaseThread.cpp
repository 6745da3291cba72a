#include "utilities/BaseThread.h"

#include "utilities/EngineContext.h"

#include <thread>

namespace {

struct Recorded {
    bool recorded = false;
    std::thread::id thread;
};

// Made when first asked for and never destroyed, so that it outlives every
// thread and reset that may ask.
Recorded& recorded()
{
    static Recorded* one = new Recorded;
    return *one;
}

} // namespace

void BaseThread::record()
{
    Recorded& r = recorded();
    r.thread = std::this_thread::get_id();
    r.recorded = true;
}

bool BaseThread::isCurrent()
{
    const Recorded& r = recorded();
    return !r.recorded || std::this_thread::get_id() == r.thread || engineContext.hbInterface;
}
