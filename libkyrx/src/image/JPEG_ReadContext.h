#ifndef KYRX_IMAGE_JPEG_READCONTEXT_H
#define KYRX_IMAGE_JPEG_READCONTEXT_H

#include "image/CodecErrors.h"
#include "image/CodecFile.h"

#include <boost/filesystem/path.hpp>

namespace kyrx {
namespace image {

/// One decoding of a JPEG file: opens it and reads its header, so that the
/// output size and colour space are known; optionally starts decompression,
/// after the size the header claims has passed the picture size limit and
/// the file is large enough to hold it. libjpeg's fatal errors come back as
/// thrown kyrx::Exceptions.
class JPEG_ReadContext {
public:
    JPEG_ReadContext(boost::filesystem::path const& path, bool start);
    ~JPEG_ReadContext();
    JPEG_ReadContext(JPEG_ReadContext const&) = delete;
    JPEG_ReadContext& operator=(JPEG_ReadContext const&) = delete;

    jpeg_decompress_struct info;

    /// Decodes every output line into `rows` (the file's top line into
    /// rows[0]); throws on a decoding error or a picture that ends early.
    void ReadLines(JSAMPROW* rows);

private:
    bool Open();
    bool Start();
    void RequireFits();
    bool Read(JSAMPROW* rows);
    bool Finish();

    boost::filesystem::path path_;
    JpegErrorManager errors_;
    FilePtr file_;
    bool started_ = false;
    bool created_ = false;
};

} // namespace image
} // namespace kyrx

#endif
