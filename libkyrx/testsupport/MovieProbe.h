#ifndef KYRX_TESTSUPPORT_MOVIEPROBE_H
#define KYRX_TESTSUPPORT_MOVIEPROBE_H

#include <map>
#include <string>
#include <vector>

namespace kyrx {
namespace test {

/// Whether FFmpeg's tools (ffmpeg and ffprobe) can be run here.
bool haveFfmpegTools();

/// ffprobe's "key=value" answers for the entries (as its -show_entries
/// takes them) of the stream chosen (as -select_streams takes it; empty for
/// all), with the frames counted.
std::map<std::string, std::string> probeMovie(const std::string& file, const std::string& stream,
                                              const std::string& entries);

/// What ffmpeg says when it decodes the whole movie, with its exit status
/// when that is not 0: empty for a movie every frame of which decodes.
std::string movieDecodeErrors(const std::string& file);

/// Frame n (from 0) of the movie's video, decoded to RGB rows from the top;
/// empty when it cannot be decoded.
std::vector<unsigned char> movieFrameRGB(const std::string& file, int n);

/// The average PSNR (dB) of frame n (from 0) of the movie against a picture
/// file of the same size, as ffmpeg's psnr filter measures it; −1 when it
/// cannot be measured ("inf" for equal pictures reads as 1000).
double movieFramePSNR(const std::string& file, int n, const std::string& picture);

} // namespace test
} // namespace kyrx

#endif
