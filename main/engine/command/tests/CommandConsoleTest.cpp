#include "engine/command/CommandConsole.h"
#include "engine/window/ToglWindow.h"
#include "io/TCPSocket.h"
#include "testsupport/ProgramRun.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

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
        testing::internal::CaptureStderr();
        port = freeLoopbackPort();
        ASSERT_TRUE(console.open(port, "LOOPBACK"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "IO port: " + std::to_string(port) + "\n");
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
    // Reads until `count` bytes arrived (or the peer closed or timed out).
    static std::string receive(Socket& client, std::size_t count)
    {
        std::string text;
        while (text.size() < count) {
            std::string part(count - text.size(), '\0');
            try {
                client.Recv(part);
            } catch (const Socket::Exception&) {
                break;
            }
            text += part;
        }
        return text;
    }
    std::string ask(Socket& client, const std::string& command, std::size_t replySize)
    {
        client.Send(command);
        pump();
        return receive(client, replySize);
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

    // The first sends more than 1 MiB without completing a command.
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
    EXPECT_EQ(console.clientCount(), 1);
    EXPECT_EQ(ask(*third, "expr 3*3\n", 4), "0\n9\n");
}

TEST_F(Console, OneConnectionAcceptedPerCycle)
{
    TCPSocket a, b;
    a.Connect(IPSocket::Address("LOOPBACK", port));
    b.Connect(IPSocket::Address("LOOPBACK", port));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    console.poll();
    EXPECT_EQ(console.clientCount(), 1);
    console.poll();
    EXPECT_EQ(console.clientCount(), 2);
}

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
    CommandConsole console;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(console.open(0, "LOOPBACK"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "IO port: 0\n");
    EXPECT_FALSE(console.isOpen());
    console.poll();

    const std::pair<const char*, const char*> binds[] = {
        {"", "127.0.0.1"}, {"LOOPBACK", "127.0.0.1"}, {"ANY", "0.0.0.0"}, {"127.0.0.1", "127.0.0.1"}};
    for (const auto& b : binds) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(console.open(freeLoopbackPort(), b.first)) << b.first;
        testing::internal::GetCapturedStderr();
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
    testing::internal::CaptureStderr();
    EXPECT_FALSE(other.open(local.GetPort(), "LOOPBACK"));
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("Error opening IO listening socket: "), std::string::npos) << text;
    EXPECT_FALSE(other.isOpen());
}

} // namespace
