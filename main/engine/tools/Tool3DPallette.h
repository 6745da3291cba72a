#ifndef KYRX_ENGINE_TOOL3DPALLETTE_H
#define KYRX_ENGINE_TOOL3DPALLETTE_H

#include "engine/event/Interactor.h"

class InputMediator;
class Tool3D;
class ToglWindow;

/// The tool palette "toolPallette": holds every tool under its hotkey,
/// announces each to the interface (the procedure addTool lists it in the
/// tool menu) and arms a tool, by pushing it on its mediator ahead of
/// every earlier interactor, when its hotkey goes down. The tools are not
/// owned.
class Tool3DPallette : public Interactor {
public:
    explicit Tool3DPallette(InputMediator* mediator);
    ~Tool3DPallette() override;
    Tool3DPallette(const Tool3DPallette&) = delete;
    Tool3DPallette& operator=(const Tool3DPallette&) = delete;

    /// The one palette, on the global input mediator; made on first use and
    /// kept until the process ends.
    static Tool3DPallette* instance();

    /// Keeps the window and announces every tool, in ascending hotkey
    /// order; 0.
    virtual int RegisterWithTcl(ToglWindow* window);
    /// Stores the tool under its hotkey and announces it once a window is
    /// known; a null tool announces a gap in the menu. 1 (nothing stored
    /// or announced) when the hotkey's slot is taken or the hotkey lies
    /// outside 0 to 127.
    int addTool(Tool3D* tool);
    /// The tool under a key value, or null.
    Tool3D* toolFor(int key) const;

    int HandleInput(unsigned code, InputInfo* info) override;
    /// No custom event.
    bool takesEvent(unsigned code) override;

    static constexpr int TableSize = 128;

private:
    void announce(Tool3D* tool);

    Tool3D** tools;
    InputMediator* mediator;
    ToglWindow* window;
};

/// The one palette (Tool3DPallette::instance()).
extern Tool3DPallette*& globalToolbox;

#endif
