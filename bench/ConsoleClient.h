#ifndef KYRX_BENCH_CONSOLECLIENT_H
#define KYRX_BENCH_CONSOLECLIENT_H

// The command console's side of the speed measurements: a client of a
// console, the minimal Tcl server the program's console is set beside,
// and the CPU time of a process.

#include "BenchTiming.h"
#include "kyrx/io/TCPSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

using kyrx::IPSocket;
using kyrx::Socket;
using kyrx::TCPSocket;

/// Where the minimal server's script is written.
inline std::string minimalServerScript()
{
    return "/tmp/kyronax-console-bench-" + std::to_string(::getpid()) + ".tcl";
}

// The reference: what a console needs at least, in plain Tcl. Whole lines
// that are complete commands are evaluated in order and answered with the
// code, a newline, the result and a newline.
inline const char* const minimalServer = R"(
proc ky {args} {
    if {[lindex $args 0] eq "ping"} { return pong }
    error "ky: Unknown option: [lindex $args 0]"
}
proc serve {chan} {
    append ::pending($chan) [read $chan]
    if {[eof $chan]} {
        close $chan
        unset ::pending($chan)
        return
    }
    set text $::pending($chan)
    set start 0
    set at 0
    while {[set newline [string first "\n" $text $at]] >= 0} {
        set command [string range $text $start $newline]
        if {[info complete $command]} {
            set code [catch {uplevel #0 $command} result]
            puts -nonewline $chan "$code\n$result\n"
            set start [expr {$newline + 1}]
        }
        set at [expr {$newline + 1}]
    }
    set ::pending($chan) [string range $text $start end]
    flush $chan
}
proc accept {chan address port} {
    fconfigure $chan -blocking 0 -buffering full -translation binary
    puts -nonewline $chan "---   Welcome to KyronaX   ---\n"
    flush $chan
    set ::pending($chan) {}
    fileevent $chan readable [list serve $chan]
}
socket -server accept -myaddr 127.0.0.1 [lindex $argv 0]
vwait forever
)";

/// A client of a console: greeted on connection, then commands and their
/// answers.
class Client {
public:
    explicit Client(int port)
    {
        socket.SetOption(Socket::ReceiveTimeout, 20);
        socket.Connect(IPSocket::Address("LOOPBACK", port));
        int on = 1;
        ::setsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (read(31) != "---   Welcome to KyronaX   ---\n")
            throw std::runtime_error("no greeting");
    }
    std::string read(std::size_t count)
    {
        std::string text;
        while (text.size() < count) {
            std::string part(count - text.size(), '\0');
            socket.Recv(part);
            text += part;
        }
        return text;
    }
    std::string readLine()
    {
        std::string line;
        while (line.empty() || line.back() != '\n') line += read(1);
        return line;
    }
    TCPSocket socket;
};

/// CPU seconds (user and system) the process has used so far.
inline double cpuSeconds(long pid)
{
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        throw std::runtime_error("cannot read the program's CPU time");
    char text[4096] = {};
    const std::size_t size = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // The fields after the command name, which ends with the last ')'.
    const char* after = std::strrchr(text, ')');
    unsigned long user = 0, system = 0;
    if (size == 0 || !after ||
        std::sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        throw std::runtime_error("cannot read the program's CPU time");
    return static_cast<double>(user + system) / ::sysconf(_SC_CLK_TCK);
}

/// The share of a core the process uses over the seconds.
inline double coreShare(long pid, double seconds)
{
    const double cpu = cpuSeconds(pid), start = now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (cpuSeconds(pid) - cpu) / (now() - start);
}

/// A connection to a server on the port, once it listens.
inline std::unique_ptr<Client> connectTo(int port)
{
    for (int i = 0; i < 600; ++i) {
        try {
            return std::unique_ptr<Client>(new Client(port));
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return nullptr;
}


/// The minimal server, listening on the port, in a process of its own.
inline pid_t startMinimalServer(int port)
{
    const std::string script = minimalServerScript();
    std::FILE* f = std::fopen(script.c_str(), "w");
    if (!f)
        return -1;
    std::fputs(minimalServer, f);
    std::fclose(f);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string p = std::to_string(port);
        ::execlp("tclsh", "tclsh", script.c_str(), p.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

/// Ends the minimal server and removes its script.
inline void stopMinimalServer(pid_t server)
{
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
    ::unlink(minimalServerScript().c_str());
}

} // namespace bench

#endif
