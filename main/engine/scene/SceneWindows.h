#ifndef KYRX_ENGINE_SCENEWINDOWS_H
#define KYRX_ENGINE_SCENEWINDOWS_H

#include "utilities/InstalledAnswers.h"
#include <string>

class PosableStateBase;
class Scene3D;
class SceneClock;
class TimeControl;
class Window3D;

/// What the scene asks of the windows that show it: the main window's view,
/// its background and its notes, sub-windows that follow objects, whether the
/// main window records a movie, the end of their drawing, the Tcl variables of
/// the windows' interpreter, the network settings, and the time control
/// (the scene clock and its strip). The window layer installs the answers.
/// Until then there are no windows: there is no main view to move, a notes
/// file finds no notes and a sub-window request fails (both are reported),
/// nothing records and nothing is waited for, no variable is linked, the
/// ports are 0 (nothing is opened) and no time control is made, so the
/// scene runs without a clock.
class SceneWindows : public InstalledAnswers<SceneWindows> {
public:
    /// The settings of the master/slave link and of the command console.
    struct Network {
        int masterPort = 0;
        /// Empty when none is set.
        std::string masterAddress;
        int slavePort = 0;
        std::string masterSource = "LOOPBACK";
        int ioPort = 0;
        std::string ioBindAddress = "LOOPBACK";
    };

    virtual ~SceneWindows() = default;

    /// The pose of the main window's view, or null.
    virtual PosableStateBase* mainView();
    /// The height exaggeration of the main window's view; 1 without one.
    virtual double mainViewExaggeration();
    virtual void setMainViewExaggeration(float exaggeration);
    /// Frees the main window's view from the object it follows.
    virtual void unlockMainView();
    virtual void setMainBackground(double r, double g, double b);
    /// Appends the notes file to the main window's notes; false when it has
    /// none. What went wrong reading the file goes into problem ("" when
    /// it was read).
    virtual bool loadNotes(const std::string& path, std::string& problem);
    /// A new sub-window added to the window: the pose of its view, or null
    /// with the reason in problem.
    virtual PosableStateBase* openSubwindow(Window3D* window, std::string& problem);
    /// Whether the main window is recording a movie frame.
    virtual bool mainWindowRecording();
    /// The scene the main window shows, or null.
    virtual Scene3D* mainWindowScene();
    /// Waits until the windows' drawing is done.
    virtual void finishDrawing();
    /// Links a variable of the scene into the windows' interpreter (a Tcl
    /// link type), or takes the link away.
    virtual void linkVariable(const char* name, void* address, int type);
    virtual void unlinkVariable(const char* name);
    virtual Network network();
    /// A new time control, not yet shown; null without windows.
    virtual TimeControl* makeTimeControl();
    /// The scene clock of a time control; null for null.
    virtual SceneClock* clockOf(TimeControl* control);
    /// Links the time control's variables and `kytime` and opens its strip.
    virtual void showTimeControl(TimeControl* control);
};

#endif
