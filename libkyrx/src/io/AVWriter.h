#ifndef KYRX_IO_AVWRITER_H
#define KYRX_IO_AVWRITER_H

#include "kyrx/io/Consumer.h"
#include "kyrx/io/ThreadedQueue.h"

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <string>
#include <vector>

namespace kyrx {

/// Writes a movie with sound. The caller hands over raw images and blocks of
/// 16-bit samples on its own thread; each is copied into a frame and queued,
/// and an encoder thread converts, encodes and writes them in the order they
/// were added.
///
/// Failures are reported: `Open` throws (and leaves neither a thread nor a
/// partial file behind), also for a movie format that cannot carry the
/// codecs so that players read them; `AddFrame` and `AddAudio` answer false
/// while the writer is closed or after the encoder has failed, and `Close`
/// throws the first error the encoder met. `Close` always returns: a failed
/// encoder drops whatever is still queued. A movie file that no frame
/// reached (the first one refused, or none added) is removed when it closes.
class AVWriter {
public:
    /// Codec identifiers of the settings; 0 means no stream of that kind.
    enum Codec : int {
        NoCodec = 0,
        MSMPEG4V2 = 16, ///< "msmpeg4v2", MPEG-4 part 2 Microsoft variant version 2
        MP2 = 0x15000,  ///< "mp2", MPEG audio layer 2
    };

    /// The settings of the next movie.
    struct Parameters {
        int width = 720;
        int height = 480;
        int fps = 30;
        unsigned videoBitrate = 9800000;
        unsigned audioBitrate = 192000;
        unsigned audioSampleRate = 44100;
        unsigned short audioChannels = 0; ///< must be set before opening with sound
        int videoCodec = MSMPEG4V2;
        int audioCodec = MP2;
    };

    /// An image: the first three bytes of each pixel are red, green and
    /// blue, and rows run from the bottom of the image to the top.
    struct VideoFrame {
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        int bytesPerPixel = 0;
    };

    /// A block of signed 16-bit samples interleaved by channel.
    struct AudioFrame {
        std::vector<short> samples;
    };

    /// One queued item: an image, a block of sound, or both. Copies share
    /// the frames.
    struct Frame {
        boost::shared_ptr<VideoFrame> video;
        boost::shared_ptr<AudioFrame> audio;
    };

    /// The open movie file with its streams and encoders (the FFmpeg
    /// adapter, io/AVWriterFormatContext.h).
    class FormatContext;

    /// The worker of the encoder thread. It never lets an exception escape:
    /// the first failure is kept, and every frame after it is dropped.
    class Encoder {
    public:
        explicit Encoder(const boost::shared_ptr<FormatContext>& context);

        void Consume(Frame frame);

        bool Failed() const { return failed_.load(); }
        /// The message of the first failure; empty while none.
        std::string GetError() const;

    private:
        boost::shared_ptr<FormatContext> context_;
        std::atomic<bool> failed_{false};
        mutable boost::mutex mutex_;
        std::string error_;
    };

    AVWriter();
    ~AVWriter();
    AVWriter(const AVWriter&) = delete;
    AVWriter& operator=(const AVWriter&) = delete;

    /// Loads FFmpeg's codec and format tables once per process.
    static void Init();

    // Settings; they take effect at the next Open.
    void SetSize(int width, int height);
    void SetFPS(int fps);
    void SetVideoBitrate(unsigned bitrate);
    void SetAudioBitrate(unsigned bitrate);
    void SetAudioSampleRate(unsigned rate);
    void SetAudioChannels(unsigned short channels);
    const Parameters& GetParameters() const { return parameters_; }

    /// Creates the movie file (its format chosen by the file's extension,
    /// FFmpeg's "mpeg" format when the extension is unknown) and starts the
    /// encoder thread. A writer still open is closed first. Throws
    /// `kyrx::Exception` with FFmpeg's message on failure, and before any
    /// file is made when the format cannot carry the codecs playably (the
    /// message names the file endings whose formats can). Returns true.
    bool Open(const boost::filesystem::path& file, bool audio);

    /// Waits until every queued frame is encoded, stops the encoder thread
    /// and finishes the file. Throws the first error of the encoder or of
    /// finishing the file, or, when no frame reached the file, removes it and
    /// throws; the writer is closed either way. Returns true.
    bool Close();

    bool IsOpen() const { return static_cast<bool>(consumer_); }

    /// The frames and sound blocks handed over and not yet taken by the
    /// encoder; 0 while closed. Callers that make frames faster than they
    /// are encoded wait on it to keep the queue's memory bounded.
    size_t GetQueueLength() const { return queue_ && consumer_ ? queue_->size() : 0; }
    /// Whether the encoder met an error (every later frame is dropped).
    bool Failed() const { return encoder_ && encoder_->Failed(); }

    /// Copies width × height × bytesPerPixel bytes (at least 3 per pixel)
    /// and queues them. False while closed or after the encoder has failed.
    bool AddFrame(const unsigned char* pixels, int width, int height, int bytesPerPixel);

    /// Copies and queues one block of exactly GetAudioFrameSize() × channels
    /// samples. False while closed, without sound, or after the encoder has
    /// failed.
    bool AddAudio(const std::vector<short>& samples);

    /// Samples per channel in one audio block; 0 without sound or while
    /// closed.
    int GetAudioFrameSize() const { return audioFrameSize_; }

    /// Print FFmpeg's codecs and output formats to the error stream.
    static void ListCodecs();
    static void ListFormats();

    /// Converts an image into planar YUV 4:2:0 of width × height pixels
    /// with nearest-neighbour sampling, turning the bottom-up rows upright
    /// (BT.601 integer formulas, studio range). Each chroma sample is the
    /// sum of the quarter values of its 2 × 2 block.
    static void ConvertPicture(const VideoFrame& frame, int width, int height,
                               unsigned char* const planes[3], const int lineSizes[3]);

private:
    typedef Consumer<Encoder, Frame> FrameConsumer;

    bool Accepting() const;

    Parameters parameters_;
    Parameters openParameters_;
    int audioFrameSize_ = 0;
    boost::shared_ptr<FormatContext> context_;
    boost::shared_ptr<Encoder> encoder_;
    boost::shared_ptr<FrameConsumer> consumer_;
    boost::shared_ptr<ThreadedQueue<Frame>> queue_;
};

} // namespace kyrx

#endif
