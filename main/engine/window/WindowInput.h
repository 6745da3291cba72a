#ifndef KYRX_ENGINE_WINDOWINPUT_H
#define KYRX_ENGINE_WINDOWINPUT_H

class InputMediator;
class Interactor;
class ToglWindow;
class ViewManager;
class Window3D;
class WindowCursor;

/// The interactors of the input layer as the windows use them: the main
/// window puts the window mediator, the picker, the double-click detector
/// and the one-eyed pointer on the global chains, and each 3-D window puts
/// its zoom, its view nudger and (in the hb interface) its view drag on its
/// own chain. The input layer installs the makers (installInput()). Without
/// them the windows have none of these: every maker answers null, and the
/// rest does nothing (the head tracker reads nothing, picking cannot be
/// switched).
class WindowInput {
public:
    struct Makers {
        /// The mediator "Window", whose chain holds the windows; made on
        /// the first call.
        InputMediator* (*windowMediator)() = nullptr;
        /// Puts the window on the window mediator's chain unless it is
        /// there, and takes it off; nothing before the mediator is made.
        void (*addWindow)(ToglWindow* window) = nullptr;
        void (*removeWindow)(ToglWindow* window) = nullptr;
        /// The one picker, made on the first call.
        Interactor* (*picker)() = nullptr;
        /// Lets the picker pick (true) or not, for every window.
        void (*enablePicking)(bool on) = nullptr;
        /// Unless there is one, makes the program's double-click detector
        /// and puts it on the global mediator's priority chain; true when
        /// it made one.
        bool (*startClickDetector)() = nullptr;
        /// Takes the detector off the priority chain and deletes it.
        void (*endClickDetector)() = nullptr;
        /// A new one-eyed pointer, following the stereo setting.
        WindowCursor* (*makeCursor)(int* stereoFlag) = nullptr;
        /// Adds the zoom's settings to the interface (once, for the first
        /// window).
        void (*registerWithTcl)(Window3D* window) = nullptr;
        /// A new zoom of the view, and its scale setter (for a zoom made
        /// by makeZoom).
        Interactor* (*makeZoom)(ViewManager* view) = nullptr;
        void (*setZoomScale)(Interactor* zoom, float scale) = nullptr;
        /// A new nudger of the view.
        Interactor* (*makeNudger)(ViewManager* view) = nullptr;
        /// A new drag of the view (hb interface).
        Interactor* (*makeViewDrag)() = nullptr;
        /// The head tracker's latest reading, when it runs: the position
        /// (x, y, z) and the orientation (a quaternion); false without one.
        bool (*headPosition)(double* position, double* orientation) = nullptr;
    };
    static void install(const Makers& makers);
    /// Whether the makers are installed.
    static bool installed();

    static InputMediator* windowMediator();
    static void addWindow(ToglWindow* window);
    static void removeWindow(ToglWindow* window);
    static Interactor* picker();
    static void enablePicking(bool on);
    static bool startClickDetector();
    static void endClickDetector();
    static WindowCursor* makeCursor(int* stereoFlag);
    static void registerWithTcl(Window3D* window);
    static Interactor* makeZoom(ViewManager* view);
    static void setZoomScale(Interactor* zoom, float scale);
    static Interactor* makeNudger(ViewManager* view);
    static Interactor* makeViewDrag();
    static bool headPosition(double* position, double* orientation);
};

#endif
