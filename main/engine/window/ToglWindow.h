#ifndef KYRX_ENGINE_TOGLWINDOW_H
#define KYRX_ENGINE_TOGLWINDOW_H

#include "engine/event/Interactor.h"

#include <string>

template <class Owner>
class CommandTable;
struct Tcl_Interp;
struct Togl;
class DottedAddress;
class InputMediator;
class WindowCursor;

/// The base of every OpenGL window of the program, bound to one Togl widget
/// that the interface scripts create. The window is an interactor that owns
/// its own chain of interactors (its mediator, whose address is the window's
/// address in chain listings).
///
/// The class also runs what happens once per process around Tk: the first
/// Init of the first window starts Tk's main routine, whose application
/// initialisation (InitTkCallBack) sets up Tcl, Tk, Togl, the `ky` command,
/// the window widget subcommands, the linked settings variables and the
/// start-up script. The newest constructed window is the pending window:
/// the next Togl widget created is bound to it, and its Init(0, nullptr)
/// then runs a second time.
///
/// Widget subcommands arrive as SubCommand(argc, argv) with argv[0] the
/// widget's path and argv[1] the subcommand word.
class ToglWindow : public Interactor {
public:
    /// The widget subcommands of every window, registered by name.
    /// (CommandTables lists them.)
    static const CommandTable<ToglWindow>& widgetWords();
    /// The words after recorder.
    static const CommandTable<ToglWindow>& recorderWords();

    explicit ToglWindow(std::string name);
    ~ToglWindow() override;

    /// Passes on custom events and everything that is not a key press;
    /// consumes key presses, and the key s flips the stereo flag.
    int HandleInput(unsigned code, InputInfo* info) override;

    /// First call in the process: starts Tk and does not return. Later
    /// calls take the interpreter of the window's widget. Subclasses call
    /// it first from their own Init.
    virtual int Init(int argc, char** argv);
    virtual void startPickingRound(unsigned char mode);
    /// The widget is gone: deletes the window.
    virtual void Zap();
    /// Non-zero w and h set the size, otherwise it is read from the widget;
    /// x and y become the viewport origin; sets the OpenGL viewport.
    virtual void Reshape(int x, int y, int w, int h);
    /// Draws the window; nothing here.
    virtual void Display();
    /// The widget subcommands this class answers (argv[0] is the path).
    virtual int SubCommand(int argc, const char** argv);
    /// Called once by application initialisation, after the start-up script,
    /// on the pending window.
    virtual int initTkCallBack(Tcl_Interp* interp);

    /// The window's own interactor chain.
    InputMediator* getMediator() const { return mediator; }
    InputMediator* ownChain() const override { return mediator; }
    /// The bound widget, or null.
    Togl* GetTogl() const { return togl; }
    /// The bound widget's path, or the empty text.
    std::string getWidgetPath() const;
    /// Makes the window's context current (false for a missing window, in
    /// another thread than the base one, or without a valid context).
    virtual bool establishValidContext();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getMinDimension() const { return width < height ? width : height; }
    int getViewportX() const { return viewportX; }
    int getViewportY() const { return viewportY; }

    // Input translation; each answers TCL_OK whatever the handlers did.
    int Keyboard(int argc, const char** argv);
    int Mouse(int argc, const char** argv);
    int Motion(int argc, const char** argv);
    /// Passes the event to the global input mediator.
    int InputCallback(unsigned code, InputInfo* info);
    /// The idle cycle: beginIdle, pose flush, idle event, endIdle.
    int Idle(int argc, const char** argv);

    /// Stores and sets the clear colour (0..1) on the current context.
    void BackgroundColor(double r, double g, double b);

    // Tcl helpers in the interpreter of this window's widget.
    int Tcl_LinkVar(const char* name, void* address, int type, bool publish = true);
    int Tcl_UnlinkVar(const char* name);
    int Tcl_UpdateLinkedVar(const char* name);
    /// Warps the pointer into the widget.
    int MoveMouse(int x, int y);

    // Bitmap and stroke text (GLUT font handles). Bitmap texts are given as
    // Tcl keeps text (UTF-8, or Latin-1 bytes) and drawn in the fonts'
    // Latin-1 glyphs, "?" for a character beyond them.
    bool printAt(double x, double y, double z, const char* text, int style, void* font,
                 int xoff = 0, int yoff = 0, bool use2D = false);
    bool printAt(double x, double y, const char* text, int style, void* font);
    bool printOver(double x, double y, double z, const char* text, int style, void* font,
                   int xoff = 0, int yoff = 0);
    void printFtvrAt(double x, double y, double z, const char* text, int style, double angle);

    bool isFishtankVREnabled() const { return fishtankVR_flag == 1; }

    // ---- process-wide ----

    /// The `ky` command as the windows know it, installed by its layer:
    /// its package goes into each interpreter the windows start (an error
    /// stops the start), and its settings (the session recorder's) are
    /// linked once through the main window. Before the install there is
    /// neither.
    struct Commands {
        int (*initInterp)(Tcl_Interp* interp) = nullptr;
        void (*registerWithTcl)(ToglWindow* mainWindow) = nullptr;
    };
    static void installCommands(const Commands& commands);
    static const Commands& installedCommands();

    /// Application initialisation inside Tk's main routine.
    static int InitTkCallBack(Tcl_Interp* interp);
    /// Togl's callbacks (also callable directly).
    static void InitToglCallBack(Togl* togl);
    static void ZapCallBack(Togl* togl);
    static void ReshapeCallBack(Togl* togl);
    static void DisplayCallBack(Togl* togl);
    static int SubCommandCallBack(Togl* togl, int argc, const char** argv);
    /// Adds a name to the widget subcommands handed to SubCommandCallBack.
    static void registerSubCommand(const char* name);
    static bool isRegisteredSubCommand(const char* name);

    /// The window bound to a widget, or null.
    static ToglWindow* windowOf(Togl* togl);
    /// The path of a widget.
    static std::string pathOf(Togl* togl);

    static void SetTogl(Togl* togl);
    static bool contextIsValid() { return toglIsValid; }
    static bool isBaseThread();
    /// Records the calling thread as the one that owns the OpenGL contexts.
    static void recordBaseThread();

    /// Evaluates the script at global level; 0 with the result, or 1 with
    /// the error message after calling the interface's "bgerror".
    static int Tcl_Eval(const char* script, std::string& result);
    static int Tcl_Eval(const char* script);
    /// Shows a failure as the interface shows errors (its "bgerror", which
    /// also writes it to the error stream); on the error stream when the
    /// interface has no bgerror.
    static void backgroundError(const std::string& message);
    /// Shows the interpreter's result so and leaves it the result.
    static void showResultAsError();
    static int Tcl_LinkVar_Root(const char* name, void* address, int type);
    static int Tcl_UnlinkVar_Root(const char* name);
    static int Tcl_UpdateLinkedVar_Root(const char* name);
    /// The window bound to the widget registered under ident in toglPath.
    static ToglWindow* GetToglWindow(Tcl_Interp* interp, const char* ident);

    static bool beginRaster2D(double& x, double& y, double& z);
    static bool beginRaster2D(double x, double y);
    static void endRaster2D();
    /// The width in pixels of a text printed in the bitmap font.
    static int printingWidth(const char* text, void* font);

    static const char* GetDatadir() { return datadir; }
    /// The folder of the interface's files (scripts, pictures, letter
    /// drawings): the application folder, or, where it is empty (the -nav
    /// start-up's), the folder the interface scripts came from
    /// (kyScriptDir); empty when neither is known.
    static std::string interfaceFolder();
    static bool isRTVideoDisabled() { return disableRTVideo != 0; }
    static int getSlavePort() { return slavePort; }
    static int getMasterPort() { return masterPort; }
    static const char* getMasterAddress() { return masterAddress; }
    static int getIOPort() { return ioPort; }
    /// The senders a slave listens to, a list of addresses ("LOOPBACK" by default).
    static const char* getMasterSource() { return masterSource && *masterSource ? masterSource : "LOOPBACK"; }
    /// Where the command console listens: "LOOPBACK" (the default), "ANY"
    /// or a local address.
    static const char* getIOBindAddress() { return ioBindAddress && *ioBindAddress ? ioBindAddress : "LOOPBACK"; }
    static int toggleMouseTracking();
    static int getMouseTracking();

    /// The node "Window" below "Interactor", where windows are filed.
    static DottedAddress* interactorWindowNeighborhood();
    /// The node "Window" below "Posable", where window poses are filed.
    static DottedAddress* windowNeighborhood();

    /// The application's interpreter (the interface's, InterfaceInterp).
    static Tcl_Interp*& interp;
    static int& tkInitialized;
    static ToglWindow*& creatingWindow;
    static bool& toglIsValid;
    static ToglWindow*& pointerForRetrieval;
    static WindowCursor*& qpncursor;
    static std::string& setupScript;
    static float (&bgColor)[3];
    static bool& mouseTracking;
    /// Set in the hb interface, where every thread counts as the base one.
    static bool& hbInterface;

    // The linked settings variables.
    static int& fishtankVR_flag;
    static int& headtracking_flag;
    static int& stereo_flag;
    static int& ssstereo_flag;
    static int& dominantEye;
    static int& oneEyedFlag;
    static char*& datadir;
    static char*& appdir;
    static int& masterPort;
    static char*& masterAddress;
    static int& slavePort;
    static int& ioPort;
    static char*& ioBindAddress;
    static char*& masterSource;
    static int& screenWidth_pix;
    static int& screenHeight_pix;
    static double& screenLeft;
    static double& screenRight;
    static double& screenTop;
    static double& screenBottom;
    static double& eyeX;
    static double& eyeY;
    static double& eyeZ;
    static int& mainRight;
    static int& disableRTVideo;

protected:
    /// Binds the widget: context current, widget stored, window recorded as
    /// its client data, then the second Init.
    void InitTogl(Togl* widget);
    /// The interpreter of the widget, or the application's.
    Tcl_Interp* widgetInterp() const;
    /// Sets the result of the window's interpreter (or the application's).
    void setResult(const std::string& text) const;

    InputMediator* mediator;
    int width;
    int height;
    int viewportX;
    int viewportY;
    Togl* togl;

private:
    int BgColor(int argc, const char** argv);
    int Recorder(int argc, const char** argv);
};

/// The main window; null until it exists.
extern ToglWindow*& mainWindow;

#endif
