/*
 * Carries out the socket calls on one descriptor and builds and reads IPv4 addresses. Failed
 * system calls mostly pass through HandleError or RaiseError, which turn errno into the matching
 * exception; the transfer loops look at errno themselves first, to retry or to answer 0. Private
 * owns its descriptor, with -1 meaning none, and closes it on destruction. Addresses travel as
 * byte vectors whose size is also the length given to the system, so a vector that is to receive
 * an address must already be large enough.
 */
#include "kyrx/io/SocketPrivate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#ifndef AF_BLUETOOTH
#define AF_BLUETOOTH 31
#endif

namespace kyrx {

namespace {

// How long a send that has filled a non-blocking socket part way through
// waits for the peer to make room before it gives up.
const int kSendStallMilliseconds = 2000;

const int kFailure = -1;

const int kBluetoothRfcomm = 3;

std::string ErrorText(int error)
{
    char text[256];
    // The GNU form returns the text, which may or may not be the buffer.
    return std::string(strerror_r(error, text, sizeof text));
}

/// Raises the exception that matches the last error of a socket call.
[[noreturn]] void RaiseError(int error)
{
    const std::string message = ErrorText(error);
    // Kept apart from other failures so that a caller can simply repeat the call.
    if (error == EINTR)
        throw Socket::Interrupted(message);
    // EINPROGRESS is what a non-blocking connect reports while the connection is still being set
    // up, so Connect raises WouldBlockException although the attempt goes on.
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS)
        throw Socket::WouldBlockException(message);
    throw Socket::Exception(message);
}

/// Checks a call's result against its failure value.
void HandleError(long result)
{
    if (result == kFailure)
        RaiseError(errno);
}

int DomainNumber(Socket::Domain domain)
{
    switch (domain) {
    case Socket::IPv4:
        return AF_INET;
    case Socket::IPv6:
        return AF_INET6;
    case Socket::Bluetooth:
        return AF_BLUETOOTH;
    }
    // Reached only by a value outside the enumeration; the compiler can still warn about a missing
    // case because the switch has no default.
    return 0;
}

int TypeNumber(Socket::Type type)
{
    switch (type) {
    case Socket::StreamType:
        return SOCK_STREAM;
    case Socket::DatagramType:
        return SOCK_DGRAM;
    case Socket::RawType:
        return SOCK_RAW;
    case Socket::SequencedPacketType:
        return SOCK_SEQPACKET;
    }
    return 0;
}

int ProtocolNumber(Socket::Protocol protocol)
{
    switch (protocol) {
    case Socket::DefaultProtocol:
        return 0;
    case Socket::RfcommProtocol:
        return kBluetoothRfcomm;
    }
    return 0;
}

int OptionNumber(Socket::Option option)
{
    switch (option) {
    case Socket::Broadcast:
        return SO_BROADCAST;
    case Socket::ReuseAddress:
        return SO_REUSEADDR;
    case Socket::SendBuffer:
        return SO_SNDBUF;
    case Socket::ReceiveBuffer:
        return SO_RCVBUF;
    case Socket::SendTimeout:
        return SO_SNDTIMEO;
    case Socket::ReceiveTimeout:
        return SO_RCVTIMEO;
    }
    return 0;
}

bool IsTimeout(Socket::Option option) { return option == Socket::SendTimeout || option == Socket::ReceiveTimeout; }

int FamilyNumber(Socket::Address::Family family)
{
    switch (family) {
    case Socket::Address::IPv4:
        return AF_INET;
    case Socket::Address::IPv6:
        return AF_INET6;
    case Socket::Address::Bluetooth:
        return AF_BLUETOOTH;
    }
    return 0;
}

sockaddr* AddressOf(std::vector<char>& bytes) { return reinterpret_cast<sockaddr*>(bytes.data()); }

const sockaddr* AddressOf(const std::vector<char>& bytes)
{
    return reinterpret_cast<const sockaddr*>(bytes.data());
}

socklen_t LengthOf(const std::vector<char>& bytes) { return static_cast<socklen_t>(bytes.size()); }

} // namespace

// ---------------------------------------------------------------- Socket

Socket::Private::Private() : descriptor_(-1) {}

Socket::Private::Private(int descriptor) : descriptor_(descriptor) {}

Socket::Private::Private(Domain domain, Type type, Protocol protocol) : descriptor_(-1)
{
    // SOCK_CLOEXEC sets the close-on-exec flag in the same step as the creation. A separate fcntl
    // would leave a moment in which another thread could fork and exec a program that inherits the
    // socket.
    const int result = ::socket(DomainNumber(domain), TypeNumber(type) | SOCK_CLOEXEC, ProtocolNumber(protocol));
    // Raising here skips the destructor, as construction has not finished, but nothing is open
    // yet.
    HandleError(result);
    descriptor_ = result;
}

Socket::Private::~Private()
{
    if (descriptor_ != -1)
        ::close(descriptor_);
}

int Socket::Private::Duplicate(int descriptor)
{
    if (descriptor == -1)
        return -1;
    // The 0 asks for the lowest free descriptor number; the duplicate gets its own close-on-exec
    // flag, which a plain dup would leave off. A failure is answered as -1, not raised.
    return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

void Socket::Private::Close()
{
    // The descriptor is gone after close() whatever it reports (Linux never
    // keeps it), so it is forgotten first: closing it again later could hit
    // a descriptor that another part of the process has been given since.
    const int descriptor = descriptor_;
    // With -1 stored, the destructor does not close again even if the next line raises. Calling
    // Close without a descriptor raises Exception, since close(-1) fails with EBADF.
    descriptor_ = -1;
    HandleError(::close(descriptor));
}

bool Socket::Private::WaitWritable(int milliseconds) const
{
    // A fixed deadline on the steady clock keeps repeated signals from extending the wait: if a
    // signal arrives after 500 of 2000 ms, the next poll gets about 1500. Changes to the system
    // time have no effect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast cuts off fractions, so less than one millisecond left counts as expired. This
        // also keeps a negative value from poll, which would take it as waiting without limit.
        if (left.count() <= 0)
            return false;
        pollfd entry = {descriptor_, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true; // writable, or an error the next send reports
        if (ready == 0)
            return false;
        // Any other poll failure answers true, so the caller tries its send again and gets the
        // real error from there.
        if (errno != EINTR)
            return true;
    }
}

void Socket::Private::Send(const char* data, std::size_t length, const Bytes* address)
{
    // Counts the bytes already taken. If a send of 10000 bytes gets 4096 accepted, the next round
    // starts at data + 4096 with 5904 left. The system is called before any length check, so an
    // empty datagram is still sent.
    std::size_t sent = 0;
    for (;;) {
        ssize_t result;
        // MSG_NOSIGNAL turns a lost peer into an EPIPE error; without it the SIGPIPE signal would
        // by default end the process.
        if (address)
            result = ::sendto(descriptor_, data + sent, length - sent, MSG_NOSIGNAL, AddressOf(*address),
                              LengthOf(*address));
        else
            result = ::send(descriptor_, data + sent, length - sent, MSG_NOSIGNAL);
        if (result > 0) {
            sent += static_cast<std::size_t>(result);
            if (sent < length)
                continue;
            return;
        }
        if (result == 0)
            return;
        // Saved at once because the poll in WaitWritable may change errno before RaiseError needs
        // it.
        const int error = errno;
        // Part of the bytes are out: finish the rest rather than tear the
        // stream, unless the peer makes no room for a while.
        if (sent > 0) {
            // Only a send already under way is resumed. With nothing sent, an interruption or a
            // full socket is raised at once, and the caller can repeat the whole call without
            // duplicating bytes.
            if (error == EINTR)
                continue;
            // Each stall gets a fresh wait, so a slow peer that keeps making room can stretch the
            // call well beyond one wait. If the wait expires, WouldBlockException is raised
            // although part of the data has gone out.
            if ((error == EAGAIN || error == EWOULDBLOCK) && WaitWritable(kSendStallMilliseconds))
                continue;
        }
        RaiseError(error);
    }
}

std::size_t Socket::Private::SendSome(const char* data, std::size_t length)
{
    for (;;) {
        // MSG_DONTWAIT makes this one call non-blocking whatever the socket's mode, so blocking
        // sockets may be used here too.
        const ssize_t result = ::send(descriptor_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (result > 0)
            return static_cast<std::size_t>(result);
        if (result == 0 && length == 0)
            return 0;
        // A stream that takes none of a non-empty send has lost its peer.
        const int error = result == 0 ? EPIPE : errno;
        // Nothing was transferred when a signal interrupts the call, so repeating it loses and
        // doubles no bytes.
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return 0;
        RaiseError(error);
    }
}

std::size_t Socket::Private::ReceiveSome(char* data, std::size_t size)
{
    for (;;) {
        const ssize_t result = ::recv(descriptor_, data, size, MSG_DONTWAIT);
        if (result > 0)
            return static_cast<std::size_t>(result);
        if (result == 0) {
            // A result of 0 normally means the peer has closed, but a request for 0 bytes gives it
            // as well and says nothing about the peer.
            if (size == 0)
                return 0;
            throw ConnectionClosedException("Connection closed");
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        // No data yet is answered as 0; since a closed peer raises instead, the caller can tell
        // the two apart.
        if (error == EAGAIN || error == EWOULDBLOCK)
            return 0;
        RaiseError(error);
    }
}

std::size_t Socket::Private::Receive(char* data, std::size_t size, Bytes* from)
{
    // recvmsg is used because it reports through msg_flags whether a datagram was cut, which plain
    // recv does not do by default.
    iovec part = {data, size};
    msghdr message;
    std::memset(&message, 0, sizeof message);
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (from) {
        message.msg_name = from->data();
        // Tells the system how much room there is for the sender. The vector is not resized
        // afterwards.
        message.msg_namelen = LengthOf(*from);
    }
    const ssize_t result = ::recvmsg(descriptor_, &message, 0);
    HandleError(result);
    // Tested before the empty result, so that a datagram meeting a zero-sized buffer counts as too
    // large and not as a closed connection. Bytes already written to the buffer are not reported.
    if (message.msg_flags & MSG_TRUNC)
        throw DatagramTooLargeException("Datagram larger than the receive buffer");
    if (result == 0)
        throw ConnectionClosedException("Connection closed");
    return static_cast<std::size_t>(result);
}

void Socket::Private::Connect(const Bytes& address)
{
    HandleError(::connect(descriptor_, AddressOf(address), LengthOf(address)));
}

void Socket::Private::Bind(const Bytes& address)
{
    // Address reuse only helps when it is set before binding: a server
    // restarted while old connections linger would fail otherwise.
    int type = 0;
    socklen_t size = sizeof type;
    // Asks the system for the type because an adopted descriptor does not come with one. If the
    // query fails, the option is skipped and bind reports the error.
    if (::getsockopt(descriptor_, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM) {
        const int on = 1;
        HandleError(::setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
    }
    HandleError(::bind(descriptor_, AddressOf(address), LengthOf(address)));
}

void Socket::Private::Listen(int backlog, bool reuse)
{
    // Overrides what Bind set for stream sockets: with reuse false, the option is switched off
    // again once the address is bound.
    SetOption(ReuseAddress, reuse ? 1 : 0);
    HandleError(::listen(descriptor_, backlog));
}

int Socket::Private::Accept(Bytes& peer)
{
    // Connections inherit the listener's blocking mode, as on other systems.
    const int status = ::fcntl(descriptor_, F_GETFL);
    // accept4 applies both flags as the connection is created. Linux does not pass O_NONBLOCK on
    // by itself, so it is copied from the listener; if its mode cannot be read, the connection is
    // blocking.
    const int flags = SOCK_CLOEXEC | (status != -1 && (status & O_NONBLOCK) ? SOCK_NONBLOCK : 0);
    // In and out value: the room in `peer` going in, the address's real length coming out. A
    // longer address is cut to fit, not written past the end.
    socklen_t length = LengthOf(peer);
    const int result = ::accept4(descriptor_, AddressOf(peer), &length, flags);
    HandleError(result);
    return result;
}

void Socket::Private::LocalAddress(Bytes& address) const
{
    socklen_t length = LengthOf(address);
    HandleError(::getsockname(descriptor_, AddressOf(address), &length));
}

void Socket::Private::RemoteAddress(Bytes& address) const
{
    socklen_t length = LengthOf(address);
    HandleError(::getpeername(descriptor_, AddressOf(address), &length));
}

void Socket::Private::SetNonBlocking()
{
    int on = 1;
    HandleError(::ioctl(descriptor_, FIONBIO, &on));
}

int Socket::Private::GetOption(Option option) const
{
    // Time-outs are exchanged as a timeval and the other options as an int, so the two kinds need
    // separate calls.
    if (IsTimeout(option)) {
        timeval interval = {0, 0};
        socklen_t size = sizeof interval;
        HandleError(::getsockopt(descriptor_, SOL_SOCKET, OptionNumber(option), &interval, &size));
        // Fractions are dropped, so a time-out of 1.5 seconds reads as 1. A result of 0 can also
        // mean that no time-out is set.
        return static_cast<int>(interval.tv_sec);
    }
    int value = 0;
    socklen_t size = sizeof value;
    // For the buffer sizes Linux reports twice the requested value, to cover its own bookkeeping,
    // so a value read need not equal the one set.
    HandleError(::getsockopt(descriptor_, SOL_SOCKET, OptionNumber(option), &value, &size));
    return value;
}

void Socket::Private::SetOption(Option option, int value)
{
    if (IsTimeout(option)) {
        // A value of 0 removes the time-out, and calls on a blocking socket then wait without
        // limit.
        timeval interval = {value, 0};
        HandleError(::setsockopt(descriptor_, SOL_SOCKET, OptionNumber(option), &interval, sizeof interval));
        return;
    }
    HandleError(::setsockopt(descriptor_, SOL_SOCKET, OptionNumber(option), &value, sizeof value));
}

Socket::Type Socket::Private::GetType() const
{
    int type = 0;
    socklen_t size = sizeof type;
    HandleError(::getsockopt(descriptor_, SOL_SOCKET, SO_TYPE, &type, &size));
    switch (type) {
    case SOCK_STREAM:
        return StreamType;
    case SOCK_DGRAM:
        return DatagramType;
    case SOCK_RAW:
        return RawType;
    case SOCK_SEQPACKET:
        return SequencedPacketType;
    default:
        throw Exception("Unknown socket type");
    }
}

// ---------------------------------------------------------------- Address

Socket::Address::Private::Private() : bytes(sizeof(sockaddr_in), 0), type(0) {}

Socket::Address::Private::Private(Family family, Type addressType, const std::string& host, int port)
    : type(addressType)
{
    switch (family) {
    case IPv6:
        throw Socket::Exception("IPv6 addresses not yet implemented");
    case Bluetooth:
        throw Socket::Exception("Unkown bluetooth address type");
    case IPv4:
        break;
    default:
        throw Socket::Exception("Unkown address family");
    }

    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    // The mask keeps the low 16 bits, so 70000 becomes 4464 and -1 becomes 65535; htons then puts
    // them in network order.
    address.sin_port = htons(static_cast<std::uint16_t>(port & 0xffff));
    if (host == "ANY") {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
    } else if (host == "BROADCAST" || host.empty() || host == "NONE") {
        address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    } else if (host == "LOOPBACK") {
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    } else {
        // Only the family is restricted. The lookup can block while a name server is asked.
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = FamilyNumber(IPv4);
        addrinfo* found = nullptr;
        const int code = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (code != 0)
            throw Socket::Exception("Address resolution error: " + host + " " + ::gai_strerror(code));
        bool stored = false;
        // The first usable IPv4 entry wins. The result is copied out, because the list is freed
        // below before any exception is raised.
        for (const addrinfo* entry = found; entry && !stored; entry = entry->ai_next) {
            if (entry->ai_family == AF_INET && entry->ai_addr && entry->ai_addrlen >= sizeof(sockaddr_in)) {
                address.sin_addr = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
                stored = true;
            }
        }
        ::freeaddrinfo(found);
        if (!stored)
            throw Socket::Exception("Address resolution error: " + host + " " + ::gai_strerror(EAI_NONAME));
    }
    address.sin_family = static_cast<sa_family_t>(FamilyNumber(IPv4));

    // Stores the structure as plain bytes, so their size is exactly the length that bind, connect
    // and sendto expect.
    bytes.resize(sizeof address);
    std::memcpy(bytes.data(), &address, sizeof address);
}

std::string Socket::Address::Private::Name() const
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    // Copying into a real sockaddr_in avoids reading the vector through a cast pointer, and the
    // smaller of both sizes keeps the copy within bounds. A vector that is too short is rejected
    // next.
    std::memcpy(&address, bytes.data(), std::min(bytes.size(), sizeof address));
    if (bytes.size() < sizeof address || address.sin_family != AF_INET)
        throw Socket::Exception("Unknown address family");
    char text[INET_ADDRSTRLEN];
    if (!::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text))
        throw Socket::Exception(ErrorText(errno));
    return text;
}

int Socket::Address::Private::Port() const
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    std::memcpy(&address, bytes.data(), std::min(bytes.size(), sizeof address));
    if (bytes.size() < sizeof address || address.sin_family != AF_INET)
        throw Socket::Exception("Unkown address family");
    // Undoes the htons of the constructor, so a port given as 8080 reads back as 8080.
    return ntohs(address.sin_port);
}

} // namespace kyrx
