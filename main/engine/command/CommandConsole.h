#ifndef KYRX_ENGINE_COMMANDCONSOLE_H
#define KYRX_ENGINE_COMMANDCONSOLE_H

#include "engine/scene/SceneConsole.h"
#include "kyrx/io/Socket.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The TCP command console through which other programs drive a running
/// instance. A connection is greeted with "---   Welcome to KyronaX   ---\n";
/// the client sends Tcl commands and receives, for each, the completion code
/// in decimal, a newline, the result text and a newline.
///
/// Text is gathered per client and cut into whole commands: a command ends
/// with the newline that ends a complete Tcl command (what one line joins
/// with semicolons, or the lines a braced word spans, is one command;
/// blank lines and comments belong to the command that follows), so the
/// answers do not depend on how the bytes were split or joined on the way.
/// A client that sends no newline has its text run once it is
/// complete and nothing more has arrived for 200 ms. A client that sends
/// more than 1 MiB without completing a command is dropped. Commands are
/// answered in order; answers wait in a queue of the client's own and are
/// written as the client reads them, so a client that does not read stalls
/// nobody else; one whose unread answers pass 8 MiB is dropped with a
/// message. The console listens on the loopback interface unless told to
/// open on another address.
///
/// Everything runs on the main thread without blocking. The listening
/// socket has a Tcl file handler, and so has the set in which the console
/// watches its clients' sockets (each client's socket its own, should the
/// set be unavailable), so the event loop wakes when a client connects or
/// its bytes arrive, and a command is run as soon as it is whole. When the
/// clients keep the event loop from ever being idle, their commands wait
/// for its next idle moment and are then run every client's in turn, so
/// that drawing and the interface go on however busy the clients are. The
/// scene also serves the
/// console once per idle cycle (poll), which does the same work and runs
/// the commands that waited out their pause; the event loop wakes for the
/// console only from the first of these on, so that nothing is served
/// before the program has finished starting. Neither the event loop nor
/// poll visits the clients that have nothing to do: both learn from the set
/// which sockets can be read or written, and the console keeps the clients
/// that have work (commands ready, text waiting out its pause, a client
/// that ended or is gone, a command that waits) in a list of its own, so
/// that idle clients cost nothing however many are connected.
///
/// A command that runs an event loop of its own (vwait, tkwait, update)
/// leaves the other clients served meanwhile, so that one of them can end
/// its wait; the waiting client's later commands wait behind it, and its
/// answer comes when the wait ends. A client that leaves while its command
/// waits is closed once the command has ended.
///
/// Tcl's own event loop watches descriptors below FD_SETSIZE only (it uses
/// select; the program's poll notifier keeps to the same bound, so that the
/// console behaves alike under both), and the program needs descriptors for the files
/// it opens: clients take descriptors up to descriptorReserve below the
/// lesser of FD_SETSIZE and the limit of open files. A client past that is
/// told in one line that the console is full, and closed; this is reported
/// once until a client is let in again. While accepting fails (no
/// descriptor left, say) the console tries again after a pause that grows
/// from firstAcceptPause to longestAcceptPause, and reports the failure
/// once.
class CommandConsole final : public SceneConsole {
public:
    CommandConsole();
    ~CommandConsole() override;
    CommandConsole(const CommandConsole&) = delete;
    CommandConsole& operator=(const CommandConsole&) = delete;

    /// Writes "IO port: <port>" to the error stream and, for a port other
    /// than 0, listens on it. bindAddress "LOOPBACK" (or empty) keeps the
    /// console to this host, "ANY" opens it on every interface; any other
    /// text names the local address to bind. Answers whether it listens; a
    /// failure is written to the error stream and leaves the console off.
    bool open(int port, const std::string& bindAddress) override;
    /// Closes the listening socket and every client.
    void close();
    bool isOpen() const { return listening != nullptr; }
    /// The local address and port listened on ("" and 0 while off).
    std::string localName() const;
    int localPort() const;
    int clientCount() const;

    /// Accepts every waiting connection, reads what each client sent,
    /// runs its complete commands and writes what its answers it can.
    void poll() override;
    bool watched(std::vector<pollfd>& set) const override;

    /// Evaluates one command and gives back the code (0 or 1) and the result
    /// text; by default the application interpreter at global level, which
    /// also reports errors to the interface's bgerror.
    std::function<int(const std::string&, std::string&)> evaluate;
    /// Seconds on a steady clock, for the pause that completes a command
    /// without newline.
    std::function<double()> clock;

    static const char greeting[];
    static const std::size_t maximumPending = 1024 * 1024;
    static const std::size_t maximumUnread = 8 * 1024 * 1024;
    static constexpr double quietTime = 0.2;
    static const int descriptorReserve = 64;
    static constexpr double firstAcceptPause = 0.1;
    static constexpr double longestAcceptPause = 2.0;

private:
    struct Client : std::enable_shared_from_this<Client> {
        CommandConsole* console = nullptr;
        /// Its place in the order of connection.
        std::uint64_t number = 0;
        kyrx::Socket socket;
        int descriptor = -1;
        std::string peer;
        int peerPort = 0;
        /// Why a send failed.
        std::string failure;
        /// Received text not yet cut into commands; the part before
        /// `parsed` is whole commands of a line that has not ended yet.
        std::string pending;
        std::size_t parsed = 0;
        /// The pending text was looked at once the pause had passed, and
        /// held no command: it is looked at again when more arrives.
        bool pendingChecked = false;
        /// Complete commands waiting to be run, in order of arrival.
        std::deque<std::string> ready;
        /// Answers not yet written, from `written` on.
        std::string output;
        std::size_t written = 0;
        double lastArrival = 0;
        /// The peer has sent all it will send.
        bool ended = false;
        bool gone = false;
        /// One of its commands is being run, perhaps waiting in an event
        /// loop of its own; the others wait behind it.
        bool busy = false;
        /// What the event loop, and the console's own readiness set,
        /// watch on its socket (polled -1: the set does not hold it).
        int watched = 0;
        int polled = -1;
    };
    using Clients = std::map<std::uint64_t, std::shared_ptr<Client>>;

    /// Whether the listening socket has a connection to accept (or an error).
    bool connectionWaiting() const;
    void acceptWaiting();
    /// Tells a client past what the console can take so, and closes it.
    void refuse(kyrx::Socket& socket, const std::string& peer);
    /// After a failed accept: the listener rests for a pause that grows
    /// while accepting keeps failing.
    void pauseAccepting(const std::string& problem);
    bool acceptPaused() const;
    /// Reads what has arrived; false when nothing could be read.
    bool receive(Client& client);
    /// Moves the complete commands of the pending text to the ready queue.
    static void cutCommands(Client& client);
    /// Complete, and more than blank lines and comments.
    static bool holdsCommand(const std::string& text);
    /// Runs the client's ready commands and queues their answers.
    void runCommands(Client& client);
    void queue(Client& client, const std::string& text);
    /// Writes what the socket takes now; false after a send error.
    bool flush(Client& client);
    void drop(Client& client);
    /// Puts the client on the list of those with work.
    void attend(Client& client);
    /// Whether the client still has work that poll or tidy must see.
    static bool needsAttention(const Client& client);
    /// The clients with work, and those whose sockets can be read or
    /// written now, in order of connection.
    std::vector<std::shared_ptr<Client>> clientsToVisit();
    /// The clients with work, in order of connection.
    std::vector<std::shared_ptr<Client>> attendedClients() const;
    /// Runs the ready commands of every client, in order of connection.
    void serve();
    /// Sets what the event loop watches on the socket of each client with
    /// work, forgets dropped clients, takes the others off the list of
    /// those with work, and asks for an idle moment when commands wait.
    void tidy();
    /// Asks the event loop's next idle moment to run the commands that
    /// wait, when some do.
    void serveWhenIdle();
    void watch(Client& client);
    void watchListener(bool on);

    static void listenerEvent(void* data, int mask);
    /// Writes and reads what the mask tells of, and runs what is ready.
    void serveEvent(Client& client, int mask);

    static void clientEvent(void* data, int mask);
    static void readinessEvent(void* data, int mask);
    static void idleEvent(void* data);
    static void turnsEvent(void* data);
    /// Serves the clients the readiness set tells of.
    void serveReadiness();

    std::unique_ptr<kyrx::Socket> listening;
    /// Served once by poll: the event loop wakes for the console.
    bool awake = false;
    bool listenerWatched = false;
    /// Clients are shared with the calls that serve them, so that a command
    /// that runs the event loop finds its client still there when it ends,
    /// however the list changed meanwhile. By number, in order of
    /// connection.
    Clients clients;
    /// The clients with work (see needsAttention), and those dropped but
    /// not yet forgotten.
    Clients attended;
    std::uint64_t connections = 0;
    /// Readiness of the client sockets (-1: none, and every client is
    /// visited at each poll).
    int readiness = -1;
    bool readinessWatched = false;
    /// Accepting failed: no accept is tried before resumeAccepting; the
    /// pause doubles at each failure.
    double acceptPause = 0;
    double resumeAccepting = 0;
    bool acceptFailureSaid = false;
    bool fullSaid = false;
    bool idleAsked = false;
    /// Clients served as their bytes arrived since the last idle moment;
    /// the first asks to be told of that moment (turnsAsked).
    int turns = 0;
    bool turnsAsked = false;
    std::vector<char> buffer;
};

#endif
