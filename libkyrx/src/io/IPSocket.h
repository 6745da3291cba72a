#ifndef KYRX_IO_IPSOCKET_H
#define KYRX_IO_IPSOCKET_H

#include "kyrx/io/Socket.h"

#include <list>
#include <string>

namespace kyrx {

/// An IPv4 socket of the given type.
class IPSocket : public Socket {
public:
    /// An IPv4 address; see Socket::Address for the host keywords.
    class Address : public Socket::Address {
    public:
        Address(const std::string& host, int port) : Socket::Address(Socket::Address::IPv4, 0, host, port) {}

        /// The host's own addresses; not listed (always empty).
        static std::list<std::string> List() { return std::list<std::string>(); }
    };

    explicit IPSocket(Type type) : Socket(Socket::IPv4, type, DefaultProtocol) {}
};

} // namespace kyrx

#endif
