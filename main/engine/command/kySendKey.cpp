// The ky subcommand sendkey: named keys typed into the program's window
// that has the keyboard focus.
#include "engine/command/kyCommandInterface.h"
#include "engine/input/KeySynthesis.h"

#include <tcl.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int releaseMarker = -1, holdMarker = -2;

// Key names and their Windows virtual-key codes, the names scripts use.
const std::map<std::string, int>& keyValues()
{
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> t = {
            {"Release:", releaseMarker},
            {":Hold", holdMarker},
            {"Alt", 18},
            {"Ctrl", 17},
            {"Shift", 16},
            {"Windows", 91},
            {"WindowsRight", 92},
            {"Backspace", 8},
            {"Escape", 27},
            {"Tab", 9},
            {"PageUp", 33},
            {"PageDown", 34},
            {"End", 35},
            {"Space", 32},
            {"Select", 41},
            {"Execute", 43},
            {"Home", 36},
            {"Left", 37},
            {"Right", 39},
            {"Up", 38},
            {"Down", 40},
            {"Ins", 45},
            {"Del", 46},
            {"PrintScreen", 44},
            {"Pause", 19},
            {"ScrollLock", 145},
            {"NumLock", 144},
            {"CapsLock", 20},
            {"Print", 42},
            {"Help", 47},
        };
        for (int i = 1; i <= 24; ++i) t["F" + std::to_string(i)] = 111 + i;
        for (char c = '0'; c <= '9'; ++c) t[std::string(1, c)] = c;
        for (char c = 'a'; c <= 'z'; ++c) t[std::string(1, c)] = c - 'a' + 'A';
        return t;
    }();
    return table;
}

} // namespace

int kyCommandInterface::SendKey(int argc, const char** argv)
{
    std::vector<int> codes;
    for (int i = 2; i < argc; ++i) {
        auto found = keyValues().find(argv[i]);
        if (found == keyValues().end()) return answer(std::string("Unknown key for sendkey: ") + argv[i] + ".\n", TCL_ERROR);
        codes.push_back(found->second);
    }
    KeySynthesis keys(interp);
    // Keys go only to a window of this program.
    bool anyKey = false;
    for (int code : codes) anyKey = anyKey || code >= 0;
    if (anyKey && keys.target().empty()) return answer("sendkey: no window of the program has the keyboard focus.", TCL_ERROR);

    size_t stop = 0;
    for (; stop < codes.size(); ++stop) {
        if (codes[stop] == holdMarker) return answer("", TCL_OK);
        if (codes[stop] == releaseMarker) break;
        keys.press(codes[stop] & 0xff);
    }
    if (stop == 0 && !codes.empty() && codes[0] == releaseMarker) {
        // A leading Release: lets go of the listed keys that an earlier
        // :Hold left down, the last first.
        for (size_t i = codes.size(); i-- > 1;)
            if (codes[i] >= 0 && KeySynthesis::isHeld(codes[i] & 0xff)) keys.release(codes[i] & 0xff);
        return answer("", TCL_OK);
    }
    for (size_t i = stop; i-- > 0;) keys.release(codes[i] & 0xff);
    return answer("", TCL_OK);
}
