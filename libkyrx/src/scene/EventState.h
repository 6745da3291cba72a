#ifndef KYRX_SCENE_EVENTSTATE_H
#define KYRX_SCENE_EVENTSTATE_H

#include "kyrx/Time.h"

namespace kyrx {
namespace ui {

/// One piece of input state, stamped with the time it was made; the kinds
/// derive from it.
class EventState {
public:
    EventState() : time(Time::Now()) {}
    EventState(EventState const&) = default;
    EventState& operator=(EventState const&) = default;
    virtual ~EventState();

    Time const& GetTime() const { return time; }

    Time time;
};

} // namespace ui
} // namespace kyrx

#endif
