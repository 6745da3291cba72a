/*
 * Forwards the public socket interface to the private objects that hold the descriptor or the raw
 * address bytes. How handles share is decided here: assignment shares one private object, while
 * copy construction makes a new one around a duplicate descriptor. Addresses are copied deeply
 * either way. The different send and receive overloads are reduced here to a few private calls,
 * where a null address means the connected peer.
 */
#include "kyrx/io/Socket.h"

#include "kyrx/io/SocketPrivate.h"

#include <boost/make_shared.hpp>

#include <cerrno>
#include <cstring>

namespace kyrx {

// ---------------------------------------------------------------- Address

Socket::Address::Address() : p_(boost::make_shared<Private>()) {}

Socket::Address::Address(Family family, Type type, const std::string& host, int port)
    : p_(boost::make_shared<Private>(family, type, host, port))
{
}

Socket::Address::Address(const Address& other) : p_(boost::make_shared<Private>(*other.p_)) {}

Socket::Address& Socket::Address::operator=(const Address& other)
{
    if (this != &other)
        p_ = boost::make_shared<Private>(*other.p_);
    return *this;
}

Socket::Address::~Address() = default;

std::string Socket::Address::GetName() const { return p_->Name(); }

int Socket::Address::GetPort() const { return p_->Port(); }

// ---------------------------------------------------------------- Socket

Socket::Socket() : p_(boost::make_shared<Private>()) {}

Socket::Socket(Domain domain, Type type, Protocol protocol) : p_(boost::make_shared<Private>(domain, type, protocol))
{
}

Socket::Socket(int descriptor) : p_(boost::make_shared<Private>(descriptor)) {}

// Duplicate answers -1 instead of raising, so a failed copy shows only when the new handle is
// tested. Status flags belong to the open socket, so non-blocking mode set through one duplicate
// applies to the other as well.
Socket::Socket(const Socket& other) : p_(boost::make_shared<Private>(Private::Duplicate(other.p_->Descriptor()))) {}

Socket& Socket::operator=(const Socket& other)
{
    // Drops this handle's old private object, which closes its descriptor if no other handle
    // shares it. Afterwards Close on either handle leaves both without a descriptor.
    p_ = other.p_;
    return *this;
}

Socket::~Socket() = default;

Socket::operator int() const { return p_->Descriptor(); }

// Compares with -1 because 0 is a valid descriptor.
Socket::operator bool() const { return p_->Descriptor() != -1; }

void Socket::Close() { p_->Close(); }

void Socket::Send(const char* data, int length)
{
    // Must come before the cast: -1 as std::size_t would become a huge length.
    if (length < 0)
        throw Exception(std::strerror(EINVAL));
    p_->Send(data, static_cast<std::size_t>(length), nullptr);
}

void Socket::SendTo(const char* data, int length, const Address& address)
{
    if (length < 0)
        throw Exception(std::strerror(EINVAL));
    p_->Send(data, static_cast<std::size_t>(length), &address.p_->bytes);
}

std::size_t Socket::SendSome(const char* data, std::size_t length) { return p_->SendSome(data, length); }

std::size_t Socket::RecvSome(char* data, std::size_t size) { return p_->ReceiveSome(data, size); }

void Socket::SendBytes(const void* data, std::size_t length, const Address* address)
{
    p_->Send(static_cast<const char*>(data), length, address ? &address->p_->bytes : nullptr);
}

// The size of the bytes in `from` is the room offered for the sender's address, so `from` must be
// a constructed address; a default one fits IPv4.
std::size_t Socket::ReceiveBytes(char* data, std::size_t size, Address* from)
{
    return p_->Receive(data, size, from ? &from->p_->bytes : nullptr);
}

void Socket::Connect(const Address& address) { p_->Connect(address.p_->bytes); }

void Socket::Bind(const Address& address) { p_->Bind(address.p_->bytes); }

void Socket::Listen(int backlog, bool reuse) { p_->Listen(backlog, reuse); }

Socket Socket::Accept(Address& peer)
{
    const int descriptor = p_->Accept(peer.p_->bytes);
    // The new handle adopts the descriptor and from here on is responsible for closing it.
    return Socket(descriptor);
}

void Socket::GetLocalAddress(Address& address) const { p_->LocalAddress(address.p_->bytes); }

void Socket::GetRemoteAddress(Address& address) const { p_->RemoteAddress(address.p_->bytes); }

void Socket::SetNonBlocking() { p_->SetNonBlocking(); }

int Socket::GetOption(Option option) const { return p_->GetOption(option); }

void Socket::SetOption(Option option, int value) { p_->SetOption(option, value); }

Socket::Type Socket::GetType() const { return p_->GetType(); }

} // namespace kyrx
