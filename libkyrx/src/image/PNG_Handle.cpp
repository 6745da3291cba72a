#include "kyrx/image/PNG_Handle.h"

namespace kyrx {
namespace image {

PNG_Handle::PNG_Handle(boost::filesystem::path const& path, bool writing)
    : path_(path), writing_(writing)
{
    sink_.message[0] = '\0';
}

PNG_Handle::~PNG_Handle()
{
    if (png_) {
        if (writing_)
            png_destroy_write_struct(&png_, &info_);
        else
            png_destroy_read_struct(&png_, &info_, &endInfo_);
    }
    // file_ closes after this body.
}

} // namespace image
} // namespace kyrx
