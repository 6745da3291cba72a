#ifndef KYRX_ENGINE_FILEGROWTHWATCH_H
#define KYRX_ENGINE_FILEGROWTHWATCH_H

#include <boost/filesystem/path.hpp>

class Object;

/// Tells an object when a file it has read to its end grows: the system
/// watches the file (inotify), and when something is written to it the
/// object is visited by the next idle cycle. Until then the idle cycle
/// leaves the object alone.
class FileGrowthWatch {
public:
    /// Watches the file for the object: an identifier, or -1 when the file
    /// cannot be watched.
    static int watch(const boost::filesystem::path& file, Object& reader);
    /// Watches it no more (nothing for -1).
    static void forget(int id);
    /// Takes what the system told of the files watched: the readers of
    /// those written to are visited by the next idle cycle
    /// (Object::idleOnce). The event loop does this as it is told; each
    /// idle cycle also does.
    static void takeNews();
};

#endif
