#ifndef KYRX_SCENE_POINTERPOSITION_H
#define KYRX_SCENE_POINTERPOSITION_H

#include "kyrx/scene/EventState.h"

#include "kyrx/math/Point.h"

namespace kyrx {
namespace ui {

/// The pointer's position (x and y are used).
class PointerPosition : public EventState {
public:
    PointerPosition() = default;
    explicit PointerPosition(Point<float> const& position) : position(position) {}
    PointerPosition(PointerPosition const&) = default;
    PointerPosition& operator=(PointerPosition const&) = default;
    ~PointerPosition() override;

    Point<float> position;
};

} // namespace ui
} // namespace kyrx

#endif
