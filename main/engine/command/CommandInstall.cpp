/*
 * Hands the layers below captureless lambdas that reach or build this layer's objects only when
 * called, so those layers need not name its classes.
 */
#include "engine/command/CommandInstall.h"

#include "engine/command/CommandConsole.h"
#include "engine/command/Notes.h"
#include "engine/command/SessionRecorder.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/window/ToglWindow.h"

#include <tcl.h>

void installCommands()
{
    ToglWindow::Commands commands;
    // Reads ky at each call, not at installation; while it is null, the answer is TCL_OK, not an
    // error.
    commands.initInterp = [](Tcl_Interp* in) { return ky ? ky->Ky_Init(in) : TCL_OK; };
    commands.registerWithTcl = [](ToglWindow* mainWindow) {
        if (sessionRecorder)
            sessionRecorder->RegisterWithTcl(mainWindow);
    };
    ToglWindow::installCommands(commands);
    SceneConsole::install([]() -> SceneConsole* { return new CommandConsole; });
    WindowNotes::install([](Window3D* window) -> WindowNotes* { return new Notes(window); });
}
