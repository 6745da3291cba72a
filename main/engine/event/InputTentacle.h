#ifndef KYRX_ENGINE_INPUTTENTACLE_H
#define KYRX_ENGINE_INPUTTENTACLE_H

#include "engine/event/Interactor.h"

#include <string>

template <class Owner>
class CommandTable;

/// A forwarding interactor: pushed on some chain, it hands the events that
/// match its filter to an owner interactor that lives elsewhere, and skips
/// the records its owner has already handled (by serial number). A window
/// grabs pointer motion this way, a point handle grabs keys.
class InputTentacle : public Interactor {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<InputTentacle>& tentacleWords();

    explicit InputTentacle(std::string name);

    /// The owner's answer for a forwarded event, else 0.
    int HandleInput(unsigned code, InputInfo* info) override;
    /// The custom event of its filter, when it has an owner.
    bool takesEvent(unsigned code) override;
    int perform(int argc, const char** argv, Tcl_Interp* interp) override;
    int list(Tcl_Interp* interp) override;

    /// Sets the owner and files the tentacle's address under the owner's
    /// (when both have one).
    void setOwner(Interactor* owner);
    Interactor* getOwner() const { return owner; }
    void setFilter(unsigned code, unsigned char forwardIdle);
    unsigned getFilter() const { return filter; }
    bool forwardsIdle() const { return forwardIdle; }
    /// Records with this serial number or an older one are not forwarded.
    void ignoreBefore(long serial) { ignoreBeforeSerial = serial; }
    long getIgnoreBefore() const { return ignoreBeforeSerial; }

private:
    /// The owner's answer, unless too many forwards are nested already.
    int forward(unsigned code, InputInfo* info);

    Interactor* owner;
    unsigned filter;
    bool forwardIdle;
    long ignoreBeforeSerial;
};

#endif
