#include "engine/command/CommandConsole.h"

#include "engine/event/IdleDemand.h"

#include "engine/window/ToglWindow.h"
#include "kyrx/io/TCPSocket.h"
#include "utilities/InterfaceInterp.h"
#include "utilities/Report.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <unistd.h>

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

// Bytes taken from a client at a time.
const std::size_t receiveSize = 65536;

// Connections taken in one go; the rest wait for the next turn.
const int acceptBatch = 256;

// Clients served as their bytes arrive between two idle moments of the
// event loop; past this the others wait for the idle moment.
const int turnsBetweenIdle = 64;
// How long the console awaits the next command of a client whose command
// asked for a frame (nanoseconds): a client on this machine sends within it.
const long answerLinger = 300000;

// The first descriptor a client may not have: the event loop watches
// descriptors below FD_SETSIZE only, and the reserve below the limit of
// open files stays for the files the program opens and the other sockets
// the event loop watches.
int clientDescriptorBound()
{
    rlim_t bound = FD_SETSIZE;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        bound = std::min(bound, files.rlim_cur);
    return static_cast<int>(bound) - CommandConsole::descriptorReserve;
}

// The number of the client an event is for, copied out: epoll_event is
// packed, so its data is no place to bind a reference to.
std::uint64_t clientOf(const epoll_event& event)
{
    const std::uint64_t number = event.data.u64;
    return number;
}

} // namespace

CommandConsole::CommandConsole()
    : evaluate(evaluateInApplication), clock(steadySeconds), readiness(::epoll_create1(EPOLL_CLOEXEC))
{
}

CommandConsole::~CommandConsole()
{
    close();
    clients.clear();
    attended.clear();
    if (idleAsked)
        Tcl_CancelIdleCall(idleEvent, this);
    if (turnsAsked)
        Tcl_CancelIdleCall(turnsEvent, this);
    if (readinessWatched)
        Tcl_DeleteFileHandler(readiness);
    if (readiness >= 0)
        ::close(readiness);
}

bool CommandConsole::open(int port, const std::string& bindAddress)
{
    close();
    ReportLine(Severity::Info) << "IO port: " << port;
    if (port == 0)
        return false;
    std::string host = bindAddress.empty() ? std::string("LOOPBACK") : bindAddress;
    try {
        std::unique_ptr<kyrx::Socket> socket(new kyrx::TCPSocket());
        socket->Bind(kyrx::IPSocket::Address(host, port));
        socket->Listen(SOMAXCONN, true);
        socket->SetNonBlocking();
        listening = std::move(socket);
    } catch (const std::exception& e) {
        // Which port, and the setting that moves the console elsewhere
        // (another instance holds the port, most often).
        const std::string problem = std::string("Error opening IO listening socket: ") + e.what() + " (port " +
                                    std::to_string(port) +
                                    "; set ioPort in KyronaX.conf to another port, or to 0 for no console)";
        reportError(problem);
        // A second instance started from a desktop learns why its console
        // is off.
        InterfaceInterp::showInErrorWindow(problem);
        listening.reset();
        return false;
    }
    watchListener(true);
    return true;
}

void CommandConsole::close()
{
    watchListener(false);
    listening.reset();
    for (auto& client : clients)
        drop(*client.second);
    tidy();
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

int CommandConsole::clientCount() const
{
    int count = 0;
    for (const auto& client : clients)
        count += client.second->gone ? 0 : 1;
    return count;
}

void CommandConsole::poll()
{
    // From the program's first idle cycle on, the event loop also wakes
    // for the console; before it, nothing is served.
    awake = true;
    if (readiness >= 0 && !readinessWatched) {
        Tcl_CreateFileHandler(readiness, TCL_READABLE, readinessEvent, this);
        readinessWatched = true;
    }
    if (listening && !acceptPaused() && connectionWaiting())
        acceptWaiting();
    const double now = clock();
    const std::vector<std::shared_ptr<Client>> visited = clientsToVisit();
    for (const auto& client : visited) {
        Client& c = *client;
        if (c.gone)
            continue;
        if (c.ready.empty() && !c.ended)
            receive(c);
        // Text without a newline runs once it is complete and the client
        // has paused; what more text has not changed is not looked at
        // again.
        if (c.ready.empty() && !c.gone && !c.pending.empty() && !c.pendingChecked &&
            now - c.lastArrival >= quietTime) {
            c.pendingChecked = true;
            if (holdsCommand(c.pending)) {
                c.ready.push_back(std::string());
                c.ready.back().swap(c.pending);
                c.parsed = 0;
            }
        }
    }
    serve();
    for (const auto& client : visited)
        if (!client->gone)
            flush(*client);
    tidy();
}

bool CommandConsole::watched(std::vector<pollfd>& set) const
{
    // What the event loop watches for the console, once it does.
    if (!awake)
        return false;
    if (listening && listenerWatched)
        set.push_back(pollfd{static_cast<int>(*listening), POLLIN, 0});
    if (readinessWatched)
        set.push_back(pollfd{readiness, POLLIN, 0});
    bool waiting = false;
    for (const auto& client : attended) {
        const Client& c = *client.second;
        if (c.gone)
            continue;
        if (c.watched)
            set.push_back(pollfd{c.descriptor, static_cast<short>(((c.watched & TCL_READABLE) ? POLLIN : 0) |
                                                                  ((c.watched & TCL_WRITABLE) ? POLLOUT : 0)),
                                 0});
        if (!c.busy && !c.ready.empty())
            waiting = true;
    }
    return waiting;
}

std::vector<std::shared_ptr<CommandConsole::Client>> CommandConsole::clientsToVisit()
{
    if (readiness >= 0 && !clients.empty()) {
        // Level-triggered: what is not read now is told again next time.
        std::vector<epoll_event> events(clients.size());
        const int count = ::epoll_wait(readiness, events.data(), static_cast<int>(events.size()), 0);
        for (int i = 0; i < count; ++i) {
            const auto it = clients.find(clientOf(events[i]));
            if (it != clients.end())
                attend(*it->second);
        }
    }
    return attendedClients();
}

std::vector<std::shared_ptr<CommandConsole::Client>> CommandConsole::attendedClients() const
{
    std::vector<std::shared_ptr<Client>> list;
    list.reserve(attended.size());
    for (const auto& client : attended)
        list.push_back(client.second);
    return list;
}

void CommandConsole::attend(Client& c)
{
    if (attended.find(c.number) == attended.end())
        attended.emplace(c.number, c.shared_from_this());
}

bool CommandConsole::needsAttention(const Client& c)
{
    // A client the readiness set does not watch is looked at every time.
    return c.gone || c.busy || c.ended || c.polled < 0 || !c.ready.empty() ||
        (!c.pending.empty() && !c.pendingChecked);
}

bool CommandConsole::connectionWaiting() const
{
    // Asked at every idle cycle: a look costs less than a refused accept.
    pollfd look{static_cast<int>(*listening), POLLIN, 0};
    return ::poll(&look, 1, 0) != 0;
}

void CommandConsole::acceptWaiting()
{
    for (int i = 0; i < acceptBatch && listening; ++i) {
        std::shared_ptr<Client> client(new Client);
        kyrx::Socket::Address peer;
        try {
            client->socket = listening->Accept(peer);
        } catch (const kyrx::Socket::WouldBlockException&) {
            acceptPause = 0;
            acceptFailureSaid = false;
            return;
        } catch (const std::exception& e) {
            pauseAccepting(e.what());
            return;
        }
        acceptPause = 0;
        acceptFailureSaid = false;
        try {
            client->socket.SetNonBlocking();
            client->peer = peer.GetName();
            client->peerPort = peer.GetPort();
        } catch (const std::exception& e) {
            reportError(std::string("Error sending welcome message: ") + e.what());
            continue;
        }
        if (static_cast<int>(client->socket) >= clientDescriptorBound()) {
            refuse(client->socket, client->peer);
            continue;
        }
        fullSaid = false;
        client->console = this;
        client->number = ++connections;
        client->descriptor = static_cast<int>(client->socket);
        client->lastArrival = clock();
        if (readiness >= 0)
            client->polled = 0;
        else
            attend(*client);
        reportNotice("Connection from " + client->peer);
        queue(*client, std::string(greeting, sizeof greeting - 1));
        flush(*client);
        if (client->gone) {
            reportError("Error sending welcome message: " + client->failure);
            continue;
        }
        watch(*client);
        clients.emplace(client->number, std::move(client));
    }
}

void CommandConsole::refuse(kyrx::Socket& socket, const std::string& peer)
{
    const std::string why = "Console full (" + std::to_string(clientCount()) + " clients)";
    const std::string line = why + ": connection refused\n";
    try {
        socket.SendSome(line.data(), line.size());
    } catch (const kyrx::Socket::Exception&) {
        // It has gone already.
    }
    socket.Close();
    if (!fullSaid)
        reportWarning(why + ": " + peer + " refused, and any more until a client leaves");
    fullSaid = true;
}

void CommandConsole::pauseAccepting(const std::string& problem)
{
    if (!acceptFailureSaid)
        reportError("Error sending welcome message: " + problem);
    acceptFailureSaid = true;
    acceptPause = acceptPause == 0 ? firstAcceptPause : std::min(2 * acceptPause, longestAcceptPause);
    resumeAccepting = clock() + acceptPause;
    watchListener(false);
}

bool CommandConsole::acceptPaused() const
{
    return acceptPause != 0 && clock() < resumeAccepting;
}

bool CommandConsole::receive(Client& c)
{
    if (buffer.size() < receiveSize)
        buffer.resize(receiveSize);
    std::size_t count = 0;
    try {
        count = c.socket.RecvSome(buffer.data(), buffer.size());
    } catch (const kyrx::Socket::ConnectionClosedException&) {
        // What the client sent in full is still answered; an unfinished
        // command is not run.
        c.ended = true;
        c.pending.clear();
        c.parsed = 0;
        attend(c);
        if (c.ready.empty() && !c.busy && c.written == c.output.size())
            drop(c);
        else
            watch(c);
        return false;
    } catch (const kyrx::Socket::Exception&) {
        drop(c);
        return false;
    }
    if (count == 0)
        return false;
    const std::size_t before = c.pending.size();
    c.pending.append(buffer.data(), count);
    c.pendingChecked = false;
    c.lastArrival = clock();
    attend(c);
    if (std::memchr(c.pending.data() + before, '\n', count))
        cutCommands(c);
    if (c.pending.size() > maximumPending) {
        reportWarning("Console client " + c.peer + ":" + std::to_string(c.peerPort) +
                      " dropped: it sent more than 1 MiB without completing a command");
        drop(c);
        return false;
    }
    if (!c.ready.empty())
        watch(c);
    return true;
}

namespace {

// The first newline in the text that ends a line: one not escaped by a
// backslash (an odd number of them before it).
const char* lineEnd(const char* from, const char* to)
{
    for (const char* p = from; p < to; ++p) {
        if (*p != '\n')
            continue;
        std::size_t backslashes = 0;
        while (p - backslashes > from && p[-1 - static_cast<std::ptrdiff_t>(backslashes)] == '\\') ++backslashes;
        if (backslashes % 2 == 0)
            return p;
    }
    return nullptr;
}

} // namespace

void CommandConsole::cutCommands(Client& c)
{
    const char* text = c.pending.data();
    const std::size_t size = c.pending.size();
    std::size_t start = 0;
    std::size_t at = c.parsed;
    while (at < size) {
        Tcl_Parse parse;
        const int status = Tcl_ParseCommand(nullptr, text + at, static_cast<int>(size - at), 0, &parse);
        const bool incomplete = parse.incomplete != 0;
        const bool empty = parse.numWords == 0;
        const char* commandStart = parse.commandStart;
        std::size_t end = static_cast<std::size_t>(parse.commandStart + parse.commandSize - text);
        const std::size_t fault = static_cast<std::size_t>(parse.term - text);
        Tcl_FreeParse(&parse);
        if (incomplete)
            break;
        // After a command ended by a semicolon, the line ends with the
        // first line end before the next command: blanks and a comment
        // stay with it, the next line's command is a command of its own.
        if (at > start) {
            if (const char* newline = lineEnd(text + at, commandStart)) {
                end = static_cast<std::size_t>(newline - text) + 1;
                c.ready.emplace_back(text + start, end - start);
                start = at = end;
                continue;
            }
        }
        if (status != TCL_OK) {
            // A malformed command runs to the end of the line on which the
            // parser stopped, and answers its error there.
            const void* newline = fault < size ? std::memchr(text + fault, '\n', size - fault) : nullptr;
            if (!newline)
                break;
            end = static_cast<std::size_t>(static_cast<const char*>(newline) - text) + 1;
        } else if (empty || (end >= size && text[size - 1] != '\n')) {
            // Only blank lines and comments so far, which belong to the
            // command that follows, or a command that more text may still
            // continue.
            break;
        }
        if (text[end - 1] == '\n') {
            c.ready.emplace_back(text + start, end - start);
            start = end;
        }
        at = end;
    }
    c.pending.erase(0, start);
    c.parsed = at - start;
}

bool CommandConsole::holdsCommand(const std::string& text)
{
    if (!Tcl_CommandComplete(text.c_str()))
        return false;
    Tcl_Parse parse;
    const int status = Tcl_ParseCommand(nullptr, text.data(), static_cast<int>(text.size()), 0, &parse);
    const bool words = status != TCL_OK || parse.numWords > 0;
    Tcl_FreeParse(&parse);
    return words;
}

void CommandConsole::runCommands(Client& c)
{
    // A command of the client's own that waits in an event loop comes
    // back here: the client's later commands wait for it.
    if (c.busy)
        return;
    const std::shared_ptr<Client> keep = c.shared_from_this();
    c.busy = true;
    while (!c.ready.empty() && !c.gone) {
        std::string command;
        command.swap(c.ready.front());
        c.ready.pop_front();
        // A line ended by a carriage return and a line feed (as a Tcl
        // client's socket sends it) runs as the line it ends: the carriage
        // return would stand in the command's text and in its error trace.
        if (command.size() >= 2 && command.compare(command.size() - 2, 2, "\r\n") == 0)
            command.erase(command.size() - 2, 1);
        std::string result;
        int code = 1;
        if (command.find('\0') != std::string::npos) {
            // Tcl would read the command only up to the byte and run that.
            result = "command not run: it holds a NUL byte";
        } else {
            // Should the command run an event loop, the clients whose
            // commands wait are served there.
            serveWhenIdle();
            code = evaluate(command, result) == 0 ? 0 : 1;
        }
        if (c.gone)
            break;
        std::string reply;
        reply.reserve(result.size() + 3);
        reply += code == 0 ? "0\n" : "1\n";
        reply += result;
        reply += '\n';
        queue(c, reply);
    }
    c.busy = false;
    if (!c.gone)
        flush(c);
}

void CommandConsole::queue(Client& c, const std::string& text)
{
    if (c.written == c.output.size()) {
        c.output.clear();
        c.written = 0;
    } else if (c.written > c.output.size() / 2) {
        c.output.erase(0, c.written);
        c.written = 0;
    }
    c.output += text;
    // Answers of a batch of commands go out together.
    if (c.output.size() - c.written < receiveSize || !flush(c))
        return;
    if (c.output.size() - c.written > maximumUnread) {
        reportWarning("Console client " + c.peer + ":" + std::to_string(c.peerPort) +
                      " dropped: more than 8 MiB of its answers were left unread");
        drop(c);
    }
}

bool CommandConsole::flush(Client& c)
{
    try {
        while (c.written < c.output.size()) {
            const std::size_t sent = c.socket.SendSome(c.output.data() + c.written, c.output.size() - c.written);
            if (sent == 0)
                break;
            c.written += sent;
        }
    } catch (const kyrx::Socket::Exception& e) {
        c.failure = e.what();
        drop(c);
        return false;
    }
    if (c.ended && c.ready.empty() && !c.busy && c.written == c.output.size()) {
        drop(c);
        return true;
    }
    watch(c);
    return true;
}

void CommandConsole::drop(Client& c)
{
    if (c.gone)
        return;
    c.gone = true;
    attend(c);
    if (c.polled > 0)
        ::epoll_ctl(readiness, EPOLL_CTL_DEL, c.descriptor, nullptr);
    c.polled = -1;
    if (c.watched)
        Tcl_DeleteFileHandler(c.descriptor);
    c.watched = 0;
    c.socket.Close();
    c.ready.clear();
    c.pending.clear();
    c.output.clear();
    c.written = 0;
}

void CommandConsole::serve()
{
    turns = 0;
    // The list may change while a command runs the event loop.
    std::vector<std::shared_ptr<Client>> waiting;
    for (const auto& client : attended)
        if (!client.second->gone && !client.second->busy && !client.second->ready.empty())
            waiting.push_back(client.second);
    for (const auto& client : waiting)
        runCommands(*client);
}

void CommandConsole::tidy()
{
    for (auto it = attended.begin(); it != attended.end();) {
        Client& c = *it->second;
        if (c.gone) {
            clients.erase(it->first);
            it = attended.erase(it);
            continue;
        }
        watch(c);
        if (needsAttention(c))
            ++it;
        else
            it = attended.erase(it);
    }
    if (listening && !listenerWatched && !acceptPaused())
        watchListener(true);
    serveWhenIdle();
}

void CommandConsole::serveWhenIdle()
{
    if (idleAsked)
        return;
    // A busy client's commands run when the one that waits has ended.
    for (const auto& client : attended)
        if (!client.second->gone && !client.second->busy && !client.second->ready.empty()) {
            idleAsked = true;
            Tcl_DoWhenIdle(idleEvent, this);
            return;
        }
}

void CommandConsole::watch(Client& c)
{
    if (c.gone)
        return;
    // A client with commands waiting is not read until they have run, so
    // that its text waits in the system's buffers rather than ours.
    int mask = 0;
    if (!c.ended && c.ready.empty())
        mask |= TCL_READABLE;
    if (c.written < c.output.size())
        mask |= TCL_WRITABLE;
    if (c.polled >= 0) {
        if (mask == c.polled)
            return;
        // A socket watched for nothing leaves the set, which would still
        // tell of its hang-up at every turn.
        epoll_event event{};
        event.events = ((mask & TCL_READABLE) ? EPOLLIN : 0u) | ((mask & TCL_WRITABLE) ? EPOLLOUT : 0u);
        event.data.u64 = c.number;
        const int change = mask == 0 ? EPOLL_CTL_DEL : c.polled == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        if (::epoll_ctl(readiness, change, c.descriptor, &event) == 0) {
            c.polled = mask;
            return;
        }
        // The set cannot take it: the event loop watches its socket, and
        // poll looks at it every time.
        ::epoll_ctl(readiness, EPOLL_CTL_DEL, c.descriptor, nullptr);
        c.polled = -1;
        attend(c);
    }
    if (!awake || mask == c.watched)
        return;
    if (mask)
        Tcl_CreateFileHandler(c.descriptor, mask, clientEvent, &c);
    else
        Tcl_DeleteFileHandler(c.descriptor);
    c.watched = mask;
}

void CommandConsole::watchListener(bool on)
{
    on = on && listening && awake;
    if (on == listenerWatched)
        return;
    if (on)
        Tcl_CreateFileHandler(static_cast<int>(*listening), TCL_READABLE, listenerEvent, this);
    else
        Tcl_DeleteFileHandler(static_cast<int>(*listening));
    listenerWatched = on;
}

void CommandConsole::listenerEvent(void* data, int)
{
    CommandConsole* console = static_cast<CommandConsole*>(data);
    console->acceptWaiting();
    console->tidy();
}

void CommandConsole::serveEvent(Client& c, int mask)
{
    if ((mask & TCL_WRITABLE) && !c.gone)
        flush(c);
    if ((mask & TCL_READABLE) && !c.gone && !c.ended && c.ready.empty())
        receive(c);
    // What arrived is run at once, unless the clients have had their
    // turns since the event loop was last idle; then it waits for the next
    // idle moment, so that drawing goes on however busy the clients are.
    if (!c.gone && !c.busy && !c.ready.empty() && turns < turnsBetweenIdle) {
        // The loop may be idle between one client's commands (a client
        // that waits for each answer): the turns count from that moment.
        if (++turns == 1 && !turnsAsked) {
            turnsAsked = true;
            Tcl_DoWhenIdle(turnsEvent, this);
        }
        runCommands(c);
    }
}

void CommandConsole::clientEvent(void* data, int mask)
{
    const std::shared_ptr<Client> keep = static_cast<Client*>(data)->shared_from_this();
    CommandConsole* console = keep->console;
    console->serveEvent(*keep, mask);
    console->tidy();
}

void CommandConsole::readinessEvent(void* data, int)
{
    CommandConsole* console = static_cast<CommandConsole*>(data);
    // A client that waits for each answer sends its next command a moment
    // after it. Where what it asked wants a frame (a script building a
    // scene object by object), its next command is awaited that moment,
    // within the clients' turns, so that one frame shows many of its
    // changes rather than each frame one.
    // Only a frame the commands themselves asked for: a view moving asks
    // for every frame, and its clients are served between them.
    bool askedFrame = false;
    for (;;) {
        const int before = console->turns;
        const bool frameComing = IdleDemand::asked();
        console->serveReadiness();
        askedFrame = askedFrame || (!frameComing && IdleDemand::asked());
        if (console->turns == before || console->turns >= turnsBetweenIdle || console->readiness < 0 ||
            !askedFrame)
            return;
        pollfd next{console->readiness, POLLIN, 0};
        const timespec linger{0, answerLinger};
        if (::ppoll(&next, 1, &linger, nullptr) <= 0)
            return;
    }
}

void CommandConsole::serveReadiness()
{
    std::vector<epoll_event> events(clients.size() + 1);
    const int count = ::epoll_wait(readiness, events.data(), static_cast<int>(events.size()), 0);
    for (int i = 0; i < count; ++i) {
        // A command run for one of them may have run the event loop, and
        // served or dropped the others meanwhile.
        const auto it = clients.find(clientOf(events[i]));
        if (it == clients.end())
            continue;
        const std::shared_ptr<Client> keep = it->second;
        const std::uint32_t e = events[i].events;
        int mask = 0;
        if (e & (EPOLLIN | EPOLLHUP | EPOLLERR))
            mask |= TCL_READABLE;
        if (e & (EPOLLOUT | EPOLLHUP | EPOLLERR))
            mask |= TCL_WRITABLE;
        if (keep->polled > 0)
            serveEvent(*keep, mask & keep->polled);
    }
    tidy();
}

void CommandConsole::turnsEvent(void* data)
{
    CommandConsole* console = static_cast<CommandConsole*>(data);
    console->turnsAsked = false;
    console->turns = 0;
}

void CommandConsole::idleEvent(void* data)
{
    CommandConsole* console = static_cast<CommandConsole*>(data);
    console->idleAsked = false;
    console->serve();
    console->tidy();
}
