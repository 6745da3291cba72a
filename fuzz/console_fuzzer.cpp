// The command console's line handling: what a client sends over loopback,
// in pieces of the size the first byte gives, is cut into commands. The
// commands handed on are the text as it was sent, each once and in order,
// so that they join to the start of what was sent (a command that ended in
// CR LF runs as the line it ends, without the CR; one that holds a NUL byte
// is refused); anything else is a fault (abort). The commands are not run.
#include "FuzzSupport.h"

#include "engine/command/CommandConsole.h"


#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <tcl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> evaluated;
double now = 100;

// Whether the commands join to the start of the text sent, but for those
// that hold a NUL byte: they are refused, not run. A command follows the
// one before it, or lines refused between them (bytes holding a NUL, up to
// a line end); where a command's text could stand at several such places,
// each is tried (a place tried once for a command is not tried again).
bool joinFrom(const std::string& text, std::size_t command, std::size_t at,
              std::set<std::pair<std::size_t, std::size_t>>& tried)
{
    if (command == evaluated.size()) return true;
    if (!tried.insert({command, at}).second) return false;
    std::string crlf = evaluated[command];
    if (!crlf.empty() && crlf.back() == '\n') crlf.insert(crlf.size() - 1, "\r");
    for (const std::string* form : {&evaluated[command], &crlf})
        for (std::size_t p = text.find(*form, at); p != std::string::npos; p = text.find(*form, p + 1))
            if ((p == at || (text[p - 1] == '\n' && text.find('\0', at) < p)) &&
                joinFrom(text, command + 1, p + form->size(), tried))
                return true;
    return false;
}

bool joinToTheText(const std::string& text)
{
    std::set<std::pair<std::size_t, std::size_t>> tried;
    return joinFrom(text, 0, 0, tried);
}

CommandConsole& console()
{
    static CommandConsole* c = nullptr;
    if (c) return *c;
    // The console's sockets are watched by the Tcl notifier.
    Tcl_FindExecutable(nullptr);
    Tcl_CreateInterp();
    c = new CommandConsole;
    c->clock = [] { return now; };
    c->evaluate = [](const std::string& command, std::string& result) {
        evaluated.push_back(command);
        result = "ok";
        return 0;
    };
    for (int port = 20000 + getpid() % 20000; !c->isOpen(); port = port < 60000 ? port + 1 : 20000) c->open(port, "LOOPBACK");
    return *c;
}

void serve(int turns)
{
    for (int i = 0; i < turns; ++i) {
        console().poll();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::quiet();
    if (size < 1) return 0;
    CommandConsole& c = console();
    const std::size_t piece = 1 + data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    evaluated.clear();
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(c.localPort()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A loaded machine may have no port to spare for a moment; a console
        // that no longer listens, or a process out of descriptors, is a fault.
        int client = -1;
        for (int attempt = 0; client < 0; ++attempt) {
            client = ::socket(AF_INET, SOCK_STREAM, 0);
            // Each piece is sent at once (no coalescing of small writes), so
            // that everything has come before the pause below.
            const int one = 1;
            if (client >= 0 && ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0 &&
                ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                break;
            const int error = errno;
            if (client >= 0) ::close(client);
            client = -1;
            if (attempt < 50 && (error == EADDRNOTAVAIL || error == EAGAIN || error == EINTR || error == ETIMEDOUT)) {
                serve(20);
                continue;
            }
            std::fprintf(stderr, "no connection to the console's port %d: %s\n", c.localPort(), std::strerror(error));
            std::abort();
        }
        serve(2);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            if (::send(client, text.data() + at, std::min(piece, text.size() - at), MSG_NOSIGNAL) < 0) break;
            serve(2);
        }
        serve(20);
        // The pause that completes a command without newline.
        now += 1;
        serve(4);
        ::close(client);
    }
    // The client is gone.
    for (int i = 0; i < 200 && c.clientCount() > 0; ++i) serve(1);
    if (!joinToTheText(text)) {
        std::fprintf(stderr, "commands do not join to the text sent:\n");
        for (const std::string& command : evaluated) std::fprintf(stderr, "---\n%s\n", command.c_str());
        std::abort();
    }
    return 0;
}
