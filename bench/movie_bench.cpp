// Speed of movie recording: the video recorder making a 720 x 480 movie of
// the example harbour at 30 frames per second, as a window's videoRecorder
// words do. Per frame: the harbour's grid drawn at full detail (as a movie
// frame is drawn, whatever the level of detail of the view), with its
// colour table and a light, from a camera turning round the harbour, into
// the recorder's framebuffer; the resolve, the read-back, the accumulation
// (--subframes n draws n weighted sub-frames a frame) and the encoding
// (msmpeg4v2) on the writer's thread, up to the closed file.
//
// Beside it, in the same run: the same frames drawn and read back alone
// (into memory, for FFmpeg), and FFmpeg's own command encoding those frames
// with the same codec, bit rate and group of pictures, handed to it from
// memory through a pipe: the encoder's ceiling, which draws nothing.
// Prints a Markdown table of medians, with the machine's load.
//
//     movie_bench [--frames 300] [--runs 3] [--subframes 1] [--dir folder]
//                 [--scene harbour.tarn] [--clut harbour.clut] [--small]
//
// --small: 10 frames, one run, to check that it runs.
//
// The movies go into a folder of the bench's own, or into --dir, under names
// no other file there has; the bench removes the files it wrote, and the
// folders only where it made them.
//
// Needs an X display (Xvfb is fine) and ffmpeg.

#include "engine/input/InputInstall.h"
#include "engine/window/VideoRecorder.h"
#include "engine/texture/Clut.h"
#include "engine/window/Window3D.h"
#include "objects/terrain/Tarn.h"

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "kyrx/testsupport/CommandOutput.h"
#include "kyrx/testsupport/OffscreenContext.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <boost/filesystem.hpp>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const int movieWidth = 720;
const int movieHeight = 480;
const int movieRate = 30;
const int videoBitrate = 9800000;
const std::size_t frameBytes = static_cast<std::size_t>(movieWidth) * movieHeight * 4;

class BenchWindow : public Window3D {
public:
    BenchWindow() : Window3D("") {}
};

// The scene of the movie: the grid and the window it is drawn for, and the
// middle and size of the grid in its own frame (where it draws).
struct Harbour {
    std::unique_ptr<Tarn> grid;
    BenchWindow window;
    double middle[3] = {0, 0, 0};
    double size = 1;
};

bool loadHarbour(Harbour& harbour, const std::string& scene, const std::string& clut)
{
    std::unique_ptr<Clut> colours(new Clut());
    colours->SetFilename(clut);
    bool ok = true;
    bench::quietly([&] { ok = colours->Load() == 0; }, {1, 2});
    if (!ok) {
        std::cerr << "movie_bench: cannot read the colour table " << clut << "\n";
        return false;
    }
    *Object::defaulttextureptr = boost::shared_ptr<TextureMap>(colours.release());
    harbour.grid.reset(new Tarn(0));
    harbour.grid->SetFilename(scene);
    harbour.grid->disableProgress();
    bench::quietly([&] { ok = harbour.grid->Load() == 0; }, {1, 2});
    if (!ok) {
        std::cerr << "movie_bench: cannot load the scene " << scene << "\n";
        return false;
    }
    // The box gives the grid's place in the scene and its heights in its
    // own frame, which starts at the grid's origin.
    const BBox box = harbour.grid->GetBoundingBox();
    const TarnGrid::Placement at = harbour.grid->placement();
    harbour.middle[0] = (box.west + box.east) / 2 - at.x;
    harbour.middle[1] = (box.south + box.north) / 2 - at.y;
    harbour.middle[2] = box.bottom;
    harbour.size = std::max(box.east - box.west, box.north - box.south);
    return true;
}

// Frame i of the movie, into whatever framebuffer is bound: the camera
// turns half round the harbour in 300 frames, looking down on it.
void drawFrame(Harbour& harbour, int i)
{
    const double cx = harbour.middle[0], cy = harbour.middle[1], cz = harbour.middle[2];
    const double r = 1.1 * harbour.size;
    const double a = i * M_PI / 300;
    glViewport(0, 0, movieWidth, movieHeight);
    glClearColor(0.1f, 0.2f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, static_cast<double>(movieWidth) / movieHeight, r / 100, 10 * r);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(cx + r * std::cos(a), cy + r * std::sin(a), cz + 0.8 * r, cx, cy, cz, 0, 0, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    harbour.grid->DrawLowRes(0, harbour.window.drawContext(DrawContext::Pass::LowResolution));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

bool set(VideoRecorder& recorder, const char* name, const std::string& value)
{
    const char* words[] = {"set", name, value.c_str()};
    return recorder.setParameter(3, words);
}

// Records the movie; seconds from the start of the recording to the closed
// file.
double record(Harbour& harbour, const std::string& file, int frames, int subframes)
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
            recorder.Init();
            for (int i = 0; i < frames; ++i) {
                for (int s = 0; s < subframes; ++s) {
                    recorder.bind();
                    drawFrame(harbour, i);
                    recorder.AddFrame(1.0f / subframes, 0, -1, true);
                    recorder.unbind();
                }
                recorder.WriteFrame();
            }
            recorder.Done();
            seconds = bench::now() - start;
        },
        {2});
    return seconds;
}

// The same frames drawn and read back into memory, bottom row first as the
// recorder reads them; seconds taken.
double drawIntoMemory(Harbour& harbour, int frames, std::vector<unsigned char>& pixels)
{
    GLuint framebuffer = 0, buffers[2] = {0, 0};
    glGenFramebuffersEXT(1, &framebuffer);
    glGenRenderbuffersEXT(2, buffers);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffers[0]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, movieWidth, movieHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, buffers[0]);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffers[1]);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, movieWidth, movieHeight);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, buffers[1]);
    pixels.resize(frameBytes * static_cast<std::size_t>(frames));
    const double start = bench::now();
    for (int i = 0; i < frames; ++i) {
        drawFrame(harbour, i);
        glReadPixels(0, 0, movieWidth, movieHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data() + frameBytes * i);
    }
    const double seconds = bench::now() - start;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteRenderbuffersEXT(2, buffers);
    glDeleteFramebuffersEXT(1, &framebuffer);
    return seconds;
}

// FFmpeg encoding the frames, handed to it from memory through a pipe,
// with the recorder's codec and settings; seconds from its start to its end.
double ffmpegEncode(const std::vector<unsigned char>& pixels, const std::string& movie)
{
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt rgba -s " + std::to_string(movieWidth) +
        "x" + std::to_string(movieHeight) + " -r " + std::to_string(movieRate) +
        " -i pipe:0 -vf vflip -c:v msmpeg4v2 -b:v " + std::to_string(videoBitrate) +
        " -g 10 -bf 0 -pix_fmt yuv420p -an '" + movie + "'";
    const double start = bench::now();
    std::FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) {
        std::cerr << "movie_bench: cannot start ffmpeg\n";
        std::exit(1);
    }
    const std::size_t written = std::fwrite(pixels.data(), 1, pixels.size(), pipe);
    const int status = ::pclose(pipe);
    const double seconds = bench::now() - start;
    if (written != pixels.size() || status != 0) {
        std::cerr << "movie_bench: ffmpeg failed (status " << status << ")\n";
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

// The folder for the movies, made as needed; remembers the folders it made,
// so that only those go again.
class WorkFolder {
public:
    explicit WorkFolder(const fs::path& folder) : path(fs::absolute(folder))
    {
        for (fs::path p = path; !p.empty() && !fs::exists(p); p = p.parent_path())
            made.push_back(p);
        fs::create_directories(path);
    }
    ~WorkFolder()
    {
        boost::system::error_code ignored;
        for (const fs::path& file : files)
            fs::remove(file, ignored);
        // Deepest first; a folder something else has since put a file in
        // stays.
        for (const fs::path& folder : made)
            fs::remove(folder, ignored);
    }
    // A file name that nothing in the folder has yet, removed at the end.
    std::string file(const std::string& pattern)
    {
        fs::path name;
        do
            name = path / fs::unique_path(pattern);
        while (fs::exists(name));
        files.push_back(name);
        return name.string();
    }

    const fs::path path;

private:
    std::vector<fs::path> made;
    std::vector<fs::path> files;
};

} // namespace

int main(int argc, char** argv)
{
    // The objects register for picking, as in the program.
    installInput();
    const bool small = bench::smallSize(argc, argv);
    int frames = small ? 10 : 300, runs = small ? 1 : 3, subframes = 1;
    fs::path dir = fs::temp_directory_path() / fs::unique_path("movie_bench-%%%%%%");
    std::string scene = KYRONAX_EXAMPLES_DIR "/harbour.tarn", clut = KYRONAX_EXAMPLES_DIR "/harbour.clut";
    bench::Options()
        .value("--frames", "n", "frames of the movie", [&](const char* v) { frames = std::atoi(v); })
        .value("--runs", "n", "runs of each side", [&](const char* v) { runs = std::atoi(v); })
        .value("--subframes", "n", "weighted sub-frames drawn a frame", [&](const char* v) { subframes = std::atoi(v); })
        .value("--dir", "folder", "the folder the movies go into", [&](const char* v) { dir = v; })
        .value("--scene", "file", "the grid drawn (the example harbour)", [&](const char* v) { scene = v; })
        .value("--clut", "file", "its colour table", [&](const char* v) { clut = v; })
        .take(argc, argv);
    if (frames < 1 || runs < 1 || subframes < 1) {
        std::cerr << "usage: movie_bench [--frames 300] [--runs 3] [--subframes 1] [--dir folder] [--scene file] "
                     "[--clut file] [--small]\n";
        return 2;
    }
    // A failing ffmpeg ends the pipe: the write then fails, it does not kill.
    ::signal(SIGPIPE, SIG_IGN);
    kyrx::test::OffscreenContext context(64, 64);
    if (!context.valid() || !context.makeCurrent()) {
        std::cerr << "no OpenGL context: " << context.error() << "\n";
        return 1;
    }
    Harbour harbour;
    if (!loadHarbour(harbour, scene, clut))
        return 1;
    WorkFolder folder(dir);
    const std::string movie = folder.file("recorded-%%%%%%.avi"), peer = folder.file("ffmpeg-%%%%%%.avi");

    std::vector<double> ours, drawing, theirs;
    std::vector<unsigned char> pixels;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(record(harbour, movie, frames, subframes));
        drawing.push_back(drawIntoMemory(harbour, frames, pixels));
        theirs.push_back(ffmpegEncode(pixels, peer));
    }
    const double oursRate = frames / bench::median(ours), theirsRate = frames / bench::median(theirs);
    const double ourSize = static_cast<double>(fs::file_size(movie)) / 1e6;
    const double theirSize = static_cast<double>(fs::file_size(peer)) / 1e6;

    const std::string recorded = frameCount(movie);
    std::printf("%s, %d runs; load average at the end: %s\n\n", scene.c_str(), runs, bench::loadAverages().c_str());
    std::printf("| frames | sub-frames | drawing alone | recorder (drawing + encoding) | recorder rate | movie | "
                "ffmpeg from memory | ffmpeg rate | ffmpeg movie | ratio |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %d × %d × %s | %d | %.2f s | %.2f s | %.0f frames/s | %.1f MB | %.2f s | %.0f frames/s | %.1f MB | "
                "%.0f%% |\n",
                movieWidth, movieHeight, recorded.c_str(), subframes, bench::median(drawing),
                bench::median(ours), oursRate, ourSize, bench::median(theirs), theirsRate, theirSize,
                100 * oursRate / theirsRate);
    if (recorded != std::to_string(frames))
        bench::sideFailed("movie_bench: the recorder's movie holds " + recorded + " frames, not " + std::to_string(frames));
    return bench::exitStatus();
}
