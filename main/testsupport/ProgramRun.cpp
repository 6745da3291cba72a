#include "testsupport/ProgramRun.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/Socket.h"
#include "kyrx/io/TCPSocket.h"

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

void makeDirs(const std::string& dir)
{
    std::string partial;
    std::stringstream parts(dir);
    std::string piece;
    while (std::getline(parts, piece, '/')) {
        partial += piece + "/";
        ::mkdir(partial.c_str(), 0700);
    }
}

std::string slurp(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A display server of our own (Xvfb) for the length of one run; it picks a
// free display number itself and writes it to us.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const pid_t parent = ::getpid();
        server = ::fork();
        if (server == 0) {
            // A test killed from outside (by its time-out) takes its
            // server with it, and with the server the program.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::close(fds[0]);
            int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        // Xvfb writes the number once it accepts connections; it closes
        // the pipe unwritten when it fails to start.
        while (server > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            name = ":" + number;
    }
    ~PrivateDisplay()
    {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    pid_t server = -1;
    std::string name;
};

} // namespace

ProgramRun::ProgramRun()
{
    char pattern[] = "/tmp/kyronax-run-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    root = pattern;
    home = root + "/home";
    kyronax = root + "/kyronax";
    work = root + "/work";
    makeDirs(home);
    makeDirs(kyronax);
    makeDirs(work);
}

ProgramRun::~ProgramRun()
{
    if (!std::getenv("KYRX_KEEP_RUNS"))
        std::system(("rm -rf '" + root + "'").c_str());
}

void ProgramRun::write(const std::string& relative, const std::string& text) const
{
    std::string file = path(relative);
    makeDirs(file.substr(0, file.rfind('/')));
    std::ofstream(file, std::ios::binary) << text;
}

std::string ProgramRun::read(const std::string& relative) const { return slurp(path(relative)); }

std::string ProgramRun::program() { return std::string(KYRX_BINARY_DIR) + "/bin/kyronax"; }

bool ProgramRun::available()
{
    return missing().empty();
}

std::string ProgramRun::missing()
{
    std::string what;
    if (!std::getenv("DISPLAY"))
        what = "needs a display (DISPLAY is not set; run the tests through test.sh or xvfb-run)";
    if (::access(program().c_str(), X_OK) != 0)
        what += std::string(what.empty() ? "needs" : " and") + " the built program " + program();
    return what;
}

void ProgramRun::keepConsoleOff() const
{
    // At the end of the last configuration file the program reads, so that
    // what the run's own files show while they are read stays as it is; a
    // KYRONAX folder file of its own when the run wrote none.
    static const std::string off = "\nset ioPort 0\n";
    for (const char* file : {"work/KyronaX.conf", "home/.KyronaX/KyronaX.conf", "kyronax/KyronaX.conf"}) {
        if (::access(path(file).c_str(), F_OK) != 0)
            continue;
        const std::string text = read(file);
        if (text.size() < off.size() || text.compare(text.size() - off.size(), off.size(), off) != 0)
            std::ofstream(path(file), std::ios::binary | std::ios::app) << off;
        return;
    }
    write("kyronax/KyronaX.conf", off);
}

int ProgramRun::run(const std::vector<std::string>& args, double timeoutSeconds)
{
    // The shared test display now and then refuses a connection while many
    // tests open theirs at once; such a run never started, so try again.
    if (!console)
        keepConsoleOff();
    int status = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        status = runOnce(args, timeoutSeconds);
        if (!(status == 1 && err.find("failed to open display") != std::string::npos))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return status;
}

int ProgramRun::runOnce(const std::vector<std::string>& args, double timeoutSeconds)
{
    const std::string outFile = root + "/stdout.txt";
    const std::string errFile = root + "/stderr.txt";
    std::vector<std::string> words = {binary.empty() ? program() : binary};
    words.insert(words.end(), args.begin(), args.end());
    std::unique_ptr<PrivateDisplay> display;
    if (ownDisplay) {
        display.reset(new PrivateDisplay);
        if (display->name.empty()) {
            out.clear();
            err = "cannot start a display server of the run's own (Xvfb)";
            return -1;
        }
    }
    // Another user gets the run's folders, though not what else lies in its
    // root (a program copied there stays as it was made).
    uid_t uid = 0;
    gid_t gid = 0;
    if (!user.empty()) {
        const struct passwd* who = ::getpwnam(user.c_str());
        if (!who) {
            out.clear();
            err = "no such user: " + user;
            return -1;
        }
        uid = who->pw_uid;
        gid = who->pw_gid;
        namespace fs = boost::filesystem;
        bool given = ::chown(root.c_str(), uid, gid) == 0;
        for (const std::string& folder : {home, kyronax, work}) {
            given = given && ::chown(folder.c_str(), uid, gid) == 0;
            for (fs::recursive_directory_iterator i(folder), end; i != end; ++i)
                given = given && ::lchown(i->path().c_str(), uid, gid) == 0;
        }
        if (!given) {
            out.clear();
            err = "cannot give the run's folders to " + user;
            return -1;
        }
    }
    // The script's own guard gives up a little before the run is killed, so
    // that a run cut short still says so.
    const std::string guardMs = std::to_string(std::max(1000L, std::lround(timeoutSeconds * 1000) - 2000));
    pid_t child = ::fork();
    if (child == 0) {
        // A group of its own, so that a run that has to be killed takes
        // the programs it started with it.
        ::setpgid(0, 0);
        if (::chdir(work.c_str()) != 0)
            ::_exit(126);
        if (display)
            ::setenv("DISPLAY", display->name.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("KYRONAX", kyronax.c_str(), 1);
        ::setenv("KYRX_RUN_GUARD_MS", guardMs.c_str(), 1);
        for (const auto& e : env)
            ::setenv(e.first.c_str(), e.second.c_str(), 1);
        if (openFiles != 0) {
            const rlimit files{openFiles, openFiles};
            if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
                ::_exit(125);
        }
        int in = ::open("/dev/null", O_RDONLY);
        int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        if (fileSizeBytes != 0) {
            // Ignored, the signal of a write past the limit stays ignored
            // in the program, whose write then fails.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{fileSizeBytes, fileSizeBytes};
            if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                ::_exit(125);
        }
        if (!user.empty() && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            static const char refused[] = "cannot run as another user\n";
            (void)!::write(2, refused, sizeof refused - 1);
            ::_exit(126);
        }
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(child, child);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool killed = false;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-child, SIGKILL);
            ::waitpid(child, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    out = slurp(outFile);
    err = slurp(errFile);
    if (killed || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string whenReadyScript(int delayMs)
{
    return "proc whenReady {script} {\n"
           "    if {[info exists ::toglPath(main)] && [winfo exists $::toglPath(main)]} {\n"
           "        after " +
        std::to_string(delayMs) + " $script\n"
                                  "    } else {\n"
                                  "        after 50 [list whenReady $script]\n"
                                  "    }\n"
                                  "}\n"
                                  "after [expr {[info exists ::env(KYRX_RUN_GUARD_MS)] ? $::env(KYRX_RUN_GUARD_MS) : 50000}] "
                                  "{puts \"run did not finish\"; exit 3}\n"
                                  // Key events reach only the window with the focus, and a busy
                                  // display may take a while to hand it over.
                                  "proc takeFocus {w} {\n"
                                  "    for {set i 0} {$i < 200} {incr i} {\n"
                                  "        focus -force $w\n"
                                  "        update\n"
                                  "        if {[focus -displayof $w] eq $w} return\n"
                                  "        after 25\n"
                                  "    }\n"
                                  "}\n";
}

std::string peakMemoryScript()
{
    return "proc memoryKilobytes {field} {\n"
           "    set f [open /proc/self/status]\n"
           "    set status [read $f]\n"
           "    close $f\n"
           "    regexp \"$field:\\\\s+(\\\\d+)\" $status -> kilobytes\n"
           "    return $kilobytes\n"
           "}\n"
           "proc peakKilobytes {} { memoryKilobytes VmHWM }\n"
           "proc residentKilobytes {} { memoryKilobytes VmRSS }\n"
           "proc markPeak {} {\n"
           "    set f [open /proc/self/clear_refs w]\n"
           "    puts -nonewline $f 5\n"
           "    close $f\n"
           "    set ::peakMark [peakKilobytes]\n"
           "}\n"
           "proc peakGrowth {} { expr {[peakKilobytes] - $::peakMark} }\n";
}

std::string viewDrivingScript()
{
    return "proc idles {w n} {\n"
           "    proc ::kyIdle {} {}\n"
           "    for {set i 0} {$i < $n} {incr i} { $w idleCallBack }\n"
           "}\n"
           "proc shot {w name} {\n"
           "    raise [winfo toplevel $w]\n"
           "    update\n"
           "    exec import -window [winfo id $w] [file join [pwd] $name]\n"
           "}\n"
           "proc pixel {name x y} {\n"
           "    return [lindex [exec convert [file join [pwd] $name] -crop 1x1+$x+$y txt:-] end-1]\n"
           "}\n";
}

void copyExampleHarbour(ProgramRun& run)
{
    namespace fs = boost::filesystem;
    const fs::path examples = fs::path(ProgramRun::program()).parent_path().parent_path() / "examples";
    for (const char* name : {"harbour.tarn", "default.clut"})
        fs::copy_file(examples / name, fs::path(run.work) / name, fs::copy_option::overwrite_if_exists);
}

std::map<std::string, std::string> namedLines(const std::string& out, char separator)
{
    std::map<std::string, std::string> found;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find(separator);
        if (at != std::string::npos)
            found[line.substr(0, at)] = line.substr(at + 1);
    }
    return found;
}

std::string unmetNamedLines(const std::string& out,
                            const std::vector<std::pair<std::string, std::string>>& expected)
{
    const std::map<std::string, std::string> said = namedLines(out, '=');
    std::string unmet;
    for (const auto& line : expected) {
        const auto found = said.find(line.first);
        if (found == said.end())
            unmet += line.first + ": missing\n";
        else if (found->second != line.second)
            unmet += line.first + ": \"" + found->second + "\", expected \"" + line.second + "\"\n";
    }
    return unmet;
}

namespace {

// Ports handed to a test stay its own until its process ends. A port that
// was merely free a moment ago can be taken by a test running alongside
// before the program binds it, and since the program's sockets share their
// ports (SO_REUSEADDR), both would then bind it and one would receive the
// other's datagrams. So every test process reserves its ports: a lock on a
// file named after the port, held for the rest of the process, in a folder
// that every test process shares. The ports are taken below the system's
// range of ports for bind(0), which the program's own feeds and every other
// program on the machine draw from, and each is checked free for TCP and
// UDP among the sockets the kernel lists.
class PortReservations {
public:
    static PortReservations& instance()
    {
        static PortReservations reservations;
        return reservations;
    }

    int take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        const int span = high - low;
        for (int i = 0; i < span; ++i) {
            const int port = low + (next + i) % span;
            if (reserve(port)) {
                next = (next + i + 1) % span;
                return port;
            }
        }
        throw std::runtime_error("no free loopback port to reserve between " + std::to_string(low) + " and " +
                                 std::to_string(high));
    }

private:
    PortReservations()
    {
        folder = (boost::filesystem::temp_directory_path() / "kyronax-test-ports").string();
        boost::system::error_code ignored;
        boost::filesystem::create_directories(folder, ignored);
        int ephemeral = 32768;
        std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
        if (!(range >> ephemeral) || ephemeral <= 2048)
            ephemeral = 32768;
        high = std::min(ephemeral, 65536);
        low = std::max(1024, high - 12000);
        next = static_cast<int>((static_cast<unsigned>(::getpid()) * 2654435761u) % (high - low));
    }

    bool reserve(int port)
    {
        const std::string file = folder + "/" + std::to_string(port);
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !freeForBoth(port)) {
            ::close(fd);
            return false;
        }
        held.push_back(fd); // never closed: the lock ends with the process
        return true;
    }

    /// Whether no socket of the machine, TCP or UDP, IPv4 or IPv6, has the
    /// port as its local port (as the kernel lists its sockets).
    static bool freeForBoth(int port)
    {
        for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6", "/proc/net/udp", "/proc/net/udp6"}) {
            std::ifstream in(table);
            std::string line;
            std::getline(in, line); // the heading
            while (std::getline(in, line)) {
                std::istringstream fields(line);
                std::string slot, local;
                fields >> slot >> local;
                const std::size_t colon = local.rfind(':');
                if (colon != std::string::npos && std::strtol(local.c_str() + colon + 1, nullptr, 16) == port)
                    return false;
            }
        }
        return true;
    }

    std::mutex mutex;
    std::string folder;
    int low = 20768;
    int high = 32768;
    int next = 0;
    std::vector<int> held;
};

} // namespace

int freeLoopbackPort()
{
    return PortReservations::instance().take();
}

std::string receiveBytes(kyrx::Socket& socket, std::size_t count)
{
    std::string text;
    while (text.size() < count) {
        std::string part(count - text.size(), '\0');
        try {
            socket.Recv(part);
        } catch (const kyrx::Socket::Exception&) {
            break;
        }
        text += part;
    }
    return text;
}

std::unique_ptr<kyrx::TCPSocket> consoleWhenReady(const ProgramRun& run, int port, int receiveSeconds,
                                                  std::string& greeting)
{
    for (int i = 0; i < 600 && !boost::filesystem::exists(run.path("work/ready")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::unique_ptr<kyrx::TCPSocket> socket(new kyrx::TCPSocket());
    socket->SetOption(kyrx::Socket::ReceiveTimeout, receiveSeconds);
    socket->Connect(kyrx::IPSocket::Address("LOOPBACK", port));
    greeting = receiveBytes(*socket, 31);
    return socket;
}

std::string consoleAnswer(kyrx::Socket& socket)
{
    std::string text;
    for (int lines = 0; lines < 2;) {
        const std::string c = receiveBytes(socket, 1);
        if (c.empty()) break;
        text += c;
        if (c == "\n") ++lines;
    }
    return text;
}

std::vector<int> freeLoopbackUdpPorts(int n)
{
    std::vector<int> ports;
    for (int i = 0; i < n; ++i)
        ports.push_back(PortReservations::instance().take());
    return ports;
}

std::string errorWindowScript()
{
    return "proc shownError {} {\n"
           "    if {![winfo exists .bgerror]} { return \"\" }\n"
           "    set text [string trim [.bgerror.text get 1.0 end]]\n"
           "    .bgerror.text delete 1.0 end\n"
           "    return $text\n"
           "}\n";
}

std::string windowManagerScript()
{
    return "proc closeByWindowManager {toplevel} {\n"
           "    exec python3 {" KYRX_TESTSUPPORT_DIR "/close_window.py} [wm frame $toplevel]\n"
           "}\n";
}

std::string textureIdScript()
{
    return "proc textureId {label} {\n"
           "    set menu .menubar.textures\n"
           "    for {set i 0} {$i <= [$menu index end]} {incr i} {\n"
           "        if {![catch {$menu entrycget $i -label} text] && [lindex $text end] eq $label} {\n"
           "            return [lindex $text 0]\n"
           "        }\n"
           "    }\n"
           "}\n";
}

std::string objectInfoScript()
{
    return "proc objectInfo {name} {\n"
           "    set t .pane.side.info.text\n"
           "    $t configure -state normal\n"
           "    $t delete 1.0 end\n"
           "    ky tellObject $name info\n"
           "    set text [$t get 1.0 end]\n"
           "    $t configure -state disabled\n"
           "    return $text\n"
           "}\n";
}

std::string clickScript()
{
    return "set ::clickTime 100000\n"
           "proc click {x y} {\n"
           "    set w $::toglPath(main)\n"
           "    set info .pane.side.info.text\n"
           "    $info configure -state normal\n"
           "    $info delete 1.0 end\n"
           "    $info configure -state disabled\n"
           "    event generate $w <Motion> -x $x -y $y\n"
           "    event generate $w <ButtonPress-1> -x $x -y $y -time [incr ::clickTime 1000]\n"
           "    event generate $w <ButtonRelease-1> -x $x -y $y -state 256 -time [incr ::clickTime 10]\n"
           "    update\n"
           "    after 300\n"
           "    update\n"
           "    return [lindex [split [$info get 1.0 end] \\n] 1]\n"
           "}\n";
}

std::string drivenProgramScript(int delayMs)
{
    return "set ioPort 0\n" + whenReadyScript(delayMs) + viewDrivingScript();
}

void writeGrid(ProgramRun& run)
{
    run.write("work/g.tarn", "BEGIN TARN 1.1\nCOLS_ROWS 3 3\nCELLSIZE 10\nSHAPE FULLGRID\n"
                             "LOCAL_ORIGIN 500 600 -5\n1 2 3\n4 5 6\n7 8 9\n");
}

std::string flatGridText(int cols, int rows, int cell, const std::string& origin, const std::string& value)
{
    std::string text = "BEGIN TARN 1.1\nCOLS_ROWS " + std::to_string(cols) + " " + std::to_string(rows) +
        "\nCELLSIZE " + std::to_string(cell) + "\nSHAPE FULLGRID\nLOCAL_ORIGIN " + origin + "\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) text += value + (c + 1 == cols ? "\n" : " ");
    return text;
}

void writeFlatGrid(ProgramRun& run)
{
    std::string text = "BEGIN TARN 1.1\nCOLS_ROWS 11 11\nCELLSIZE 10\nSHAPE FULLGRID\nLOCAL_ORIGIN 500 600 -5\n";
    for (int i = 0; i < 121; ++i)
        text += "5\n";
    run.write("work/g.tarn", text);
}
