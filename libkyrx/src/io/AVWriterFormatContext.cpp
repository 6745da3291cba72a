/*
 * Turns raw images and sound blocks into an encoded movie file through FFmpeg. Opening chooses the
 * container from the file name, checks it against the codecs, sets up streams and encoders, and
 * only then creates the file and writes the header. After that each frame is copied into a
 * reusable FFmpeg frame, stamped, encoded, and its packets are written; finishing drains the
 * encoders, writes the trailer and closes the file. Failures become exceptions carrying FFmpeg's
 * own log lines. There is no locking here: AVWriter opens on the caller's thread, adds frames on
 * the encoder thread, and finishes only after stopping that thread.
 */
#include "kyrx/io/AVWriterFormatContext.h"

#include "kyrx/Exception.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kyrx {

namespace {

// FFmpeg's log lines of error level and worse, collected per thread since the
// current operation began; they are added to the message of a failure and
// never printed.
thread_local std::string ffmpegLog;

// Installed by Init as FFmpeg's log callback. It runs on whichever thread logs, so a line reaches
// only failures raised on that same thread.
void CollectLog(void* context, int level, const char* format, va_list arguments)
{
    // FFmpeg's levels grow as severity falls, so larger values are warnings and chatter.
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    // Zero leaves out the prefix that names the logging context and its address.
    int printPrefix = 0;
    // Lines longer than the buffer are cut to 1023 characters.
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        return;
    // Several lines of one operation are joined, as in "first; second".
    if (!ffmpegLog.empty())
        ffmpegLog += "; ";
    ffmpegLog += text;
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    // A negative answer means FFmpeg has no description for the code, so the bare number is
    // reported.
    if (av_strerror(code, text, sizeof text) < 0)
        return "FFmpeg error " + std::to_string(code);
    return text;
}

[[noreturn]] void Fail(std::string message)
{
    // The log is emptied as it is used, so that the next failure on this thread does not repeat
    // these lines.
    if (!ffmpegLog.empty()) {
        message += " (" + ffmpegLog + ")";
        ffmpegLog.clear();
    }
    throw Exception(message);
}

[[noreturn]] void Fail(const std::string& what, int code)
{
    Fail(what + ": " + ErrorText(code));
}

// FFmpeg reports errors as negative codes. Zero and positive results both count as success;
// avformat_write_header, for one, may return 1.
void Check(int code, const std::string& what)
{
    if (code < 0)
        Fail(what, code);
}

// The codecs by numeric id, filled once by Init and only read afterwards. Encoders and decoders
// share an id, so each entry holds the last one FFmpeg listed for it.
std::map<int, const AVCodec*>& Codecs()
{
    static std::map<int, const AVCodec*> codecs;
    return codecs;
}

// The output formats by name, filled once by Init; the map's order makes the listing alphabetical.
std::map<std::string, const AVOutputFormat*>& Formats()
{
    static std::map<std::string, const AVOutputFormat*> formats;
    return formats;
}

std::once_flag initialized;

// Removes a movie file this writer made; a device or anything else that is
// not a plain file stays.
void RemoveCreatedFile(const boost::filesystem::path& file)
{
    // The overloads with an error code do not throw for file system errors, so a failed removal
    // cannot replace the error that led here.
    boost::system::error_code ignored;
    if (boost::filesystem::is_regular_file(file, ignored))
        boost::filesystem::remove(file, ignored);
}

// Maps the writer's own identifiers to FFmpeg's, so the two numberings need not agree. NoCodec
// ends in the failure branch too; callers must test for it first.
AVCodecID VideoCodecId(int id)
{
    switch (id) {
    case AVWriter::MSMPEG4V2:
        return AV_CODEC_ID_MSMPEG4V2;
    default:
        Fail("Unknown video codec id " + std::to_string(id));
    }
}

AVCodecID AudioCodecId(int id)
{
    switch (id) {
    case AVWriter::MP2:
        return AV_CODEC_ID_MP2;
    default:
        Fail("Unknown audio codec id " + std::to_string(id));
    }
}

// Whether a movie format stores the codec in a way that its readers know,
// by FFmpeg's own answer at normal compliance. A format that cannot say
// (the MPEG program and transport streams for most codecs) counts as unable:
// it would write packets that no reader decodes.
bool Carries(const AVOutputFormat* format, AVCodecID codec)
{
    // The answer is 1 for yes, 0 for no and negative for unknown. Comparing with 1 matters, since
    // a plain truth test would take unknown as yes.
    return avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

// The file-name endings of the formats that carry all the codecs, as
// ".a, .b or .c"; empty when there is none.
std::string EndingsCarrying(const std::vector<AVCodecID>& codecs)
{
    // The set sorts the endings and drops those that several formats share.
    std::set<std::string> endings;
    void* iterator = nullptr;
    while (const AVOutputFormat* format = av_muxer_iterate(&iterator)) {
        // A format without extensions cannot be chosen by a file name, and one flagged
        // AVFMT_NOFILE does not write through a file opened here.
        if (!format->extensions || (format->flags & AVFMT_NOFILE))
            continue;
        bool all = true;
        for (AVCodecID codec : codecs)
            all = all && Carries(format, codec);
        if (!all)
            continue;
        std::string list = format->extensions;
        for (size_t start = 0; start < list.size();) {
            // FFmpeg separates extensions by commas. For "mpg,mpeg" the first comma is at 3,
            // giving ".mpg"; the next search finds none and is limited to the length 8, giving
            // ".mpeg", and start becomes 9, which ends the loop.
            const size_t comma = std::min(list.find(',', start), list.size());
            if (comma > start)
                endings.insert("." + list.substr(start, comma - start));
            start = comma + 1;
        }
    }
    std::string text;
    size_t left = endings.size();
    for (const std::string& ending : endings) {
        text += ending;
        --left;
        // With three endings, left is 2, 1 and 0 after each in turn, which gives ".a, .b or .c"
        // with nothing after the last.
        text += left > 1 ? ", " : left == 1 ? " or "
                                            : "";
    }
    return text;
}

const AVCodec* FindEncoder(AVCodecID id)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec)
        Fail(std::string("No encoder for codec ") + avcodec_get_name(id));
    return codec;
}

} // namespace

// The FFmpeg objects and progress of one movie. Pointers stay null until their object exists, so a
// movie whose opening failed halfway can be destroyed like a complete one. The streams belong to
// the format context and are not freed separately.
struct AVWriter::FormatContext::Impl {
    Parameters parameters;
    boost::filesystem::path file;
    std::string fileName;
    AVFormatContext* format = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    int64_t videoPts = 0;
    int64_t audioPts = 0;
    int64_t packetsWritten = 0;
    int audioFrameSize = 0;
    bool fileOpen = false;
    bool headerWritten = false;
    bool finished = false;

    // Releases everything without writing a trailer, which is Finish's work. The file is closed
    // first because its handle is reached through the format context, which is freed last.
    // FFmpeg's free functions accept null pointers, so objects never created need no test.
    ~Impl()
    {
        if (fileOpen)
            avio_closep(&format->pb);
        av_packet_free(&packet);
        av_frame_free(&picture);
        av_frame_free(&sound);
        avcodec_free_context(&videoCodec);
        avcodec_free_context(&audioCodec);
        avformat_free_context(format);
    }

    // Runs from checks that touch nothing to steps that leave traces. Settings, format and
    // encoders are all proven before avio_open creates the file, so most mistakes leave no file to
    // remove.
    void Open(const boost::filesystem::path& file)
    {
        this->file = file;
        fileName = file.string();
        const Parameters& p = parameters;
        if (p.videoCodec != NoCodec && (p.width <= 0 || p.height <= 0))
            Fail("Invalid movie size " + std::to_string(p.width) + " x " + std::to_string(p.height));
        if (p.videoCodec != NoCodec && p.fps <= 0)
            Fail("Invalid frame rate " + std::to_string(p.fps));
        if (p.audioCodec != NoCodec && p.audioChannels == 0)
            Fail("The number of audio channels is not set");
        // The upper limit also keeps the later conversion of the rate to int in range.
        if (p.audioCodec != NoCodec && (p.audioSampleRate == 0 || p.audioSampleRate > 1000000))
            Fail("Invalid audio sample rate " + std::to_string(p.audioSampleRate));

        // The format follows the file's extension; an unknown one gets the
        // MPEG program stream muxer.
        const AVOutputFormat* muxer = av_guess_format(nullptr, fileName.c_str(), nullptr);
        if (!muxer)
            muxer = av_guess_format("mpeg", nullptr, nullptr);
        if (!muxer)
            Fail("No movie format for " + fileName);
        // Needs fileName, set above, for its message.
        RequirePlayable(muxer);
        Check(avformat_alloc_output_context2(&format, muxer, nullptr, fileName.c_str()),
              "Could not create the movie " + fileName);

        packet = av_packet_alloc();
        if (!packet)
            Fail("Out of memory for a movie packet");
        if (p.videoCodec != NoCodec)
            AddVideoStream();
        if (p.audioCodec != NoCodec)
            AddAudioStream();

        // Formats flagged AVFMT_NOFILE do their own output and must not be given a file handle.
        if (!(muxer->flags & AVFMT_NOFILE)) {
            // The "file:" prefix keeps a name such as "pipe:x.avi" or
            // "http://..." a plain file name.
            Check(avio_open(&format->pb, ("file:" + fileName).c_str(), AVIO_FLAG_WRITE),
                  "Could not open movie file " + fileName);
            // Set as soon as the file exists: the constructor relies on it to remove the file if
            // writing the header fails.
            fileOpen = true;
        }
        // The streams must be complete by now. The muxer may replace their time bases here, which
        // is why Encode rescales every packet.
        Check(avformat_write_header(format, nullptr), "Could not write the header of movie file " + fileName);
        headerWritten = true;
    }

    // Refuses, before the file is made, a format that cannot carry the
    // movie's codecs so that players read them.
    void RequirePlayable(const AVOutputFormat* muxer) const
    {
        // Each codec is paired with the word that names its stream in the message; a stream that
        // is switched off is not checked.
        std::vector<std::pair<AVCodecID, const char*>> streams;
        if (parameters.videoCodec != NoCodec)
            streams.emplace_back(VideoCodecId(parameters.videoCodec), "video");
        if (parameters.audioCodec != NoCodec)
            streams.emplace_back(AudioCodecId(parameters.audioCodec), "sound");
        std::vector<AVCodecID> codecs;
        // The suggested endings must suit all streams together, not just the one refused, so the
        // whole list is gathered first.
        for (const auto& stream : streams)
            codecs.push_back(stream.first);
        for (const auto& stream : streams) {
            if (Carries(muxer, stream.first))
                continue;
            std::string message = "Movie file " + fileName + ": the " + muxer->name + " format";
            if (muxer->long_name)
                message += std::string(" (") + muxer->long_name + ")";
            message += std::string(" cannot carry ") + avcodec_get_name(stream.first) + " " + stream.second;
            const std::string endings = EndingsCarrying(codecs);
            if (!endings.empty())
                message += "; a file name ending in " + endings + " can";
            Fail(message);
        }
    }

    AVStream* NewStream(int id)
    {
        AVStream* stream = avformat_new_stream(format, nullptr);
        if (!stream)
            Fail("Could not add a stream to movie " + fileName);
        stream->id = id;
        return stream;
    }

    // The caller stores the result in a member at once, so that the destructor frees it if a later
    // step throws.
    AVCodecContext* NewCodecContext(const AVCodec* codec)
    {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context)
            Fail("Out of memory for the " + std::string(codec->name) + " encoder");
        return context;
    }

    void AddVideoStream()
    {
        const Parameters& p = parameters;
        const AVCodec* codec = FindEncoder(VideoCodecId(p.videoCodec));
        videoStream = NewStream(0);
        videoCodec = NewCodecContext(codec);
        videoCodec->codec_id = codec->id;
        videoCodec->codec_type = AVMEDIA_TYPE_VIDEO;
        videoCodec->bit_rate = p.videoBitrate;
        videoCodec->width = p.width;
        videoCodec->height = p.height;
        // One tick is one picture, so a timestamp is simply the picture's number: at 30 fps,
        // picture 45 is shown at 1.5 seconds.
        videoCodec->time_base = AVRational{1, p.fps};
        videoCodec->framerate = AVRational{p.fps, 1};
        // At most ten pictures per group, so a player that seeks finds a key frame nearby.
        videoCodec->gop_size = 10;
        // Without B-frames the packets leave the encoder in display order.
        videoCodec->max_b_frames = 0;
        videoCodec->pix_fmt = AV_PIX_FMT_YUV420P;
        // Such formats keep the codec's headers in the file header instead of in the packets. The
        // encoder must know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            videoCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        videoStream->time_base = videoCodec->time_base;
        videoStream->avg_frame_rate = videoCodec->framerate;
        Check(avcodec_open2(videoCodec, codec, nullptr), "Could not open the " + std::string(codec->name) + " encoder");
        // Copied only after opening, because the encoder may fill in its header data and other
        // parameters then.
        Check(avcodec_parameters_from_context(videoStream->codecpar, videoCodec),
              "Could not set up the video stream");

        // One picture is allocated here and refilled for every frame.
        picture = av_frame_alloc();
        if (!picture)
            Fail("Out of memory for a movie picture");
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = p.width;
        picture->height = p.height;
        // An alignment of 0 lets FFmpeg choose. Rows may then be longer than the picture is wide,
        // so the planes must be walked by linesize.
        Check(av_frame_get_buffer(picture, 0), "Could not allocate a movie picture");
    }

    void AddAudioStream()
    {
        const Parameters& p = parameters;
        const AVCodec* codec = FindEncoder(AudioCodecId(p.audioCodec));
        bool takesShorts = false;
        // The list ends with AV_SAMPLE_FMT_NONE. An encoder that gives no list counts as not
        // taking the format.
        for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            takesShorts = takesShorts || *f == AV_SAMPLE_FMT_S16;
        if (!takesShorts)
            Fail("The " + std::string(codec->name) + " encoder does not take interleaved 16-bit samples");

        audioStream = NewStream(1);
        audioCodec = NewCodecContext(codec);
        audioCodec->codec_id = codec->id;
        audioCodec->codec_type = AVMEDIA_TYPE_AUDIO;
        audioCodec->sample_fmt = AV_SAMPLE_FMT_S16;
        audioCodec->bit_rate = p.audioBitrate;
        audioCodec->sample_rate = static_cast<int>(p.audioSampleRate);
        av_channel_layout_default(&audioCodec->ch_layout, p.audioChannels);
        // One tick is one sample per channel, so audio timestamps count samples.
        audioCodec->time_base = AVRational{1, audioCodec->sample_rate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            audioCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        audioStream->time_base = audioCodec->time_base;
        Check(avcodec_open2(audioCodec, codec, nullptr), "Could not open the " + std::string(codec->name) + " encoder");
        Check(avcodec_parameters_from_context(audioStream->codecpar, audioCodec),
              "Could not set up the audio stream");
        // Known only once the encoder is open. It fixes the block size that callers of AddAudio
        // must deliver.
        audioFrameSize = audioCodec->frame_size;
        // Encoders that accept blocks of any length report 0, but the buffer below and the block
        // checks need a fixed size.
        if (audioFrameSize <= 0)
            Fail("The " + std::string(codec->name) + " encoder has no fixed frame size");

        sound = av_frame_alloc();
        if (!sound)
            Fail("Out of memory for a block of movie sound");
        sound->format = AV_SAMPLE_FMT_S16;
        sound->nb_samples = audioFrameSize;
        sound->sample_rate = audioCodec->sample_rate;
        Check(av_channel_layout_copy(&sound->ch_layout, &audioCodec->ch_layout), "Could not set the audio channels");
        Check(av_frame_get_buffer(sound, 0), "Could not allocate a block of movie sound");
    }

    // Starts the encoding of one frame for the stream of the codec.
    void CheckWritable(const AVCodecContext* codec, const char* kind) const
    {
        // Drops lines left from earlier frames, so a failure quotes only messages of the current
        // one.
        ffmpegLog.clear();
        if (finished)
            Fail("Movie file " + fileName + " is already finished");
        if (!codec)
            Fail("Movie file " + fileName + " has no " + kind + " stream");
    }

    // Sends a frame (or, with none, the end of the stream) to the encoder and
    // writes every packet it gives back.
    void Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        // A null frame puts the encoder into draining, after which it takes no more frames. Since
        // the loop below empties the encoder each time, it is ready for input at the next call.
        Check(avcodec_send_frame(codec, frame), "Could not encode movie " + fileName);
        for (;;) {
            const int received = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants another frame before it gives more; EOF means
            // draining is complete. Neither is a failure, and a frame may well yield no packet
            // yet.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            Check(received, "Could not encode movie " + fileName);
            // Converts from encoder ticks to stream ticks: at 30 fps with a stream time base of
            // 1/90000, timestamp 2 becomes 6000.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(format, packet);
            // Done before the result is checked, so the shared packet is empty again even when the
            // check throws.
            av_packet_unref(packet);
            Check(written, "Could not write movie file " + fileName);
            // Counted only after a successful write; Finish removes the file when this is still 0.
            ++packetsWritten;
        }
    }

    // Ends the movie in a fixed order: drain the encoders, write the trailer, close the file,
    // remove it if it is empty, and only then throw. The first error is the one reported.
    void Finish()
    {
        if (finished)
            return;
        // Set before any work, so that a second call, or the destructor after a failed Finish,
        // does nothing.
        finished = true;
        std::string error;
        try {
            // FFmpeg allows a trailer only after a successful header. Draining comes first, since
            // it can still produce packets.
            if (headerWritten) {
                if (videoCodec)
                    Encode(videoCodec, videoStream, nullptr);
                if (audioCodec)
                    Encode(audioCodec, audioStream, nullptr);
                Check(av_write_trailer(format), "Could not finish movie file " + fileName);
            }
        } catch (const Exception& e) {
            // Held back so that the file is closed even when draining or the trailer failed.
            error = e.what();
        }
        if (fileOpen) {
            // Cleared first so that the destructor does not close the file a second time.
            fileOpen = false;
            const int closed = avio_closep(&format->pb);
            if (closed < 0 && error.empty())
                error = "Could not close movie file " + fileName + ": " + ErrorText(closed);
            // A movie without a single frame (the first one refused, or
            // none added) is no movie: the file does not stay behind.
            if (packetsWritten == 0) {
                // Removal follows the close, as some systems refuse to delete an open file.
                RemoveCreatedFile(file);
                if (error.empty())
                    error = "No frame reached movie file " + fileName + ", so the file is removed";
            }
        }
        if (!error.empty())
            throw Exception(error);
    }
};

// Either yields a movie ready for frames or throws with everything released. The class's
// destructor does not run when a constructor throws, so the cleanup is done here.
AVWriter::FormatContext::FormatContext(const boost::filesystem::path& file, const Parameters& parameters)
    : impl_(new Impl)
{
    Init();
    ffmpegLog.clear();
    impl_->parameters = parameters;
    try {
        impl_->Open(file);
    } catch (...) {
        // Read before the reset, which destroys the flag along with the rest and closes the file
        // so that it can be removed.
        const bool created = impl_->fileOpen;
        impl_.reset();
        if (created)
            RemoveCreatedFile(file);
        throw;
    }
    // Messages from a successful opening must not show up in a later failure.
    ffmpegLog.clear();
}

AVWriter::FormatContext::~FormatContext()
{
    if (!impl_)
        return;
    try {
        // Does nothing if the movie was finished already. Otherwise it completes the file, and an
        // error is dropped because a destructor must not throw.
        impl_->Finish();
    } catch (...) {
    }
}

void AVWriter::FormatContext::AddFrame(const VideoFrame& frame)
{
    Impl& d = *impl_;
    d.CheckWritable(d.videoCodec, "video");
    // ConvertPicture reads the pixels without bounds checks, so the buffer must match the stated
    // size exactly: 4 x 2 pixels of 3 bytes need 24 bytes.
    if (frame.width <= 0 || frame.height <= 0 || frame.bytesPerPixel < 3 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height * frame.bytesPerPixel)
        Fail("Invalid movie image");
    // The encoder may still hold a reference to the previous picture's buffer. This gives the
    // picture a buffer of its own in that case, so that refilling it cannot alter what is being
    // encoded.
    Check(av_frame_make_writable(d.picture), "Could not prepare a movie picture");
    AVWriter::ConvertPicture(frame, d.parameters.width, d.parameters.height, d.picture->data, d.picture->linesize);
    // The number advances even if encoding then fails.
    d.picture->pts = d.videoPts++;
    d.Encode(d.videoCodec, d.videoStream, d.picture);
}

void AVWriter::FormatContext::AddFrame(const AudioFrame& frame)
{
    Impl& d = *impl_;
    d.CheckWritable(d.audioCodec, "audio");
    // Samples over all channels: a frame size of 1152 with two channels makes 2304 samples, or
    // 4608 bytes to copy.
    const size_t count = static_cast<size_t>(d.audioFrameSize) * d.parameters.audioChannels;
    if (frame.samples.size() != count)
        Fail("A block of movie sound holds " + std::to_string(frame.samples.size()) + " samples instead of " +
             std::to_string(count));
    Check(av_frame_make_writable(d.sound), "Could not prepare a block of movie sound");
    // Interleaved samples all lie in the first plane, so a single copy fills the frame.
    std::memcpy(d.sound->data[0], frame.samples.data(), count * sizeof(short));
    d.sound->pts = d.audioPts;
    // Advances by samples per channel, whatever the number of channels: with blocks of 1152 the
    // timestamps run 0, 1152, 2304.
    d.audioPts += d.audioFrameSize;
    d.Encode(d.audioCodec, d.audioStream, d.sound);
}

void AVWriter::FormatContext::Finish()
{
    ffmpegLog.clear();
    impl_->Finish();
}

int AVWriter::FormatContext::GetAudioFrameSize() const
{
    // The answer 0 tells AVWriter that the movie has no sound, and AddAudio then refuses blocks.
    return impl_->audioCodec ? impl_->audioFrameSize : 0;
}

void AVWriter::FormatContext::Init()
{
    // Concurrent first callers wait until the tables are complete, so they can be read later
    // without a lock.
    std::call_once(initialized, [] {
        // The callback holds for the whole process and replaces FFmpeg's printing to the error
        // stream.
        av_log_set_callback(CollectLog);
        void* iterator = nullptr;
        while (const AVCodec* codec = av_codec_iterate(&iterator))
            Codecs()[codec->id] = codec;
        // The cursor must start from null again, because it is FFmpeg's private position in the
        // codec list.
        iterator = nullptr;
        while (const AVOutputFormat* format = av_muxer_iterate(&iterator))
            Formats()[format->name] = format;
    });
}

// Writes one line per codec id, in ascending order of the ids.
void AVWriter::FormatContext::ListCodecs(std::ostream& out)
{
    Init();
    for (const auto& entry : Codecs()) {
        const AVCodec* codec = entry.second;
        switch (codec->type) {
        case AVMEDIA_TYPE_VIDEO:
            out << "Video:    ";
            break;
        case AVMEDIA_TYPE_AUDIO:
            out << "Audio:    ";
            break;
        case AVMEDIA_TYPE_DATA:
            out << "Data:     ";
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            out << "SubTitle: ";
            break;
        case AVMEDIA_TYPE_NB:
            out << "NB:       ";
            break;
        default:
            out << "Unknown:  ";
            break;
        }
        if (codec->name)
            out << codec->name;
        out << "\n";
    }
}

// Writes one line per format: name, description, then its default video and audio codecs. A codec
// id missing from the table leaves its part out.
void AVWriter::FormatContext::ListFormats(std::ostream& out)
{
    Init();
    const std::map<int, const AVCodec*>& codecs = Codecs();
    for (const auto& entry : Formats()) {
        const AVOutputFormat* format = entry.second;
        out << format->name << "\t" << (format->long_name ? format->long_name : "") << "\t";
        auto video = codecs.find(format->video_codec);
        if (video != codecs.end())
            out << "v: " << video->second->name << "\t";
        auto audio = codecs.find(format->audio_codec);
        if (audio != codecs.end())
            out << "a: " << audio->second->name;
        out << "\n";
    }
}

} // namespace kyrx
