#include "engine/model/FileGrowthWatch.h"

#include "engine/model/Object.h"

#include <tcl.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <map>

namespace {

// The process's one inotify descriptor (-1 until first needed, or when it
// cannot be had), the readers by identifier with the system's watch of
// their file, and how many readers each watch has.
struct Watches {
    int descriptor = -1;
    bool opened = false;
    int nextId = 0;
    struct Reader {
        int watch;
        Object* object;
    };
    std::map<int, Reader> readers;
    std::map<int, int> uses;
};

Watches& watches()
{
    static Watches all;
    return all;
}

void told(ClientData, int)
{
    FileGrowthWatch::takeNews();
}

} // namespace

int FileGrowthWatch::watch(const boost::filesystem::path& file, Object& reader)
{
    Watches& w = watches();
    if (!w.opened) {
        w.opened = true;
        w.descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The event loop wakes when a file watched is written to.
        if (w.descriptor >= 0) Tcl_CreateFileHandler(w.descriptor, TCL_READABLE, told, nullptr);
    }
    if (w.descriptor < 0) return -1;
    const int watch = ::inotify_add_watch(w.descriptor, file.c_str(), IN_MODIFY);
    if (watch < 0) return -1;
    const int id = ++w.nextId;
    w.readers[id] = Watches::Reader{watch, &reader};
    ++w.uses[watch];
    return id;
}

void FileGrowthWatch::forget(int id)
{
    Watches& w = watches();
    const auto at = w.readers.find(id);
    if (at == w.readers.end()) return;
    const int watch = at->second.watch;
    w.readers.erase(at);
    if (--w.uses[watch] == 0) {
        w.uses.erase(watch);
        ::inotify_rm_watch(w.descriptor, watch);
    }
}

void FileGrowthWatch::takeNews()
{
    Watches& w = watches();
    if (w.descriptor < 0 || w.readers.empty()) return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(w.descriptor, buffer, sizeof buffer);
        if (count <= 0) return;
        for (const char* at = buffer; at < buffer + count;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
            for (const auto& reader : w.readers)
                if (reader.second.watch == event->wd) reader.second.object->idleOnce();
            at += sizeof(inotify_event) + event->len;
        }
    }
}
