#include "engine/window/VideoRecorder.h"

#include "engine/scene/Scene3D.h"
#include "engine/window/TimeControl.h"
#include "engine/clock/SoundTrack.h"
#include "engine/window/Window3D.h"
#include "utilities/AttributeTable.h"
#include "utilities/CLocale.h"
#include "utilities/Report.h"
#include "utilities/SmallMaths.h"

#include "kyrx/Exception.h"
#include "kyrx/glo/Framebuffer.h"
#include "kyrx/glo/PixelTransfer.h"
#include "kyrx/glo/Renderbuffer.h"

#include <GL/glew.h>
#include <boost/make_shared.hpp>

#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

// Frames handed to the writer and not yet encoded; past this the recorder
// waits for the encoder, so that a long movie never piles up in memory.
const size_t queueLimit = 8;

// A whole-number parameter: the longest leading decimal number of the word.
int wholeValue(const char* word)
{
    return static_cast<int>(parseLeadingDecimal(word));
}

} // namespace

VideoRecorder::VideoRecorder()
    : videoBitrate(9800000), audioBitrate(192000), spatialAA(1.0), useWatermark(true), videoTime(0), audioTime(0),
      fps(30), startTime(0), frameCount(0), width(720), height(480), hasAudio(false), recordedFrame(false),
      preview(true), recording(false), frameWidth(0), frameHeight(0), frameRate(30), samples(0), readIsFrame(false),
      accumulated(false)
{
}

VideoRecorder::~VideoRecorder()
{
    if (recording)
        SoundTrack::setRecording(0);
}

bool VideoRecorder::setParameter(int argc, const char** argv)
{
    std::string ignored;
    return setParameter(argc, argv, ignored);
}

bool VideoRecorder::setParameter(int argc, const char** argv, std::string& message)
{
    if (argc < 3 || !argv) {
        message = "usage: videoRecorder set <name> <value>";
        return false;
    }
    const std::string name = argv[1];
    const char* value = argv[2];
    // Sizes, rates and bit rates must be positive: a movie of no pixels or
    // no frames a second cannot be made.
    struct Whole {
        const char* name;
        int* field;
    };
    const Whole wholes[] = {{"width", &width},
                            {"height", &height},
                            {"fps", &fps},
                            {"audioBitrate", &audioBitrate},
                            {"videoBitrate", &videoBitrate}};
    for (const Whole& w : wholes)
        if (name == w.name) {
            const int v = wholeValue(value);
            if (v <= 0) {
                message = "videoRecorder: " + name + " must be above 0, not " + value + ".";
                return false;
            }
            *w.field = v;
            return true;
        }
    using V = const char* const&;
    static const AttributeTable<VideoRecorder, const char*> others{
        {"startTime", [](VideoRecorder& r, V value) { r.startTime = parseLeadingDecimal(value); }},
        {"spatialAA", [](VideoRecorder& r, V value) { r.spatialAA = parseLeadingDecimal(value); }},
        {"useWatermark", [](VideoRecorder& r, V value) { r.useWatermark = isTrue(value); }},
        {"preview", [](VideoRecorder& r, V value) { r.preview = isTrue(value); }},
        {"filename", [](VideoRecorder& r, V value) { r.filename = value; }},
    };
    if (others.read(*this, name, value)) return true;
    message = "videoRecorder: unknown parameter " + name + ".";
    return false;
}

std::string VideoRecorder::getParameter(int, const char**) const
{
    return std::string();
}

bool VideoRecorder::Init()
{
    // A second start would close the movie under way and open its writer
    // again over it: the frames so far would be lost and the writer left
    // stopped. The recording goes on untouched instead.
    if (recording)
        throw kyrx::Exception("a movie is being recorded into " + recordingFile.string() +
                              "; stop it before starting another.");
    videoTime = 0;
    audioTime = 0;
    frameCount = 0;
    Window3D* main = Window3D::cast(mainWindow);
    if (preview) {
        if (main)
            main->ShowWatermark(useWatermark);
        return true;
    }

    const int w = width, h = height;
    const int maximum = kyrx::glo::Renderbuffer::GetMaxSize();
    if (maximum > 0 && (w > maximum || h > maximum))
        throw kyrx::Exception(formatC("A movie of %d x %d pixels is larger than the graphics allow (%d).", w, h,
                                      maximum));
    const int sampleCount = spatialAA > 0 ? static_cast<int>(spatialAA) : 0;
    // One sample per pixel is a plain buffer: asked for one sample, drivers
    // may give their smallest multisample count (four with Mesa), at four
    // times the cost of every rendering.
    const int storageSamples = sampleCount > 1 ? sampleCount : 0;

    // Buffers of a previous recording go when these replace them.
    resolveFramebuffer = boost::make_shared<kyrx::glo::Framebuffer>(GL_FRAMEBUFFER_EXT);
    resolveColor = boost::make_shared<kyrx::glo::Renderbuffer>(GL_RGBA8);
    renderFramebuffer = boost::make_shared<kyrx::glo::Framebuffer>(GL_FRAMEBUFFER_EXT);
    renderColor = boost::make_shared<kyrx::glo::Renderbuffer>(GL_RGBA8);
    renderDepthStencil = boost::make_shared<kyrx::glo::Renderbuffer>(GL_DEPTH24_STENCIL8_EXT);
    try {
        resolveFramebuffer->Bind();
        resolveColor->Bind();
        resolveColor->Storage(w, h);
        resolveFramebuffer->Attach(*resolveColor);
        resolveFramebuffer->CheckStatus();
        resolveFramebuffer->Unbind();

        renderFramebuffer->Bind();
        renderColor->Bind();
        renderColor->Storage(storageSamples, w, h);
        renderFramebuffer->Attach(*renderColor);
        renderDepthStencil->Bind();
        renderDepthStencil->Storage(storageSamples, w, h);
        renderFramebuffer->Attach(*renderDepthStencil);
        renderFramebuffer->CheckStatus();
        renderFramebuffer->Unbind();
    } catch (...) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        throw;
    }
    std::ostringstream aa;
    aa.imbue(std::locale::classic());
    aa << "spatial AA: " << spatialAA;
    report(Severity::Info, aa.str());

    hasAudio = SoundTrack::haveCurrentSound();
    writer.SetVideoBitrate(static_cast<unsigned>(videoBitrate));
    writer.SetSize(w, h);
    writer.SetFPS(fps);
    writer.SetAudioBitrate(static_cast<unsigned>(audioBitrate));
    writer.SetAudioSampleRate(44100);
    writer.SetAudioChannels(2);
    writer.Open(filename, hasAudio);

    audioBuffer.assign(static_cast<size_t>(writer.GetAudioFrameSize()) * 2, 0);
    const size_t values = static_cast<size_t>(w) * h * 4;
    readPixels.assign(values, 0);
    framePixels.assign(values, 0);
    accumulation.assign(values, 0.0f);
    readIsFrame = false;
    accumulated = false;
    frameWidth = w;
    frameHeight = h;
    frameRate = fps;
    samples = sampleCount;
    recordingFile = filename;
    recording = true;
    if (main)
        main->ShowWatermark(useWatermark);
    SoundTrack::setRecording(1);
    return true;
}

void VideoRecorder::bind()
{
    if (renderFramebuffer)
        renderFramebuffer->Bind(GL_FRAMEBUFFER_EXT);
}

void VideoRecorder::unbind()
{
    if (renderFramebuffer)
        renderFramebuffer->Unbind();
}

void VideoRecorder::AddFrame(float weight, int from, int to, bool accumulate)
{
    if (!recording)
        return;
    const int w = frameWidth, h = frameHeight;
    if (from < 0)
        from = 0;
    if (to < 0)
        to = h;
    if (to > h)
        to = h;

    // A frame kept as read must not be overwritten by this reading.
    if (readIsFrame)
        accumulateRead(1.0f);

    renderFramebuffer->Bind(GL_READ_FRAMEBUFFER_EXT);
    resolveFramebuffer->Bind(GL_DRAW_FRAMEBUFFER_EXT);
    glBlitFramebufferEXT(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    resolveFramebuffer->Bind(GL_FRAMEBUFFER_EXT);
    if (to > from) {
        kyrx::glo::PackTightly tightly;
        glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
        glReadPixels(0, from, w, to - from, GL_RGBA, GL_UNSIGNED_BYTE,
                     readPixels.data() + static_cast<size_t>(from) * w * 4);
    }
    // The window goes on drawing into the rendering framebuffer.
    renderFramebuffer->Bind(GL_FRAMEBUFFER_EXT);

    if (!accumulate)
        return;
    // The first addition at full weight is the frame as read, byte for byte
    // what the sums would give back; it joins the sums only if another
    // reading follows before the frame is written.
    if (weight == 1.0f && !accumulated)
        readIsFrame = true;
    else
        accumulateRead(weight);
}

void VideoRecorder::accumulateRead(float weight)
{
    readIsFrame = false;
    accumulated = true;
    const float factor = weight / 255.0f;
    const unsigned char* in = readPixels.data();
    float* sum = accumulation.data();
    const size_t n = accumulation.size();
    for (size_t i = 0; i < n; ++i)
        sum[i] += in[i] * factor;
}

bool VideoRecorder::WriteFrame()
{
    if (!recording)
        return true;
    const double scale = Scene3D::timeControl ? Scene3D::timeControl->getScale() : 1.0;
    // Sound up to the time of this frame; a sound that no longer advances
    // (it went away, or its clock stands) leaves the frame without it.
    while (hasAudio && videoTime > audioTime) {
        const double before = audioTime;
        SoundTrack::fillBufferFromCurrent(audioBuffer, audioTime, scale);
        if (!(audioTime > before))
            break;
        writer.AddAudio(audioBuffer);
    }

    const unsigned char* frame = readPixels.data();
    if (!readIsFrame) {
        const size_t n = accumulation.size();
        float* sum = accumulation.data();
        unsigned char* out = framePixels.data();
        if (accumulated) {
            for (size_t i = 0; i < n; ++i) {
                const float v = sum[i] * 255.0f + 0.5f;
                out[i] = v <= 0.0f ? 0 : (v >= 255.0f ? 255 : static_cast<unsigned char>(v));
            }
            std::memset(sum, 0, n * sizeof(float));
        } else {
            // Nothing was added: a black frame.
            std::memset(out, 0, n);
        }
        frame = out;
    }
    readIsFrame = false;
    accumulated = false;

    while (writer.GetQueueLength() > queueLimit && !writer.Failed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool written = writer.AddFrame(frame, frameWidth, frameHeight, 4);
    ++frameCount;
    videoTime += 1.0 / frameRate;
    return written;
}

void VideoRecorder::releasePixels()
{
    std::vector<unsigned char>().swap(readPixels);
    std::vector<unsigned char>().swap(framePixels);
    std::vector<float>().swap(accumulation);
}

void VideoRecorder::Done()
{
    if (!recording)
        return;
    recording = false;
    SoundTrack::setRecording(0);
    releasePixels();
    writer.Close();
}
