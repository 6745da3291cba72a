#ifndef KYRX_IO_SOCKET_H
#define KYRX_IO_SOCKET_H

#include "kyrx/Exception.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace kyrx {

/// Exception-raising handle on one socket descriptor.
///
/// Handles made by assignment share one descriptor; the copy constructor
/// makes a duplicate descriptor of the same socket, so a copy may be closed
/// or used on another thread without disturbing the original. The last
/// handle of a descriptor closes it. Non-blocking calls with nothing to do
/// raise WouldBlockException, a peer that closed raises
/// ConnectionClosedException, and a peer that went away during a send
/// raises Exception (never a signal).
class Socket {
public:
    enum Domain { IPv4,
                  IPv6,
                  Bluetooth };
    enum Type { StreamType,
                DatagramType,
                RawType,
                SequencedPacketType };
    enum Protocol { DefaultProtocol,
                    RfcommProtocol };
    enum Option { Broadcast,
                  ReuseAddress,
                  SendBuffer,
                  ReceiveBuffer,
                  SendTimeout,
                  ReceiveTimeout };

    /// Any failed socket call; the message is the system's error text.
    class Exception : public kyrx::Exception {
    public:
        explicit Exception(const std::string& message) : kyrx::Exception(message) {}
    };
    /// A call interrupted by a signal.
    class Interrupted : public Exception {
    public:
        explicit Interrupted(const std::string& message) : Exception(message) {}
    };
    /// A non-blocking call with nothing to do, or an expired receive time-out.
    class WouldBlockException : public Exception {
    public:
        explicit WouldBlockException(const std::string& message) : Exception(message) {}
    };
    /// The peer closed the connection, or an empty datagram arrived.
    class ConnectionClosedException : public Exception {
    public:
        explicit ConnectionClosedException(const std::string& message) : Exception(message) {}
    };
    /// A datagram that does not fit the receive buffer; it is discarded
    /// rather than handed over cut short.
    class DatagramTooLargeException : public Exception {
    public:
        explicit DatagramTooLargeException(const std::string& message) : Exception(message) {}
    };

    /// A raw socket address as the socket layer reads and writes it.
    /// Copies are deep.
    class Address {
    public:
        enum Family { IPv4,
                      IPv6,
                      Bluetooth };
        typedef int Type;

        /// An empty IPv4-sized address (all bytes zero, no family).
        Address();
        /// The address of `host` and `port` (cut to 16 bits). IPv4 hosts are
        /// "ANY", "BROADCAST", "NONE" or "" (both broadcast), "LOOPBACK", or
        /// a name or dotted address to resolve.
        Address(Family family, Type type, const std::string& host, int port);
        Address(const Address& other);
        Address& operator=(const Address& other);
        ~Address();

        /// Dotted-decimal IPv4 address.
        std::string GetName() const;
        /// Port in host byte order.
        int GetPort() const;

    private:
        friend class Socket;
        class Private;
        boost::shared_ptr<Private> p_;
    };

    /// A handle without descriptor.
    Socket();
    /// Opens a new socket.
    Socket(Domain domain, Type type, Protocol protocol);
    /// Adopts a descriptor; the socket closes it in the end.
    explicit Socket(int descriptor);
    /// A duplicate descriptor of the same socket (none if it cannot be made).
    Socket(const Socket& other);
    /// Shares the other handle's descriptor.
    Socket& operator=(const Socket& other);
    virtual ~Socket();

    operator int() const;
    explicit operator bool() const;

    void Close();

    /// Sends all bytes. A non-blocking socket that fills up part way through
    /// waits a bounded time for room instead of dropping the rest.
    void Send(const char* data, int length);
    void SendTo(const char* data, int length, const Address& address);
    /// Sends what the socket takes now and answers how many bytes that was:
    /// never waits, so a non-blocking socket without room takes 0. A peer
    /// that went away raises Exception.
    std::size_t SendSome(const char* data, std::size_t length);
    template <typename Buffer>
    void Send(const Buffer& data) { SendBytes(data.data(), data.size(), nullptr); }
    template <typename Buffer>
    void SendTo(const Buffer& data, const Address& address)
    {
        SendBytes(data.data(), data.size(), &address);
    }

    void Connect(const Address& address);
    /// Binds; a stream socket is first allowed to reuse its local address.
    void Bind(const Address& address);
    void Listen(int backlog, bool reuse);
    /// Accepts a connection; a non-blocking listener gives non-blocking
    /// connections.
    Socket Accept(Address& peer);

    void GetLocalAddress(Address& address) const;
    void GetRemoteAddress(Address& address) const;

    /// Switches to non-blocking mode for good.
    void SetNonBlocking();
    int GetOption(Option option) const;
    /// Sets an option; the time-outs take whole seconds.
    void SetOption(Option option, int value);
    /// The socket's type as the system reports it.
    Type GetType() const;

    /// Receives at most `buffer.size()` bytes and shrinks the buffer to the
    /// count received. Buffers: std::string, std::vector<char>,
    /// std::vector<unsigned char>.
    template <typename Buffer>
    void Recv(Buffer& buffer)
    {
        buffer.resize(ReceiveBytes(BufferStart(buffer), buffer.size(), nullptr));
    }
    /// Receives what has arrived, at most `size` bytes, into `data` and
    /// answers the count: never waits, so with nothing there it takes 0. A
    /// peer that closed raises ConnectionClosedException.
    std::size_t RecvSome(char* data, std::size_t size);
    /// Receives one datagram and writes the sender into `from`.
    template <typename Buffer>
    void RecvFrom(Buffer& buffer, Address& from)
    {
        buffer.resize(ReceiveBytes(BufferStart(buffer), buffer.size(), &from));
    }

private:
    class Private;

    template <typename Buffer>
    static char* BufferStart(Buffer& buffer)
    {
        return reinterpret_cast<char*>(buffer.data());
    }
    void SendBytes(const void* data, std::size_t length, const Address* address);
    std::size_t ReceiveBytes(char* data, std::size_t size, Address* from);

    boost::shared_ptr<Private> p_;
};

} // namespace kyrx

#endif
