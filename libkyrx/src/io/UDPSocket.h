#ifndef KYRX_IO_UDPSOCKET_H
#define KYRX_IO_UDPSOCKET_H

#include "kyrx/io/IPSocket.h"

namespace kyrx {

/// A new IPv4 datagram socket.
class UDPSocket : public IPSocket {
public:
    UDPSocket() : IPSocket(DatagramType) {}
};

} // namespace kyrx

#endif
