/*
 * Turns virtual-key codes into Tk key events and remembers which keys are down. press and release
 * both go through send, which looks up the key name, asks Tk for the focus window, works out the
 * modifier state from the held keys and queues the event there. The held keys are shared by every
 * KeySynthesis object, so a Shift pressed through one affects the keys sent through another.
 */
#include "engine/input/KeySynthesis.h"

#include "utilities/EngineContext.h"

#include <tcl.h>

#include <vector>

namespace {

// The keys pressed and not yet released, with how often each was pressed.
struct HeldKeys {
    std::map<int, int> held;

    bool isFresh() const { return held.empty(); }
};

EngineContextValues<HeldKeys> heldKeys;

} // namespace

std::map<int, int>& KeySynthesis::held = heldKeys.values.held;

namespace {

constexpr int shiftBit = 0x1, controlBit = 0x4, altBit = 0x8, superBit = 0x40;

struct NamedKey {
    int code;
    const char* keysym;
};

const NamedKey namedKeys[] = {
    {8, "BackSpace"},
    {9, "Tab"},
    {16, "Shift_L"},
    {17, "Control_L"},
    {18, "Alt_L"},
    {19, "Pause"},
    {20, "Caps_Lock"},
    {27, "Escape"},
    {32, "space"},
    {33, "Prior"},
    {34, "Next"},
    {35, "End"},
    {36, "Home"},
    {37, "Left"},
    {38, "Up"},
    {39, "Right"},
    {40, "Down"},
    {41, "Select"},
    {42, "Print"},
    {43, "Execute"},
    {44, "Print"},
    {45, "Insert"},
    {46, "Delete"},
    {47, "Help"},
    {91, "Super_L"},
    {92, "Super_R"},
    {144, "Num_Lock"},
    {145, "Scroll_Lock"},
};

} // namespace

KeySynthesis::KeySynthesis(Tcl_Interp* in) : interp(in) {}

std::string KeySynthesis::keysymOf(int vk)
{
    for (const NamedKey& k : namedKeys)
        if (k.code == vk) return k.keysym;
    // Codes 112 to 135 are the function keys: 112 - 111 gives "F1" and 135 gives "F24".
    if (vk >= 112 && vk <= 135) return "F" + std::to_string(vk - 111);
    if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
    // Letters come out in lower case, 65 as "a"; send raises them when Shift is held.
    if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    return "";
}

int KeySynthesis::modifierOf(int vk)
{
    switch (vk) {
    case 16:
        return shiftBit;
    case 17:
        return controlBit;
    case 18:
        return altBit;
    case 91:
    case 92:
        return superBit;
    default:
        return 0;
    }
}

bool KeySynthesis::isHeld(int vk) { return held.count(vk) != 0; }

std::string KeySynthesis::target() const
{
    if (!interp) return "";
    // The query overwrites the interpreter's result, so the state is saved around it. The window
    // name is copied before the restore replaces that result.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    std::string window;
    if (Tcl_EvalEx(interp, "focus", -1, TCL_EVAL_GLOBAL) == TCL_OK) window = Tcl_GetStringResult(interp);
    Tcl_RestoreInterpState(interp, state);
    return window;
}

bool KeySynthesis::press(int vk) { return send(vk, true); }

bool KeySynthesis::release(int vk) { return send(vk, false); }

bool KeySynthesis::send(int vk, bool down)
{
    std::string keysym = keysymOf(vk);
    const std::string window = target();
    if (keysym.empty() || window.empty()) return false;
    // The state of an event is that of the modifiers before it.
    int state = 0;
    // A press leaves out its own key and a release includes it. Shift down has state 0, a
    // following 65 is sent as "A" with state 1, and Shift up still has state 1.
    for (const auto& key : held)
        if (key.first != vk || !down) state |= modifierOf(key.first);
    if (keysym.size() == 1 && keysym[0] >= 'a' && keysym[0] <= 'z' && (state & shiftBit))
        keysym[0] = static_cast<char>(keysym[0] - 'a' + 'A');
    // The words are passed as separate objects, so Tcl does not parse them again and the window
    // name needs no quoting.
    const std::vector<std::string> words = {"event", "generate", window, down ? "<KeyPress>" : "<KeyRelease>",
                                            "-keysym", keysym, "-state", std::to_string(state),
                                            "-when", "tail"};
    std::vector<Tcl_Obj*> objs;
    for (const std::string& w : words) {
        objs.push_back(Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
        // Tcl_EvalObjv needs its arguments to hold a reference while it runs; the matching
        // decrements come after it.
        Tcl_IncrRefCount(objs.back());
    }
    Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
    const int code = Tcl_EvalObjv(interp, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
    Tcl_RestoreInterpState(interp, saved);
    for (Tcl_Obj* o : objs) Tcl_DecrRefCount(o);
    if (code != TCL_OK) return false;
    // Recorded after success, so a press that could not be queued leaves no modifier held. A
    // release forgets the key entirely, however often it was pressed.
    if (down)
        ++held[vk];
    else
        held.erase(vk);
    return true;
}
