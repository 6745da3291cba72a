// What the command layer installs in the layers below it; every test
// program installs it before its tests run, as the program does.
#include "engine/command/CommandConsole.h"
#include "engine/command/CommandInstall.h"
#include "engine/scene/SceneConsole.h"
#include "engine/window/ToglWindow.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CommandInstall, TheWindowsStartTheKyCommandAndLinkTheRecorder)
{
    EXPECT_NE(ToglWindow::installedCommands().initInterp, nullptr);
    EXPECT_NE(ToglWindow::installedCommands().registerWithTcl, nullptr);
}

TEST(CommandInstall, TheSceneMakesACommandConsoleThatIsClosedUntilOpened)
{
    std::unique_ptr<SceneConsole> console(SceneConsole::make());
    auto* commandConsole = dynamic_cast<CommandConsole*>(console.get());
    ASSERT_NE(commandConsole, nullptr);
    EXPECT_FALSE(commandConsole->isOpen());
    EXPECT_EQ(commandConsole->clientCount(), 0);
}

TEST(CommandInstall, InstallingAgainKeepsWhatIsInstalled)
{
    installCommands();
    EXPECT_NE(ToglWindow::installedCommands().initInterp, nullptr);
    std::unique_ptr<SceneConsole> console(SceneConsole::make());
    EXPECT_NE(dynamic_cast<CommandConsole*>(console.get()), nullptr);
}
