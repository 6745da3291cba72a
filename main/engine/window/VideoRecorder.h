#ifndef KYRX_ENGINE_VIDEORECORDER_H
#define KYRX_ENGINE_VIDEORECORDER_H

#include "kyrx/io/AVWriter.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace kyrx {
namespace glo {
class Framebuffer;
class Renderbuffer;
} // namespace glo
} // namespace kyrx

/// Writes movies of a 3-D window. The window renders each sub-frame off
/// screen into the recorder's multisample framebuffer at the movie's size;
/// the recorder resolves it, reads the pixels back and adds them, weighted,
/// to the frame being accumulated (several sub-frames at successive scene
/// times give motion blur). Finished frames go, with the current sound, to
/// the movie writer, which encodes them on its own thread.
///
/// In preview mode (the default) starting and stopping make no buffers and
/// no file. The size, rates and file name are parameters that apply at the
/// next Init; a recording keeps the size it started with.
class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    /// The words of the window command: word 0 "set", word 1 the name,
    /// word 2 the value. False for fewer words, an unknown name or a value
    /// out of range (a size, rate or bit rate of 0 or less); message then
    /// says why.
    bool setParameter(int argc, const char** argv, std::string& message);
    bool setParameter(int argc, const char** argv);
    /// Always the empty text.
    std::string getParameter(int argc, const char** argv) const;

    /// Prepares a recording: in preview mode only the main window's
    /// watermark; otherwise the framebuffers, the movie file and the pixel
    /// arrays. Throws kyrx::Exception (a recording already under way, an
    /// incomplete framebuffer, a movie that cannot be opened) and then
    /// records nothing new. Needs a current OpenGL context. True.
    bool Init();
    /// Binds the framebuffer the window renders into, or unbinds it.
    void bind();
    void unbind();
    /// Resolves the rendering, reads rows from up to to − 1 into the same
    /// rows of the read-back frame (a negative from is 0, a negative to the
    /// height) and, with accumulate, adds the whole read-back frame with the
    /// weight to the movie frame.
    void AddFrame(float weight, int from, int to, bool accumulate);
    /// Writes the sound due and the accumulated frame, then clears the
    /// accumulation. False when the movie writer no longer takes frames.
    bool WriteFrame();
    /// Ends a recording: closes the movie, waiting for the encoder. Throws
    /// the writer's error (the movie is then incomplete or removed).
    void Done();

    bool isRecordedFrame() const { return recordedFrame; }
    void setRecordedFrame(bool on) { recordedFrame = on; }
    /// The size of the recording under way (of the next one when none).
    int getWidth() const { return recording ? frameWidth : width; }
    int getHeight() const { return recording ? frameHeight : height; }
    bool isPreview() const { return preview; }
    /// Between an Init outside preview mode and Done.
    bool isRecording() const { return recording; }
    int getFrameCount() const { return frameCount; }
    /// Samples per pixel of the framebuffer of the recording under way.
    int getSamples() const { return samples; }

private:
    void releasePixels();
    /// Adds the read-back frame with the weight to the sums.
    void accumulateRead(float weight);

    std::vector<unsigned char> readPixels;
    std::vector<unsigned char> framePixels;
    std::vector<float> accumulation;
    boost::filesystem::path filename;
    int videoBitrate;
    int audioBitrate;
    double spatialAA;
    bool useWatermark;
    double videoTime;
    double audioTime;
    int fps;
    double startTime;
    int frameCount;
    int width;
    int height;
    bool hasAudio;
    std::vector<short> audioBuffer;
    bool recordedFrame;
    bool preview;
    boost::shared_ptr<kyrx::glo::Framebuffer> resolveFramebuffer;
    boost::shared_ptr<kyrx::glo::Renderbuffer> resolveColor;
    boost::shared_ptr<kyrx::glo::Framebuffer> renderFramebuffer;
    boost::shared_ptr<kyrx::glo::Renderbuffer> renderColor;
    boost::shared_ptr<kyrx::glo::Renderbuffer> renderDepthStencil;
    kyrx::AVWriter writer;

    // The recording under way keeps the size it was prepared with.
    bool recording;
    boost::filesystem::path recordingFile;
    int frameWidth;
    int frameHeight;
    int frameRate;
    int samples;
    // The frame to write is the read-back frame itself (one reading added
    // at full weight), not yet in the sums.
    bool readIsFrame;
    // The sums hold at least one addition since the last written frame.
    bool accumulated;
};

#endif
