#ifndef KYRX_ENGINE_EVENTTYPE_H
#define KYRX_ENGINE_EVENTTYPE_H

#include "utilities/Addressable.h"

#include <string>

/// One registered named event type. Its address, under the "Event"
/// neighbourhood, is its name; its code is 0x8000 | index << 4 | value type.
class EventType : public Addressable {
public:
    EventType(std::string name, unsigned code);
    /// Empties the type's slot in the event table, so that its code names
    /// nothing any more. The code itself is never handed out again.
    ~EventType() override;

    unsigned code;
    /// What the first and the second value of its records hold (the kinds
    /// of InputInfo::value1Type); both the code's value type unless the
    /// event says otherwise, as a pose change whose first value is the
    /// pose and whose second is the mask of the change.
    unsigned valueTypes[2];
    /// True for types the program registers; only types created from Tcl
    /// (with this cleared) may be deleted there.
    bool isSystem;
};

#endif
