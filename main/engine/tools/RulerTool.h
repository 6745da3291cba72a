#ifndef KYRX_ENGINE_RULERTOOL_H
#define KYRX_ENGINE_RULERTOOL_H

#include "engine/tools/Tool3D.h"

/// The tool "ruler" (hotkey r): the next press of the first mouse button
/// on the scene's surface places a ruler post at the point under the mouse;
/// the press disarms the tool whether or not it found a surface.
class RulerTool : public Tool3D {
public:
    RulerTool();

    const char* getToolName() override { return "Ruler"; }
    int HandleInput(unsigned code, InputInfo* info) override;
};

#endif
