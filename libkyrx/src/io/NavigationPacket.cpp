/*
 * Recognises navigation datagrams step by step: each IsValid first asks the level above it, then
 * adds its own test. The getters only check that their field lies within the data, so callers ask
 * IsValid before trusting a value.
 */
#include "kyrx/io/NavigationPacket.h"

namespace kyrx {
namespace binary {
namespace Navigation {

bool Packet::IsValid() const { return binary::Packet::IsValid() && GetClass() == 2; }

namespace Position6DOF {

bool Packet::IsValid() const { return Navigation::Packet::IsValid() && GetSubtype() == 5; }

bool Geographic::IsValid() const
{
    // Longer datagrams pass too: roll, the last field, ends at byte 61, so 62 bytes are enough and
    // 61 are not.
    return Position6DOF::Packet::IsValid() && GetKind() == 1 && GetSize() >= recordSize;
}

double Geographic::GetLatitude() const { return Double(30); }

double Geographic::GetLongitude() const { return Double(38); }

float Geographic::GetHeight() const { return Float(46); }

float Geographic::GetPitch() const { return Float(50); }

float Geographic::GetYaw() const { return Float(54); }

float Geographic::GetRoll() const { return Float(58); }

} // namespace Position6DOF
} // namespace Navigation
} // namespace binary
} // namespace kyrx
