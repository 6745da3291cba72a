#ifndef KYRX_SCENE_EVENTHANDLER_H
#define KYRX_SCENE_EVENTHANDLER_H

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <list>

namespace kyrx {
namespace ui {

class Event;

/// A node of the input-routing tree. A handler handles an event itself and
/// passes it on, depth first, to the handlers appended to it until one of
/// them consumes it. Children are held weakly: a child that its owner has
/// released drops out of the tree at the next walk.
class EventHandler {
public:
    EventHandler() = default;
    virtual ~EventHandler();

    /// What this handler does with an event; the base ignores it.
    virtual void Handle(Event& event);

    /// Appends a weak reference to a child (the same child twice appears twice).
    void AppendHandler(boost::shared_ptr<EventHandler> const& handler);

    /// Unless skipSelf, Handle(event); then offers the event to each child
    /// in order (as the event's current handler) while nobody has consumed
    /// it, removing the entries of children that no longer exist.
    void Propagate(Event& event, bool skipSelf = false);

    /// The children still alive, in order.
    std::list<boost::weak_ptr<EventHandler>> const& GetHandlers() const { return handlers; }

private:
    std::list<boost::weak_ptr<EventHandler>> handlers;
};

} // namespace ui
} // namespace kyrx

#endif
