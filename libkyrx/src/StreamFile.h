#ifndef KYRX_STREAMFILE_H
#define KYRX_STREAMFILE_H

#include <boost/filesystem/path.hpp>

#include <cstdio>

namespace kyrx {

/// Files that a stream reads a little at a time as their data come (a log
/// still being written, a named pipe), where a reader of whole files takes
/// regular files only (RegularFile). Opening one never waits: a named pipe
/// opened for reading as files are would wait until a writer comes. Once
/// open, reads wait as on any file; a pipe without a writer reads as ended.
/// A reader that must never wait for the data reads through
/// StreamFileReader.
class StreamFile {
public:
    /// Opens the path for reading with the mode of std::fopen ("r" or
    /// "rb"); null when it does not open (errno says why).
    static std::FILE* Open(boost::filesystem::path const& path, char const* mode);

    /// The stream of a descriptor opened for reading without waiting
    /// (O_NONBLOCK), whose reads wait again from now on. Null when it
    /// cannot be made: the descriptor is closed, errno says why.
    static std::FILE* Adopt(int descriptor, char const* mode);
};

} // namespace kyrx

#endif
