#ifndef KYRX_SCENE_EVENT_H
#define KYRX_SCENE_EVENT_H

#include "kyrx/scene/EventState.h"

#include <boost/shared_ptr.hpp>

#include <type_traits>

namespace kyrx {
namespace ui {

class EventHandler;

/// One input event on its way through the handler tree: its state, the
/// handler being offered it, the handler that consumed it (none yet when
/// empty), and whether some handler asked for a redisplay (only ever set).
class Event {
public:
    /// Keeps a new copy of an event state of any kind.
    template <class T, class = typename std::enable_if<std::is_base_of<EventState, T>::value>::type>
    explicit Event(T const& state) : redisplay(false), state(new T(state))
    {
    }

    /// True when the state is a T.
    template <class T>
    bool IsType() const
    {
        return static_cast<bool>(boost::dynamic_pointer_cast<T>(state));
    }

    /// The state as a T; test IsType first (another kind throws std::bad_cast).
    template <class T, class = typename std::enable_if<std::is_base_of<EventState, T>::value>::type>
    operator T const&() const
    {
        return dynamic_cast<T const&>(*state);
    }

    /// Records the current handler as the consumer; with `redisplay`, asks
    /// for a redisplay too.
    void Consume(bool redisplay = false)
    {
        if (redisplay)
            this->redisplay = true;
        consumer = handler;
    }
    void Redisplay() { redisplay = true; }
    bool NeedRedisplay() const { return redisplay; }

    boost::shared_ptr<EventHandler> const& GetHandler() const { return handler; }
    void SetHandler(boost::shared_ptr<EventHandler> const& h) { handler = h; }
    boost::shared_ptr<EventHandler> const& GetConsumer() const { return consumer; }
    boost::shared_ptr<EventState> const& GetState() const { return state; }

private:
    boost::shared_ptr<EventHandler> handler;
    boost::shared_ptr<EventHandler> consumer;
    bool redisplay;
    boost::shared_ptr<EventState> state;
};

} // namespace ui
} // namespace kyrx

#endif
