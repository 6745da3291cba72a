#ifndef KYRX_ENGINE_TESTS_NMEASENTENCE_H
#define KYRX_ENGINE_TESTS_NMEASENTENCE_H

#include <cmath>
#include <cstdio>
#include <string>

/// The sentence with its "*hh" checksum (the exclusive or of the
/// characters after the start character) and, when asked, a line end.
inline std::string nmeaSentence(const std::string& body, bool lineEnd = true)
{
    unsigned char sum = 0;
    for (std::size_t i = 1; i < body.size(); ++i) sum ^= static_cast<unsigned char>(body[i]);
    char hex[4];
    std::snprintf(hex, sizeof hex, "*%02X", sum);
    return body + hex + (lineEnd ? "\r\n" : "");
}

/// The armoured payload of a type 1 position report with these fields
/// (speed in 1/10 knot, course in 1/10 degree, heading in degrees, rate
/// of turn as sent, -128 to 127).
inline std::string aisPositionReport(unsigned mmsi, double longitude, double latitude, unsigned speed, unsigned course,
                                     unsigned heading, int turn = 0)
{
    std::string bits;
    auto put = [&bits](long value, int width) {
        for (int b = width - 1; b >= 0; --b) bits += ((value >> b) & 1) ? '1' : '0';
    };
    put(1, 6);
    put(0, 2);
    put(mmsi, 30);
    put(0, 4);
    put(turn, 8);
    put(speed, 10);
    put(0, 1);
    put(std::lround(longitude * 600000), 28);
    put(std::lround(latitude * 600000), 27);
    put(course, 12);
    put(heading, 9);
    put(0, 6 + 4 + 1 + 1 + 2 + 3 + 14);
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 6) {
        int v = std::stoi(bits.substr(i, 6), nullptr, 2);
        out += static_cast<char>(v < 40 ? v + 48 : v + 56);
    }
    return out;
}

#endif
