#ifndef KYRX_ENGINE_PLANARPOINTHANDLE_H
#define KYRX_ENGINE_PLANARPOINTHANDLE_H

#include "engine/input/PointHandle.h"

class DrawContext;
class Pk_Slider3;
struct CommandWords;

/// The point handle the program uses: around the dot it draws a ground grid
/// with a move frame (or move arrows) for dragging the pose in its
/// horizontal plane, corner posts for raising and lowering it, a scale
/// glyph and a ring slider for its heading. Each tool has its own selection
/// name; a press on a tool and mouse motion change the pose until release.
///
/// Draw-mode bits: 0x1 grid and frame (name 3), 0x2 posts (0), 0x4 ring
/// (1), 0x8 scale glyph (2), 0x10 move arrows when 0x1 is clear (3).
class PlanarPointHandle : public PointHandle {
public:
    PlanarPointHandle();
    ~PlanarPointHandle() override;

    /// "show" and "hide" the tools; every other word is the base's.
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;
    /// The words of the handle beyond those of every point handle.
    static const CommandTable<PlanarPointHandle>& handleWords();
    int HandleInput(unsigned code, InputInfo* info) override;
    void drawSupportTools(const DrawContext& context, const kyrx::Point<double>& local) override;
    void drawPickableTools(const DrawContext& context, const kyrx::Point<double>& local) override;
    void toolAction(unsigned short action, InputInfo* info, unsigned int* names, int count) override;
    void cancelAction() override;

    /// The grid step for a view scale: a power of two near 0.03 / scale.
    static float toolUnitFor(double viewScale);
    float getToolUnit() const { return toolUnit; }
    bool toolsShown() const { return showTools != 0; }
    Pk_Slider3* getRingSlider() const { return ringSlider; }

private:
    int showToolsWord(const CommandWords& words, int show);
    float toolUnit;
    float grabOffsetX, grabOffsetY;
    unsigned char heightDrag, scaleDrag;
    unsigned char showTools;
    int pressX, pressY;
    float startHeight;
    float startScale;
    unsigned char rotating;
    Pk_Slider3* ringSlider;
};

#endif
