/*
 * Hands the main window and the session recorder functions that make or find the palette and its
 * tools, so that nothing is built until they are called. Each announcement registers the window,
 * while the standard tools are added by the first one alone.
 */
#include "engine/tools/ToolPaletteInstall.h"

#include "engine/command/SessionRecorder.h"
#include "engine/event/InputMediator.h"
#include "engine/tools/PlaybackTool.h"
#include "engine/tools/RecordingTool.h"
#include "engine/tools/RulerTool.h"
#include "engine/tools/Tool3DPallette.h"
#include "engine/tools/ZoomWindowTool.h"
#include "engine/window/MainWindow.h"

namespace {

void announce(MainWindow* window)
{
    // The tools live as long as the process, made once however many main
    // windows come and go.
    Tool3DPallette* palette = Tool3DPallette::instance();
    // Registering before adding lets the tools be announced in the order of the calls below, gap
    // included.
    palette->RegisterWithTcl(window);
    static bool made = false;
    if (made)
        return;
    made = true;
    palette->addTool(new RulerTool);
    palette->addTool(new ZoomWindowTool);
    palette->addTool(nullptr);
    palette->addTool(new RecordingTool(sessionRecorder));
    palette->addTool(new PlaybackTool(sessionRecorder));
}

Interactor* recordersPlaybackTool(SessionRecorder* recorder)
{
    auto* tool = new PlaybackTool(recorder, true);
    if (globalInputMediator)
        globalInputMediator->PushInteractor(tool, -1);
    tool->select();
    return tool;
}

} // namespace

void installToolPalette()
{
    MainWindow::Tools tools;
    tools.palette = [] { return static_cast<Interactor*>(Tool3DPallette::instance()); };
    // Answers null while no palette exists, where the function above would make one.
    tools.existing = [] { return static_cast<Interactor*>(globalToolbox); };
    tools.announce = &announce;
    MainWindow::installTools(tools);
    SessionRecorder::installPlaybackTool(&recordersPlaybackTool);
}
