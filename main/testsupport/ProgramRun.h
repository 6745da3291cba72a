#ifndef KYRX_ENGINE_TESTS_PROGRAMRUN_H
#define KYRX_ENGINE_TESTS_PROGRAMRUN_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// One run of the real program in a fresh temporary folder that holds a
/// home folder, a KYRONAX folder and a working folder of its own, so that
/// runs side by side never share files or configuration.
class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();

    /// Writes a file below the run's folder (folders are made as needed).
    void write(const std::string& relative, const std::string& text) const;
    std::string read(const std::string& relative) const;
    std::string path(const std::string& relative) const { return root + "/" + relative; }

    /// Starts the program with the arguments, in the working folder, with
    /// HOME and KYRONAX set to the run's folders and stdin empty; waits at
    /// most timeoutSeconds, then kills it. Answers the exit status, or -1
    /// when it had to be killed or died of a signal.
    int run(const std::vector<std::string>& args, double timeoutSeconds = 60);

    std::string out;
    std::string err;
    std::map<std::string, std::string> env;
    /// Runs the program on a display server of its own (an Xvfb started
    /// for the run and stopped after it). On the shared test display the
    /// runs alongside move the pointer, take the keyboard focus and cover
    /// the program's windows. false: the shared display (DISPLAY), for runs
    /// that must meet another program there.
    bool ownDisplay = true;
    /// Leaves the command console to the run's own settings. Without it the
    /// run keeps the console off, since programs running side by side would
    /// all try to open it on the same default port.
    bool console = false;
    /// The program to run; empty: the built one (program()).
    std::string binary;
    /// The user the program runs as (the run's folders become theirs);
    /// empty: the tests' own. Only a test run by root can ask for another.
    std::string user;
    /// The run's limit of open files (soft and hard); 0 keeps the one this
    /// process has. A limit that cannot be set ends the run with status 125.
    unsigned long openFiles = 0;
    /// The largest file the run may write, in bytes (a limit of the file
    /// size): a write past it fails as on a full disc ("File too large")
    /// rather than ending the program. 0 sets none.
    unsigned long fileSizeBytes = 0;

    std::string root;
    std::string home;
    std::string kyronax;
    std::string work;

    /// Whether the program can run here (a display and the built program).
    static bool available();
    /// What keeps the program from running here ("" when nothing does).
    static std::string missing();
    static std::string program();

private:
    int runOnce(const std::vector<std::string>& args, double timeoutSeconds);
    void keepConsoleOff() const;
};

/// Fails the test, naming what is missing, where the program cannot run
/// here: a test of the program never passes or skips unseen.
#define REQUIRE_PROGRAM()         \
    if (!ProgramRun::available()) \
    GTEST_FAIL() << ProgramRun::missing()

/// Tcl for a configuration file: the procedure whenReady, which runs its
/// script delayMs after the interface has made the main view, and a guard
/// that ends a run which does not finish 2 s before the time run() gives it
/// (within 50 s when the program was started some other way); and
/// takeFocus, which waits until a window holds the keyboard focus.
std::string whenReadyScript(int delayMs);

/// Tcl for bounds on the program's memory: residentKilobytes answers its
/// resident memory now (VmRSS), peakKilobytes the peak of it so far
/// (VmHWM), markPeak brings that peak down to what is resident now, and
/// peakGrowth answers how many kilobytes the peak has risen above that
/// since.
std::string peakMemoryScript();

/// Tcl for driving the main view by hand: idles (runs n idle cycles of a
/// window, the idle loop stopped so that only these run), shot (writes a
/// screenshot of a window into the working folder) and pixel (the colour of
/// one pixel of such a shot, as #RRGGBB). Once the loop is stopped, ky exit
/// ends the program only in the next cycle run by hand: a script ends with
/// "ky exit" and "$w idleCallBack", or the run waits for its guard.
std::string viewDrivingScript();

/// The start of a driven test's configuration file: the console off, then
/// whenReadyScript(delayMs) and viewDrivingScript().
std::string drivenProgramScript(int delayMs);

/// Tcl for closing a toplevel window as the window manager does when its
/// close button is pressed: closeByWindowManager sends the window the
/// client message WM_DELETE_WINDOW (through close_window.py beside this
/// file), which the program receives with its next events.
std::string windowManagerScript();

/// Tcl for reading the interface's error window: shownError answers the
/// text it holds, trimmed ("" when there is no such window), and empties it
/// for what comes next.
std::string errorWindowScript();

/// Tcl for the id of a texture: textureId answers the id of the texture of
/// a label, from its entry of the Textures menu ("" when it has none).
std::string textureIdScript();

/// Tcl for reading an object's information: objectInfo answers the text that
/// "ky tellObject <name> info" writes into the interface's information panel.
std::string objectInfoScript();
/// Tcl for clicking the main view: click x y presses and releases button
/// 1 there (a second after the click before, so that none makes a double
/// click) and answers the Name line of the information panel after it
/// (empty when the click described nothing).
std::string clickScript();

/// Writes work/g.tarn, a full terrain grid of 10 m cells from (500, 600)
/// whose local origin lies at -5: 3 x 3 with the values 1 to 9 row by row,
/// or 11 x 11, flat at height 0 over x 500..600, y 600..700.
void writeGrid(ProgramRun& run);
void writeFlatGrid(ProgramRun& run);
/// The text of a full terrain grid of cols x rows cells of `cell` units,
/// its local origin "x y z", every cell `value`, a row to a line.
std::string flatGridText(int cols, int rows, int cell, const std::string& origin, const std::string& value);

/// Copies the example harbour that the build writes (its terrain and its
/// default colour table) into the run's working folder.
void copyExampleHarbour(ProgramRun& run);

/// The lines "name<separator>value" of a run's output, by name.
std::map<std::string, std::string> namedLines(const std::string& out, char separator);
/// Where the lines "name=value" of a run's output differ from those
/// expected: a line per name that is missing or has another value; empty
/// when each expected line is there as given.
std::string unmetNamedLines(const std::string& out,
                            const std::vector<std::pair<std::string, std::string>>& expected);

/// A loopback port, free for TCP and UDP, that stays the test's own while
/// its process lasts: no other test process is handed it.
int freeLoopbackPort();
/// Distinct such ports.
std::vector<int> freeLoopbackUdpPorts(int n);

namespace kyrx {
class Socket;
class TCPSocket;
}
/// Reads from a blocking socket until count bytes arrived; less when the
/// peer closed or the socket's receive time-out passed.
std::string receiveBytes(kyrx::Socket& socket, std::size_t count);
/// A client of the run's console on the port, once the program has made
/// the file `ready` in its working folder (waited for up to 30 s): a
/// blocking socket whose receives wait at most receiveSeconds, its
/// greeting read into greeting. Throws when it cannot connect.
std::unique_ptr<kyrx::TCPSocket> consoleWhenReady(const ProgramRun& run, int port, int receiveSeconds,
                                                  std::string& greeting);
/// One answer of the console: its code line and its result line (a result
/// of one line); what came when the receive time passed first.
std::string consoleAnswer(kyrx::Socket& socket);

#endif
