#ifndef KYRX_ENGINE_RULERTOOL_H
#define KYRX_ENGINE_RULERTOOL_H

#include "engine/tools/Tool3D.h"

class Object;
class ObjectCollection;

/// The tool "ruler" (hotkey r): the next press of the first mouse button
/// on the scene's surface places a ruler post at the point under the mouse;
/// the press disarms the tool whether or not it found a surface. The
/// object types install how a post is made.
class RulerTool : public Tool3D {
public:
    /// Makes a post on the point, given relative to the parent's position.
    typedef Object* (*PostMaker)(ObjectCollection* parent, double x, double y, double z);
    static void installPostMaker(PostMaker maker);

    RulerTool();

    const char* getToolName() override { return "Ruler"; }
    int HandleInput(unsigned code, InputInfo* info) override;
};

#endif
