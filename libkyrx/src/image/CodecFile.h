#ifndef KYRX_IMAGE_CODECFILE_H
#define KYRX_IMAGE_CODECFILE_H

#include <boost/filesystem/path.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <string>

namespace kyrx {
namespace image {

/// An open standard I/O stream, closed when its last holder goes.
typedef boost::shared_ptr<std::FILE> FilePtr;

/// Throws "File not found" when nothing exists at the path, and "Error
/// opening file: <path>: " with the reason when it is no regular file (a
/// named pipe or a device would never end: RegularFile).
void RequireExisting(boost::filesystem::path const& path);

/// Opens an existing regular file for reading ("File not found", "Error
/// opening file: <path>", with the reason when it is no regular file).
FilePtr OpenForReading(boost::filesystem::path const& path);

/// Opens the writing of a file that takes the place of the one at the path
/// only once it is whole (ReplacingFile): let go before CloseWritten, the
/// file at the path is left as it was ("Error opening file: <path>: <the
/// system's reason>").
FilePtr OpenForWriting(boost::filesystem::path const& path);

/// "Error opening file: <path>", followed by ": " and the system's text of
/// the error number when it is not 0.
std::string OpeningFailure(boost::filesystem::path const& path, int error);

/// Flushes and closes a file OpenForWriting opened and puts it in its
/// place; false when not everything reached it, with the system's reason in
/// failure (the file at the path is then as it was).
bool CloseWritten(FilePtr& file, std::string& failure);

} // namespace image
} // namespace kyrx

#endif
