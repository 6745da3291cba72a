#include "engine/command/CommandConsole.h"
#include "engine/window/ToglWindow.h"
#include "kyrx/io/TCPSocket.h"
#include "testsupport/ProgramRun.h"
#include "utilities/Report.h"
#include "testsupport/ReportCatcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <tcl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using kyrx::IPSocket;
using kyrx::Socket;
using kyrx::TCPSocket;

namespace {

// A console on a free loopback port evaluating in a plain interpreter, with
// a hand-moved clock for the pause that completes newline-less commands.
class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        in = Tcl_CreateInterp();
        ToglWindow::interp = in;
        console.clock = [this] { return now; };
        ReportCatcher caught;
        port = freeLoopbackPort();
        ASSERT_TRUE(console.open(port, "LOOPBACK"));
        EXPECT_EQ(caught.errors, "IO port: " + std::to_string(port) + "\n");
    }
    void TearDown() override
    {
        console.close();
        ToglWindow::interp = nullptr;
        Tcl_DeleteInterp(in);
    }

    std::unique_ptr<TCPSocket> connect()
    {
        std::unique_ptr<TCPSocket> client(new TCPSocket());
        client->Connect(IPSocket::Address("LOOPBACK", port));
        client->SetOption(Socket::ReceiveTimeout, 5);
        console.poll();
        EXPECT_EQ(receive(*client, 31), CommandConsole::greeting);
        return client;
    }
    static std::string receive(Socket& client, std::size_t count) { return receiveBytes(client, count); }
    std::string ask(Socket& client, const std::string& command, std::size_t replySize)
    {
        client.Send(command);
        pump();
        return receive(client, replySize);
    }
    // Serves the console while reading from a non-blocking client.
    std::string collect(Socket& client, std::size_t count)
    {
        return readWhile(client, count, [this] { console.poll(); });
    }
    // Runs only the event loop while reading from a non-blocking client.
    static std::string spin(Socket& client, std::size_t count)
    {
        return readWhile(client, count, [] { Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT); });
    }
    template <class Turn>
    static std::string readWhile(Socket& client, std::size_t count, Turn turn)
    {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (text.size() < count && std::chrono::steady_clock::now() < deadline) {
            turn();
            std::string part(count - text.size(), '\0');
            try {
                client.Recv(part);
                text += part;
            } catch (const Socket::WouldBlockException&) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            } catch (const Socket::Exception&) {
                break;
            }
        }
        return text;
    }
    int evaluatedCount()
    {
        Tcl_Eval(in, "info exists count");
        if (std::string(Tcl_GetStringResult(in)) == "0")
            return 0;
        return std::atoi(Tcl_GetVar(in, "count", 0));
    }
    // Serves the console for a while: small writes of one client may wait
    // for the acknowledgement of the previous one.
    void pump()
    {
        for (int i = 0; i < 30; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            console.poll();
        }
    }

    Tcl_Interp* in = nullptr;
    CommandConsole console;
    int port = 0;
    double now = 100.0;
};

TEST_F(Console, GreetsAndAnswersCodeAndResult)
{
    EXPECT_EQ(console.localName(), "127.0.0.1");
    EXPECT_EQ(console.localPort(), port);
    auto client = connect();
    EXPECT_EQ(ask(*client, "expr 1+2\n", 4), "0\n3\n");
    std::string error = "1\ninvalid command name \"nosuch\"\n";
    EXPECT_EQ(ask(*client, "nosuch\n", error.size()), error);
    EXPECT_EQ(ask(*client, "set a {x\ny}\n", 6), "0\nx\ny\n");
    // A command that holds a NUL byte is not run, not even up to the byte.
    const std::string refused = "1\ncommand not run: it holds a NUL byte\n";
    EXPECT_EQ(ask(*client, std::string("incr count\0; incr count\n", 24), refused.size()), refused);
    EXPECT_EQ(evaluatedCount(), 0);
    EXPECT_EQ(ask(*client, "incr count\n", 4), "0\n1\n") << "the client is served on";
}

TEST_F(Console, CommandSplitOverPacketsRunsOnceWhole)
{
    auto client = connect();
    client->Send(std::string("incr count; list a {b\n"));
    pump();
    client->Send(std::string("c\n"));
    pump();
    now += 1.0;
    console.poll();
    EXPECT_EQ(evaluatedCount(), 0);
    EXPECT_EQ(ask(*client, "d} e\n", 14), "0\na {b\nc\nd} e\n");
    EXPECT_EQ(evaluatedCount(), 1);
}

TEST_F(Console, CommandWithoutNewlineRunsAfterAPause)
{
    auto client = connect();
    client->Send(std::string("incr count"));
    pump();
    now += 0.1;
    console.poll();
    EXPECT_EQ(evaluatedCount(), 0);
    now += 0.15;
    console.poll();
    EXPECT_EQ(receive(*client, 4), "0\n1\n");
    // An incomplete one keeps waiting however long the pause.
    client->Send(std::string("list {a"));
    pump();
    now += 10;
    console.poll();
    EXPECT_EQ(ask(*client, " b}\n", 8), "0\n{a b}\n");
}

TEST_F(Console, TextCompletedWithoutNewlineAfterItsPauseRunsAfterTheNextPause)
{
    auto client = connect();
    client->Send(std::string("incr count [expr {1"));
    pump();
    now += 1;
    console.poll();
    // The rest comes after the pause has passed, and no newline ends it.
    client->Send(std::string(" + 1}]"));
    pump();
    now += 0.1;
    console.poll();
    EXPECT_EQ(evaluatedCount(), 0);
    now += 0.15;
    EXPECT_EQ(collect(*client, 4), "0\n2\n");
}

TEST_F(Console, ClientsLeavingOrFloodingAreDroppedAndOthersServed)
{
    auto first = connect();
    auto second = connect();
    auto third = connect();
    ASSERT_EQ(console.clientCount(), 3);

    // The second leaves in the middle of a command.
    second->Send(std::string("incr count; list {"));
    pump();
    second->Close();
    pump();
    third->Send(std::string("expr 2*3\n"));
    pump();
    EXPECT_EQ(receive(*third, 4), "0\n6\n");
    EXPECT_EQ(console.clientCount(), 2);
    EXPECT_EQ(evaluatedCount(), 0);

    // The first sends more than 1 MiB without completing a command; it is
    // told why it goes.
    std::vector<std::string> messages;
    setReportSink([&](Severity severity, const std::string& text) {
        if (severity != Severity::Notice) messages.push_back(text);
    });
    first->SetOption(Socket::SendTimeout, 5);
    std::string flood = "list {" + std::string(64 * 1024, 'x');
    try {
        for (std::size_t sent = 0; sent <= CommandConsole::maximumPending + flood.size(); sent += flood.size()) {
            first->Send(flood);
            flood = std::string(64 * 1024, 'x');
            console.poll();
        }
    } catch (const Socket::Exception&) {
        // The console hung up on it.
    }
    console.poll();
    setReportSink(nullptr);
    EXPECT_EQ(console.clientCount(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("dropped: it sent more than 1 MiB without completing a command"), std::string::npos)
        << messages[0];
    EXPECT_EQ(ask(*third, "expr 3*3\n", 4), "0\n9\n");
}

TEST_F(Console, EveryWaitingConnectionIsAcceptedAtOnce)
{
    // Fifty clients connect before the console looks; its next turn greets
    // them all.
    std::vector<std::unique_ptr<TCPSocket>> waiting;
    for (int i = 0; i < 50; ++i) {
        waiting.emplace_back(new TCPSocket());
        waiting.back()->SetNonBlocking();
        try {
            waiting.back()->Connect(IPSocket::Address("LOOPBACK", port));
        } catch (const Socket::WouldBlockException&) {
            // Connecting goes on in the background.
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    console.poll();
    EXPECT_EQ(console.clientCount(), 50);
    for (auto& client : waiting)
        EXPECT_EQ(collect(*client, 31), CommandConsole::greeting);
}

TEST_F(Console, EveryCompleteCommandIsAnsweredInOrderHoweverTheBytesArrive)
{
    // Commands joined with semicolons or spanning lines are one command
    // each; a comment belongs to the command after it; a malformed one
    // answers its error and the next goes on.
    const std::string commands = "set a 1\nset b 2\nincr a; incr b\nlist {x\ny} p\n# a note\nexpr {$a*10}\n"
                                 "set c [list\\\n z]\nset a {x}y\nset d 4\nset e 5;\nset f 6 ;# note\nset g 7\n";
    const std::string answers = "0\n1\n0\n2\n0\n3\n0\n{x\ny} p\n0\n20\n0\nz\n1\nextra characters after close-brace\n0\n4\n"
                                "0\n5\n0\n6\n0\n7\n";
    for (std::size_t piece : {commands.size(), std::size_t(1), std::size_t(3), std::size_t(7)}) {
        auto client = connect();
        int noDelay = 1;
        ::setsockopt(static_cast<int>(*client), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        for (std::size_t at = 0; at < commands.size(); at += piece) {
            client->Send(commands.substr(at, piece));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            console.poll();
        }
        pump();
        EXPECT_EQ(receive(*client, answers.size()), answers) << "pieces of " << piece;
    }
}

TEST_F(Console, AClientThatDoesNotReadStallsNobodyUntilItIsDropped)
{
    std::vector<std::string> messages;
    setReportSink([&](Severity severity, const std::string& text) {
        if (severity != Severity::Notice) messages.push_back(text);
    });
    auto reader = connect();
    std::unique_ptr<TCPSocket> idle(new TCPSocket());
    idle->SetOption(Socket::ReceiveBuffer, 4096);
    idle->Connect(IPSocket::Address("LOOPBACK", port));
    console.poll();
    ASSERT_EQ(console.clientCount(), 2);

    // Answers of 1 MiB each pile up unread; the console goes on serving.
    const std::string big = "string repeat x 1048576\n";
    for (int i = 0; i < 4; ++i) idle->Send(big);
    pump();
    EXPECT_EQ(console.clientCount(), 2);
    EXPECT_EQ(ask(*reader, "expr 6*7\n", 5), "0\n42\n");
    EXPECT_TRUE(messages.empty());

    // Past 8 MiB it is dropped, with a message.
    for (int i = 0; i < 16; ++i) idle->Send(big);
    pump();
    EXPECT_EQ(console.clientCount(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("dropped: more than 8 MiB of its answers were left unread"), std::string::npos)
        << messages[0];
    EXPECT_EQ(ask(*reader, "expr 1+1\n", 4), "0\n2\n");
    setReportSink(nullptr);
}

TEST_F(Console, TheEventLoopWakesForConnectionsAndCommands)
{
    // After the first idle cycle nothing calls poll: the sockets' file
    // handlers and an idle moment of the event loop do all the work.
    console.poll();
    std::unique_ptr<TCPSocket> first(new TCPSocket()), second(new TCPSocket());
    for (auto* client : {first.get(), second.get()}) {
        client->Connect(IPSocket::Address("LOOPBACK", port));
        client->SetNonBlocking();
    }
    EXPECT_EQ(spin(*first, 31), CommandConsole::greeting);
    EXPECT_EQ(spin(*second, 31), CommandConsole::greeting);
    first->Send(std::string("expr 1+2\n"));
    EXPECT_EQ(spin(*first, 4), "0\n3\n");

    // A command that runs the event loop itself: the other client may be
    // served meanwhile, and each command runs and is answered once. The
    // count ends at 2 whichever came first (2 and 2 when the other ran
    // inside the update); an answer of 1 twice, or of 3, would mean a
    // command lost or run twice.
    first->Send(std::string("incr count; update; set count\n"));
    second->Send(std::string("incr count\n"));
    const std::multiset<std::string> answers{spin(*first, 4), spin(*second, 4)};
    const std::multiset<std::string> oneAfterTheOther{"0\n1\n", "0\n2\n"}, oneInside{"0\n2\n", "0\n2\n"};
    EXPECT_TRUE(answers == oneAfterTheOther || answers == oneInside)
        << *answers.begin() << "and\n" << *answers.rbegin();
    EXPECT_EQ(evaluatedCount(), 2);
}

TEST_F(Console, AClientThatWaitsForEachAnswerIsServedAsItsCommandsArrive)
{
    // The loop is idle between the answers: each command runs as its bytes
    // arrive, however many came since the console last had commands wait.
    console.poll();
    TCPSocket client;
    client.Connect(IPSocket::Address("LOOPBACK", port));
    client.SetNonBlocking();
    EXPECT_EQ(spin(client, 31), CommandConsole::greeting);
    const auto fileEvents = [] { Tcl_DoOneEvent(TCL_FILE_EVENTS | TCL_DONT_WAIT); };
    for (int i = 100; i < 300; ++i) {
        client.Send("set x " + std::to_string(i) + "\n");
        ASSERT_EQ(readWhile(client, 6, fileEvents), "0\n" + std::to_string(i) + "\n") << "command " << i - 99;
        while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT)) {
        }
    }
}

TEST_F(Console, OthersAreServedWhileCommandsWaitInEventLoopsOfTheirOwn)
{
    // Should the console not serve the others, these end the waits.
    Tcl_Eval(in, "after 20000 {set ::v late; set ::x late; set ::y late; set ::w late}");
    {
        // Read in one turn: the command after the one that waits runs
        // while it waits.
        auto waiter = connect();
        auto other = connect();
        waiter->Send(std::string("vwait ::v; list v $::v\n"));
        other->Send(std::string("set ::v 1\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        console.poll();
        EXPECT_EQ(receive(*other, 4), "0\n1\n");
        EXPECT_EQ(receive(*waiter, 6), "0\nv 1\n");
    }
    // The clients talk from a thread of their own while this one runs the
    // event loop, as the program does.
    std::string failure;
    std::atomic<bool> done{false};
    std::thread talk([&] {
        auto check = [&](bool holds, const std::string& what) {
            if (!holds && failure.empty())
                failure = what;
            return holds;
        };
        auto open = [&] {
            std::unique_ptr<TCPSocket> client(new TCPSocket());
            client->SetOption(Socket::ReceiveTimeout, 5);
            client->Connect(IPSocket::Address("LOOPBACK", port));
            check(receive(*client, 31) == CommandConsole::greeting, "greeting");
            return client;
        };
        auto ask = [](Socket& client, const std::string& command, std::size_t size) {
            client.Send(command);
            return receive(client, size);
        };
        // Asks until the waiting client's command has started.
        auto started = [&](Socket& client, const std::string& variable) {
            for (int i = 0; i < 200; ++i) {
                const std::string answer = ask(client, "info exists " + variable + "\n", 4);
                if (answer != "0\n0\n")
                    return check(answer == "0\n1\n", variable + " unanswered");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return check(false, variable + " never set");
        };
        try {
            auto outer = open(), inner = open(), other = open();
            outer->Send(std::string("set ::outer 1; vwait ::x; list outer $::x\nlist after\n"));
            if (started(*inner, "::outer")) {
                inner->Send(std::string("set ::inner 1; vwait ::y; list inner $::y\n"));
                if (started(*other, "::inner")) {
                    check(ask(*other, "set ::x 1\n", 4) == "0\n1\n", "x");
                    // The outer wait ends only after the inner one.
                    char byte;
                    check(::recv(static_cast<int>(*outer), &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0, "outer ended first");
                    check(ask(*other, "set ::y 2\n", 4) == "0\n2\n", "y");
                    check(receive(*inner, 10) == "0\ninner 2\n", "inner answer");
                    check(receive(*outer, 18) == "0\nouter 1\n0\nafter\n", "outer answers");
                }
            }
            // A client that breaks off while its command waits (a reset,
            // which drops it at once); another ends the wait.
            other->Send(std::string("set ::leaving 1; vwait ::w; set ::ended 1\n"));
            if (started(*inner, "::leaving")) {
                const linger abrupt{1, 0};
                ::setsockopt(static_cast<int>(*other), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
                other.reset();
                auto later = open();
                check(ask(*later, "set ::w 3\n", 4) == "0\n3\n", "w");
                check(ask(*later, "info exists ::ended\n", 4) == "0\n1\n", "ended");
            }
        } catch (const std::exception& e) {
            check(false, e.what());
        }
        done = true;
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    talk.join();
    EXPECT_EQ(failure, "");
    // The ones that left are closed and forgotten.
    for (int i = 0; i < 100 && console.clientCount() > 0; ++i) {
        Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(console.clientCount(), 0);
}

// Holds this process's limit of open files (the soft one) at a value.
class OpenFilesLimit {
public:
    explicit OpenFilesLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &before);
        rlimit files = before;
        files.rlim_cur = limit;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    ~OpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &before); }
    /// The descriptor the next file would have.
    static int nextDescriptor()
    {
        const int descriptor = ::open("/dev/null", O_RDONLY);
        ::close(descriptor);
        return descriptor;
    }

private:
    rlimit before{};
};

TEST_F(Console, ClientsPastTheReserveOfDescriptorsAreToldAndClosed)
{
    console.poll();
    Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
    ReportCatcher caught;
    // Room for a few clients (a descriptor here and one in the console
    // each), then the reserve.
    OpenFilesLimit limit(OpenFilesLimit::nextDescriptor() + 6 + CommandConsole::descriptorReserve);
    auto knock = [this] {
        std::unique_ptr<TCPSocket> client(new TCPSocket());
        client->SetOption(Socket::ReceiveTimeout, 5);
        client->Connect(IPSocket::Address("LOOPBACK", port));
        console.poll();
        return client;
    };
    std::vector<std::unique_ptr<TCPSocket>> admitted, turnedAway;
    std::string refusal;
    while (admitted.size() < 10 && refusal.empty()) {
        auto client = knock();
        const std::string text = receive(*client, 31);
        if (text == CommandConsole::greeting)
            admitted.push_back(std::move(client));
        else
            refusal = text + receive(*client, 100);
    }
    ASSERT_FALSE(admitted.empty());
    const std::string full = "Console full (" + std::to_string(admitted.size()) + " clients)";
    EXPECT_EQ(refusal, full + ": connection refused\n");
    for (int i = 0; i < 3; ++i) {
        turnedAway.push_back(knock());
        EXPECT_EQ(receive(*turnedAway.back(), 100), full + ": connection refused\n");
    }
    EXPECT_EQ(console.clientCount(), static_cast<int>(admitted.size()));
    EXPECT_EQ(caught.count(full + ": 127.0.0.1 refused, and any more until a client leaves"), 1) << caught.all();
    EXPECT_EQ(ask(*admitted.back(), "expr 2*2\n", 4), "0\n4\n");
    // The reserve is there for files.
    EXPECT_EQ(Tcl_Eval(in, "set fs {}; for {set i 0} {$i < 40} {incr i} {lappend fs [open /dev/null]}; "
                                 "foreach f $fs {close $f}"),
              TCL_OK)
        << Tcl_GetStringResult(in);

    // One leaves and another takes its place; the next one past is told
    // again, and that is said again.
    admitted.front()->Close();
    pump();
    turnedAway.clear();
    auto next = connect();
    EXPECT_EQ(ask(*next, "expr 3*3\n", 4), "0\n9\n");
    auto past = knock();
    EXPECT_EQ(receive(*past, 100), full + ": connection refused\n");
    EXPECT_EQ(caught.count(full), 2) << caught.all();
}

// The sanitizers' own checks need descriptors (a pipe to probe memory), so
// under them no test may leave the process without any.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYRX_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KYRX_TEST_SANITIZED 1
#endif

#ifndef KYRX_TEST_SANITIZED
TEST_F(Console, WhileAcceptingFailsTheConsoleRestsAndSaysSoOnce)
{
    console.poll();
    Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
    ReportCatcher caught;
    TCPSocket client;
    client.SetOption(Socket::ReceiveTimeout, 5);
    client.Connect(IPSocket::Address("LOOPBACK", port));
    {
        // No descriptor is left for the connection waiting to be accepted.
        OpenFilesLimit limit(OpenFilesLimit::nextDescriptor());
        for (int turn = 0; turn < 4; ++turn) {
            if (turn > 0)
                now += CommandConsole::longestAcceptPause;
            for (int i = 0; i < 50; ++i) {
                console.poll();
                Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
            }
        }
    }
    EXPECT_EQ(caught.count("Error sending welcome message: Too many open files"), 1) << caught.all();
    EXPECT_EQ(caught.lines.size(), 1u) << caught.all();
    // With descriptors again, the connection waits out the pause, then is
    // greeted.
    console.poll();
    EXPECT_EQ(console.clientCount(), 0);
    now += CommandConsole::longestAcceptPause;
    console.poll();
    EXPECT_EQ(console.clientCount(), 1);
    EXPECT_EQ(receive(client, 31), CommandConsole::greeting);
}
#endif

TEST_F(Console, CommandThatRunsTheConsoleAgainIsAnsweredOnce)
{
    auto client = connect();
    console.evaluate = [this](const std::string& command, std::string& result) {
        console.poll();
        result = command.substr(0, command.size() - 1);
        return 0;
    };
    EXPECT_EQ(ask(*client, "hello\n", 8), "0\nhello\n");
}

TEST(ConsoleSettings, PortZeroIsOffAndBindAddressIsHonoured)
{
    // The console's sockets join Tcl's event loop.
    Tcl_FindExecutable(nullptr);
    CommandConsole console;
    ReportCatcher caught;
    EXPECT_FALSE(console.open(0, "LOOPBACK"));
    EXPECT_EQ(caught.errors, "IO port: 0\n");
    EXPECT_FALSE(console.isOpen());
    console.poll();

    const std::pair<const char*, const char*> binds[] = {
        {"", "127.0.0.1"}, {"LOOPBACK", "127.0.0.1"}, {"ANY", "0.0.0.0"}, {"127.0.0.1", "127.0.0.1"}};
    for (const auto& b : binds) {
        {
            ReportCatcher quiet;
            EXPECT_TRUE(console.open(freeLoopbackPort(), b.first)) << b.first;
        }
        EXPECT_EQ(console.localName(), b.second) << b.first;
        console.close();
    }

    // A port in use leaves the console off with a message.
    TCPSocket holder;
    holder.Bind(IPSocket::Address("LOOPBACK", 0));
    holder.Listen(1, false);
    Socket::Address local;
    holder.GetLocalAddress(local);
    CommandConsole other;
    caught.clear();
    EXPECT_FALSE(other.open(local.GetPort(), "LOOPBACK"));
    std::string text = caught.errors;
    EXPECT_NE(text.find("Error opening IO listening socket: "), std::string::npos) << text;
    EXPECT_FALSE(other.isOpen());
}

} // namespace
