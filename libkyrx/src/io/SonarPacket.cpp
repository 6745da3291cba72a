/*
 * Reads sonar detections in place at fixed byte offsets and decides whether a packet may be read
 * as one. Validity is layered: each IsValid asks its base class first, then adds a class, subtype,
 * kind or length test, the last of which covers the samples and the variance record.
 */
#include "kyrx/io/SonarPacket.h"

#include <cmath>
#include <limits>

namespace kyrx {
namespace binary {
namespace Sonar {

bool Packet::IsValid() const { return binary::Packet::IsValid() && GetClass() == 3; }

namespace Channel {

bool Packet::IsValid() const { return Sonar::Packet::IsValid() && GetSubtype() == 1; }

double Detection::GetLatitude() const { return Double(32); }

double Detection::GetLongitude() const { return Double(40); }

Vector<float, 3> Detection::GetOffset() const { return Vector<float, 3>(Float(52), Float(56), Float(60)); }

Variance3D Detection::GetVariance() const
{
    if (!Holds(64, Variance3D::recordSize))
        return Variance3D();
    return Variance3D(GetData() + 64, Variance3D::recordSize);
}

std::uint16_t Detection::GetNumSamples() const { return UInt16(76); }

float Detection::GetSample(std::size_t i) const
{
    if (i >= GetNumSamples())
        return std::numeric_limits<float>::quiet_NaN();
    return Float(fixedSize + 4 * i);
}

float Detection::GetStrength() const
{
    bool found = false;
    float strength = 0;
    const std::size_t n = GetNumSamples();
    for (std::size_t i = 0; i < n; ++i) {
        const float sample = GetSample(i);
        // A NaN taken first would stay the maximum, since no comparison with it holds; found lets
        // all-negative samples win over the initial 0.
        if (std::isnan(sample))
            continue;
        if (!found || sample > strength)
            strength = sample;
        found = true;
    }
    return strength;
}

bool Detection::IsValid(unsigned char kind) const
{
    // The size test must precede the subtraction, which would wrap for short packets; 3 samples
    // need 78 + 12 = 90 bytes.
    return Channel::Packet::IsValid() && GetKind() == kind && GetSize() >= fixedSize && GetSize() - fixedSize >= 4 * static_cast<std::size_t>(GetNumSamples()) && GetVariance().IsValid();
}

bool BottomDetection::IsValid() const { return Detection::IsValid(1); }

bool TargetDetection::IsValid() const { return Detection::IsValid(2); }

} // namespace Channel
} // namespace Sonar
} // namespace binary
} // namespace kyrx
