/*
 * Maps key values to tools in a fixed table, lists the tools in the interface through Tcl and arms
 * them from key presses. Tools may be added before or after RegisterWithTcl: those already stored
 * are announced when the window arrives, later ones at once. A gap is not stored, so it reaches
 * the menu only if a window is known when it is added.
 */
#include "engine/tools/Tool3DPallette.h"

#include "engine/event/InputInfo.h"
#include "engine/event/InputMediator.h"
#include "engine/tools/Tool3D.h"
#include "utilities/EngineContext.h"
#include "engine/window/ToglWindow.h"
#include "utilities/ProgramInterp.h"

#include <string>

Tool3DPallette*& globalToolbox = engineContext.lasting.toolPalette;

Tool3DPallette::Tool3DPallette(InputMediator* m)
    : Interactor("toolPallette", 1), tools(new Tool3D*[TableSize]()), mediator(m), window(nullptr)
{
}

Tool3DPallette::~Tool3DPallette()
{
    delete[] tools;
    if (globalToolbox == this)
        globalToolbox = nullptr;
}

Tool3DPallette* Tool3DPallette::instance()
{
    if (!globalToolbox)
        globalToolbox = new Tool3DPallette(globalInputMediator);
    return globalToolbox;
}

int Tool3DPallette::RegisterWithTcl(ToglWindow* w)
{
    window = w;
    for (int key = 0; key < TableSize; ++key)
        if (tools[key])
            announce(tools[key]);
    return 0;
}

int Tool3DPallette::addTool(Tool3D* tool)
{
    if (tool) {
        const int key = tool->getHotkey();
        if (key < 0 || key >= TableSize || tools[key])
            return 1;
        tools[key] = tool;
    }
    announce(tool);
    return 0;
}

Tool3D* Tool3DPallette::toolFor(int key) const
{
    return key >= 0 && key < TableSize ? tools[key] : nullptr;
}

void Tool3DPallette::announce(Tool3D* tool)
{
    if (!window || !ToglWindow::interp)
        return;
    // The menu text and the key travel as words of their own; the answer
    // of the interface does not matter here.
    std::vector<std::string> words{"addTool"};
    if (tool) {
        words.push_back(tool->getToolName());
        words.push_back(std::string(1, static_cast<char>(tool->getHotkey())));
    }
    // Evaluating the words overwrites the interpreter's result, which a script in progress may
    // still need; it is put back afterwards.
    Tcl_InterpState saved = Tcl_SaveInterpState(ToglWindow::interp, TCL_OK);
    evalWords(ToglWindow::interp, words);
    Tcl_RestoreInterpState(ToglWindow::interp, saved);
}

int Tool3DPallette::HandleInput(unsigned code, InputInfo* info)
{
    if ((code & EventCode::Custom) || !(code & EventCode::KeyDown) || !info)
        return 0;
    Tool3D* tool = toolFor(info->value1.intValue);
    if (!tool)
        return 0;
    const int result = tool->select();
    // A refusal becomes 1, which consumes the key; passing -1 on would ask for the palette's own
    // removal.
    if (result == -1)
        return 1;
    // Pushed ahead of the palette, the armed tool sees its hotkey first and swallows it.
    if (InputMediator* target = mediator ? mediator : globalInputMediator)
        target->PushInteractor(tool, -1);
    return result;
}

bool Tool3DPallette::takesEvent(unsigned)
{
    return false;
}
