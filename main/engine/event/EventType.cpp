/*
 * Enters a named event type in the address tree under the event neighbourhood and has Interactor
 * forget it on destruction.
 */
#include "engine/event/EventType.h"

#include "engine/event/Interactor.h"
#include "utilities/DottedAddress.h"

EventType::EventType(std::string name, unsigned c)
    : Addressable(static_cast<DottedAddress*>(nullptr)), code(c), valueTypes{c & EventCode::ValueTypeMask, c & EventCode::ValueTypeMask},
      isSystem(true)
{
    // An empty name publishes nothing.
    if (!name.empty()) {
        publishName(name);
        if (getAddress())
            Interactor::eventNeighborhood()->addChild(getAddress());
    }
}

EventType::~EventType()
{
    Interactor::forgetEventType(this);
}
