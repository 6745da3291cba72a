#ifndef KYRX_IO_TCPSOCKET_H
#define KYRX_IO_TCPSOCKET_H

#include "kyrx/io/IPSocket.h"

namespace kyrx {

/// A new IPv4 stream socket.
class TCPSocket : public IPSocket {
public:
    TCPSocket() : IPSocket(StreamType) {}
};

} // namespace kyrx

#endif
