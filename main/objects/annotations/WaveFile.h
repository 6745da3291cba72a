#ifndef KYRX_OBJECTS_ANNOTATIONS_WAVEFILE_H
#define KYRX_OBJECTS_ANNOTATIONS_WAVEFILE_H

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>
#include <vector>

/// A RIFF WAVE sound file decoded to the output's form: interleaved stereo
/// 32-bit float samples at 44100 samples per second. Reads integer PCM of
/// 8, 16, 24 and 32 bits and float samples of 32 and 64 bits, plain or in
/// the extensible header, at any rate (resampled linearly) and any number
/// of channels (one is heard on both sides; past two, the first two).
/// Every size in the file is checked against the bytes that are there; a
/// data chunk that runs past the end is read to the end.
class WaveFile {
public:
    static const int rate = 44100;
    /// The longest sound kept, in seconds of output.
    static const int longestSeconds = 30 * 60;

    /// Reads and decodes the file; false with the reason in problem.
    bool load(const boost::filesystem::path& path, std::string& problem);
    /// The decoded samples of the file, shared by every caller that reads
    /// the same bytes under the same path while anyone holds them (a file
    /// whose bytes changed is decoded afresh); null with the reason in
    /// problem.
    static std::shared_ptr<const std::vector<float>> loadShared(const boost::filesystem::path& path,
                                                                std::string& problem);
    /// Decodes the bytes of a whole file.
    bool decode(const std::string& bytes, std::string& problem);

    /// Frames (stereo pairs) of output.
    std::size_t frames() const { return samples.size() / 2; }
    double seconds() const { return static_cast<double>(frames()) / rate; }

    std::vector<float> samples;
};

#endif
