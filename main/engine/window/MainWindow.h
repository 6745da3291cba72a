#ifndef KYRX_ENGINE_MAINWINDOW_H
#define KYRX_ENGINE_MAINWINDOW_H

#include "engine/window/Window3D.h"

#include <string>
#include <vector>

class ClutEditor;
class Interactor;
class Scene3D;

/// The program's one main window, named "main". Made by main before Tk
/// starts, it is the pending window of the first OpenGL view the interface
/// creates. Its first Init reads the command line and starts Tk; its second
/// Init, when the interface creates the main view, completes the program's
/// set-up. At the first idle cycle it loads the files named on the command
/// line.
class MainWindow : public Window3D {
public:
    MainWindow();
    ~MainWindow() override;

    int Init(int argc, char** argv) override;
    int initTkCallBack(Tcl_Interp* interp) override;
    /// First-idle loading, then the 3-D window's handling.
    int HandleInput(unsigned code, InputInfo* info) override;

    /// Moves the scene's place on the global input mediator to the new
    /// scene, which then sees the idle events.
    void setScene3D(Scene3D* scene) override;
    /// Replaces the colour-table editor and gives it the window's scene.
    void setClutEditor(ClutEditor* editor);
    ClutEditor* getClutEditor() const { return clutEditor; }
    ClutEditor* getColorKey() const { return colorKey; }
    /// A colour-table window is going away.
    void forgetEditor(ClutEditor* editor);

    /// Reads the switches -nav, -hb and -wall (which choose the start-up
    /// script and interface type) and takes every other argument, from the
    /// second on, as a file to load at the first idle.
    void parseCommandLine(int argc, char** argv);
    /// What the program answers before it opens a window when an argument
    /// begins with "-" and is none of its switches (-h and --help among
    /// them): a usage line, which names the word unless it asked for help;
    /// empty when every argument is a switch or a file.
    static std::string commandLineRefusal(int argc, char** argv);
    /// The files still to load, in command-line order.
    const std::vector<std::string>& getFilesToLoad() const { return filesToLoad; }

    /// Announces every object type to the interface ("createObjectMenu").
    static void createObjectMenus();
    /// The tool palette as the main window knows it, installed by the
    /// tools' layer: the palette goes on the global input mediator after
    /// the picks, and the window's interface announces it and its tools.
    struct Tools {
        /// The one palette, made on the first call.
        Interactor* (*palette)() = nullptr;
        /// The palette if it is made and still there, else null.
        Interactor* (*existing)() = nullptr;
        /// Announces the palette to the window and fills it with the
        /// standard tools (once for the process).
        void (*announce)(MainWindow* window) = nullptr;
    };
    static void installTools(const Tools& tools);
    /// Whether the tools are installed.
    static bool toolsInstalled();

    /// 0 default (also -wall), 1 navigation (-nav), 2 hb (-hb).
    static int getInterfaceType() { return interfaceType; }
    static int& interfaceType;

    /// The start-up scripts: default, -nav, -wall and -hb.
    static const char* const KyronaScript;
    static const char* const SornetScript;
    static const char* const BrevanScript;
    static const char* const QuilmarScript;

private:
    void loadCommandLineFiles();

    ClutEditor* clutEditor;
    ClutEditor* colorKey;
    // What this window put into the event chains, taken out when it goes.
    bool pushedWindows = false;
    bool pushedPicker = false;
    bool pushedPalette = false;
    bool madeDetector = false;
    std::vector<std::string> filesToLoad;
};

/// The program version, readable from Tcl as "KyronaVersion".
extern const char* KyronaVersion;

#endif
