#ifndef KYRX_OBJECTS_CURTAINS_PANEL_H
#define KYRX_OBJECTS_CURTAINS_PANEL_H

#include "objects/curtains/PanelTexture.h"

#include <array>
#include <memory>
#include <vector>

/// A run of at most 512 consecutive curtain columns drawn with one texture.
/// Its vertices are the boundaries between its columns in the object's
/// frame: segment k, between vertices k and k + 1, is the strip of the
/// curtain's column startColumn + k.
class Panel {
public:
    explicit Panel(int n = 0);

    /// Makes room for n segments (n + 1 vertices); nothing when n is the
    /// present count. Without memory it reports so and keeps no segment.
    void SetSize(int n);

    float* vertex(int i) { return vertices[i].data(); }
    const float* vertex(int i) const { return vertices[i].data(); }

    void Print() const;

    int startColumn;
    int nSegs;
    int maxHeight;
    std::vector<std::array<float, 3>> vertices;
    std::unique_ptr<PanelTexture> panelTexture;
};

#endif
