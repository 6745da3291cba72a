#ifndef KYRX_IO_BINARYWRAPPER_H
#define KYRX_IO_BINARYWRAPPER_H

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <vector>

namespace kyrx {
namespace binary {

/// Keeps a received datagram alive while records are read from it. Copies
/// share the datagram.
class WrapperBase {
public:
    typedef boost::shared_ptr<std::vector<char>> Datagram;

    /// An empty datagram pointer gives a wrapper over no bytes.
    WrapperBase(const Datagram& datagram) : datagram_(datagram) {}
    WrapperBase(const WrapperBase& other) = default;
    WrapperBase& operator=(const WrapperBase& other) = default;
    ~WrapperBase() = default;

    const Datagram& GetDatagram() const { return datagram_; }
    const char* GetData() const { return datagram_ ? datagram_->data() : nullptr; }
    std::size_t GetSize() const { return datagram_ ? datagram_->size() : 0; }

private:
    Datagram datagram_;
};

/// A datagram read as the record T (one of the records of kyrx::binary).
/// The record sees exactly the datagram's bytes, so its IsValid() refuses a
/// datagram too short for it and its fields never read past the end.
template <class T>
class Wrapper : public WrapperBase {
public:
    explicit Wrapper(const WrapperBase& datagram) : WrapperBase(datagram) {}

    const T* operator->() const
    {
        record_ = T(GetData(), GetSize());
        return &record_;
    }
    const T& operator*() const { return *operator->(); }

private:
    mutable T record_;
};

} // namespace binary
} // namespace kyrx

#endif
