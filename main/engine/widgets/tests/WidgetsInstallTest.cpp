// The widgets are installed as the windows' own: the programs that link
// the test support make them for a window's view as the program does (a
// window makes its set through WindowWidgets when it is set up).
#include "testsupport/SceneTestSupport.h"

#include "engine/scene/Scene3D.h"
#include "engine/widgets/LightDirector.h"
#include "engine/widgets/Pk_Widgets.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "engine/window/WindowWidgets.h"

#include "kyrx/testsupport/GLTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class WidgetsInstall : public kyrx::test::GLTest {};

TEST_F(WidgetsInstall, AWindowsViewGetsTheCompassAndLightDirector)
{
    ASSERT_TRUE(WindowWidgets::installed());
    Scene3D scene;
    auto* window = new Window3D("widgetsInstall");
    window->Reshape(0, 0, 256, 256);
    window->setScene3D(&scene);
    ASSERT_NE(window->getViewInfo(), nullptr);
    std::unique_ptr<WindowWidgets> made(WindowWidgets::make(window->getViewInfo()));
    auto* widgets = dynamic_cast<Pk_Widgets*>(made.get());
    ASSERT_NE(widgets, nullptr);
    EXPECT_NE(widgets->getCompass(), nullptr);
    ASSERT_NE(widgets->getLightDirector(), nullptr);
    made.reset();
    delete window;
}

} // namespace
