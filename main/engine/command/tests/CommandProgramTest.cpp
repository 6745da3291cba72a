// Drives the real program through its TCP command console: the console
// itself, the ky command and the scene clock's kytime.
#include "testsupport/ProgramRun.h"

#include "kyrx/io/TCPSocket.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using kyrx::IPSocket;
using kyrx::Socket;
using kyrx::TCPSocket;

namespace {

// The local address (as /proc/net/tcp writes it, in hexadecimal) of the
// socket listening on the port; empty when none listens.
std::string listeningAddress(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == wanted)
            return local.substr(0, local.size() - 5);
    }
    return std::string();
}

// One run of the program in the background with the console on a free port,
// and clients that talk to it.
class Program {
public:
    explicit Program(const std::string& settings = "", unsigned long openFiles = 0)
    {
        port = freeLoopbackPort();
        run.console = true;
        run.openFiles = openFiles;
        run.write("kyronax/KyronaX.conf", "set ioPort " + std::to_string(port) + "\n" + settings + "\nafter 60000 {puts \"run did not finish\"; exit 3}\n");
        worker = std::thread([this] { status = run.run({}, 90); });
    }
    ~Program()
    {
        if (worker.joinable()) {
            finish();
        }
    }
    /// Asks the program to end and waits for it; answers its exit status.
    int finish()
    {
        if (!finished) {
            finished = true;
            try {
                std::unique_ptr<TCPSocket> client = connect(10);
                if (client)
                    send(*client, "ky exit\n");
            } catch (const std::exception&) {
            }
            worker.join();
        }
        return status;
    }

    /// A connected client whose greeting was read, or null when the console
    /// does not answer within the time.
    std::unique_ptr<TCPSocket> connect(double seconds = 40)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            try {
                std::unique_ptr<TCPSocket> client(new TCPSocket());
                client->Connect(IPSocket::Address("LOOPBACK", port));
                client->SetNonBlocking();
                greeting = readAtLeast(*client, 31, 20);
                return client;
            } catch (const Socket::Exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return nullptr;
    }
    static void send(Socket& client, const std::string& text) { client.Send(text); }
    /// Reads until at least count bytes arrived, the peer closed, or the
    /// time is up.
    static std::string readAtLeast(Socket& client, std::size_t count, double seconds)
    {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (text.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::string part(4096, '\0');
            try {
                client.Recv(part);
                text += part;
            } catch (const Socket::WouldBlockException&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } catch (const Socket::Exception&) {
                break;
            }
        }
        return text;
    }
    /// Sends a command and reads one answer: the code line and the result,
    /// which ends with a newline after which nothing more arrives. What came
    /// within the time, when no such answer does.
    static std::string ask(Socket& client, const std::string& command)
    {
        send(client, command);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string text = readAtLeast(client, 3, 20);
        for (;;) {
            std::string more = readAtLeast(client, 1, 0.3);
            if (more.empty() && ((!text.empty() && text.back() == '\n') || text.size() > 1 << 20 ||
                                 std::chrono::steady_clock::now() > deadline))
                break;
            text += more;
        }
        return text;
    }

    ProgramRun run;
    int port = 0;
    int status = -2;
    std::string greeting;

private:
    std::thread worker;
    bool finished = false;
};

TEST(CommandConsoleProgram, GreetsAnswersAndSurvivesItsClients)
{
    REQUIRE_PROGRAM();
    Program program;
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;
    EXPECT_EQ(program.greeting, "---   Welcome to KyronaX   ---\n");
    EXPECT_EQ(listeningAddress(program.port), "0100007F");

    EXPECT_EQ(Program::ask(*client, "expr 1+2\n"), "0\n3\n");
    EXPECT_EQ(Program::ask(*client, "nosuchcommand 1\n"), "1\ninvalid command name \"nosuchcommand\"\n");

    // A command in three pieces runs once, whole.
    Program::send(*client, "incr pieces; list a {b\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Program::send(*client, "c");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Program::ask(*client, "}\n"), "0\na {b\nc}\n");
    EXPECT_EQ(Program::ask(*client, "set pieces\n"), "0\n1\n");

    // A second client leaves in the middle of a command; a third leaves
    // without a word. The first is still served.
    {
        auto second = program.connect();
        ASSERT_TRUE(second);
        Program::send(*second, "incr pieces; list {unfinished");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto third = program.connect();
        ASSERT_TRUE(third);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Program::ask(*client, "set pieces\n"), "0\n1\n");
    EXPECT_EQ(Program::ask(*client, "ky ping\n"), "0\npong\n");

    EXPECT_EQ(program.finish(), 0) << program.run.err;
    EXPECT_NE(program.run.err.find("IO port: " + std::to_string(program.port) + "\n"), std::string::npos)
        << program.run.err;
    EXPECT_NE(program.run.out.find("Connection from 127.0.0.1\n"), std::string::npos) << program.run.out;
}

// A Tcl client's socket ends its lines with a carriage return and a line
// feed: the command runs as the line it ends, and its error, shown to the
// user, holds no carriage return.
TEST(CommandConsoleProgram, LinesEndedByCarriageReturnAndLineFeedRunAsTheLinesTheyEnd)
{
    REQUIRE_PROGRAM();
    Program program;
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;
    EXPECT_EQ(Program::ask(*client, "list a {b c}\r\n"), "0\na {b c}\n");
    EXPECT_EQ(Program::ask(*client, "nosuchcommand 2\r\n"), "1\ninvalid command name \"nosuchcommand\"\n");
    EXPECT_EQ(Program::ask(*client, "list [string first \\r $::errorInfo] [string first \\r [.bgerror.text get 1.0 end]]\n"),
              "0\n-1 -1\n");
    EXPECT_EQ(program.finish(), 0) << program.run.err;
}

// Where the windows stand, as the window system has them: a window's box on
// the screen (the main window's with its menu bar), and whether two boxes
// share a pixel.
const char* const windowBoxes = R"(
proc box {w} {
    set x [winfo rootx $w]
    set y [winfo rooty $w]
    if {$w eq "." && [regexp {[+](\d+)[+](\d+)$} [wm geometry .] -> fx fy]} {
        set x [expr {min($x, $fx)}]
        set y [expr {min($y, $fy)}]
    }
    list $x $y [expr {[winfo rootx $w] + [winfo width $w]}] [expr {[winfo rooty $w] + [winfo height $w]}]
}
proc overlap {a b} {
    lassign [box $a] ax0 ay0 ax1 ay1
    lassign [box $b] bx0 by0 bx1 by1
    expr {$ax0 < $bx1 && $bx0 < $ax1 && $ay0 < $by1 && $by0 < $ay1}
}
proc onScreen {w} {
    lassign [box $w] x0 y0 x1 y1
    expr {$x0 >= 0 && $y0 >= 0 && $x1 <= [winfo screenwidth $w] && $y1 <= [winfo screenheight $w]}
}
proc errorWindows {} { lsearch -all -inline [winfo children .] .bgerror* }
)";

// A failing console command reaches the interface's errors window, which
// gathers the errors beside the main window: it covers none of it, takes no
// focus, and a second error joins the first in the same window.
TEST(CommandConsoleProgram, ErrorsGatherBesideTheMainWindowAndTheFocusStays)
{
    REQUIRE_PROGRAM();
    Program program(windowBoxes);
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;
    // The console answers before the main window is on the screen.
    std::string focused;
    for (int i = 0; i < 100 && focused != "0\n.pane.view.main\n"; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        focused = Program::ask(*client, "focus -force .pane.view.main; update; focus\n");
    }
    ASSERT_EQ(focused, "0\n.pane.view.main\n");
    EXPECT_EQ(Program::ask(*client, "nosuchcommand 1\n"), "1\ninvalid command name \"nosuchcommand\"\n");
    EXPECT_EQ(Program::ask(*client, "update; list [focus] [errorWindows] [winfo ismapped .bgerror] [overlap . .bgerror] "
                                    "[onScreen .bgerror]\n"),
              "0\n.pane.view.main .bgerror 1 0 1\n");
    const std::string placed = Program::ask(*client, "wm geometry .bgerror\n");
    // A window manager that gives the window the focus as it appears (here
    // given at once by hand) gives it back; the operator's own click into
    // the window later keeps it there.
    EXPECT_EQ(Program::ask(*client, "wm withdraw .bgerror\n"), "0\n\n");
    EXPECT_EQ(Program::ask(*client, "nosuchcommand 3\n"), "1\ninvalid command name \"nosuchcommand\"\n");
    EXPECT_EQ(Program::ask(*client, "update; focus -force .bgerror.text; update; list [focus] [wm state .bgerror]\n"),
              "0\n.pane.view.main normal\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(Program::ask(*client, "update; focus -force .bgerror.text; update; set f [focus]; "
                                    "focus -force .pane.view.main; update; set f\n"),
              "0\n.bgerror.text\n");
    EXPECT_EQ(Program::ask(*client, "otherbadcommand 2\n"), "1\ninvalid command name \"otherbadcommand\"\n");
    EXPECT_EQ(Program::ask(*client, "update; list [focus] [errorWindows] [overlap . .bgerror] "
                                    "[regexp {nosuchcommand.*otherbadcommand} [.bgerror.text get 1.0 end]]\n"),
              "0\n.pane.view.main .bgerror 0 1\n");
    EXPECT_EQ(Program::ask(*client, "wm geometry .bgerror\n"), placed);
    EXPECT_EQ(program.finish(), 0) << program.run.err;
}

// A blocking client of the console in a thread of its own.
class Talker {
public:
    explicit Talker(int port)
    {
        socket.SetOption(Socket::ReceiveTimeout, 30);
        socket.Connect(IPSocket::Address("LOOPBACK", port));
        greeting = read(31);
    }
    std::string read(std::size_t count) { return receiveBytes(socket, count); }
    TCPSocket socket;
    std::string greeting;
};

std::string counted(int n) { return "0\n" + std::to_string(n) + "\n"; }

TEST(CommandConsoleProgram, FiftyClientsAtOnceAreAllAnsweredInOrderWhileTheWindowDraws)
{
    REQUIRE_PROGRAM();
    // Every idle cycle of the main view (where it draws) is timed.
    Program program(R"(
set longestIdleGap 0
set idleCycles 0
proc noteIdle {args} {
    set now [clock milliseconds]
    if {[info exists ::lastIdle] && $now - $::lastIdle > $::longestIdleGap} {
        set ::longestIdleGap [expr {$now - $::lastIdle}]
    }
    set ::lastIdle $now
    incr ::idleCycles
}
proc traceIdle {} {
    if {[llength [info commands kyIdle]]} {
        trace add execution kyIdle enter noteIdle
    } else {
        after 50 traceIdle
    }
}
traceIdle
)");
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;
    EXPECT_EQ(Program::ask(*client, "array set k {}; set longestIdleGap 0; set idleCycles 0\n"), "0\n0\n");

    const int clients = 50, commands = 200;
    const int pipelining = 20, silent = 48, closing = 49;
    std::vector<std::string> failures(clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            std::string& failure = failures[i];
            try {
                Talker talker(program.port);
                if (talker.greeting != "---   Welcome to KyronaX   ---\n") {
                    failure = "greeting: " + talker.greeting;
                    return;
                }
                const std::string command = "incr k(" + std::to_string(i) + ")\n";
                if (i == silent) {
                    // Never reads: 200 answers of 100 kB each.
                    for (int n = 0; n < commands; ++n)
                        talker.socket.Send("incr k(" + std::to_string(i) + "); string repeat x 100000\n");
                    std::this_thread::sleep_for(std::chrono::seconds(4));
                    return;
                }
                if (i < pipelining) {
                    // All commands in a handful of writes, then all answers.
                    std::string all;
                    for (int n = 0; n < commands; ++n) all += command;
                    for (std::size_t at = 0; at < all.size(); at += 977)
                        talker.socket.Send(all.substr(at, 977));
                    std::string expected;
                    for (int n = 1; n <= commands; ++n) expected += counted(n);
                    std::string answers = talker.read(expected.size());
                    if (answers != expected) failure = "pipelined answers differ: " + answers.substr(0, 200);
                    return;
                }
                const int count = i == closing ? commands / 2 : commands;
                for (int n = 1; n <= count && failure.empty(); ++n) {
                    talker.socket.Send(command);
                    std::string answer = talker.read(counted(n).size());
                    if (answer != counted(n)) failure = "answer " + std::to_string(n) + ": " + answer;
                }
                if (i == closing)
                    talker.socket.Send("incr k(" + std::to_string(i) + "); list {unfinished");
            } catch (const std::exception& e) {
                failure = e.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < clients; ++i) EXPECT_EQ(failures[i], "") << "client " << i;

    std::string expected;
    for (int i = 0; i < clients; ++i)
        if (i != silent) expected += " " + std::to_string(i == closing ? commands / 2 : commands);
    EXPECT_EQ(Program::ask(*client, "set t {}; for {set i 0} {$i < 50} {incr i} "
                                    "{if {$i != 48} {append t { } $k($i)}}; set t\n"),
              "0\n" + expected + "\n");
    // The window's idle cycle went on all along.
    std::string idle = Program::ask(*client, "list $idleCycles $longestIdleGap\n");
    int cycles = 0, gap = 0;
    ASSERT_EQ(std::sscanf(idle.c_str(), "0\n%d %d", &cycles, &gap), 2) << idle;
    EXPECT_GT(cycles, 20) << idle;
    // A busy machine stretches a cycle now and then; a stalled window
    // would miss most of the run.
    EXPECT_LT(gap, 4000) << idle;
    EXPECT_EQ(program.finish(), 0) << program.run.err;
    const std::string dropped = "dropped: more than 8 MiB of its answers were left unread";
    const std::size_t at = program.run.err.find(dropped);
    EXPECT_NE(at, std::string::npos) << program.run.err.substr(0, 2000);
    EXPECT_EQ(program.run.err.find(dropped, at + 1), std::string::npos);
}

// Raises this process's own limit of open files to at least `wanted`;
// false when its hard limit is lower.
bool allowOpenFiles(rlim_t wanted)
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    if (files.rlim_cur >= wanted)
        return true;
    if (files.rlim_max != RLIM_INFINITY && files.rlim_max < wanted)
        return false;
    files.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
}

int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(CommandConsoleProgram, ClientsPastWhatTheEventLoopWatchesAreRefusedAndFilesStillOpen)
{
    REQUIRE_PROGRAM();
    const int clients = 1100;
    ASSERT_TRUE(allowOpenFiles(2 * clients + 256)) << "the test holds " << clients << " connections";
    // With more open files allowed than the event loop can watch, and with
    // the usual limit of 1024, which the clients alone would use up.
    for (unsigned long limit : {4096ul, 1024ul}) {
        SCOPED_TRACE("open files " + std::to_string(limit));
        Program program("", limit);
        auto first = program.connect();
        ASSERT_TRUE(first) << program.run.err;
        std::vector<std::unique_ptr<TCPSocket>> others;
        for (int i = 1; i < clients; ++i) {
            others.emplace_back(new TCPSocket());
            others.back()->SetOption(Socket::ReceiveTimeout, 30);
            others.back()->Connect(IPSocket::Address("LOOPBACK", program.port));
        }
        // Each is greeted, or told in a line that the console is full and
        // closed.
        std::vector<TCPSocket*> served;
        std::string refusal;
        int refused = 0;
        for (auto& client : others) {
            std::string text = receiveBytes(*client, 31);
            if (text == "---   Welcome to KyronaX   ---\n") {
                served.push_back(client.get());
                continue;
            }
            text += receiveBytes(*client, 4096);
            if (refusal.empty())
                refusal = text;
            refused += text == refusal;
        }
        EXPECT_GT(served.size(), 800u);
        EXPECT_EQ(refused + static_cast<int>(served.size()), clients - 1) << refusal;
        EXPECT_EQ(refusal, "Console full (" + std::to_string(served.size() + 1) + " clients): connection refused\n");

        // Every client let in is served, and files open while they stay.
        int pongs = 0;
        for (TCPSocket* client : served) {
            client->Send(std::string("ky ping\n"));
            pongs += receiveBytes(*client, 7) == "0\npong\n";
        }
        EXPECT_EQ(pongs, static_cast<int>(served.size()));
        writeGrid(program.run);
        EXPECT_EQ(Program::ask(*first, "set fs {}; for {set i 0} {$i < 30} {incr i} {lappend fs [open f$i.txt w]}; "
                                       "foreach f $fs {puts $f x; close $f}; file size f29.txt\n"),
                  "0\n2\n");
        EXPECT_EQ(Program::ask(*first, "ky loadobject g.tarn; llength [ky tellObjects {*} getName]\n"),
                  "0\n2\n");

        // One leaves, and another gets in.
        served.back()->Close();
        std::string greeting;
        for (int attempt = 0; attempt < 100 && greeting.compare(0, 3, "---") != 0; ++attempt) {
            TCPSocket late;
            late.SetOption(Socket::ReceiveTimeout, 30);
            late.Connect(IPSocket::Address("LOOPBACK", program.port));
            greeting = receiveBytes(late, 31);
            if (greeting.compare(0, 3, "---") == 0) {
                late.Send(std::string("ky ping\n"));
                EXPECT_EQ(receiveBytes(late, 7), "0\npong\n");
            } else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(greeting, "---   Welcome to KyronaX   ---\n");

        others.clear();
        Program::send(*first, "ky exit\n");
        EXPECT_EQ(program.finish(), 0) << program.run.err.substr(0, 2000);
        // Said once each, however many were refused.
        EXPECT_EQ(occurrences(program.run.err, "Console full ("), 1) << program.run.err.substr(0, 2000);
        EXPECT_LE(occurrences(program.run.err, "Error sending welcome message"), 1) << program.run.err.substr(0, 2000);
    }
}

TEST(CommandConsoleProgram, OthersAreServedWhileACommandWaitsInAnEventLoopOfItsOwn)
{
    REQUIRE_PROGRAM();
    Program program;
    auto waiter = program.connect();
    auto helper = program.connect();
    ASSERT_TRUE(waiter && helper) << program.run.err;
    // Asks until the answer comes: the waiting client's command may not
    // have started yet.
    auto awaits = [&](Socket& client, const std::string& variable) {
        for (int i = 0; i < 100; ++i) {
            const std::string answer = Program::ask(client, "info exists " + variable + "\n");
            if (answer != "0\n0\n")
                return answer == "0\n1\n";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };

    // The waiting client's next command waits behind the one that waits.
    Program::send(*waiter, "set ::waits 1; vwait ::x; list first $::x\nlist then\n");
    ASSERT_TRUE(awaits(*helper, "::waits")) << "the other client is not served";
    EXPECT_EQ(Program::ask(*helper, "set ::x 1\n"), "0\n1\n");
    EXPECT_EQ(Program::readAtLeast(*waiter, 17, 20), "0\nfirst 1\n0\nthen\n");

    // Waits inside a wait end in reverse order.
    auto third = program.connect();
    ASSERT_TRUE(third);
    Program::send(*waiter, "set ::outer 1; vwait ::y; list outer $::y\n");
    ASSERT_TRUE(awaits(*helper, "::outer"));
    Program::send(*helper, "set ::inner 1; tkwait variable ::z; list inner $::z\n");
    ASSERT_TRUE(awaits(*third, "::inner"));
    EXPECT_EQ(Program::ask(*third, "set ::y 2\n"), "0\n2\n");
    EXPECT_EQ(Program::readAtLeast(*waiter, 1, 0.5), "") << "the outer wait ends after the inner one";
    EXPECT_EQ(Program::ask(*third, "set ::z 3\n"), "0\n3\n");
    EXPECT_EQ(Program::readAtLeast(*helper, 10, 20), "0\ninner 3\n");
    EXPECT_EQ(Program::readAtLeast(*waiter, 10, 20), "0\nouter 2\n");

    // A client that leaves while its command waits: later clients are
    // served, and one of them ends the wait.
    Program::send(*third, "set ::gone 1; vwait ::w; set ::ended 1\n");
    ASSERT_TRUE(awaits(*helper, "::gone"));
    third->Close();
    third.reset();
    waiter.reset();
    helper.reset();
    auto later = program.connect();
    ASSERT_TRUE(later);
    EXPECT_EQ(Program::ask(*later, "ky ping\n"), "0\npong\n");
    EXPECT_EQ(Program::ask(*later, "set ::w 4\n"), "0\n4\n");
    EXPECT_EQ(Program::ask(*later, "info exists ::ended\n"), "0\n1\n");
    EXPECT_EQ(program.finish(), 0) << program.run.err;
}

TEST(CommandConsoleProgram, BindAddressAndPortZeroSettings)
{
    REQUIRE_PROGRAM();
    {
        Program open("set ioBindAddress ANY");
        auto client = open.connect();
        ASSERT_TRUE(client) << open.run.err;
        EXPECT_EQ(listeningAddress(open.port), "00000000");
        EXPECT_EQ(open.finish(), 0);
    }
    // Port 0: the console stays off and the program runs on until a script
    // ends it.
    ProgramRun run;
    run.write("kyronax/KyronaX.conf", R"(
set ioPort 0
proc whenReady {script} {
    if {[info exists ::toglPath(main)] && [winfo exists $::toglPath(main)]} {
        after 500 $script
    } else {
        after 50 [list whenReady $script]
    }
}
whenReady { puts "still running"; ky exit }
after 30000 {puts "run did not finish"; exit 3}
)");
    ASSERT_EQ(run.run({}), 0) << run.out << run.err;
    EXPECT_NE(run.err.find("IO port: 0\n"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("still running"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Connection from"), std::string::npos);
}

} // namespace

namespace {

const char* const optionLines =
    "  posable         animator        address         htmlInfo      \n"
    "  newobject       loadobject      saveobject      saveEdited    \n"
    "  hideobject      showobject      deleteobject    reloadobject  \n"
    "  tellObject      tellSelectedObject              explainobject \n"
    "  tellObjects     buildscene      clearScene      getobjext     \n"
    "  projection      time            event           widgets       \n"
    "  defaultTides    getObjectTypes  getObjectExtensions           \n"
    "  setTransparentBlendThreshold    maxTransparencyLevel          \n"
    "  setGlobalWindowContext          tarnBaseColor   clutEditorFont\n"
    "  ping            exit          \n";

struct Exchange {
    std::string command;
    std::string reply;
};

void expectReplies(Socket& client, const std::vector<Exchange>& exchanges)
{
    for (const Exchange& e : exchanges)
        EXPECT_EQ(Program::ask(client, e.command + "\n"), e.reply) << e.command;
}

TEST(KyCommandProgram, SubcommandsAnswerThroughTheConsole)
{
    REQUIRE_PROGRAM();
    Program program;
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;
    const std::string options = optionLines;
    const std::string newobjectUsage =
        "Usage: newobject type label [posSelfInit| x y z]\n"
        "  When position is not supplied, it will default to 0,0,0 unless posSelfInit flag is found, "
        "indicating the object will take care of initializing its position.";
    expectReplies(*client, {
                               {"ky", "1\nvalid options are as follows:\n" + options + "\n"},
                               {"ky foo", "1\nky: Unknown option: foo.\nvalid options are as follows:\n" + options + "\n"},
                               {"ky ping", "0\npong\n"},
                               {"ky saveClipboard", "1\nsaveClipboard command disabled\n"},
                               {"ky tellObject", "1\nInvalid object: \n"},
                               {"ky tellObject nowhere list", "1\nInvalid address: nowhere\n"},
                               {"ky tellObjects a", "1\nusage: ky tellObjects <address-pattern> <command> [<argument>]*\n"},
                               {"ky tellObjects nomatch getName", "1\nNo object found that match the pattern nomatch\n"},
                               {"ky newobject ObjectCollection harbour 1 2", "1\n" + newobjectUsage + "\n"},
                               {"ky newobject ObjectCollection harbour 1.5 2x -3", "0\n\n"},
                               {"ky newobject ObjectCollection quay posSelfInit", "0\n\n"},
                               {"ky newobject Marker buoy",
                                "1\nNo object created! No object type is named \"Marker\" (ky getObjectTypes lists them)\n"},
                               {"ky newobject .zzz buoy",
                                "1\nNo object created! No object type has the file ending \".zzz\" (ky getObjectExtensions lists them)\n"},
                               {"ky tellObject harbour getName", "0\n.Posable.Object.harbour\n"},
                               {"ky tellObject .Posable.Object.quay getName", "0\n.Posable.Object.quay\n"},
                               // The windows' 3-D cursor is an object too.
                               {"ky tellObjects {*} getName",
                                "0\n.Posable.Object.3D_Cursor .Posable.Object.harbour .Posable.Object.quay\n"},
                               {"ky tellObjects .Posable.Object.* respondToPress2 5", "0\n5 5 5\n"},
                               {"ky tellObject harbour setPosition 1 2", "1\nUsage: setPosition x y z\n"},
                               {"ky setTransparentBlendThreshold 1.01", "1\nArgument expected between 0.0 and 1.0\n"},
                               {"ky setTransparentBlendThreshold", "1\nArgument expected between 0.0 and 1.0\n"},
                               {"ky setTransparentBlendThreshold 0.25", "0\n\n"},
                               {"ky tarnBaseColor", "0\n1.000000 1.000000 1.000000 1.000000\n"},
                               {"ky tarnBaseColor 0.5abc", "0\n0.500000 1.000000 1.000000 1.000000\n"},
                               {"ky clutEditorFont", "0\n7\n"},
                               {"ky defaultTides", "0\n{}\n"},
                               {"ky defaultTides harbour", "1\nharbour is not of type DynamicTides.  Discarding.\n"},
                               {"ky defaultTides {{}}", "0\n{}\n"},
                               {"ky maxTransparencyLevel", "0\n1\n"},
                               {"ky maxTransparencyLevel -1", "1\nTransparency level -1 is negative; the level stays 1.\n"},
                               {"ky maxTransparencyLevel 65537", "0\n\n"},
                               {"ky maxTransparencyLevel", "0\n1\n"},
                               {"ky setGlobalWindowContext main", "0\n\n"},
                               {"ky setGlobalWindowContext nowhere", "1\nInvalid address: nowhere\n"},
                               {"ky loadobject nothing.unknownkind",
                                "1\nNo object loaded! \"nothing.unknownkind\": no object type reads \".unknownkind\" files (ky getObjectExtensions lists the endings read)\n"},
                               {"ky hideobject", "1\nusage: ky hideobject <index>\n"},
                               {"ky getobjext 999999", "0\n\n"},
                           });

    // By index: the id under which the interface lists the object.
    std::string idReply = Program::ask(*client, "set t $objframe.objects.listframe.objTree; foreach i [$t children {}] "
                                                "{if {[$t item $i -text] eq \"harbour\"} {set found [string range $i 3 end]}}; set found\n");
    ASSERT_EQ(idReply.substr(0, 2), "0\n") << idReply;
    const std::string id = idReply.substr(2, idReply.size() - 3);
    expectReplies(*client, {
                               {"ky tellObject " + id + " getName", "0\n.Posable.Object.harbour\n"},
                               {"ky tellObject " + id + "xyz getName", "0\n.Posable.Object.harbour\n"},
                               {"ky tellObject harbour hide", "0\n\n"},
                               {"ky showobject " + id, "0\n\n"},
                               {"ky hideobject " + id, "0\n\n"},
                               {"ky savescene saved.kyx", "1\nusage: ky savescene <file> <directory>\n"},
                               {"ky savescene saved.kyx .", "0\n\n"},
                               {"ky savescene no-such-folder/saved.kyx .", "1\nCould not write scene file no-such-folder/saved.kyx: No such file or directory\n"},
                               // Without a channel to write to nothing is built, and the answer says so.
                               {"unset -nocomplain outfile; ky buildscene .",
                                "1\nky buildscene writes to the channel in the variable outfile, which is not set\n"},
                               {"set outfile nosuch; ky buildscene .",
                                "1\nky buildscene writes to the channel in the variable outfile: can not find channel named \"nosuch\"\n"},
                               {"set outfile stdin; ky buildscene .",
                                "1\nky buildscene writes to the channel in the variable outfile: channel \"stdin\" is not open for writing\n"},
                               {"set outfile [open built.kyx w]; ky buildscene .; close $outfile", "0\n\n"},
                               {"ky deleteobject " + id, "0\n\n"},
                               {"ky clearScene", "0\n\n"},
                           });
    EXPECT_EQ(program.finish(), 0) << program.run.err;
    EXPECT_NE(program.run.err.find("No object loaded!"), std::string::npos) << program.run.err;
    for (const char* file : {"work/saved.kyx", "work/built.kyx"}) {
        std::string scene = program.run.read(file);
        EXPECT_NE(scene.find("<KY"), std::string::npos) << file << scene;
    }
    // The saved scene holds the collection as a collection; a built scene
    // names objects only by files that bring them back, and a plain
    // collection has none, so it is left out and said to be.
    EXPECT_NE(program.run.read("work/saved.kyx").find("harbour"), std::string::npos);
    EXPECT_EQ(program.run.read("work/built.kyx").find("harbour"), std::string::npos);
    EXPECT_NE(program.run.err.find("The scene being built lacks harbour (ObjectCollection)"), std::string::npos)
        << program.run.err;
}

TEST(KyCommandProgram, ExitEndsTheProgramAtTheNextIdle)
{
    REQUIRE_PROGRAM();
    Program program;
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;
    EXPECT_EQ(Program::ask(*client, "ky exit\n"), "0\n\n");
    EXPECT_EQ(program.finish(), 0) << program.run.err;
}

TEST(KytimeProgram, AnswersAndShowsTheWallClockInAnEmptyScene)
{
    REQUIRE_PROGRAM();
    Program program;
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;

    const std::string choice = "Choose from timescale, play, stop, rev, repeat, dontrepeat, rt, endloop,\n"
                               "loop, dontloop, startloop, multscale, timezone, get, and set.";
    // An empty scene has no time range: the clock shows wall-clock time.
    std::string now = Program::ask(*client, "expr {abs([kytime get] - [clock milliseconds] / 1000.0) < 5}\n");
    EXPECT_EQ(now, "0\n1\n");
    expectReplies(*client, {
                               {"set ioBindAddress", "0\nLOOPBACK\n"},
                               {"kytime timescale", "0\n1.000000\n"},
                               {"kytime timescale 1 2", "1\nUsage: kytime timescale [newscale]\n"},
                               {"kytime multscale", "1\nUsage: kytime multscale <factor>\n"},
                               {"kytime", "1\nUsage: kytime <subcommand> [<argument>...]\n" + choice + "\n"},
                               {"kytime foo 1", "1\nkytime foo 1 \nnot yet supported\n" + choice + "\n"},
                               {"set KYtime", "0\n1.0\n"},
                               {"expr {$currentKYtime > 1.7e9}", "0\n1\n"},
                               {"regexp {^[A-Z][a-z][a-z] [A-Z][a-z][a-z] [ 0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [0-9]{4}$} $KYtimestr", "0\n1\n"},
                           });

    // Without a time range setting the clock has no lasting effect: after
    // the next idle cycle it shows the wall clock again, and the speed is 1.
    EXPECT_EQ(Program::ask(*client, "kytime stop; kytime set 5 3; $toglPath(main) idleCallBack; "
                                    "list [expr {abs([kytime get] - [clock milliseconds] / 1000.0) < 5}] "
                                    "[kytime timescale]\n"),
              "0\n1 1.000000\n");
    EXPECT_EQ(program.finish(), 0) << program.run.err;
    EXPECT_NE(program.run.err.find("kytime foo 1 \nnot yet supported\n"
                                   "Choose from timescale, play, stop, rev, repeat, dontrepeat, rt, endloop,\n"
                                   "loop, dontloop, startloop, multscale, timezone, get, and set.\n"),
              std::string::npos)
        << program.run.err;
}

} // namespace

namespace {

TEST(KytimeProgram, ClockRunsInTheSceneTimeRange)
{
    REQUIRE_PROGRAM();
    Program program;
    auto client = program.connect();
    ASSERT_TRUE(client) << program.run.err;
    // An object whose track spans 100 s gives the scene its time range.
    expectReplies(*client, {
                               {"ky newobject ObjectCollection track", "0\n\n"},
                               {"ky tellObject track setPositionTime 0 0 0 1300000000", "0\n\n"},
                               {"ky tellObject track setPositionTime 10 0 0 1300000100", "0\n\n"},
                               {"proc cycle {} { after 150; $::toglPath(main) idleCallBack; update }", "0\n\n"},
                               // Running: forward at the scale, backward after rev, and held to
                               // the loop interval.
                               {"kytime set 1300000010 1; cycle; cycle; expr {[kytime get] > 1300000010.2}", "0\n1\n"},
                               {"set t [kytime get]; kytime rev; cycle; cycle; expr {[kytime get] < $t - 0.2}", "0\n1\n"},
                               {"kytime set 1300000020 1; kytime startloop; kytime set 1300000021 1; kytime endloop; kytime loop; "
                                "kytime multscale 4; cycle; cycle; cycle; set t [kytime get]; expr {$t >= 1300000020 && $t <= 1300000021}",
                                "0\n1\n"},
                               {"kytime dontloop; kytime stop; kytime timescale 0.5; kytime get", "0\n1300000050.000000\n"},
                               // Paused, the clock holds still across idle cycles; play sets the
                               // speed but leaves it paused.
                               {"cycle; cycle; kytime play; cycle; kytime get", "0\n1300000050.000000\n"},
                               {"set KYtime", "0\n0.5\n"},
                               {"kytime set 1300000060 2; cycle; kytime get", "0\n1300000060.000000\n"},
                               {"kytime timescale", "0\n2.000000\n"},
                               // Before the range: the end with repeat, the start without.
                               {"kytime set 0; kytime get", "0\n1300000100.000000\n"},
                               {"kytime dontrepeat; kytime set 0; kytime get", "0\n1300000000.000000\n"},
                               {"kytime multscale 0; kytime timescale", "0\n-0.000001\n"},
                               {"kytime multscale -2; kytime timescale", "0\n0.000002\n"},
                               {"kytime timezone -3.5", "0\n\n"},
                               {"kytime timezone", "1\nUsage: kytime timezone <hours>\n"},
                               {"kytime set 1300000050 1; kytime get", "0\n1300000050.000000\n"},
                           });
    EXPECT_EQ(program.finish(), 0) << program.run.err;
}

} // namespace
