// The sensor datagrams read in place: the common header, the geographic
// six-degree-of-freedom position and the sonar detections.
#include "FuzzSupport.h"

#include "kyrx/io/NavigationPacket.h"
#include "kyrx/io/SonarPacket.h"

#include <vector>

using namespace kyrx::binary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of its own size, so that a read past the end is seen.
    std::vector<std::uint8_t> bytes(data, data + size);
    const void* p = bytes.empty() ? nullptr : bytes.data();
    double sum = 0;
    Packet header(p, size);
    if (header.IsValid()) sum += static_cast<double>(header.GetTime()) + header.GetClass() + header.GetSubtype() + header.GetKind();
    Navigation::Position6DOF::Geographic position(p, size);
    if (position.IsValid())
        sum += position.GetLatitude() + position.GetLongitude() + position.GetHeight() + position.GetYaw() +
               position.GetPitch() + position.GetRoll();
    Sonar::Channel::BottomDetection bottom(p, size);
    Sonar::Channel::TargetDetection target(p, size);
    for (const Sonar::Channel::Detection* d :
         {static_cast<const Sonar::Channel::Detection*>(&bottom), static_cast<const Sonar::Channel::Detection*>(&target)}) {
        sum += d->GetLatitude() + d->GetLongitude() + d->GetOffset()[0] + d->GetNumSamples() + d->GetStrength();
        for (std::size_t i = 0; i <= d->GetNumSamples() && i < 100000; ++i) sum += d->GetSample(i);
        d->GetVariance();
    }
    sum += bottom.IsValid() + target.IsValid();
    return sum == 1 ? 0 : 0;
}
