#ifndef KYRX_IO_SOCKETPRIVATE_H
#define KYRX_IO_SOCKETPRIVATE_H

// The POSIX socket layer behind Socket and Socket::Address. This is the one
// place that talks to the operating system's sockets; nothing outside
// Socket.cpp and SocketPrivate.cpp includes it.

#include "kyrx/io/Socket.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kyrx {

class Socket::Private {
public:
    /// Bytes of an address as passed to the socket calls.
    typedef std::vector<char> Bytes;

    Private();
    explicit Private(int descriptor);
    Private(Domain domain, Type type, Protocol protocol);
    ~Private();
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;

    /// A new descriptor for the same socket, or -1.
    static int Duplicate(int descriptor);

    int Descriptor() const { return descriptor_; }
    void Close();
    void Send(const char* data, std::size_t length, const Bytes* address);
    std::size_t SendSome(const char* data, std::size_t length);
    std::size_t ReceiveSome(char* data, std::size_t size);
    std::size_t Receive(char* data, std::size_t size, Bytes* from);
    void Connect(const Bytes& address);
    void Bind(const Bytes& address);
    void Listen(int backlog, bool reuse);
    int Accept(Bytes& peer);
    void LocalAddress(Bytes& address) const;
    void RemoteAddress(Bytes& address) const;
    void SetNonBlocking();
    int GetOption(Option option) const;
    void SetOption(Option option, int value);
    Type GetType() const;

private:
    bool WaitWritable(int milliseconds) const;

    int descriptor_;
};

class Socket::Address::Private {
public:
    Private();
    Private(Family family, Type type, const std::string& host, int port);

    std::string Name() const;
    int Port() const;

    std::vector<char> bytes;
    Type type;
};

} // namespace kyrx

#endif
