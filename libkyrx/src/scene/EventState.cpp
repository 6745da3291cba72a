/*
 * Defines the destructors of the event state base and four input kinds together, so their headers
 * need only declare them.
 */
#include "kyrx/scene/EventState.h"

#include "kyrx/scene/Idle.h"
#include "kyrx/scene/Pick.h"
#include "kyrx/scene/PointerButton.h"
#include "kyrx/scene/PointerPosition.h"

namespace kyrx {
namespace ui {

EventState::~EventState() = default;
PointerPosition::~PointerPosition() = default;
PointerButton::~PointerButton() = default;
Idle::~Idle() = default;
Pick::~Pick() = default;

} // namespace ui
} // namespace kyrx
