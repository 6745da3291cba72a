// What the input layer installs in the layers below it; every test program
// installs it before its tests run, as the program does. A main window
// puts the window mediator, the picker and the double-click detector on
// the global chains and takes them off when it goes; the objects find the
// point handle as their edit handle. Without the layer a main window comes
// and goes with none of them, and the pickables are found by nobody.
#include "engine/event/InputMediator.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/input/InputInstall.h"
#include "engine/input/PickInteractor.h"
#include "engine/input/PointHandle.h"
#include "engine/input/QPN_Cursor.h"
#include "engine/input/WindowMediator.h"
#include "engine/model/EditHandle.h"
#include "engine/model/Pickable.h"
#include "engine/window/MainWindow.h"
#include "engine/window/WindowInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Dot : public Pickable {
public:
    Dot() : Pickable(0x111) {}
    int pickAction(unsigned short, InputInfo*, unsigned int*, int) override { return 0; }
    void renderPickableObject(const DrawContext&) override {}
};

TEST(InputInstall, AMainWindowHasTheWindowsThePickerAndTheDetectorWhileItLives)
{
    ASSERT_TRUE(WindowInput::installed());
    ASSERT_EQ(DoubleClickInteractor::localInstance, nullptr);
    auto* window = new MainWindow();
    ASSERT_NE(globalInputMediator, nullptr);
    ASSERT_NE(windowMediator, nullptr);
    EXPECT_NE(globalInputMediator->findInteractor(windowMediator, -1), nullptr);
    EXPECT_NE(globalInputMediator->findInteractor(PickInteractor::getInstance(), -1), nullptr);
    ASSERT_NE(doubleClickInteractor, nullptr);
    EXPECT_EQ(doubleClickInteractor, DoubleClickInteractor::localInstance);
    EXPECT_NE(globalInputMediator->getPriorityMediator()->findInteractor(doubleClickInteractor, -1), nullptr);
    EXPECT_NE(dynamic_cast<QPN_Cursor*>(ToglWindow::qpncursor), nullptr);
    delete window;
    EXPECT_EQ(globalInputMediator->findInteractor(windowMediator, -1), nullptr);
    EXPECT_EQ(globalInputMediator->findInteractor(PickInteractor::getInstance(), -1), nullptr);
    EXPECT_EQ(doubleClickInteractor, nullptr);
    EXPECT_EQ(DoubleClickInteractor::localInstance, nullptr);
}

TEST(InputInstall, TheObjectsEditHandleIsThePointHandle)
{
    PointHandle* saved = pointHandle;
    {
        PointHandle handle(0x002, 0);
        pointHandle = &handle;
        EXPECT_EQ(EditHandle::current(), static_cast<EditHandle*>(&handle));
        EXPECT_EQ(Pickable::find(static_cast<unsigned>(handle.getPickID())), static_cast<Pickable*>(&handle));
    }
    // The handle lets go of the name when it goes.
    EXPECT_EQ(EditHandle::current(), nullptr);
    pointHandle = saved;
}

class WithoutInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowInput::install(WindowInput::Makers());
        Pickable::installPicker(Pickable::Picker());
        EditHandle::install(nullptr);
    }
    void TearDown() override { installInput(); }
};

TEST_F(WithoutInput, AMainWindowComesAndGoesWithNoneOfIt)
{
    ASSERT_NE(globalInputMediator, nullptr);
    InputMediator* windows = windowMediator;
    auto* window = new MainWindow();
    EXPECT_EQ(doubleClickInteractor, nullptr);
    EXPECT_EQ(DoubleClickInteractor::localInstance, nullptr);
    if (windows) {
        EXPECT_EQ(globalInputMediator->findInteractor(windows, -1), nullptr);
    }
    if (PickInteractor* picker = PickInteractor::existingInstance()) {
        EXPECT_EQ(globalInputMediator->findInteractor(picker, -1), nullptr);
    }
    window->SetScale(2.0f);
    delete window;
    EXPECT_EQ(WindowInput::windowMediator(), nullptr);
    EXPECT_EQ(WindowInput::picker(), nullptr);
    EXPECT_EQ(WindowInput::makeCursor(nullptr), nullptr);
    double position[3] = {1, 2, 3}, orientation[4] = {1, 0, 0, 0};
    EXPECT_FALSE(WindowInput::headPosition(position, orientation));
    EXPECT_EQ(position[0], 1);
}

TEST_F(WithoutInput, APickableIsRegisteredNowhere)
{
    auto dot = std::make_unique<Dot>();
    EXPECT_EQ(dot->getPickMask(), 0);
    EXPECT_EQ(Pickable::find(static_cast<unsigned>(dot->getPickID())), nullptr);
    dot->respondTo(0x222);
    dot->ignore(0x111);
    Pickable::forgetClick();
    EXPECT_EQ(dot->getPickMask(), 0);
    EXPECT_EQ(EditHandle::current(), nullptr);
    dot.reset();
    // With the layer back, a new pickable is registered again.
    installInput();
    Dot later;
    EXPECT_EQ(later.getPickMask(), 0x111);
    EXPECT_EQ(Pickable::find(static_cast<unsigned>(later.getPickID())), &later);
}

} // namespace
