#ifndef KYRX_ENGINE_TESTS_NMEASENTENCE_H
#define KYRX_ENGINE_TESTS_NMEASENTENCE_H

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

#endif
