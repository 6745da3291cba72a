#ifndef KYRX_IO_SONARPACKET_H
#define KYRX_IO_SONARPACKET_H

#include "kyrx/io/BinaryPacket.h"
#include "kyrx/io/Variance3D.h"
#include "kyrx/math/Vector.h"

#include <cstdint>

namespace kyrx {
namespace binary {
namespace Sonar {

/// A datagram of the sonar class (record class 3).
class Packet : public binary::Packet {
public:
    using binary::Packet::Packet;
    bool IsValid() const;
};

namespace Channel {

/// The detections of one sonar channel (sonar subtype 1).
class Packet : public Sonar::Packet {
public:
    using Sonar::Packet::Packet;
    bool IsValid() const;
};

/// The layout bottom and target detections share, 78 + 4 n bytes:
///
/// | offset | size | field                                             |
/// |     32 |    8 | latitude of the sonar, degrees                    |
/// |     40 |    8 | longitude of the sonar, degrees                   |
/// |     52 |   12 | offset of the detection from the sonar: x, y, z   |
/// |     64 |   12 | variances of the offset (Variance3D)              |
/// |     76 |    2 | n, the number of samples (unsigned)               |
/// |     78 |  4 n | n float samples of the detection's strength       |
class Detection : public Channel::Packet {
public:
    static constexpr std::size_t fixedSize = 78;

    using Channel::Packet::Packet;

    double GetLatitude() const;
    double GetLongitude() const;
    /// x is added to the easting, y to the northing of the sonar's
    /// projected position; z is the vertical coordinate.
    Vector<float, 3> GetOffset() const;
    Variance3D GetVariance() const;
    std::uint16_t GetNumSamples() const;
    /// Sample i, NaN when i is not below the number of samples.
    float GetSample(std::size_t i) const;
    /// The greatest of the samples that are numbers; 0 when there are none.
    float GetStrength() const;

protected:
    /// A channel packet of that kind that holds its fixed part, all the
    /// samples its count claims and a valid variance record.
    bool IsValid(unsigned char kind) const;
};

/// A bottom detection (kind 1).
class BottomDetection : public Detection {
public:
    using Detection::Detection;
    bool IsValid() const;
};

/// A target detection (kind 2).
class TargetDetection : public Detection {
public:
    using Detection::Detection;
    bool IsValid() const;
};

} // namespace Channel
} // namespace Sonar
} // namespace binary
} // namespace kyrx

#endif
