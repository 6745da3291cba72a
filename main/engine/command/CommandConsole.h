#ifndef KYRX_ENGINE_COMMANDCONSOLE_H
#define KYRX_ENGINE_COMMANDCONSOLE_H

#include "io/Socket.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

/// The TCP command console through which other programs drive a running
/// instance. A connection is greeted with "---   Welcome to KyronaX   ---\n";
/// the client sends Tcl commands and receives, for each, the completion code
/// in decimal, a newline, the result text and a newline.
///
/// Text is gathered per client and evaluated only as whole commands: as soon
/// as what has arrived ends with a newline and is a complete Tcl script, or,
/// for a client that sends no newline, once it is complete and nothing more
/// has arrived for 200 ms. A client that sends more than 1 MiB without
/// completing a command is dropped. The console listens on the loopback
/// interface unless told to open on another address. Everything runs on the
/// main thread without blocking, once per idle cycle (poll).
class CommandConsole {
public:
    CommandConsole();
    ~CommandConsole();
    CommandConsole(const CommandConsole&) = delete;
    CommandConsole& operator=(const CommandConsole&) = delete;

    /// Writes "IO port: <port>" to the error stream and, for a port other
    /// than 0, listens on it. bindAddress "LOOPBACK" (or empty) keeps the
    /// console to this host, "ANY" opens it on every interface; any other
    /// text names the local address to bind. Answers whether it listens; a
    /// failure is written to the error stream and leaves the console off.
    bool open(int port, const std::string& bindAddress);
    /// Closes the listening socket and every client (not while a client's
    /// command is being evaluated: then at the end of that poll).
    void close();
    bool isOpen() const { return listening != nullptr; }
    /// The local address and port listened on ("" and 0 while off).
    std::string localName() const;
    int localPort() const;
    int clientCount() const { return static_cast<int>(clients.size()); }

    /// Accepts at most one pending connection, then reads what each client
    /// sent and evaluates its complete commands.
    void poll();

    /// Evaluates one command and gives back the code (0 or 1) and the result
    /// text; by default the application interpreter at global level, which
    /// also reports errors to the interface's bgerror.
    std::function<int(const std::string&, std::string&)> evaluate;
    /// Seconds on a steady clock, for the pause that completes a command
    /// without newline.
    std::function<double()> clock;

    static const char greeting[];
    static const std::size_t maximumPending = 1024 * 1024;
    static constexpr double quietTime = 0.2;

private:
    struct Client {
        kyrx::Socket socket;
        std::string pending;
        double lastArrival = 0;
    };
    /// Reads and answers one client; false when it is to be dropped.
    bool serve(Client& client);
    bool answer(Client& client);

    std::unique_ptr<kyrx::Socket> listening;
    std::list<std::unique_ptr<Client>> clients;
    bool polling = false;
    bool dropClients = false;
};

#endif
