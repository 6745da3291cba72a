#include "kyrx/io/SocketReceiver.h"

#include <boost/make_shared.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

namespace kyrx {

namespace {

// Seconds a receive waits before the thread looks for a stop request again.
const int kReceiveTimeout = 1;

// The receive buffer of the thread: allocated once and never cleared, since
// each receive only writes what arrives. It has the shape the socket's
// receive expects of a buffer (data, size, resize to the count received).
class ReceiveArea {
public:
    explicit ReceiveArea(std::size_t capacity) : bytes_(new char[capacity]), capacity_(capacity), size_(capacity) {}

    char* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }
    void resize(std::size_t size) { size_ = size; }
    /// Makes the whole capacity available to the next receive.
    void reset() { size_ = capacity_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_;
    std::size_t size_;
};

// Datagrams taken from the system per call.
const unsigned kBatch = 8;

// The receive buffers of a datagram socket's thread: up to kBatch datagrams
// per system call, the first waited for (as long as the socket's receive
// time-out allows), the others taken as far as they have already arrived.
// Allocated once and never cleared: a receive writes only what arrives.
class DatagramBatch {
public:
    explicit DatagramBatch(std::size_t capacity) : bytes_(new char[kBatch * capacity])
    {
        std::memset(messages_, 0, sizeof messages_);
        for (unsigned i = 0; i < kBatch; ++i) {
            parts_[i].iov_base = bytes_.get() + i * capacity;
            parts_[i].iov_len = capacity;
            messages_[i].msg_hdr.msg_iov = &parts_[i];
            messages_[i].msg_hdr.msg_iovlen = 1;
        }
    }

    /// Receives into the buffers and returns how many datagrams arrived: 0
    /// when the time-out passed or a signal came first. Any other failure
    /// throws Socket::Exception.
    unsigned Receive(int descriptor)
    {
        const int count = ::recvmmsg(descriptor, messages_, kBatch, MSG_WAITFORONE, nullptr);
        if (count >= 0)
            return unsigned(count);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        throw Socket::Exception(std::strerror(errno));
    }

    /// Whether datagram i of the last receive is handed on: an empty one is
    /// skipped, and one longer than the buffer refused rather than cut short.
    bool Whole(unsigned i) const
    {
        return messages_[i].msg_len > 0 && !(messages_[i].msg_hdr.msg_flags & MSG_TRUNC);
    }
    const char* Data(unsigned i) const { return static_cast<const char*>(parts_[i].iov_base); }
    std::size_t Size(unsigned i) const { return messages_[i].msg_len; }

private:
    std::unique_ptr<char[]> bytes_;
    iovec parts_[kBatch];
    mmsghdr messages_[kBatch];
};

} // namespace

SocketReceiver::SocketReceiver(const Socket& socket)
{
    // The duplicate is made here, before the caller gets its socket back.
    boost::shared_ptr<Socket> copy = boost::make_shared<Socket>(socket);
    thread_ = boost::thread([this, copy]() { (*this)(*copy); });
}

SocketReceiver::~SocketReceiver()
{
    thread_.interrupt();
    if (thread_.joinable())
        thread_.join();
}

void SocketReceiver::operator()(const Socket& socket)
{
    try {
        Socket own(socket);
        bool datagrams = false;
        try {
            own.SetOption(Socket::ReceiveTimeout, kReceiveTimeout);
            datagrams = own.GetType() == Socket::DatagramType;
        } catch (const Socket::Exception&) {
            // A socket that cannot take options cannot receive either: the
            // first receive below ends the thread.
        }
        if (datagrams)
            ReceiveDatagrams(own);
        else
            ReceiveStream(own);
    } catch (...) {
        // Any other failure ends the thread; there is nobody to tell.
    }
}

void SocketReceiver::ReceiveDatagrams(Socket& socket)
{
    DatagramBatch batch(BufferSize);
    std::vector<boost::shared_ptr<std::vector<char>>> arrived;
    arrived.reserve(kBatch);
    while (!boost::this_thread::interruption_requested()) {
        const unsigned count = batch.Receive(socket);
        arrived.clear();
        for (unsigned i = 0; i < count; ++i) {
            // Each datagram gets a buffer of its own length, so queued
            // datagrams do not hold on to the full receive size.
            if (batch.Whole(i))
                arrived.push_back(boost::make_shared<std::vector<char>>(batch.Data(i), batch.Data(i) + batch.Size(i)));
        }
        if (!arrived.empty())
            Send(arrived.begin(), arrived.end());
    }
}

void SocketReceiver::ReceiveStream(Socket& socket)
{
    ReceiveArea buffer(BufferSize);
    while (!boost::this_thread::interruption_requested()) {
        buffer.reset();
        try {
            socket.Recv(buffer);
        } catch (const Socket::WouldBlockException&) {
            continue; // the time-out passed without data
        } catch (const Socket::Interrupted&) {
            continue;
        } catch (const Socket::ConnectionClosedException&) {
            break; // the peer has gone
        }
        Send(boost::make_shared<std::vector<char>>(buffer.data(), buffer.data() + buffer.size()));
    }
}

} // namespace kyrx
