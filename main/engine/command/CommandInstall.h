#ifndef KYRX_ENGINE_COMMANDINSTALL_H
#define KYRX_ENGINE_COMMANDINSTALL_H

/// Installs the `ky` command in the layers below it: its package in each
/// interpreter the windows start (ToglWindow::Commands), the session
/// recorder's settings on the main window, the scene's command console
/// (SceneConsole) and the notes of the windows (WindowNotes). The program and the tests call
/// it once at their start.
void installCommands();

#endif
