#ifndef KYRX_ENGINE_KEYSYNTHESIS_H
#define KYRX_ENGINE_KEYSYNTHESIS_H

#include <map>
#include <string>

struct Tcl_Interp;

/// Synthetic key strokes for the program's own windows: keys are named by
/// Windows virtual-key codes (as the scripts that drive the program name
/// them) and delivered through Tk to the window of this program that has
/// the keyboard focus, queued behind the events already waiting, as a
/// keyboard would deliver them. The modifiers pressed and not yet released
/// (Shift, Control, Alt, the Windows keys) stay held between calls and set
/// the state of the events that follow.
class KeySynthesis {
public:
    explicit KeySynthesis(Tcl_Interp* interp);

    /// The window that would receive the keys, or "" when no window of the
    /// program has the focus.
    std::string target() const;
    /// Key down and key up of the key with the virtual-key code; false when
    /// the code names no key or the event could not be queued.
    bool press(int virtualKey);
    bool release(int virtualKey);
    /// Whether the key was pressed here and not released since.
    static bool isHeld(int virtualKey);

    /// The Tk key name of a virtual-key code, or "" for none.
    static std::string keysymOf(int virtualKey);
    /// The modifier bit (X state) a virtual-key code holds, or 0.
    static int modifierOf(int virtualKey);

private:
    bool send(int virtualKey, bool down);

    Tcl_Interp* interp;
    static std::map<int, int>& held;
};

#endif
