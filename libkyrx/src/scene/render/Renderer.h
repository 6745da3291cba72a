#ifndef KYRX_SCENE_RENDER_RENDERER_H
#define KYRX_SCENE_RENDER_RENDERER_H

#include "kyrx/scene/Scene.h"

namespace kyrx {
namespace render {

/// Draws one node. A view loads the renderer's selection name before it
/// draws the renderer in a pick pass.
class Renderer : public Scene {
public:
    Renderer() : selectionName(0) {}
    ~Renderer() override;

    void setSelectionName(unsigned name) { selectionName = name; }
    unsigned getSelectionName() const { return selectionName; }

private:
    unsigned selectionName;
};

} // namespace render
} // namespace kyrx

#endif
