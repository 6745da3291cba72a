#ifndef KYRX_OBJECTS_ANNOTATIONS_TESTS_WAVETESTSUPPORT_H
#define KYRX_OBJECTS_ANNOTATIONS_TESTS_WAVETESTSUPPORT_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian bytes of a number.
inline std::string leBytes(std::uint64_t v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A RIFF WAVE file: the format chunk's fields as given, then the data.
inline std::string waveFile(int tag, int channels, int rate, int bits, const std::string& data, int blockAlign = -1)
{
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    const std::string fmt = leBytes(tag, 2) + leBytes(channels, 2) + leBytes(rate, 4) +
        leBytes(std::uint64_t(rate) * blockAlign, 4) + leBytes(blockAlign, 2) + leBytes(bits, 2);
    const std::string body = "WAVE" + std::string("fmt ") + leBytes(fmt.size(), 4) + fmt + "data" +
        leBytes(data.size(), 4) + data;
    return "RIFF" + leBytes(body.size(), 4) + body;
}

// 16-bit samples, interleaved as given.
inline std::string pcm16(const std::vector<int>& samples)
{
    std::string s;
    for (int v : samples) s += leBytes(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
    return s;
}

// A tone of the frequency, mono 16-bit at 44100 Hz, of the length and
// amplitude (of 32767).
inline std::string toneFile(double hertz, double seconds, double amplitude = 0.5)
{
    std::vector<int> samples;
    const int n = static_cast<int>(seconds * 44100);
    for (int i = 0; i < n; ++i)
        samples.push_back(static_cast<int>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hertz * i / 44100))));
    return waveFile(1, 1, 44100, 16, pcm16(samples));
}

#endif
