#include "kyrx/scene/EventHandler.h"

#include "kyrx/scene/Event.h"

namespace kyrx {
namespace ui {

EventHandler::~EventHandler() = default;

void EventHandler::Handle(Event&) {}

void EventHandler::AppendHandler(boost::shared_ptr<EventHandler> const& handler)
{
    handlers.push_back(handler);
}

void EventHandler::Propagate(Event& event, bool skipSelf)
{
    if (!skipSelf)
        Handle(event);
    // A list: handlers appended while the walk runs do not upset it.
    for (auto it = handlers.begin(); it != handlers.end();) {
        boost::shared_ptr<EventHandler> child = it->lock();
        if (!child) {
            it = handlers.erase(it);
            continue;
        }
        if (!event.GetConsumer()) {
            event.SetHandler(child);
            child->Propagate(event, false);
        }
        ++it;
    }
}

} // namespace ui
} // namespace kyrx
