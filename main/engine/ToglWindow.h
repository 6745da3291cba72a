#ifndef KYRX_ENGINE_TOGLWINDOW_H
#define KYRX_ENGINE_TOGLWINDOW_H

#include "engine/Interactor.h"

#include <string>

class InputMediator;

/// A window of the program: an interactor that owns its own chain of
/// interactors (its mediator, whose address is the window's address in
/// chain listings). It joins the window mediator when it initialises and
/// leaves it when destroyed.
class ToglWindow : public Interactor {
public:
    explicit ToglWindow(std::string name);
    ~ToglWindow() override;

    /// The window's own interactor chain.
    InputMediator* getMediator() const { return mediator; }

    /// Makes the window's OpenGL context current; true when it is valid.
    /// A window without an OpenGL widget has none.
    virtual bool establishValidContext();

private:
    InputMediator* mediator;
};

/// The main window; null until it exists.
extern ToglWindow* mainWindow;

#endif
