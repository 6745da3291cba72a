#include "io/SocketReceiver.h"

#include <boost/make_shared.hpp>

namespace kyrx {

namespace {

// Seconds a receive waits before the thread looks for a stop request again.
const int kReceiveTimeout = 1;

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

        std::vector<char> buffer;
        while (!boost::this_thread::interruption_requested()) {
            boost::this_thread::yield();
            buffer.resize(BufferSize);
            try {
                own.Recv(buffer);
            } catch (const Socket::WouldBlockException&) {
                continue; // the time-out passed without a datagram
            } catch (const Socket::Interrupted&) {
                continue;
            } catch (const Socket::DatagramTooLargeException&) {
                continue; // refused rather than handed on cut short
            } catch (const Socket::ConnectionClosedException&) {
                if (datagrams)
                    continue; // an empty datagram
                break;        // the peer of a stream has gone
            }
            // Each datagram gets a buffer of its own length, so queued
            // datagrams do not hold on to the full receive size.
            Send(boost::make_shared<std::vector<char>>(buffer.begin(), buffer.end()));
        }
    } catch (...) {
        // Any other failure ends the thread; there is nobody to tell.
    }
}

} // namespace kyrx
