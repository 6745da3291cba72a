#ifndef KYRX_IO_SOCKETRECEIVER_H
#define KYRX_IO_SOCKETRECEIVER_H

#include "kyrx/io/Producer.h"
#include "kyrx/io/Socket.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include <vector>

namespace kyrx {

/// Receives datagrams on a thread of its own and hands each one, whole and
/// as one shared buffer of its own length, to every registered queue
/// (AddOutQueue), in the order they arrived. Consumers share the buffer and
/// must treat it as read-only.
///
/// The thread works on its own duplicate of the socket, so the caller may
/// close or replace its socket meanwhile. It takes as many datagrams per
/// system call as have arrived (up to a few) and delivers them together,
/// so that a fast feed costs little more per datagram than a plain receive.
/// Empty datagrams and datagrams too large for the buffer are skipped; any
/// other socket error (or the peer of a stream closing) ends the thread
/// quietly. Destroying the receiver stops and joins the thread within about
/// one second.
class SocketReceiver : public Producer<boost::shared_ptr<std::vector<char, std::allocator<char>>>> {
public:
    /// Largest datagram handed on.
    static constexpr int BufferSize = 65000;

    explicit SocketReceiver(const Socket& socket);
    ~SocketReceiver();
    SocketReceiver(const SocketReceiver&) = delete;
    SocketReceiver& operator=(const SocketReceiver&) = delete;

    /// The thread's body.
    void operator()(const Socket& socket);

private:
    void ReceiveDatagrams(Socket& socket);
    void ReceiveStream(Socket& socket);

    boost::thread thread_;
};

} // namespace kyrx

#endif
