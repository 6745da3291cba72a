#ifndef KYRX_SCENE_SCENE_H
#define KYRX_SCENE_SCENE_H

#include "kyrx/scene/EventHandler.h"

namespace kyrx {

class ViewState;

/// Something that draws into the current OpenGL context under a view
/// state, and takes part in routing input events.
class Scene : public ui::EventHandler {
public:
    Scene() = default;
    ~Scene() override;

    virtual void renderIn(ViewState const& state) = 0;
};

} // namespace kyrx

#endif
