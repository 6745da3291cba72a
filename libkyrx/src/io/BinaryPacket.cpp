/*
 * Reads header fields at fixed offsets; IsValid tests the size before touching the magic bytes, so
 * short or empty data is refused without being indexed.
 */
#include "kyrx/io/BinaryPacket.h"

namespace kyrx {
namespace binary {

bool Packet::IsValid() const
{
    const unsigned char* data = GetData();
    return GetSize() >= headerSize && data[0] == 'k' && data[1] == 'y' && data[2] == 'r' && data[3] == 'x';
}

Time Packet::GetTime() const { return Time(Double(14)); }

unsigned char Packet::GetClass() const { return Byte(22); }

unsigned char Packet::GetSubtype() const { return Byte(23); }

unsigned char Packet::GetKind() const { return Byte(24); }

} // namespace binary
} // namespace kyrx
