#ifndef KYRX_ENGINE_TOOLPALETTEINSTALL_H
#define KYRX_ENGINE_TOOLPALETTEINSTALL_H

/// Installs the tool palette and its standard tools (ruler, zoom window,
/// recording and playback) as the main window's (MainWindow::Tools), and
/// the playback tool as the session recorder's own for a playback started
/// without one. The program and the tests call it once at their start.
void installToolPalette();

#endif
