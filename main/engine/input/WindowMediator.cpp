#include "engine/input/WindowMediator.h"

#include "engine/event/InputInfo.h"
#include "engine/window/ToglWindow.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

WindowMediator*& windowMediator = engineContext.lasting.windowMediator;

WindowMediator::WindowMediator(std::string name) : InputMediator(name, 1) {}

int WindowMediator::PushInteractor(Interactor*, int) { return 0; }
int WindowMediator::PopInteractor(Interactor*, int) { return 0; }
int WindowMediator::BringInteractorToTop(Interactor*, int) { return 0; }
int WindowMediator::RemoveInteractor(Interactor*, int) { return 0; }

DottedAddress* WindowMediator::getClientAddress(Interactor* interactor)
{
    if (ToglWindow* window = dynamic_cast<ToglWindow*>(interactor))
        if (window->getMediator())
            return window->getMediator()->getAddress();
    return InputMediator::getClientAddress(interactor);
}

void WindowMediator::PushWindow(ToglWindow* window, int tag)
{
    if (!window)
        return;
    InputMediator* own = window->getMediator();
    if (own && own->getAddress() && getAddress())
        own->getAddress()->reparent(getAddress());
    InputMediator::PushInteractor(window, tag);
}

int WindowMediator::RemoveWindow(ToglWindow* window, int tag)
{
    return InputMediator::RemoveInteractor(window, tag);
}

int WindowMediator::HandleInput(unsigned code, InputInfo* info)
{
    if (!info || info->source == interactorEventMediator)
        return InputMediator::HandleInput(code, info);
    if (code != 0 && info->window) {
        InputMediator* own = info->window->getMediator();
        if (!own)
            return 0;
        return own->HandleInput(code, info) ? 1 : 0;
    }
    if (!takes(code)) {
        // No window's chain takes it; the record is left naming the last
        // window, as after offering it to each.
        for (InteractorList* node = getTerminal()->previous; node; node = node->previous) {
            ToglWindow* window = static_cast<ToglWindow*>(node->interactor);
            if (window->getMediator()) {
                info->window = window;
                break;
            }
        }
        return 1;
    }
    for (InteractorList* node = getHead(); node && node->next;) {
        InteractorList* next = node->next;
        ToglWindow* window = static_cast<ToglWindow*>(node->interactor);
        if (window->getMediator()) {
            info->window = window;
            if (window->getMediator()->HandleInput(code, info) == -1)
                removeListMember(node, true);
        }
        node = next;
    }
    return 1;
}

bool WindowMediator::chainTakes(unsigned code)
{
    // A window is offered events through its own chain, and (with the
    // priority mediator) directly when the mediator "interactor" walks
    // this chain.
    if (InputMediator::chainTakes(code))
        return true;
    for (InteractorList* node = getHead(); node && node != getTerminal(); node = node->next) {
        InputMediator* own = static_cast<ToglWindow*>(node->interactor)->getMediator();
        if (own && own->takesEvent(code))
            return true;
    }
    return false;
}
