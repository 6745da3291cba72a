#include "scene/EventState.h"

#include "scene/Idle.h"
#include "scene/Pick.h"
#include "scene/PointerButton.h"
#include "scene/PointerPosition.h"

namespace kyrx {
namespace ui {

EventState::~EventState() = default;
PointerPosition::~PointerPosition() = default;
PointerButton::~PointerButton() = default;
Idle::~Idle() = default;
Pick::~Pick() = default;

} // namespace ui
} // namespace kyrx
