#ifndef KYRX_IO_NAVIGATIONPACKET_H
#define KYRX_IO_NAVIGATIONPACKET_H

#include "kyrx/io/BinaryPacket.h"

namespace kyrx {
namespace binary {
namespace Navigation {

/// A datagram of the navigation class (record class 2).
class Packet : public binary::Packet {
public:
    using binary::Packet::Packet;
    bool IsValid() const;
};

namespace Position6DOF {

/// A six-degree-of-freedom position (navigation subtype 5).
class Packet : public Navigation::Packet {
public:
    using Navigation::Packet::Packet;
    bool IsValid() const;
};

/// A geographic six-degree-of-freedom position (kind 1), 62 bytes:
///
/// | offset | size | field                                  |
/// |     30 |    8 | latitude, degrees; NaN: no position    |
/// |     38 |    8 | longitude, degrees; NaN: no position   |
/// |     46 |    4 | height; NaN: no height                 |
/// |     50 |    4 | pitch                                  |
/// |     54 |    4 | yaw                                    |
/// |     58 |    4 | roll                                   |
class Geographic : public Position6DOF::Packet {
public:
    static constexpr std::size_t recordSize = 62;

    using Position6DOF::Packet::Packet;
    /// The kind is 1 and the datagram holds the whole record.
    bool IsValid() const;

    double GetLatitude() const;
    double GetLongitude() const;
    /// As stored: NaN when the sender has no height.
    float GetHeight() const;
    /// The attitude angles, as the yaw, pitch, roll orientation takes them.
    float GetYaw() const;
    float GetPitch() const;
    float GetRoll() const;
};

} // namespace Position6DOF
} // namespace Navigation
} // namespace binary
} // namespace kyrx

#endif
