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
    if (code & EventCode::Custom) {
        // Only the windows whose chain takes the event are offered it; the
        // others would have their terminal answer it. The record is left
        // naming the last window, as after offering it to each.
        const unsigned generation = interestsGeneration();
        Route& route = windowRoutes.of(code, [&](Route& found) {
            for (InteractorList* node = getHead(); node && node->next; node = node->next)
                if (InputMediator* own = static_cast<ToglWindow*>(node->interactor)->getMediator()) {
                    found.mark = node;
                    if (own->takesEvent(code))
                        found.nodes.push_back(node);
                }
        });
        InteractorList* const last = route.mark;
        InteractorList* offered = nullptr;
        SteadyWalk walk(*this, nullptr);
        for (std::size_t next = 0; next < route.nodes.size(); ++next) {
            InteractorList* node = route.nodes[next];
            walk.standOn(node);
            offered = node;
            offerTo(walk, code, info);
            // A change of the windows or their interests: the rest are
            // offered it one by one, from the window after this one (or
            // after where it was, had it left).
            if (interestsGeneration() != generation || route.generation != generation) {
                walk.moveOn();
                return offerFrom(walk.at(), code, info);
            }
        }
        if (last && offered != last)
            info->window = static_cast<ToglWindow*>(last->interactor);
        return 1;
    }
    return offerFrom(getHead(), code, info);
}

void WindowMediator::offerTo(SteadyWalk& walk, unsigned code, InputInfo* info)
{
    InteractorList* node = walk.at();
    ToglWindow* window = static_cast<ToglWindow*>(node->interactor);
    info->window = window;
    // A window that left while its chain was busy is not removed again.
    if (window->getMediator()->HandleInput(code, info) == -1 && !walk.left())
        removeListMember(node, true);
}

int WindowMediator::offerFrom(InteractorList* node, unsigned code, InputInfo* info)
{
    // A window's chain may close another window (or its own) while the
    // event is offered: the walk steps over what leaves.
    SteadyWalk walk(*this, node);
    for (; walk.at() && walk.at()->next; walk.moveOn())
        if (static_cast<ToglWindow*>(walk.at()->interactor)->getMediator())
            offerTo(walk, code, info);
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
