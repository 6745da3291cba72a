/*
 * Starts the program: a command line that is refused ends it early, otherwise the install calls
 * run, the scene is built, the address tree is put together and the main window takes over. The
 * scene lives on main's stack, and the command interface and the window share it by pointer, so
 * neither may use it after main returns. The globals mainWindow, ky, pointHandle and
 * tarnRubberband are set before the window's Init, so code run from there finds them filled.
 */
#include "engine/command/CommandInstall.h"
#include "engine/command/kyCommandInterface.h"
#include "engine/event/InputMediator.h"
#include "engine/event/Interactor.h"
#include "engine/event/Neighborhood.h"
#include "engine/event/PollNotifier.h"
#include "engine/event/InputTentacle.h"
#include "engine/input/InputInstall.h"
#include "engine/input/PlanarPointHandle.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/scene/Scene3D.h"
#include "engine/tools/ToolPaletteInstall.h"
#include "engine/widgets/Pk_Widgets.h"
#include "engine/window/MainWindow.h"
#include "engine/window/ToglWindow.h"
#include "objects/ObjectTypes.h"
#include "objects/terrain/RubberbandInteractor.h"
#include "utilities/DottedAddress.h"
#include "utilities/Report.h"

#include <GL/glut.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before Tcl starts: its event loop waits in this thread.
    PollNotifier::install();
    // A word the program does not know is answered before any window opens.
    const std::string refusal = MainWindow::commandLineRefusal(argc, argv);
    // An empty text means the command line is accepted; otherwise the process ends with status 2,
    // before any of the install calls.
    if (!refusal.empty()) {
        reportError(refusal);
        return 2;
    }
    ToglWindow::recordBaseThread();
    installObjectTypes();
    installInput();
    Pk_Widgets::install();
    installToolPalette();
    installCommands();

    // freeglut serves the fonts only; it may take X options out of what it
    // is given, so it gets a copy.
    std::vector<char*> glutArgs(argv, argv + argc);
    // Keeps the argv convention of a null after the last word: with argc 3 the vector holds four
    // entries, while glutCount stays 3.
    glutArgs.push_back(nullptr);
    int glutCount = argc;
    glutInit(&glutCount, glutArgs.data());

    Scene3D scene(argc, argv);

    // Most neighborhoods hang directly under the root; the two window ones sit a level deeper,
    // under the interactor and posable neighborhoods.
    DottedAddress* root = getRootAddress();
    root->addChild(PosableStateBase::posableNeighborhood());
    root->addChild(animatorNeighborhood());
    root->addChild(couplingNeighborhood());
    root->addChild(Interactor::interactorNeighborhood());
    Interactor::interactorNeighborhood()->addChild(ToglWindow::interactorWindowNeighborhood());
    root->addChild(InputMediator::eventMediatorNeighborhood());
    root->addChild(Interactor::eventNeighborhood());
    PosableStateBase::posableNeighborhood()->addChild(ToglWindow::windowNeighborhood());

    MainWindow* window = new MainWindow();
    mainWindow = window;
    ky = new kyCommandInterface();
    ky->setScene3D(&scene);
    window->setScene3D(&scene);

    PlanarPointHandle* handle = new PlanarPointHandle();
    pointHandle = handle;
    handle->publishName("pointHandle");
    // The handle joins the tree only if it has an address once its name is published.
    if (handle->getAddress())
        Interactor::interactorNeighborhood()->addChild(handle->getAddress());
    if (globalInputMediator)
        globalInputMediator->PushInteractor(handle->getKeyGrabber(), -1);
    tarnRubberband = new RubberbandInteractor();

    window->Init(argc, argv);
    return 0;
}
