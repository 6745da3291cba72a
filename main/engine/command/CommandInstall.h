#ifndef KYRX_ENGINE_COMMANDINSTALL_H
#define KYRX_ENGINE_COMMANDINSTALL_H

/// Installs the `ky` command in the layers below it: its package in each
/// interpreter the windows start (ToglWindow::Commands) and the session
/// recorder's settings on the main window. The program and the tests call
/// it once at their start.
void installCommands();

#endif
