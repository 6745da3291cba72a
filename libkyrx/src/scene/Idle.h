#ifndef KYRX_SCENE_IDLE_H
#define KYRX_SCENE_IDLE_H

#include "kyrx/scene/EventState.h"

namespace kyrx {
namespace ui {

/// An idle tick.
class Idle : public EventState {
public:
    Idle() = default;
    Idle(Idle const&) = default;
    Idle& operator=(Idle const&) = default;
    ~Idle() override;
};

} // namespace ui
} // namespace kyrx

#endif
