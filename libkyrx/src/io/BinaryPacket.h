#ifndef KYRX_IO_BINARYPACKET_H
#define KYRX_IO_BINARYPACKET_H

#include "kyrx/Time.h"
#include "kyrx/io/ByteView.h"

namespace kyrx {
namespace binary {

/// The common header of the sensor datagrams, read in place. Each more
/// specific record refines this one and is valid only if its ancestors are
/// and the datagram holds all of its fixed part.
///
/// | offset | size | field                                               |
/// |      0 |    4 | magic "kyrx"                                        |
/// |     14 |    8 | time of the data, double seconds since 1970         |
/// |     22 |    1 | record class: 2 navigation, 3 sonar                 |
/// |     23 |    1 | subtype within the class                            |
/// |     24 |    1 | kind within the subtype                             |
class Packet : public ByteView {
public:
    static constexpr std::size_t headerSize = 25;

    using ByteView::ByteView;

    /// The magic is there (and the whole header).
    bool IsValid() const;

    Time GetTime() const;
    unsigned char GetClass() const;
    unsigned char GetSubtype() const;
    unsigned char GetKind() const;
};

} // namespace binary
} // namespace kyrx

#endif
