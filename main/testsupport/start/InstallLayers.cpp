// Compiled into every program that links the test support (not into the
// support's library, where nothing would refer to it): the program's start
// installs in the lower layers what the upper ones provide, and so does
// this, before any test runs.
#include "engine/command/CommandInstall.h"
#include "engine/input/InputInstall.h"
#include "engine/tools/ToolPaletteInstall.h"
#include "engine/widgets/Pk_Widgets.h"

namespace {

const bool installed = [] {
    installInput();
    Pk_Widgets::install();
    installToolPalette();
    installCommands();
    return true;
}();

} // namespace
