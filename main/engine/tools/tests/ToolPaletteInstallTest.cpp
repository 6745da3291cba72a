// The tool palette is installed as the main window's: a main window made in
// a test, as the program's, puts the palette on the global input chain and
// takes it off when it goes.
#include "engine/event/InputMediator.h"
#include "engine/tools/Tool3DPallette.h"
#include "engine/window/MainWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolPaletteInstall, AMainWindowHasThePaletteOnTheGlobalChainWhileItLives)
{
    ASSERT_TRUE(MainWindow::toolsInstalled());
    auto* window = new MainWindow();
    ASSERT_NE(globalInputMediator, nullptr);
    EXPECT_NE(globalInputMediator->findInteractor(Tool3DPallette::instance(), -1), nullptr);
    delete window;
    EXPECT_EQ(globalInputMediator->findInteractor(Tool3DPallette::instance(), -1), nullptr);
}

} // namespace
