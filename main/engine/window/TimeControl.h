#ifndef KYRX_ENGINE_TIMECONTROL_H
#define KYRX_ENGINE_TIMECONTROL_H

#include "engine/clock/SceneClock.h"
#include "engine/window/ToglWindow.h"

#include <string>

template <class Owner>
class CommandTable;
class TimeStrip;

/// The scene clock as the program shows it: the clock (SceneClock) in the
/// time strip window, with its Tcl variables and the command `kytime`.
/// There is one in the process; the scene has the windows make it (through
/// SceneWindows) when it registers with Tcl and keeps it in
/// Scene3D::timeControl.
class TimeControl : public ToglWindow, public SceneClock {
public:
    /// The words of its own table (CommandTables lists them).
    static const CommandTable<TimeControl>& kytimeWords();

    TimeControl();
    ~TimeControl() override;

    /// The strip window: its widget is made once the interface can make it.
    void openStrip();
    TimeStrip* getStrip() const { return strip; }
    void Reshape(int x, int y, int w, int h) override;
    void Display() override;
    int HandleInput(unsigned code, InputInfo* info) override;
    /// No custom event: the strip and the window pass them all.
    bool takesEvent(unsigned code) override;

    /// Links "currentKYtime", "KYtime" and "KYtimestr" (once per process)
    /// and creates the command `kytime`.
    int RegisterWithTcl();
    /// The `kytime` command; argv[0] is the command name.
    int kytimeCommand(Tcl_Interp* interp, int argc, const char** argv);
    /// The list of the kytime words that an unknown word is answered with.
    static std::string wordChoice();

    /// Set while another window's movie frame draws the strip into its own
    /// framebuffer (any window may record, not only the main one).
    bool composedIntoFrame = false;

protected:
    /// The strip shows the new text at its next drawing.
    void timeTextChanged() override;
    void linkedVarChanged(const char* name) override;

private:
    friend class TimeStrip;

    TimeStrip* strip;
};

#endif
