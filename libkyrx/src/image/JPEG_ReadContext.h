#ifndef KYRX_IMAGE_JPEG_READCONTEXT_H
#define KYRX_IMAGE_JPEG_READCONTEXT_H

#include "kyrx/Exception.h"
#include "kyrx/image/CodecErrors.h"
#include "kyrx/image/CodecFile.h"
#include "kyrx/image/Info.h"
#include "kyrx/image/Raster.h"

#include <boost/filesystem/path.hpp>
#include <boost/make_shared.hpp>

#include <new>
#include <string>
#include <vector>

namespace kyrx {
namespace image {

/// One decoding of a JPEG file: opens it and reads its header, so that the
/// output size and colour space are known; then starts decompression, at
/// once or by Start(), after the size the header claims has passed the
/// picture size limit and the file is large enough to hold it. libjpeg's
/// fatal errors come back as thrown kyrx::Exceptions.
class JPEG_ReadContext {
public:
    /// The most scans a progressive file may have: a setting of the whole
    /// program (by default 500, far more than any encoder writes, as
    /// libjpeg-turbo's own scan limit). Each scan is decoded over the whole
    /// picture, so a file of thousands of them costs minutes; past the limit
    /// the decoding fails.
    static void SetScanLimit(unsigned scans);
    static unsigned DefaultScanLimit();

    JPEG_ReadContext(boost::filesystem::path const& path, bool start);
    ~JPEG_ReadContext();
    JPEG_ReadContext(JPEG_ReadContext const&) = delete;
    JPEG_ReadContext& operator=(JPEG_ReadContext const&) = delete;

    jpeg_decompress_struct info;

    /// The orientation the file's EXIF segment gives (1 to 8, in TIFF's
    /// numbering: 1 as stored, 6 turned a quarter clockwise to be seen,
    /// 8 a quarter the other way, 3 half a turn; 2, 4, 5 and 7 mirrored
    /// as well); 1 without one or for one that does not read.
    unsigned Orientation() const;

    /// Starts decompression, into the output colour space `space` unless it
    /// is JCS_UNKNOWN (the file's default); does nothing once started.
    /// Every reader of the program's pictures starts here, so that none
    /// allocates for a size it has not checked.
    void Start(J_COLOR_SPACE space = JCS_UNKNOWN);

    /// Decodes every output line into `rows` (the file's top line into
    /// rows[0]); throws on a decoding error or a picture that ends early.
    /// `done` (with `pixels`), when it is set, hears of every line written.
    void ReadLines(JSAMPROW* rows, LinesDone const* done = nullptr, void const* pixels = nullptr);

    /// Decodes the started picture into a new raster of the output size
    /// (the file's top line into the last row), whose pixels are the
    /// output's components; `done`, when set, hears of every line decoded
    /// (and, on a failure, of none before the raster goes).
    template <class P>
    typename Raster<P>::Ptr ReadRaster(LinesDone const& done = LinesDone());

private:
    bool Open();
    bool Recalculate(J_COLOR_SPACE space);
    bool Begin();
    void RequireFits();
    bool Read(JSAMPROW* rows, LinesDone const* done, void const* pixels);
    bool Finish();

    boost::filesystem::path path_;
    JpegErrorManager errors_;
    jpeg_progress_mgr progress_;
    FilePtr file_;
    bool started_ = false;
    bool created_ = false;
};

template <class P>
typename Raster<P>::Ptr JPEG_ReadContext::ReadRaster(LinesDone const& done)
{
    Start();
    if (info.output_components != int(sizeof(P)))
        throw Exception(CodecMessage("Error reading image data: ", path_,
                                     std::to_string(info.output_components) + " components do not make pixels of " +
                                         std::to_string(sizeof(P)) + " bytes"));
    typename Raster<P>::Ptr raster;
    std::vector<JSAMPROW> rows;
    const std::uint32_t height = info.output_height;
    try {
        raster = boost::make_shared<Raster<P>>();
        // Every row is decoded into the raster, or the load fails.
        raster->Allocate(info.output_width, height);
        rows = FileOrderRows(*raster);
    } catch (std::bad_alloc const&) {
        throw Exception(CodecMessage("Error reading image data: ", path_, "out of memory"));
    }
    try {
        ReadLines(rows.data(), done ? &done : nullptr, raster->raw());
    } catch (...) {
        if (done)
            done(nullptr, 0);
        throw;
    }
    return raster;
}

} // namespace image
} // namespace kyrx

#endif
