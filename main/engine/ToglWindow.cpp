/*
 * Ties a window's lifetime to its interactor chain: the constructor creates the mediator, and the
 * destructor leaves windowMediator, clears mainWindow if it points here, then deletes the
 * mediator.
 */
#include "engine/ToglWindow.h"

#include "engine/InputMediator.h"
#include "engine/WindowMediator.h"

ToglWindow* mainWindow = nullptr;

ToglWindow::ToglWindow(std::string name)
    : Interactor(0), mediator(new InputMediator(name, 1))
{
}

ToglWindow::~ToglWindow()
{
    if (windowMediator)
        windowMediator->RemoveWindow(this, -1);
    if (mainWindow == this)
        mainWindow = nullptr;
    delete mediator;
    mediator = nullptr;
}

bool ToglWindow::establishValidContext()
{
    return false;
}
