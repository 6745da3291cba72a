#ifndef KYRX_ENGINE_TESTS_POSITIONPACKET_H
#define KYRX_ENGINE_TESTS_POSITIONPACKET_H

#include <cstdint>
#include <cstring>
#include <string>

/// A geographic position packet as a sender reads the packet format: the
/// magic, the time, the kind and the position (heading 45), and nothing in
/// the bytes the format leaves to the sender (its length field among them)
/// unless asked for. A replay file is such packets one after the other,
/// each with its length.
inline std::string positionPacket(double time, double lat, double lon, bool withLength = true)
{
    std::string p(62, '\0');
    std::memcpy(&p[0], "kyrx", 4);
    if (withLength) {
        const std::uint32_t size = 62;
        std::memcpy(&p[6], &size, 4);
    }
    std::memcpy(&p[14], &time, 8);
    p[22] = 2;
    p[23] = 5;
    p[24] = 1;
    std::memcpy(&p[30], &lat, 8);
    std::memcpy(&p[38], &lon, 8);
    const float height = 0, pitch = 0, yaw = 45, roll = 0;
    std::memcpy(&p[46], &height, 4);
    std::memcpy(&p[50], &pitch, 4);
    std::memcpy(&p[54], &yaw, 4);
    std::memcpy(&p[58], &roll, 4);
    return p;
}

#endif
