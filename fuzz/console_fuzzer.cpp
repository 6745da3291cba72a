// The command console's line handling: what a client sends over loopback,
// in pieces of the size the first byte gives, is cut into commands. The
// commands handed on are the text as it was sent, each once and in order,
// so that they join to the start of what was sent (a command that ended in
// CR LF runs as the line it ends, without the CR; one that holds a NUL byte
// is refused); anything else is a fault (abort). The commands are not run.
#include "FuzzSupport.h"

#include "engine/command/CommandConsole.h"

#include "kyrx/io/IPSocket.h"
#include "kyrx/io/TCPSocket.h"

#include <tcl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> evaluated;
double now = 100;

// Whether the commands join to the start of the text sent, but for those
// that hold a NUL byte: they are refused, not run.
bool joinToTheText(const std::string& text)
{
    std::size_t at = 0;
    for (const std::string& command : evaluated) {
        std::string crlf = command;
        if (!crlf.empty() && crlf.back() == '\n') crlf.insert(crlf.size() - 1, "\r");
        const std::string& line = crlf;
        std::size_t found = std::string::npos;
        for (const std::string* form : {&command, &line}) {
            const std::size_t p = text.find(*form, at);
            if (p != std::string::npos && (p == at || text.find('\0', at) < p)) {
                found = p + form->size();
                break;
            }
        }
        if (found == std::string::npos) return false;
        at = found;
    }
    return true;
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
        std::unique_ptr<kyrx::TCPSocket> client(new kyrx::TCPSocket());
        client->Connect(kyrx::IPSocket::Address("LOOPBACK", c.localPort()));
        serve(2);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            client->Send(text.data() + at, static_cast<int>(std::min(piece, text.size() - at)));
            serve(2);
        }
        // The pause that completes a command without newline.
        now += 1;
        serve(4);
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
