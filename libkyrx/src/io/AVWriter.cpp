#include "kyrx/io/AVWriter.h"

#include "kyrx/Exception.h"
#include "kyrx/Reporting.h"
#include "kyrx/io/AVWriterFormatContext.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <sstream>
#include <thread>
#include <vector>

namespace kyrx {

namespace {

// Division by 256 rounding toward minus infinity (the compilers we build
// with shift signed values arithmetically).
inline int Shift8(int value)
{
    return value >> 8;
}

inline unsigned char Luma(int r, int g, int b)
{
    return static_cast<unsigned char>(Shift8(66 * r + 129 * g + 25 * b + 128) + 16);
}

inline unsigned BlueQuarter(int r, int g, int b)
{
    return static_cast<unsigned>(Shift8(-38 * r - 74 * g + 112 * b + 128) + 128) >> 2;
}

inline unsigned RedQuarter(int r, int g, int b)
{
    return static_cast<unsigned>(Shift8(112 * r - 94 * g - 18 * b + 128) + 128) >> 2;
}

// One row of a picture from a row of as many pixels of B bytes: the luma
// of every pixel, and the quarters of each pair, which start the chroma
// sums (first row of a block) or add to them; every chroma sample becomes
// the sum of the truncated quarters of its block (at most four, each at
// most 60, so a byte holds it). Written so that the compiler can turn the
// pair loop into vector code.
template <int B, bool FirstRow>
void ConvertRow(const unsigned char* __restrict in, int width, unsigned char* __restrict luma,
                unsigned char* __restrict blue, unsigned char* __restrict red)
{
    const int pairs = width / 2;
    for (int half = 0; half < pairs; ++half) {
        const unsigned char* p = in + 2 * B * half;
        const int r0 = p[0], g0 = p[1], b0 = p[2];
        const int r1 = p[B], g1 = p[B + 1], b1 = p[B + 2];
        luma[2 * half] = Luma(r0, g0, b0);
        luma[2 * half + 1] = Luma(r1, g1, b1);
        const unsigned cb = BlueQuarter(r0, g0, b0) + BlueQuarter(r1, g1, b1);
        const unsigned cr = RedQuarter(r0, g0, b0) + RedQuarter(r1, g1, b1);
        blue[half] = static_cast<unsigned char>(FirstRow ? cb : blue[half] + cb);
        red[half] = static_cast<unsigned char>(FirstRow ? cr : red[half] + cr);
    }
    if (width % 2) {
        const unsigned char* p = in + 2 * B * pairs;
        luma[2 * pairs] = Luma(p[0], p[1], p[2]);
        const unsigned cb = BlueQuarter(p[0], p[1], p[2]);
        const unsigned cr = RedQuarter(p[0], p[1], p[2]);
        blue[pairs] = static_cast<unsigned char>(FirstRow ? cb : blue[pairs] + cb);
        red[pairs] = static_cast<unsigned char>(FirstRow ? cr : red[pairs] + cr);
    }
}

template <int B>
void ConvertRow(const unsigned char* in, int width, unsigned char* luma, unsigned char* blue, unsigned char* red,
                bool firstRow)
{
    if (firstRow)
        ConvertRow<B, true>(in, width, luma, blue, red);
    else
        ConvertRow<B, false>(in, width, luma, blue, red);
}

} // namespace

AVWriter::Encoder::Encoder(const boost::shared_ptr<FormatContext>& context) : context_(context) {}

void AVWriter::Encoder::Consume(Frame frame)
{
    if (failed_.load())
        return;
    std::string error;
    try {
        if (frame.video)
            context_->AddFrame(*frame.video);
        if (frame.audio)
            context_->AddFrame(*frame.audio);
        return;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "Unknown failure while encoding the movie";
    }
    boost::unique_lock<boost::mutex> lock(mutex_);
    error_ = error;
    failed_.store(true);
}

std::string AVWriter::Encoder::GetError() const
{
    boost::unique_lock<boost::mutex> lock(mutex_);
    return error_;
}

AVWriter::AVWriter()
{
    Init();
}

AVWriter::~AVWriter()
{
    try {
        Close();
    } catch (...) {
    }
    queue_.reset();
    consumer_.reset();
}

void AVWriter::Init()
{
    FormatContext::Init();
}

void AVWriter::SetSize(int width, int height)
{
    parameters_.width = width;
    parameters_.height = height;
}

void AVWriter::SetFPS(int fps)
{
    parameters_.fps = fps;
}

void AVWriter::SetVideoBitrate(unsigned bitrate)
{
    parameters_.videoBitrate = bitrate;
}

void AVWriter::SetAudioBitrate(unsigned bitrate)
{
    parameters_.audioBitrate = bitrate;
}

void AVWriter::SetAudioSampleRate(unsigned rate)
{
    parameters_.audioSampleRate = rate;
}

void AVWriter::SetAudioChannels(unsigned short channels)
{
    parameters_.audioChannels = channels;
}

bool AVWriter::Open(const boost::filesystem::path& file, bool audio)
{
    // Finishing the movie still open keeps the frames already handed over.
    Close();

    Parameters parameters = parameters_;
    if (!audio)
        parameters.audioCodec = NoCodec;
    boost::shared_ptr<FormatContext> context = boost::make_shared<FormatContext>(file, parameters);

    openParameters_ = parameters;
    context_ = context;
    audioFrameSize_ = context->GetAudioFrameSize();
    encoder_ = boost::make_shared<Encoder>(context);
    consumer_ = boost::make_shared<FrameConsumer>(encoder_);
    queue_ = consumer_->GetInQueue();
    return true;
}

bool AVWriter::Close()
{
    if (!consumer_)
        return true;

    // Wait for the encoder to take every queued frame; a failed encoder only
    // drops them, so stop waiting as soon as it reports a failure.
    while (!queue_->empty() && !encoder_->Failed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Stops the thread after the frame in hand.
    consumer_.reset();
    audioFrameSize_ = 0;

    boost::shared_ptr<FormatContext> context;
    context.swap(context_);
    boost::shared_ptr<Encoder> encoder;
    encoder.swap(encoder_);

    std::string error = encoder->GetError();
    try {
        context->Finish();
    } catch (const std::exception& e) {
        if (error.empty())
            error = e.what();
    }
    if (!error.empty())
        throw Exception(error);
    return true;
}

bool AVWriter::Accepting() const
{
    return consumer_ && !encoder_->Failed();
}

bool AVWriter::AddFrame(const unsigned char* pixels, int width, int height, int bytesPerPixel)
{
    if (!Accepting() || openParameters_.videoCodec == NoCodec)
        return false;
    if (!pixels || width <= 0 || height <= 0 || bytesPerPixel < 3)
        throw Exception("Invalid movie image: " + std::to_string(width) + " x " + std::to_string(height) + " pixels of " +
                        std::to_string(bytesPerPixel) + " bytes");
    boost::shared_ptr<VideoFrame> video = boost::make_shared<VideoFrame>();
    video->pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * bytesPerPixel);
    video->width = width;
    video->height = height;
    video->bytesPerPixel = bytesPerPixel;
    Frame frame;
    frame.video = video;
    queue_->push(frame);
    return true;
}

bool AVWriter::AddAudio(const std::vector<short>& samples)
{
    if (!Accepting() || audioFrameSize_ == 0)
        return false;
    const size_t count = static_cast<size_t>(audioFrameSize_) * openParameters_.audioChannels;
    if (samples.size() != count)
        throw Exception("A block of movie sound must hold " + std::to_string(count) + " samples, not " +
                        std::to_string(samples.size()));
    boost::shared_ptr<AudioFrame> audio = boost::make_shared<AudioFrame>();
    audio->samples = samples;
    Frame frame;
    frame.audio = audio;
    queue_->push(frame);
    return true;
}

namespace {

/// A listing, one line per entry, for the error stream.
void ReportListing(void (*list)(std::ostream&))
{
    std::ostringstream text;
    list(text);
    if (!text.str().empty())
        Report(Severity::Warning, text.str());
}

} // namespace

void AVWriter::ListCodecs()
{
    ReportListing(FormatContext::ListCodecs);
}

void AVWriter::ListFormats()
{
    ReportListing(FormatContext::ListFormats);
}

void AVWriter::ConvertPicture(const VideoFrame& frame, int width, int height, unsigned char* const planes[3],
                              const int lineSizes[3])
{
    const int w = frame.width;
    const int h = frame.height;
    const int b = frame.bytesPerPixel;
    const float sx = static_cast<float>(w) / static_cast<float>(width);
    const float sy = static_cast<float>(h) / static_cast<float>(height);
    const unsigned char* source = frame.pixels.data();
    // Rows of the picture's own width (the common case) convert as they
    // are; others are first sampled, the source column of every picture
    // column found once per picture, into a row of pixels of four bytes.
    const bool asTheyAre = w == width && (b == 3 || b == 4);
    std::vector<ptrdiff_t> columns;
    std::vector<unsigned char> sampled;
    if (!asTheyAre) {
        columns.resize(static_cast<size_t>(std::max(width, 0)));
        for (int x = 0; x < width; ++x)
            columns[static_cast<size_t>(x)] =
                static_cast<ptrdiff_t>(b) * std::min(static_cast<int>(static_cast<float>(x) * sx), w - 1);
        sampled.resize(columns.size() * 4);
    }

    for (int y = 0; y < height; ++y) {
        // Rows arrive bottom-up; the picture is stored top-down.
        const int row = h - 1 - std::min(static_cast<int>(static_cast<float>(y) * sy), h - 1);
        const unsigned char* rowPixels = source + static_cast<ptrdiff_t>(b) * static_cast<ptrdiff_t>(row) * w;
        unsigned char* luma = planes[0] + static_cast<ptrdiff_t>(y) * lineSizes[0];
        unsigned char* blue = planes[1] + static_cast<ptrdiff_t>(y / 2) * lineSizes[1];
        unsigned char* red = planes[2] + static_cast<ptrdiff_t>(y / 2) * lineSizes[2];
        const bool firstRow = (y % 2) == 0;
        if (asTheyAre && b == 4) {
            ConvertRow<4>(rowPixels, width, luma, blue, red, firstRow);
        } else if (asTheyAre) {
            ConvertRow<3>(rowPixels, width, luma, blue, red, firstRow);
        } else {
            for (int x = 0; x < width; ++x)
                std::memcpy(&sampled[4 * static_cast<size_t>(x)], rowPixels + columns[static_cast<size_t>(x)], 3);
            ConvertRow<4>(sampled.data(), width, luma, blue, red, firstRow);
        }
    }
}

} // namespace kyrx
