#ifndef KYRX_ENGINE_TOOL3D_H
#define KYRX_ENGINE_TOOL3D_H

#include "engine/event/Interactor.h"

#include <string>

/// A tool of the palette: an interactor the user arms with one key, its
/// hotkey, and that then stands in the global input chain until it has done
/// its job, is cancelled (Escape unless the tool says otherwise) or is
/// broken off by the "break" event.
class Tool3D : public Interactor {
public:
    /// A non-empty name files the tool under the palette's address.
    explicit Tool3D(std::string name);

    int getHotkey() const { return hotkey; }
    /// The text of the tool's menu entry.
    virtual const char* getToolName() = 0;
    /// Asked when the hotkey is pressed: 1 arm and consume the key, 0 arm
    /// and pass the key on, -1 consume the key and arm nothing. The default
    /// turns picking off while the tool is armed and answers 1.
    virtual int select();

    /// The cancel action removes the tool (-1). "break" takes the tool out
    /// of the chain it was triggered on and passes on (0), so that every
    /// armed tool there ends; a tool reached through another chain answers
    /// -1 to it. The tool's own hotkey is consumed; everything else passes
    /// on.
    int HandleInput(unsigned code, InputInfo* info) override;
    /// Turns picking back on when select turned it off.
    void RemovalNotify(InputMediator* mediator) override;

    bool isSelected() const { return selected; }

protected:
    int hotkey;
    bool selected;
};

#endif
