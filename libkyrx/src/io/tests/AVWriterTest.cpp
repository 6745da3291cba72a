/*
 * Tests AVWriter at two levels. The picture tests call ConvertPicture on small images in memory
 * and compare the resulting planes byte by byte. The movie tests set up a writer, open it on a
 * file in a temporary directory, add frames and sound, close it, and then examine the file with
 * ffmpeg and ffprobe, because a movie is complete only after Close. Failures are told apart by how
 * they surface: an exception with its message, a false result, or a file that must not be there.
 * The last test reads the codec and format listings from the report log.
 */
#include "kyrx/io/AVWriter.h"

#include "kyrx/Exception.h"

#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/MovieProbe.h"
#include "kyrx/testsupport/ReportLog.h"
#include "kyrx/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

extern "C" {
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using kyrx::AVWriter;

// A fresh directory, removed with everything in it at the end of the test.
class TempDir : public kyrx::test::TempFolder {
public:
    TempDir() : TempFolder("kyrx-av") {}
};

// Runs a command and returns what it writes to its standard output.
std::string RunCommand(const std::string& command) { return kyrx::test::commandOutput(command); }

// The movie tests read what they wrote with FFmpeg's own tools; without
// them they fail (setup.sh installs them) rather than pass unchecked.
bool HaveFfmpegTools() { return kyrx::test::haveFfmpegTools(); }

// This has to be a macro: GTEST_FAIL returns from the function it stands in, which must be the
// test itself. The do-while makes it a single statement.
#define REQUIRE_FFMPEG_TOOLS()                                                \
    do {                                                                      \
        if (!HaveFfmpegTools())                                               \
            GTEST_FAIL() << "ffmpeg and ffprobe are needed (package ffmpeg)"; \
    } while (0)

// What `ffmpeg -v error` says when it decodes the whole file, with its exit
// status: nothing, and 0, for a movie every frame of which decodes.
std::string DecodeErrors(const fs::path& file) { return kyrx::test::movieDecodeErrors(file.string()); }

// ffprobe's "key=value" lines for the given entries.
std::map<std::string, std::string> Probe(const fs::path& file, const std::string& stream, const std::string& entries)
{
    return kyrx::test::probeMovie(file.string(), stream, entries);
}

int CountStreams(const fs::path& file)
{
    // ffprobe prints one index per line for each stream, so the lines that are not empty are the
    // streams.
    std::istringstream lines(RunCommand("ffprobe -v error -show_entries stream=index -of csv=p=0 '" + file.string() + "' 2>/dev/null"));
    int count = 0;
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            ++count;
    return count;
}

// RGBA image, bottom row first: the lower half blue, the upper half red.
std::vector<unsigned char> RedOverBlue(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Row 0 is the bottom one, so of 480 rows 240 to 479 are red. With an odd height the
            // middle row is red too: of 3 rows, 1 and 2.
            const bool top = y >= height / 2;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
            p[3] = 255;
        }
    return pixels;
}

// Adds the same picture count times. A failed ASSERT_TRUE leaves only this helper, so the calling
// test goes on to its own Close and its checks of the file.
void WriteFrames(AVWriter& writer, int count, int width = 720, int height = 480)
{
    const std::vector<unsigned char> pixels = RedOverBlue(width, height);
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(writer.AddFrame(pixels.data(), width, height, 4));
}

// The luma expected of a pixel, in the range 16 to 235. The weights add up to 220, 128 is half of
// the divisor 256, and 16 is the level of black: white gives (220 * 255 + 128) >> 8 = 219, plus 16
// makes 235.
int Luma(int r, int g, int b)
{
    return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
}

// Planes of a small picture with padded lines, so that line sizes matter.
struct Picture {
    // Chroma planes have half the width and height, rounded up, so a 5 x 3 picture has 3 x 2
    // chroma samples. Each plane gets its own padding, which makes the line sizes of a 2 x 2
    // picture 5, 6 and 8. The fill value 7 shows which bytes a conversion left alone.
    Picture(int width, int height)
        : lineSizes{width + 3, (width + 1) / 2 + 5, (width + 1) / 2 + 7}, y(lineSizes[0] * height, 7),
          u(lineSizes[1] * ((height + 1) / 2), 7), v(lineSizes[2] * ((height + 1) / 2), 7)
    {
    }
    // The width and height must be those given to the constructor, since the planes were allocated
    // for them.
    void Convert(const AVWriter::VideoFrame& frame, int width, int height)
    {
        unsigned char* const planes[3] = {y.data(), u.data(), v.data()};
        AVWriter::ConvertPicture(frame, width, height, planes, lineSizes);
    }
    int Y(int x, int row) const { return y[row * lineSizes[0] + x]; }
    int U(int x, int row) const { return u[row * lineSizes[1] + x]; }
    int V(int x, int row) const { return v[row * lineSizes[2] + x]; }

    // Must stay declared before the planes: members are initialised in the order of declaration,
    // and the sizes of the planes are computed from these.
    int lineSizes[3];
    std::vector<unsigned char> y, u, v;
};

AVWriter::VideoFrame Image(int width, int height, int bytesPerPixel)
{
    AVWriter::VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerPixel = bytesPerPixel;
    frame.pixels.assign(static_cast<size_t>(width) * height * bytesPerPixel, 0);
    return frame;
}

// Gives the message of the exception Open throws, or no text when it returns normally. The result
// of Open itself is not looked at.
std::string OpenError(AVWriter& writer, const fs::path& file, bool audio)
{
    try {
        writer.Open(file, audio);
    } catch (const kyrx::Exception& e) {
        return e.what();
    }
    return "";
}

TEST(AVWriterPicture, ColoursGiveStudioRangeLumaAndSummedChroma)
{
    struct Case {
        const char* name;
        unsigned char r, g, b;
        int y, u, v;
    };
    // The chroma of red shows the truncation: 90 / 4 gives 22, and four of those add up to 88,
    // while 240 / 4 is exactly 60 and keeps 240. The 128 of white and black divides evenly as
    // well.
    const Case cases[] = {
        {"white", 255, 255, 255, 235, 128, 128},
        {"black", 0, 0, 0, 16, 128, 128},
        // Per pixel 90 and 240; the block stores four truncated quarters.
        {"red", 255, 0, 0, 82, 88, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One colour fills the whole 2 x 2 image, which is the block that a single chroma sample
        // covers.
        AVWriter::VideoFrame frame = Image(2, 2, 3);
        for (size_t i = 0; i < frame.pixels.size(); i += 3) {
            frame.pixels[i] = c.r;
            frame.pixels[i + 1] = c.g;
            frame.pixels[i + 2] = c.b;
        }
        Picture picture(2, 2);
        picture.Convert(frame, 2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(picture.Y(x, y), c.y);
        EXPECT_EQ(picture.U(0, 0), c.u);
        EXPECT_EQ(picture.V(0, 0), c.v);
        // A line is 2 + 3 = 5 bytes long, so byte 2 is the first padding byte of the first line.
        EXPECT_EQ(picture.y[2], 7) << "padding of a line is left alone";
    }
}

TEST(AVWriterPicture, RowsAreTurnedUprightAndSampledWithoutFiltering)
{
    // Every source pixel has its own green level, hence its own luma.
    auto fill = [](AVWriter::VideoFrame& frame) {
        // Green is four times the pixel's index. The largest source, 8 x 8, ends at 4 * 63 = 252,
        // which still fits a byte, and a step of 4 in green moves the luma by at least 2, so no
        // two pixels look alike.
        for (int row = 0; row < frame.height; ++row)
            for (int col = 0; col < frame.width; ++col)
                frame.pixels[(row * frame.width + col) * frame.bytesPerPixel + 1] =
                    static_cast<unsigned char>(4 * (row * frame.width + col));
    };
    auto green = [](const AVWriter::VideoFrame& frame, int col, int row) {
        return frame.pixels[(row * frame.width + col) * frame.bytesPerPixel + 1];
    };

    // A 4 x 4 movie from sources of the same and of twice the size: output
    // pixel (x, y) takes column k x of source row h - 1 - k y.
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        AVWriter::VideoFrame source = Image(4 * k, 4 * k, 4);
        fill(source);
        Picture picture(4, 4);
        picture.Convert(source, 4, 4);
        // For k = 2, output pixel (1, 0) comes from column 2 of source row 7, the top row: green
        // is 4 * (7 * 8 + 2) = 232 and the luma 133. An average with neighbouring pixels would
        // miss such exact values.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(picture.Y(x, y), Luma(0, green(source, k * x, source.height - 1 - k * y), 0))
                    << x << "," << y;
    }
}

TEST(AVWriterPicture, PicturesOfTheImagesSizeMatchSampledOnes)
{
    // A picture of an image's own size against the same picture sampled
    // from an image of twice the size that holds the small one's pixels at
    // the columns and rows sampling takes (column 2 x, row 2 y + 1 counted
    // from the bottom); the rest is noise that sampling must skip.
    unsigned seed = 7;
    // A linear congruential generator with a fixed seed, so every run sees the same bytes. The
    // unsigned arithmetic may wrap, and the top byte is used because the low bits of such a
    // generator repeat after short periods.
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<unsigned char>(seed >> 24);
    };
    // Odd widths and heights leave chroma blocks that the picture covers only in part, down to 1 x
    // 1, where one pixel is all there is of the block.
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 1}, {5, 3}, {16, 9}, {33, 17}, {720, 4}};
    for (int bytes : {3, 4})
        for (const auto& size : sizes) {
            const int w = size[0], h = size[1];
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " of " + std::to_string(bytes));
            AVWriter::VideoFrame small = Image(w, h, bytes), large = Image(2 * w, 2 * h, bytes);
            for (unsigned char& value : large.pixels)
                value = noise();
            // Output row y samples large row 2 h - 1 - 2 y and is row h - 1 - y of the small
            // image, which makes the large row 2 row + 1. With h = 3 the top row is small row 2
            // and large row 5.
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col)
                    for (int k = 0; k < bytes; ++k)
                        small.pixels[(static_cast<size_t>(row) * w + col) * bytes + k] =
                            large.pixels[((2 * static_cast<size_t>(row) + 1) * 2 * w + 2 * col) * bytes + k];
            Picture direct(w, h), sampled(w, h);
            direct.Convert(small, w, h);
            sampled.Convert(large, w, h);
            // Whole planes are compared, padding included; both pictures have the same line sizes
            // and the same fill value, so a stray write into the padding of either one shows as
            // well.
            EXPECT_EQ(direct.y, sampled.y);
            EXPECT_EQ(direct.u, sampled.u);
            EXPECT_EQ(direct.v, sampled.v);
        }
}

TEST(AVWriterMovie, SecondOfVideoWithStereoSound)
{
    REQUIRE_FFMPEG_TOOLS();
    TempDir dir;
    const fs::path file = dir / "movie.avi";
    AVWriter writer;
    writer.SetSize(720, 480);
    writer.SetFPS(30);
    writer.SetAudioSampleRate(44100);
    writer.SetAudioChannels(2);
    ASSERT_TRUE(writer.Open(file, true));
    // MP2 codes 1152 samples per channel at a time. AddAudio is given blocks of exactly this many
    // samples for each channel, and the size is expected to be 0 again once the movie is closed.
    ASSERT_EQ(writer.GetAudioFrameSize(), 1152);

    const std::vector<unsigned char> pixels = RedOverBlue(720, 480);
    const int block = writer.GetAudioFrameSize();
    long long samplesDue = 0;
    long long samplesWritten = 0;
    long long t = 0;
    for (int frame = 0; frame < 30; ++frame) {
        samplesDue += 44100 / 30;
        // Whole blocks are written only as far as the video has come. Each frame makes 1470 more
        // samples due; after 30 frames that is 44100, of which 38 blocks, 43776 samples, are
        // written and the last 324 left out. The sound stream must therefore hold 38 frames.
        while (samplesWritten + block <= samplesDue) {
            std::vector<short> samples(static_cast<size_t>(block) * 2);
            // t runs on from block to block, so the 440 Hz tone has no jump at a block's edge. The
            // samples of the two channels alternate, the second being the first with its sign
            // changed.
            for (int i = 0; i < block; ++i, ++t) {
                const short s = static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * t / 44100.0));
                samples[2 * i] = s;
                samples[2 * i + 1] = static_cast<short>(-s);
            }
            ASSERT_TRUE(writer.AddAudio(samples));
            samplesWritten += block;
        }
        ASSERT_TRUE(writer.AddFrame(pixels.data(), 720, 480, 4));
    }
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.GetAudioFrameSize(), 0);

    // nb_read_frames is what ffprobe counted while reading the stream, not a number taken from the
    // file's header.
    auto video = Probe(file, "v:0", "stream=codec_name,width,height,r_frame_rate,nb_read_frames");
    EXPECT_EQ(video["codec_name"], "msmpeg4v2");
    EXPECT_EQ(video["width"], "720");
    EXPECT_EQ(video["height"], "480");
    EXPECT_EQ(video["r_frame_rate"], "30/1");
    EXPECT_EQ(video["nb_read_frames"], "30");
    auto audio = Probe(file, "a:0", "stream=codec_name,channels,sample_rate,nb_read_frames");
    EXPECT_EQ(audio["codec_name"], "mp2");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["nb_read_frames"], std::to_string(samplesWritten / block));
    EXPECT_EQ(Probe(file, "", "format=format_name")["format_name"], "avi");
    EXPECT_EQ(DecodeErrors(file), "");

    // The last picture, decoded to RGB: red on top, blue below.
    const fs::path raw = dir / "last.rgb";
    // The filter counts frames from 0, so 29 is the thirtieth and last. The comma is escaped
    // because a bare one would begin the next filter. Raw rgb24 has no header, hence exactly 3
    // bytes per pixel in the file.
    RunCommand("ffmpeg -v error -i '" + file.string() + "' -map 0:v:0 -vf select='eq(n\\,29)' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" +
               raw.string() + "' 2>/dev/null");
    ASSERT_TRUE(fs::exists(raw));
    ASSERT_EQ(fs::file_size(raw), 720u * 480u * 3u);
    std::vector<unsigned char> rgb(720 * 480 * 3);
    FILE* in = std::fopen(raw.string().c_str(), "rb");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(std::fread(rgb.data(), 1, rgb.size(), in), rgb.size());
    std::fclose(in);
    // The video codec is lossy, so each channel may be off by up to 12.
    auto expectColour = [&](int x, int y, int r, int g, int b) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * 720 + x) * 3];
        EXPECT_NEAR(p[0], r, 12) << "at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 12) << "at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 12) << "at " << x << "," << y;
    };
    // Decoded rows count from the top: 60 and 200 lie in the red half, 300 and 420 in the blue
    // one, all clear of the border at row 240, where coding may blend the two colours.
    expectColour(360, 60, 255, 0, 0);
    expectColour(10, 200, 255, 0, 0);
    expectColour(360, 420, 0, 0, 255);
    expectColour(700, 300, 0, 0, 255);
}

// Every file-name ending that FFmpeg knows a format for, and two it does
// not: the writer either refuses the name before making a file, or writes a
// movie whose every frame FFmpeg decodes, with its sound.
TEST(AVWriterMovie, EveryFormatItAcceptsDecodes)
{
    REQUIRE_FFMPEG_TOOLS();
    std::set<std::string> endings = {".kyx", ""};
    void* iterator = nullptr;
    // The iterator must start as null; FFmpeg keeps its position there and returns null after the
    // last format, which ends the loop.
    while (const AVOutputFormat* format = av_muxer_iterate(&iterator)) {
        // The field is a comma-separated list such as "asf,wmv,wma", or null for a format without
        // endings, which must not reach the string stream. The set keeps one copy of an ending
        // that several formats share.
        std::istringstream list(format->extensions ? format->extensions : "");
        for (std::string ending; std::getline(list, ending, ',');)
            endings.insert("." + ending);
    }
    TempDir dir;
    std::map<std::string, std::string> accepted;
    for (const std::string& ending : endings) {
        SCOPED_TRACE(ending);
        const fs::path file = dir / ("clip" + ending);
        AVWriter writer;
        writer.SetSize(64, 48);
        writer.SetAudioChannels(2);
        const std::string refusal = OpenError(writer, file, true);
        if (!refusal.empty()) {
            // A refusal has to name what the format cannot carry and the endings to use instead,
            // and it must leave neither an open writer nor a file behind.
            EXPECT_NE(refusal.find("cannot carry"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("ending in"), std::string::npos) << refusal;
            EXPECT_FALSE(writer.IsOpen());
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        const std::vector<unsigned char> pixels = RedOverBlue(64, 48);
        for (int i = 0; i < 3; ++i) {
            // A new vector holds zeros, so this is one block of silence for two channels. The
            // block size is asked of the writer here because it belongs to the movie now open.
            ASSERT_TRUE(writer.AddAudio(std::vector<short>(static_cast<size_t>(writer.GetAudioFrameSize()) * 2)));
            ASSERT_TRUE(writer.AddFrame(pixels.data(), 64, 48, 4));
        }
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(DecodeErrors(file), "");
        EXPECT_EQ(Probe(file, "v:0", "stream=codec_name,nb_read_frames"),
                  (std::map<std::string, std::string>{{"codec_name", "msmpeg4v2"}, {"nb_read_frames", "3"}}));
        EXPECT_EQ(Probe(file, "a:0", "stream=codec_name")["codec_name"], "mp2");
        // Filled only for endings that were accepted. Looking up a refused one with [] below
        // yields a name that matches no format, so those checks fail as they should.
        accepted[ending] = Probe(file, "", "format=format_name")["format_name"];
    }
    EXPECT_EQ(accepted[".avi"], "avi");
    EXPECT_EQ(accepted[".wmv"], "asf");
    for (const char* refused : {".mpg", ".mpeg", ".vob", ".dat", ".ts", ".kyx", ""})
        EXPECT_EQ(accepted.count(refused), 0u) << refused;
}

TEST(AVWriterMovie, NamesThatLookLikeProtocolsAreFiles)
{
    REQUIRE_FFMPEG_TOOLS();
    // "pipe:1.avi" would be FFmpeg's standard output, not a file.
    TempDir dir;
    const fs::path here = fs::current_path();
    // The file name must be given without a directory, since FFmpeg looks for a protocol only at
    // the start of a name; so the test has to work inside the temporary directory.
    fs::current_path(dir / "");
    {
        AVWriter writer;
        writer.SetSize(64, 48);
        // An exception is caught and recorded here and the test goes on, so the working directory
        // is put back below even when Open or Close fails.
        EXPECT_NO_THROW(writer.Open("pipe:1.avi", false));
        WriteFrames(writer, 2, 64, 48);
        EXPECT_NO_THROW(writer.Close());
    }
    const bool written = fs::exists(dir / "pipe:1.avi") && fs::file_size(dir / "pipe:1.avi") > 0;
    // The working directory belongs to the whole process, later tests included, so it is restored
    // before the checks and before the temporary directory is removed.
    fs::current_path(here);
    EXPECT_TRUE(written);
    EXPECT_EQ(Probe(dir / "pipe:1.avi", "v:0", "stream=nb_read_frames")["nb_read_frames"], "2");
}

TEST(AVWriterMovie, OpeningAgainFinishesTheMovieStillOpen)
{
    REQUIRE_FFMPEG_TOOLS();
    TempDir dir;
    AVWriter writer;
    writer.SetSize(64, 48);
    ASSERT_TRUE(writer.Open(dir / "first.avi", false));
    WriteFrames(writer, 5, 64, 48);
    // There is no Close before this Open. The first movie must still be completed with its 5
    // frames, and the 3 that follow must go to the second file alone.
    ASSERT_TRUE(writer.Open(dir / "second.avi", false));
    WriteFrames(writer, 3, 64, 48);
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(Probe(dir / "first.avi", "v:0", "stream=nb_read_frames")["nb_read_frames"], "5");
    EXPECT_EQ(Probe(dir / "second.avi", "v:0", "stream=nb_read_frames")["nb_read_frames"], "3");
    EXPECT_EQ(CountStreams(dir / "first.avi"), 1) << "opened without sound: no audio stream";
}

TEST(AVWriterMovie, FailuresAreReported)
{
    REQUIRE_FFMPEG_TOOLS();
    TempDir dir;
    AVWriter writer;
    std::vector<unsigned char> pixels(64 * 48 * 4);
    writer.SetSize(64, 48);

    // Never opened: closing does nothing, adding fails.
    EXPECT_TRUE(writer.Close());
    // The second call shows that closing may be repeated.
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.AddFrame(pixels.data(), 64, 48, 4));
    EXPECT_FALSE(writer.AddAudio(std::vector<short>(2304)));

    // A directory that does not exist: FFmpeg's message, no thread, no file.
    const fs::path missing = dir / "no-such-dir" / "movie.avi";
    const std::string message = OpenError(writer, missing, false);
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.AddFrame(pixels.data(), 64, 48, 4));
    EXPECT_TRUE(writer.Close());

    // A container that cannot hold the video codec: refused before a file
    // is made, with the endings of the formats that can.
    const fs::path mp4 = dir / "movie.mp4";
    const std::string format = OpenError(writer, mp4, false);
    // Only the text before the semicolon is compared in full. The list of endings after it is
    // checked just for .avi.
    EXPECT_EQ(format.compare(0, format.find(";"), "Movie file " + mp4.string() + ": the mp4 format (MP4 (MPEG-4 Part 14)) cannot carry msmpeg4v2 video"),
              0)
        << format;
    EXPECT_NE(format.find(".avi"), std::string::npos) << format;
    EXPECT_FALSE(fs::exists(mp4));
    EXPECT_FALSE(writer.IsOpen());

    // Sound without a channel count.
    const std::string channels = OpenError(writer, dir / "sound.avi", true);
    EXPECT_NE(channels.find("channels"), std::string::npos) << channels;
    EXPECT_FALSE(fs::exists(dir / "sound.avi"));

    // Bad frames are refused on the caller's thread.
    writer.SetAudioChannels(2);
    ASSERT_TRUE(writer.Open(dir / "ok.avi", true));
    EXPECT_THROW(writer.AddFrame(pixels.data(), 64, 48, 2), kyrx::Exception);
    EXPECT_THROW(writer.AddFrame(nullptr, 64, 48, 4), kyrx::Exception);
    // A block is 1152 samples for each of 2 channels. 1152 values are half a block and throw,
    // while the 2304 of the next call are taken. None of the refused calls may spoil the movie,
    // which ends up with its one good frame.
    EXPECT_THROW(writer.AddAudio(std::vector<short>(1152)), kyrx::Exception);
    EXPECT_TRUE(writer.AddAudio(std::vector<short>(2304)));
    EXPECT_TRUE(writer.AddFrame(pixels.data(), 64, 48, 4));
    EXPECT_TRUE(writer.Close());
    // On a closed writer the calls return false, whereas unusable data given to an open one
    // throws.
    EXPECT_FALSE(writer.AddFrame(pixels.data(), 64, 48, 4));
    EXPECT_FALSE(writer.AddAudio(std::vector<short>(2304)));
    EXPECT_EQ(Probe(dir / "ok.avi", "v:0", "stream=nb_read_frames")["nb_read_frames"], "1");
}

TEST(AVWriterMovie, AMovieThatNoFrameReachedLeavesNoFile)
{
    REQUIRE_FFMPEG_TOOLS();
    TempDir dir;
    const fs::path file = dir / "movie.avi";
    const std::vector<unsigned char> pixels(64 * 48 * 4);
    AVWriter writer;
    writer.SetSize(64, 48);
    // Closes the writer and returns the message of the exception, or no text when Close succeeds.
    auto closeError = [&] {
        try {
            writer.Close();
        } catch (const kyrx::Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string removed = "No frame reached movie file " + file.string() + ", so the file is removed";

    // The first frame is refused.
    ASSERT_TRUE(writer.Open(file, false));
    EXPECT_THROW(writer.AddFrame(pixels.data(), 64, 48, 1), kyrx::Exception);
    EXPECT_EQ(closeError(), removed);
    EXPECT_FALSE(fs::exists(file));

    // None is added at all.
    ASSERT_TRUE(writer.Open(file, false));
    // The same writer and the same path are used again, so a movie that was removed must not
    // hinder the next one.
    EXPECT_EQ(closeError(), removed);
    EXPECT_FALSE(fs::exists(file));

    // A refused frame before a good one: the movie stays.
    ASSERT_TRUE(writer.Open(file, false));
    // The refused frame must neither count as a frame of the movie nor stop the next one from
    // being added.
    EXPECT_THROW(writer.AddFrame(pixels.data(), 64, 48, 1), kyrx::Exception);
    EXPECT_TRUE(writer.AddFrame(pixels.data(), 64, 48, 4));
    EXPECT_EQ(closeError(), "");
    EXPECT_EQ(Probe(file, "v:0", "stream=nb_read_frames")["nb_read_frames"], "1");

    // A writer destroyed while open does the same as Close.
    const fs::path dropped = dir / "dropped.avi";
    {
        // The inner block ends the writer's life without a Close, so the file must already be gone
        // when it is looked for below.
        AVWriter other;
        other.SetSize(64, 48);
        ASSERT_TRUE(other.Open(dropped, false));
    }
    EXPECT_FALSE(fs::exists(dropped));
}

TEST(AVWriterMovie, CloseReturnsWhenTheEncoderFails)
{
    if (!fs::exists("/dev/full"))
        GTEST_FAIL() << "needs the device /dev/full";
    TempDir dir;
    const fs::path full = dir / "full.avi";
    // The device /dev/full can be opened, but every write to it fails for lack of space. The link
    // gives it a name ending in .avi, so that the writer accepts the format.
    fs::create_symlink("/dev/full", full);
    AVWriter writer;
    ASSERT_TRUE(writer.Open(full, false));
    const std::vector<unsigned char> pixels = RedOverBlue(720, 480);
    // The results are left unchecked, because the failed write may become known at any of these
    // frames and both answers are acceptable until Close.
    for (int i = 0; i < 200; ++i)
        writer.AddFrame(pixels.data(), 720, 480, 4);
    // Close must not wait forever for an encoder that has failed. Ten seconds is a wide limit for
    // noticing that, not a measure of speed, and the steady clock is unaffected by changes of the
    // system time.
    const auto start = std::chrono::steady_clock::now();
    std::string message;
    try {
        writer.Close();
    } catch (const kyrx::Exception& e) {
        message = e.what();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_LT(seconds, 10.0);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.AddFrame(pixels.data(), 720, 480, 4));
    EXPECT_TRUE(writer.Close()) << "the error is reported once";
}

TEST(AVWriterListing, CodecsAndFormatsNameTheMovieCodecs)
{
    std::string text;
    {
        kyrx::test::ReportLog log;
        AVWriter::ListCodecs();
        AVWriter::ListFormats();
        // The text is copied out while the log still exists; the checks run after it is gone.
        text = log.errors();
    }
    // The newline after msmpeg4v2 demands that the line end there, while the mp2 line may go on.
    // The newline before avi ties the format's name to the start of a line.
    EXPECT_NE(text.find("Video:    msmpeg4v2\n"), std::string::npos);
    EXPECT_NE(text.find("Audio:    mp2"), std::string::npos);
    EXPECT_NE(text.find("\navi\tAVI (Audio Video Interleaved)\tv: "), std::string::npos);
}

} // namespace
