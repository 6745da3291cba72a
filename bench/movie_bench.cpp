// Speed of movie recording: frames per second of the video recorder making
// a 720 x 480 movie at 30 frames per second (per frame one rendering into
// its multisample framebuffer, the resolve, the read-back, the weighted
// accumulation, the conversion and the encoding on the writer's thread,
// up to the closed file), beside FFmpeg's own command encoding the same
// frames from raw RGBA with the same codec, bit rate and group of pictures
// in the same run: the encoder's ceiling. Prints a Markdown table.
//
//     movie_bench [--frames 300] [--runs 3] [--subframes 1] [--dir folder]
//
// Needs an X display (Xvfb is fine) and ffmpeg.

#include "engine/command/VideoRecorder.h"

#include "BenchTiming.h"
#include "CommandOutput.h"
#include "OffscreenContext.h"

#include <GL/glew.h>

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const int movieWidth = 720;
const int movieHeight = 480;
const int movieRate = 30;
const int videoBitrate = 9800000;

// A picture like a view over a terrain: contour bands of a smooth surface
// with speckle, so that the encoder has detail to work on.
std::vector<unsigned char> picture(int n)
{
    std::vector<unsigned char> rgba(static_cast<std::size_t>(n) * n * 4);
    unsigned seed = 2024;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const double x = static_cast<double>((i / 4) % n) / n, y = static_cast<double>((i / 4) / n) / n;
        const double height = std::sin(9 * x) * std::cos(7 * y) + 0.5 * std::sin(23 * (x + y));
        seed = seed * 1664525u + 1013904223u;
        const int speckle = static_cast<int>(seed >> 28);
        const int band = static_cast<int>(std::floor(height * 6)) & 1;
        rgba[i] = static_cast<unsigned char>(60 + 80 * band + speckle);
        rgba[i + 1] = static_cast<unsigned char>(110 + 60 * height + speckle);
        rgba[i + 2] = static_cast<unsigned char>(150 - 40 * height + speckle);
        rgba[i + 3] = 255;
    }
    return rgba;
}

// Frame i of the movie: the picture panned and turned a little each frame,
// into whatever framebuffer is bound.
void drawFrame(GLuint texture, int i)
{
    glViewport(0, 0, movieWidth, movieHeight);
    glClearColor(0.1f, 0.2f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(i * 0.5, 0, 0, 1);
    glTranslated(std::sin(i * 0.05) * 0.3, std::cos(i * 0.04) * 0.2, 0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(-1.4, -1.4);
    glTexCoord2d(1, 0);
    glVertex2d(1.4, -1.4);
    glTexCoord2d(1, 1);
    glVertex2d(1.4, 1.4);
    glTexCoord2d(0, 1);
    glVertex2d(-1.4, 1.4);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

GLuint makeTexture()
{
    const int n = 1024;
    const std::vector<unsigned char> rgba = picture(n);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

bool set(VideoRecorder& recorder, const char* name, const std::string& value)
{
    const char* words[] = {"set", name, value.c_str()};
    return recorder.setParameter(3, words);
}

// Records the movie; seconds from the start of the recording to the closed
// file.
double record(GLuint texture, const std::string& file, int frames, int subframes)
{
    VideoRecorder recorder;
    set(recorder, "preview", "false");
    set(recorder, "filename", file);
    set(recorder, "width", std::to_string(movieWidth));
    set(recorder, "height", std::to_string(movieHeight));
    set(recorder, "fps", std::to_string(movieRate));
    set(recorder, "videoBitrate", std::to_string(videoBitrate));
    double seconds = 0;
    bench::quietly(
        [&] {
            const double start = bench::now();
            double writing = 0;
            recorder.Init();
            for (int i = 0; i < frames; ++i) {
                for (int s = 0; s < subframes; ++s) {
                    recorder.bind();
                    drawFrame(texture, i);
                    recorder.AddFrame(1.0f / subframes, 0, -1, true);
                    recorder.unbind();
                }
                const double before = bench::now();
                recorder.WriteFrame();
                writing += bench::now() - before;
            }
            const double closing = bench::now();
            recorder.Done();
            seconds = bench::now() - start;
            if (std::getenv("MOVIE_BENCH_TRACE"))
                std::fprintf(stdout, "writing %.3f, closing %.3f of %.3f s\n", writing, bench::now() - closing, seconds);
        },
        {2});
    return seconds;
}

// The same frames as raw RGBA, bottom row first as the recorder reads them.
void writeRawFrames(GLuint texture, const std::string& file, int frames)
{
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffersEXT(1, &framebuffer);
    glGenRenderbuffersEXT(1, &colour);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, movieWidth, movieHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(movieWidth) * movieHeight * 4);
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < frames; ++i) {
        drawFrame(texture, i);
        glReadPixels(0, 0, movieWidth, movieHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteRenderbuffersEXT(1, &colour);
    glDeleteFramebuffersEXT(1, &framebuffer);
}

// FFmpeg encoding the raw frames with the recorder's codec and settings.
double ffmpegEncode(const std::string& raw, const std::string& movie)
{
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(movieWidth) +
        "x" + std::to_string(movieHeight) + " -r " + std::to_string(movieRate) + " -i '" + raw +
        "' -c:v msmpeg4v2 -b:v " + std::to_string(videoBitrate) + " -g 10 -bf 0 -pix_fmt yuv420p -an '" + movie +
        "' 2>&1";
    const double start = bench::now();
    int status = 0;
    const std::string output = kyrx::test::commandOutput(command, &status);
    const double seconds = bench::now() - start;
    if (status != 0) {
        std::cerr << "ffmpeg failed: " << output << "\n";
        std::exit(1);
    }
    return seconds;
}

std::string frameCount(const std::string& movie)
{
    std::string out = kyrx::test::commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                "stream=nb_read_frames -of default=nw=1:nk=1 '" +
                                                movie + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 300, runs = 3, subframes = 1;
    fs::path dir = fs::temp_directory_path() / fs::unique_path("movie_bench-%%%%%%");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--frames")
            frames = std::atoi(argv[i + 1]);
        else if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
        else if (option == "--subframes")
            subframes = std::atoi(argv[i + 1]);
        else if (option == "--dir")
            dir = argv[i + 1];
    }
    if (frames < 1 || runs < 1 || subframes < 1) {
        std::cerr << "usage: movie_bench [--frames 300] [--runs 3] [--subframes 1] [--dir folder]\n";
        return 2;
    }
    fs::create_directories(dir);
    kyrx::test::OffscreenContext context(64, 64);
    if (!context.valid() || !context.makeCurrent()) {
        std::cerr << "no OpenGL context: " << context.error() << "\n";
        return 1;
    }
    const GLuint texture = makeTexture();
    const std::string raw = (dir / "frames.rgba").string();
    writeRawFrames(texture, raw, frames);

    std::vector<double> ours, theirs;
    const std::string movie = (dir / "recorded.avi").string(), peer = (dir / "ffmpeg.avi").string();
    for (int r = 0; r < runs; ++r) {
        ours.push_back(record(texture, movie, frames, subframes));
        theirs.push_back(ffmpegEncode(raw, peer));
    }
    const double oursRate = frames / bench::median(ours), theirsRate = frames / bench::median(theirs);
    const double ourSize = static_cast<double>(fs::file_size(movie)) / 1e6;
    const double theirSize = static_cast<double>(fs::file_size(peer)) / 1e6;

    std::printf("| frames | sub-frames | recorder | recorder rate | movie | ffmpeg rawvideo | ffmpeg rate | ffmpeg "
                "movie | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %d × %d × %s | %d | %.2f s | %.0f frames/s | %.1f MB | %.2f s | %.0f frames/s | %.1f MB | %.0f%% |\n",
                movieWidth, movieHeight, frameCount(movie).c_str(), subframes, bench::median(ours), oursRate,
                ourSize, bench::median(theirs), theirsRate, theirSize, 100 * oursRate / theirsRate);
    glDeleteTextures(1, &texture);
    fs::remove_all(dir);
    return 0;
}
