#ifndef KYRX_ENGINE_VIEWSTATE_H
#define KYRX_ENGINE_VIEWSTATE_H

#include <cstddef>
#include <string>

/// The view of the main window and the scene clock as a master sends them
/// to its slaves: an 88-byte record whose first byte is 10, seven reserved
/// bytes, then ten little-endian IEEE doubles.
struct ViewState {
    static const std::size_t size = 88;
    static const unsigned char kind = 10;

    double x = 0, y = 0, z = 0;
    double heading = 0, pitch = 0, roll = 0;
    double scale = 0;
    double heightExaggeration = 0;
    double timeScale = 0;
    double timeOffset = 0;

    /// The ten numbers compare exactly.
    bool operator==(const ViewState& other) const;
    bool operator!=(const ViewState& other) const { return !(*this == other); }

    /// The record's 88 bytes.
    std::string encode() const;
    /// Reads a record: false, with the reason, when it is not exactly 88
    /// bytes of kind 10, holds a number that is not finite, or a scale of
    /// 0 or less.
    static bool decode(const char* data, std::size_t length, ViewState& out, std::string& problem);
};

#endif
