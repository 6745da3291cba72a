#ifndef KYRX_SCENE_POINTERBUTTON_H
#define KYRX_SCENE_POINTERBUTTON_H

#include "kyrx/scene/EventState.h"

namespace kyrx {
namespace ui {

/// A pointer button changed. Buttons 1 and 2 with action Press start a pick.
class PointerButton : public EventState {
public:
    /// Actions as the window layer reports them.
    enum Action { Release = 1,
                  Press = 2 };

    PointerButton(int button, int action) : button(button), action(action) {}
    PointerButton(PointerButton const&) = default;
    PointerButton& operator=(PointerButton const&) = default;
    ~PointerButton() override;

    int button;
    int action;
};

} // namespace ui
} // namespace kyrx

#endif
