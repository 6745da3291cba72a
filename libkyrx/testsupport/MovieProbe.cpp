/*
 * Inspects movie files by running ffmpeg and ffprobe through commandOutput and reading what they
 * print. Stream facts come back as key and value pairs, decoding problems as text, and frames as
 * raw pixels or a PSNR against a picture. File names pass through quoted() because a shell parses
 * the command lines.
 */
#include "kyrx/testsupport/MovieProbe.h"

#include "kyrx/testsupport/CommandOutput.h"

#include <cstdlib>
#include <sstream>

namespace kyrx {
namespace test {

namespace {

std::string quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

bool haveFfmpegTools()
{
    // The static runs the two commands once per process; later calls reuse the answer.
    static const bool have = std::system("ffmpeg -version >/dev/null 2>&1") == 0 &&
        std::system("ffprobe -version >/dev/null 2>&1") == 0;
    return have;
}

std::map<std::string, std::string> probeMovie(const std::string& file, const std::string& stream,
                                              const std::string& entries)
{
    std::string command = "ffprobe -v error -count_frames";
    if (!stream.empty())
        command += " -select_streams " + stream;
    // stream and entries go in unquoted, so they must be plain ffprobe specifiers without shell
    // characters.
    command += " -show_entries " + entries + " -of default=nw=1 " + quoted(file) + " 2>/dev/null";
    std::map<std::string, std::string> values;
    std::istringstream lines(commandOutput(command));
    std::string line;
    while (std::getline(lines, line)) {
        // Splitting at the first = keeps any later ones in the value. A key printed for several
        // streams keeps its last value.
        const size_t equal = line.find('=');
        if (equal != std::string::npos)
            values[line.substr(0, equal)] = line.substr(equal + 1);
    }
    return values;
}

std::string movieDecodeErrors(const std::string& file)
{
    int status = 0;
    std::string errors = commandOutput("ffmpeg -nostdin -v error -i " + quoted(file) + " -f null - 2>&1", &status);
    if (status != 0)
        errors += "(exit status " + std::to_string(status) + ")";
    return errors;
}

std::vector<unsigned char> movieFrameRGB(const std::string& file, int n)
{
    // The comma is escaped because a bare one would separate filters. Frames count from 0; output
    // is empty if ffmpeg yields no such frame.
    const std::string out =
        commandOutput("ffmpeg -nostdin -v error -i " + quoted(file) + " -vf 'select=eq(n\\," + std::to_string(n) +
                      ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    return std::vector<unsigned char>(out.begin(), out.end());
}

double movieFramePSNR(const std::string& file, int n, const std::string& picture)
{
    const std::string filter = "[0:v]select=eq(n\\," + std::to_string(n) +
        "),format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]psnr";
    // No -v error here: the psnr filter logs its summary at info level.
    const std::string out = commandOutput("ffmpeg -nostdin -i " + quoted(file) + " -i " + quoted(picture) +
                                          " -lavfi '" + filter + "' -frames:v 1 -f null - 2>&1");
    const size_t at = out.find("average:");
    if (at == std::string::npos)
        return -1;
    // "average:" is 8 characters long; the value runs to the next space.
    const std::string value = out.substr(at + 8, out.find(' ', at + 8) - at - 8);
    // Identical pictures have infinite PSNR, given as 1000 so that threshold comparisons still
    // work.
    if (value.compare(0, 3, "inf") == 0)
        return 1000;
    return std::atof(value.c_str());
}

} // namespace test
} // namespace kyrx
