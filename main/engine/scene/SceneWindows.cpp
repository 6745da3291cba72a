/*
 * Gives the answers that hold while no window layer has installed its own: null pointers, false,
 * an exaggeration of 1 and a default Network, while requests without a result do nothing. Only
 * openSubwindow also gives a reason in problem; loadNotes returns false and leaves problem as the
 * caller passed it.
 */
#include "engine/scene/SceneWindows.h"

PosableStateBase* SceneWindows::mainView()
{
    return nullptr;
}

double SceneWindows::mainViewExaggeration()
{
    return 1;
}

void SceneWindows::setMainViewExaggeration(float) {}

void SceneWindows::unlockMainView() {}

void SceneWindows::setMainBackground(double, double, double) {}

bool SceneWindows::loadNotes(const std::string&, std::string&)
{
    return false;
}

PosableStateBase* SceneWindows::openSubwindow(Window3D*, std::string& problem)
{
    problem = "there are no windows";
    return nullptr;
}

bool SceneWindows::mainWindowRecording()
{
    return false;
}

Scene3D* SceneWindows::mainWindowScene()
{
    return nullptr;
}

void SceneWindows::finishDrawing() {}

void SceneWindows::linkVariable(const char*, void*, int) {}

void SceneWindows::unlinkVariable(const char*) {}

SceneWindows::Network SceneWindows::network()
{
    return Network();
}

TimeControl* SceneWindows::makeTimeControl()
{
    return nullptr;
}

SceneClock* SceneWindows::clockOf(TimeControl*)
{
    return nullptr;
}

void SceneWindows::showTimeControl(TimeControl*) {}
