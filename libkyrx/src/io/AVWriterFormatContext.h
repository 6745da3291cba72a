#ifndef KYRX_IO_AVWRITERFORMATCONTEXT_H
#define KYRX_IO_AVWRITERFORMATCONTEXT_H

#include "kyrx/io/AVWriter.h"

#include <boost/filesystem/path.hpp>

#include <iosfwd>
#include <memory>

namespace kyrx {

/// The movie file of an AVWriter: the muxer, its streams and their encoders.
/// This is the only place that talks to FFmpeg; every failure throws a
/// `kyrx::Exception` carrying FFmpeg's message. FFmpeg's own log output is
/// kept from the error stream and only added to those messages.
///
/// After construction it is used by one thread at a time (the encoder
/// thread while the writer is open, then the closing thread).
class AVWriter::FormatContext {
public:
    /// Creates the file with its streams (a codec id of 0 leaves that
    /// stream out), opens the encoders and writes the header. On failure
    /// nothing is left open and a file it created is removed.
    FormatContext(const boost::filesystem::path& file, const Parameters& parameters);
    /// Finishes the file if Finish has not run, dropping any error.
    ~FormatContext();
    FormatContext(const FormatContext&) = delete;
    FormatContext& operator=(const FormatContext&) = delete;

    /// Encodes one image, shown 1 / fps after the one before.
    void AddFrame(const VideoFrame& frame);
    /// Encodes one block of GetAudioFrameSize() × channels samples.
    void AddFrame(const AudioFrame& frame);

    /// Drains the encoders, writes the trailer and closes the file. Runs
    /// once; later calls do nothing.
    void Finish();

    /// Samples per channel of one audio block, 0 without sound.
    int GetAudioFrameSize() const;

    /// Loads the codec and format tables and captures FFmpeg's log, once
    /// per process.
    static void Init();
    static void ListCodecs(std::ostream& out);
    static void ListFormats(std::ostream& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kyrx

#endif
