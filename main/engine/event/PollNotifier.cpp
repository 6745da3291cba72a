#include "engine/event/PollNotifier.h"

#include "utilities/Report.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <tcl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

struct Handler {
    int mask = 0;
    Tcl_FileProc* proc = nullptr;
    ClientData data = nullptr;
    /// What the waits found ready since the handler was last called.
    int ready = 0;
    /// An event for it waits in the queue.
    bool queued = false;
    /// The descriptor was found closed: its handler was told, and it is
    /// left out of the waits until the handler is set again.
    bool closed = false;
};

/// One thread's notifier.
struct ThreadNotifier {
    /// Written by Tcl_ThreadAlert from any thread; -1 when none could be
    /// made (the thread then wakes only for its files and its time).
    int wake = -1;
    /// By descriptor, so that the files ready at once are queued in the
    /// order of their descriptors.
    std::map<int, Handler> handlers;
    std::vector<pollfd> set;
    std::vector<int> watched;
};

thread_local ThreadNotifier* current = nullptr;

std::atomic<bool> installedFlag{false};

struct FileEvent {
    Tcl_Event header;
    int descriptor;
};

ThreadNotifier& thisThread()
{
    if (!current) {
        current = new ThreadNotifier;
        current->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (current->wake < 0)
            reportError(std::string("Event loop: no wake-up descriptor for a thread (") + std::strerror(errno) +
                        "); other threads' events wait for its next file event or timer");
    }
    return *current;
}

ClientData initNotifier()
{
    return &thisThread();
}

void finalizeNotifier(ClientData data)
{
    ThreadNotifier* notifier = static_cast<ThreadNotifier*>(data);
    if (!notifier)
        return;
    if (notifier->wake >= 0)
        ::close(notifier->wake);
    if (current == notifier)
        current = nullptr;
    delete notifier;
}

// Called from any thread, and from a signal handler through Tcl_AsyncMark:
// one write, nothing else.
void alertNotifier(ClientData data)
{
    const ThreadNotifier* notifier = static_cast<const ThreadNotifier*>(data);
    if (!notifier || notifier->wake < 0)
        return;
    const std::uint64_t one = 1;
    const ssize_t written = ::write(notifier->wake, &one, sizeof one);
    (void)written;
}

// The loop calls Tcl_DoOneEvent itself: no outer loop to tell of timers.
void setTimer(const Tcl_Time*) {}

void serviceModeHook(int) {}

void createFileHandler(int fd, int mask, Tcl_FileProc* proc, ClientData data)
{
    Handler& h = thisThread().handlers[fd];
    h.mask = mask;
    h.proc = proc;
    h.data = data;
    h.ready &= mask;
    h.closed = false;
}

void deleteFileHandler(int fd)
{
    thisThread().handlers.erase(fd);
}

int fileEvent(Tcl_Event* event, int flags)
{
    if (!(flags & TCL_FILE_EVENTS))
        return 0;
    const int fd = reinterpret_cast<FileEvent*>(event)->descriptor;
    ThreadNotifier& notifier = thisThread();
    const auto it = notifier.handlers.find(fd);
    if (it == notifier.handlers.end())
        return 1;
    Handler& h = it->second;
    const int mask = h.ready & h.mask;
    h.ready = 0;
    h.queued = false;
    // The handler may delete itself, or others.
    Tcl_FileProc* const proc = h.proc;
    const ClientData data = h.data;
    if (mask && proc)
        proc(data, mask);
    return 1;
}

// What select would tell of the descriptor (Linux's own mapping of poll's
// bits).
int readiness(short revents)
{
    int mask = 0;
    if (revents & (POLLIN | POLLRDNORM | POLLRDBAND | POLLHUP | POLLERR))
        mask |= TCL_READABLE;
    if (revents & (POLLOUT | POLLWRNORM | POLLWRBAND | POLLERR))
        mask |= TCL_WRITABLE;
    if (revents & POLLPRI)
        mask |= TCL_EXCEPTION;
    return mask;
}

int waitForEvent(const Tcl_Time* time)
{
    ThreadNotifier& notifier = thisThread();
    std::vector<pollfd>& set = notifier.set;
    std::vector<int>& watched = notifier.watched;
    set.clear();
    watched.clear();
    for (const auto& entry : notifier.handlers) {
        const Handler& h = entry.second;
        if (!h.mask || h.closed)
            continue;
        short events = 0;
        if (h.mask & TCL_READABLE)
            events |= POLLIN;
        if (h.mask & TCL_WRITABLE)
            events |= POLLOUT;
        if (h.mask & TCL_EXCEPTION)
            events |= POLLPRI;
        set.push_back(pollfd{entry.first, events, 0});
        watched.push_back(entry.first);
    }
    // Another thread's alert may end a wait with no file to watch, as it
    // does with Tcl's own notifier; without the means of one, nothing
    // could.
    if (notifier.wake >= 0)
        set.push_back(pollfd{notifier.wake, POLLIN, 0});
    else if (!time && watched.empty())
        return -1;
    timespec limit{};
    if (time) {
        limit.tv_sec = time->sec > 0 ? time->sec : 0;
        limit.tv_nsec = time->sec >= 0 && time->usec > 0 ? time->usec * 1000L : 0;
        if (limit.tv_nsec >= 1000000000L)
            limit.tv_nsec = 999999999L;
    }
    const int count = ::ppoll(set.data(), set.size(), time ? &limit : nullptr, nullptr);
    if (count <= 0)
        return 0;
    if (notifier.wake >= 0 && set.back().revents) {
        std::uint64_t alerts = 0;
        const ssize_t got = ::read(notifier.wake, &alerts, sizeof alerts);
        (void)got;
    }
    bool queued = false;
    for (std::size_t i = 0; i < watched.size(); ++i) {
        const short revents = set[i].revents;
        if (!revents)
            continue;
        Handler& h = notifier.handlers[watched[i]];
        // A descriptor closed under its handler: the handler learns of it
        // once, as reading or writing fails.
        const int mask = (revents & POLLNVAL) ? h.mask & (TCL_READABLE | TCL_WRITABLE) : readiness(revents) & h.mask;
        if (revents & POLLNVAL)
            h.closed = true;
        if (!mask) {
            // A hang-up or an error the handler does not watch for, which
            // every later poll would report at once: the descriptor is left
            // out of the waits until its handler is set again.
            if (revents & (POLLHUP | POLLERR))
                h.closed = true;
            continue;
        }
        h.ready |= mask;
        if (h.queued)
            continue;
        FileEvent* event = reinterpret_cast<FileEvent*>(Tcl_Alloc(sizeof(FileEvent)));
        event->header.proc = fileEvent;
        event->descriptor = watched[i];
        Tcl_QueueEvent(&event->header, TCL_QUEUE_TAIL);
        h.queued = true;
        queued = true;
    }
    return queued ? 1 : 0;
}

} // namespace

void PollNotifier::install()
{
    if (installedFlag.exchange(true))
        return;
    static Tcl_NotifierProcs procs;
    procs.setTimerProc = setTimer;
    procs.waitForEventProc = waitForEvent;
    procs.createFileHandlerProc = createFileHandler;
    procs.deleteFileHandlerProc = deleteFileHandler;
    procs.initNotifierProc = initNotifier;
    procs.finalizeNotifierProc = finalizeNotifier;
    procs.alertNotifierProc = alertNotifier;
    procs.serviceModeHookProc = serviceModeHook;
    Tcl_SetNotifier(&procs);
}

bool PollNotifier::installed()
{
    return installedFlag.load();
}
