#include "engine/command/CommandConsole.h"

#include "engine/window/ToglWindow.h"
#include "io/TCPSocket.h"
#include "utilities/Report.h"

#include <tcl.h>

#include <chrono>
#include <cstdio>

const char CommandConsole::greeting[] = "---   Welcome to KyronaX   ---\n";

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// What escapes a command is answered as an error with its message.
int evaluateInApplication(const std::string& command, std::string& result)
{
    try {
        return ToglWindow::Tcl_Eval(command.c_str(), result);
    } catch (const std::exception& e) {
        result = e.what();
        return TCL_ERROR;
    }
}

// Bytes taken from a client in one cycle.
const std::size_t receiveSize = 65536;

} // namespace

CommandConsole::CommandConsole() : evaluate(evaluateInApplication), clock(steadySeconds) {}

CommandConsole::~CommandConsole()
{
    close();
}

bool CommandConsole::open(int port, const std::string& bindAddress)
{
    close();
    ReportLine(Severity::Warning) << "IO port: " << port;
    if (port == 0)
        return false;
    std::string host = bindAddress.empty() ? std::string("LOOPBACK") : bindAddress;
    try {
        std::unique_ptr<kyrx::Socket> socket(new kyrx::TCPSocket());
        socket->Bind(kyrx::IPSocket::Address(host, port));
        socket->Listen(1, true);
        socket->SetNonBlocking();
        listening = std::move(socket);
    } catch (const std::exception& e) {
        ReportLine(Severity::Error) << "Error opening IO listening socket: " << e.what() << "\n";
        listening.reset();
        return false;
    }
    return true;
}

void CommandConsole::close()
{
    listening.reset();
    if (polling)
        dropClients = true;
    else
        clients.clear();
}

std::string CommandConsole::localName() const
{
    if (!listening)
        return std::string();
    kyrx::Socket::Address local;
    listening->GetLocalAddress(local);
    return local.GetName();
}

int CommandConsole::localPort() const
{
    if (!listening)
        return 0;
    kyrx::Socket::Address local;
    listening->GetLocalAddress(local);
    return local.GetPort();
}

void CommandConsole::poll()
{
    // A command that runs the event loop (update, vwait, an idle cycle) comes
    // back here while its own client is being served: leave that to the
    // outer call.
    if (!listening || polling)
        return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(polling);
    try {
        kyrx::Socket::Address peer;
        kyrx::Socket accepted = listening->Accept(peer);
        std::unique_ptr<Client> client(new Client);
        client->socket = accepted;
        ReportLine(Severity::Notice) << "Connection from " << peer.GetName();
        client->socket.Send(greeting, static_cast<int>(sizeof greeting - 1));
        client->socket.SetNonBlocking();
        client->lastArrival = clock();
        clients.push_back(std::move(client));
    } catch (const kyrx::Socket::WouldBlockException&) {
    } catch (const std::exception& e) {
        ReportLine(Severity::Error) << "Error sending welcome message: " << e.what();
    }

    for (auto it = clients.begin(); it != clients.end() && !dropClients;) {
        if (serve(**it))
            ++it;
        else
            it = clients.erase(it);
    }
    if (dropClients) {
        clients.clear();
        dropClients = false;
    }
}

bool CommandConsole::serve(Client& client)
{
    try {
        std::string received(receiveSize, '\0');
        client.socket.Recv(received);
        client.pending += received;
        client.lastArrival = clock();
        if (!client.pending.empty() && client.pending.back() == '\n' &&
            Tcl_CommandComplete(client.pending.c_str()))
            return answer(client);
    } catch (const kyrx::Socket::WouldBlockException&) {
        if (!client.pending.empty() && clock() - client.lastArrival >= quietTime &&
            Tcl_CommandComplete(client.pending.c_str()))
            return answer(client);
    } catch (const std::exception&) {
        return false;
    }
    // Still waiting for the rest of a command.
    return client.pending.size() <= maximumPending;
}

bool CommandConsole::answer(Client& client)
{
    std::string command;
    command.swap(client.pending);
    std::string result;
    int code = evaluate(command, result) == 0 ? 0 : 1;
    std::string reply = std::to_string(code) + "\n" + result + "\n";
    try {
        client.socket.Send(reply);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
