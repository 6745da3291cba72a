/*
 * Turns the bytes of a RIFF WAVE file into interleaved stereo floats at one fixed rate. Both ways
 * of loading read the whole file into memory first and pass it to decode, which walks the chunks,
 * checks the format they describe and only then converts and resamples the sound. The shared way
 * keeps a table by path, guarded by a mutex, that remembers the samples without owning them, so
 * they live as long as some caller holds them. Failures return false or null, with the reason in
 * the caller's string.
 */
#include "objects/annotations/WaveFile.h"

#include <boost/filesystem/operations.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>

namespace {

// 1 GiB. The size is compared with this before memory is set aside for the bytes.
const std::uintmax_t largestFile = std::uintmax_t(1) << 30;

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
// The top byte is widened to unsigned first, as shifting it by 24 in an int could reach the sign
// bit.
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The fields of the format chunk. decode lets through only tag 1 (integer) and tag 3 (float) with
// the widths sampleAt can read, and sampleAt relies on that.
struct Format {
    int tag = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
};

// One sample at p as a float of -1 to 1.
float sampleAt(const unsigned char* p, const Format& f)
{
    if (f.tag == 3) {
        if (f.bits == 32) {
            float v;
            std::uint32_t u = le32(p);
            std::memcpy(&v, &u, 4);
            // Infinities and NaN become silence, so that they do not spread through the
            // interpolation.
            return std::isfinite(v) ? v : 0.0f;
        }
        std::uint64_t u = le32(p) | (std::uint64_t(le32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &u, 8);
        return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    }
    switch (f.bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
        return (p[0] - 128) / 128.0f;
    case 16:
        return static_cast<std::int16_t>(le16(p)) / 32768.0f;
    case 24: {
        std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        // Extends the sign of the 24-bit value: the bytes FF FF FF read as 16777215, less 16777216
        // is -1.
        if (v & 0x800000) v -= 0x1000000;
        return v / 8388608.0f;
    }
    default:
        return static_cast<std::int32_t>(le32(p)) / 2147483648.0f;
    }
}

} // namespace

namespace {

// The whole file as bytes; false with the reason.
bool readBytes(const boost::filesystem::path& path, std::string& bytes, std::string& problem)
{
    // The error code form reports a missing file as a failure here instead of throwing.
    boost::system::error_code error;
    const std::uintmax_t size = boost::filesystem::file_size(path, error);
    if (error) {
        problem = "cannot read " + path.string();
        return false;
    }
    if (size > largestFile) {
        problem = path.string() + " is larger than a sound file may be";
        return false;
    }
    std::ifstream in(path.string(), std::ios::binary);
    bytes.assign(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(&bytes[0], static_cast<std::streamsize>(size))) {
        problem = "cannot read " + path.string();
        return false;
    }
    return true;
}

// What a path was last decoded from (the bytes' length and hash) and the
// samples, while someone holds them.
struct Decoded {
    std::size_t length = 0, hash = 0;
    std::weak_ptr<const std::vector<float>> samples;
};

} // namespace

bool WaveFile::load(const boost::filesystem::path& path, std::string& problem)
{
    std::string bytes;
    return readBytes(path, bytes, problem) && decode(bytes, problem);
}

std::shared_ptr<const std::vector<float>> WaveFile::loadShared(const boost::filesystem::path& path,
                                                               std::string& problem)
{
    // The file is read and hashed before the lock is taken, but decoding happens under it. A
    // second caller with the same file therefore waits and then shares the first one's samples.
    static std::mutex guard;
    static std::map<std::string, Decoded> decoded;
    std::string bytes;
    if (!readBytes(path, bytes, problem)) return nullptr;
    const std::size_t hash = std::hash<std::string>()(bytes);
    std::lock_guard<std::mutex> hold(guard);
    // A path seen for the first time gets an empty entry, whose weak pointer yields null, so it
    // goes on to be decoded. The failure branch removes the entry again.
    Decoded& entry = decoded[path.string()];
    if (entry.length == bytes.size() && entry.hash == hash)
        if (std::shared_ptr<const std::vector<float>> samples = entry.samples.lock()) return samples;
    WaveFile wave;
    if (!wave.decode(bytes, problem)) {
        decoded.erase(path.string());
        return nullptr;
    }
    auto samples = std::make_shared<const std::vector<float>>(std::move(wave.samples));
    entry.length = bytes.size();
    entry.hash = hash;
    // The local pointer still holds the new samples, so the sweep below cannot drop the entry just
    // filled.
    entry.samples = samples;
    // Paths whose samples nobody holds any more are forgotten.
    for (auto at = decoded.begin(); at != decoded.end();)
        at = at->second.samples.expired() ? decoded.erase(at) : std::next(at);
    return samples;
}

bool WaveFile::decode(const std::string& bytes, std::string& problem)
{
    // Cleared first, so a failed decode leaves no samples of an earlier sound.
    samples.clear();
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        problem = "not a RIFF WAVE file";
        return false;
    }
    Format f;
    bool haveFormat = false;
    const unsigned char* sound = nullptr;
    std::size_t soundBytes = 0;
    std::size_t at = 12;
    // A chunk's eight header bytes must be there before they are read; this also keeps size - at -
    // 8 from wrapping below zero.
    while (at + 8 <= size) {
        const unsigned char* chunk = data + at;
        const std::uint32_t length = le32(chunk + 4);
        // A sound written to a pipe has no size in its data chunk (ffmpeg
        // writes the largest one), and one cut short has less than its
        // chunk says: its data chunk is read to the end of the file.
        if (length > size - at - 8 && std::memcmp(chunk, "data", 4) == 0 && !sound) {
            // Nothing after this chunk can be located, so the walk ends here and the format chunk
            // must have come before it.
            sound = chunk + 8;
            soundBytes = size - at - 8;
            break;
        }
        if (length > size - at - 8) {
            problem = "the chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) +
                "\" runs past the end of the file";
            return false;
        }
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) {
                problem = "the format chunk is too short";
                return false;
            }
            f.tag = le16(body);
            f.channels = le16(body + 2);
            f.rate = le32(body + 4);
            f.blockAlign = le16(body + 12);
            f.bits = le16(body + 14);
            // The extensible header names the sample kind in its sub-format.
            if (f.tag == 0xFFFE) {
                if (length < 40) {
                    problem = "the extensible format chunk is too short";
                    return false;
                }
                // The sub-format begins at byte 24 of the chunk, and its first two bytes hold the
                // plain tag, such as 1 or 3.
                f.tag = le16(body + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !sound) {
            // The first data chunk is the one used; later ones are stepped over.
            sound = body;
            soundBytes = length;
        }
        // Chunks are padded to an even length.
        at += 8 + static_cast<std::size_t>(length) + (length & 1);
    }
    if (!haveFormat || !sound) {
        problem = haveFormat ? "no data chunk" : "no format chunk before the end of the file";
        return false;
    }
    const bool integer = f.tag == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool floating = f.tag == 3 && (f.bits == 32 || f.bits == 64);
    if (!integer && !floating) {
        problem = "unsupported sample format " + std::to_string(f.tag) + " of " + std::to_string(f.bits) + " bits";
        return false;
    }
    // Stereo of 16 bits must have blocks of 2 * 2 = 4 bytes. Passing this also means blockAlign is
    // not zero, which the division below needs.
    if (f.channels < 1 || f.blockAlign != f.channels * (f.bits / 8)) {
        problem = "inconsistent channels (" + std::to_string(f.channels) + ") and block size (" +
            std::to_string(f.blockAlign) + ")";
        return false;
    }
    if (f.rate < 1000 || f.rate > 768000) {
        problem = "unsupported sample rate " + std::to_string(f.rate);
        return false;
    }
    // Bytes after the last whole frame are dropped: 10 bytes in frames of 4 make 2 frames.
    const std::size_t inFrames = soundBytes / f.blockAlign;
    const double outLength = static_cast<double>(inFrames) * rate / f.rate;
    // Tested before the samples are allocated, which limits them to 1800 * 44100 = 79380000 stereo
    // frames.
    if (outLength > static_cast<double>(longestSeconds) * rate) {
        problem = "longer than " + std::to_string(longestSeconds / 60) + " minutes";
        return false;
    }
    const std::size_t outFrames = static_cast<std::size_t>(outLength);
    const int bytesPerSample = f.bits / 8;
    auto channel = [&](std::size_t frame, int c) {
        return sampleAt(sound + frame * f.blockAlign + static_cast<std::size_t>(c) * bytesPerSample, f);
    };
    // A single channel is read for both sides.
    const int right = f.channels > 1 ? 1 : 0;
    samples.resize(outFrames * 2);
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Linear interpolation between the two input frames around the
        // output frame's time.
        const double x = static_cast<double>(i) * f.rate / rate;
        // For a file at 22050, output frame 3 falls at x = 1.5: k is 1, next is 2 and each weighs
        // half. At the last input frame next stays on k, so nothing past the sound is read.
        const std::size_t k = static_cast<std::size_t>(x);
        const std::size_t next = k + 1 < inFrames ? k + 1 : k;
        const float w = static_cast<float>(x - static_cast<double>(k));
        samples[2 * i] = channel(k, 0) * (1 - w) + channel(next, 0) * w;
        samples[2 * i + 1] = channel(k, right) * (1 - w) + channel(next, right) * w;
    }
    return true;
}
