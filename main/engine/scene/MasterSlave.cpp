/*
 * Exchanges view states and file names between instances over UDP, one datagram for each message.
 * Each poll first drains the slave socket and acts on the last accepted datagram, then sends the
 * master's view if it differs from the last one sent. The first byte tells the two kinds of
 * message apart. Sources and destination can change between polls without reopening the sockets.
 */
#include "engine/scene/MasterSlave.h"

#include "utilities/Report.h"
#include "utilities/ShownText.h"

#include <boost/filesystem/operations.hpp>

#include <sstream>

namespace {

// Datagrams up to the largest a UDP packet holds; a larger one is refused
// by the socket rather than cut.
const std::size_t datagramLimit = 65507;

// Text without control characters (those of ASCII and C1), in UTF-8.
bool printableText(const std::string& text)
{
    if (!isUtf8(text))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            return false;
        // C1 controls are U+0080 to U+009F, in UTF-8 the bytes c2 80 to c2 9f. Reading text[i + 1]
        // relies on the UTF-8 check above: a lead byte c2 has a byte after it.
        if (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)
            return false;
    }
    return true;
}

} // namespace

MasterSlave::MasterSlave(Hooks h)
    : hooks(std::move(h)),
      slaveOpen(false),
      masterOpen(false),
      destinationPort(0),
      loopbackSource(false)
{
    setSources("LOOPBACK");
}

MasterSlave::~MasterSlave() = default;

void MasterSlave::open(int slavePort, int masterPort)
{
    // A role already open is left as it is, so a repeated call opens only what is still closed,
    // and another port number does not move an open socket.
    if (slavePort != 0 && !slaveOpen) {
        try {
            slaveSocket.Bind(kyrx::IPSocket::Address("ANY", slavePort));
            // pollSlave reads until the socket would block; a blocking socket would stall the idle
            // cycle there.
            slaveSocket.SetNonBlocking();
            // Set only after each step that can throw, so a failed role stays closed and a later
            // call may try it again.
            slaveOpen = true;
            ReportLine(Severity::Notice) << "slave listening to " << slavePort;
        } catch (const std::exception& e) {
            ReportLine(Severity::Error) << "Error opening slave socket: " << e.what();
            slaveSocket.Close();
        }
    }
    // masterPort only switches the role on and is reported here; the port sent to comes from
    // setDestination.
    if (masterPort != 0 && !masterOpen) {
        try {
            masterSocket.Bind(kyrx::IPSocket::Address("ANY", 0));
            // The system refuses to send to a broadcast address without this option.
            masterSocket.SetOption(kyrx::Socket::Broadcast, 1);
            masterSocket.SetNonBlocking();
            masterOpen = true;
            ReportLine(Severity::Notice) << "master broadcasting to " << masterPort;
        } catch (const std::exception& e) {
            ReportLine(Severity::Error) << "Error opening master socket: " << e.what();
            masterSocket.Close();
        }
    }
}

void MasterSlave::setSources(const std::string& list)
{
    // The scene passes its setting in every idle cycle; an unchanged list must not resolve its
    // host names again. A name that failed is therefore not retried until the list changes.
    if (list == sourceList)
        return;
    sourceList = list;
    sources.clear();
    loopbackSource = false;
    std::istringstream words(list);
    std::string host;
    while (words >> host) {
        if (host == "LOOPBACK") {
            loopbackSource = true;
            continue;
        }
        try {
            // Kept in the form GetName gives, since acceptedSender compares it with the sender's
            // GetName. Port 0 is a filler: the sender's port plays no part.
            sources.push_back(kyrx::IPSocket::Address(host, 0).GetName());
        } catch (const std::exception& e) {
            ReportLine(Severity::Warning) << "masterSource " << host << " ignored: " << e.what();
        }
    }
}

void MasterSlave::setDestination(const std::string& host, int port)
{
    destinationHost = host;
    destinationPort = port;
}

bool MasterSlave::acceptedSender(const kyrx::Socket::Address& from)
{
    const std::string name = from.GetName();
    if (loopbackSource && name.compare(0, 4, "127.") == 0)
        return true;
    for (const std::string& s : sources)
        if (s == name)
            return true;
    ReportLine(Severity::Warning) << "Slave: datagram from " << name << " ignored (not in masterSource)";
    return false;
}

void MasterSlave::poll()
{
    if (slaveOpen)
        pollSlave();
    if (masterOpen)
        pollMaster();
}

void MasterSlave::pollSlave()
{
    // Only the last datagram of a cycle counts.
    std::string last;
    bool received = false;
    for (;;) {
        std::string buffer(datagramLimit, '\0');
        kyrx::Socket::Address from;
        try {
            slaveSocket.RecvFrom(buffer, from);
        } catch (const kyrx::Socket::WouldBlockException&) {
            break;
        } catch (const kyrx::Socket::ConnectionClosedException&) {
            continue; // an empty datagram
        } catch (const kyrx::Socket::DatagramTooLargeException&) {
            ReportLine(Severity::Warning) << "Slave: a datagram too large to take was ignored";
            continue;
        } catch (const kyrx::Socket::Interrupted&) {
            continue;
        } catch (const std::exception& e) {
            ReportLine(Severity::Warning) << "Slave receive error: " << e.what();
            // What was accepted earlier in this cycle is still handled after the loop.
            break;
        }
        // Skipped before the swap, so a refused datagram does not displace an accepted one. It
        // also keeps last non-empty for the look at last[0] below.
        if (buffer.empty() || !acceptedSender(from))
            continue;
        last.swap(buffer);
        received = true;
    }
    if (!received)
        return;
    if (static_cast<unsigned char>(last[0]) != ViewState::kind) {
        if (!printableText(last)) {
            ReportLine(Severity::Warning) << "Slave: a file name that is not printable text was refused ("
                                          << last.size() << " bytes)";
            return;
        }
        if (!boost::filesystem::is_regular_file(last)) {
            ReportLine(Severity::Warning) << "Slave: cannot open file " << last;
            return;
        }
        if (hooks.load)
            hooks.load(last);
        return;
    }
    ViewState state;
    std::string problem;
    if (!ViewState::decode(last.data(), last.size(), state, problem)) {
        ReportLine(Severity::Warning) << "Slave: " << problem << " was ignored";
        return;
    }
    if (hooks.apply)
        hooks.apply(state);
}

bool MasterSlave::send(const std::string& bytes)
{
    try {
        // Without a host the datagram goes to the broadcast address.
        masterSocket.SendTo(bytes, kyrx::IPSocket::Address(destinationHost.empty() ? "BROADCAST" : destinationHost, destinationPort));
        return true;
    } catch (const std::exception& e) {
        ReportLine(Severity::Error) << "Master send error: " << e.what();
        return false;
    }
}

void MasterSlave::pollMaster()
{
    ViewState now;
    // While the view and clock stand still nothing is sent.
    if (!hooks.current || !hooks.current(now) || now == sent)
        return;
    // A failed send keeps the old state, so the next cycle sends again.
    if (send(now.encode()))
        sent = now;
}

void MasterSlave::sendFileName(const std::string& name)
{
    if (!masterOpen || name.empty())
        return;
    // Unlike a view state, a file name that fails to go out is not sent again.
    send(name);
}
