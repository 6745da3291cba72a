#ifndef KYRX_ENGINE_POLLNOTIFIER_H
#define KYRX_ENGINE_POLLNOTIFIER_H

/// The notifier under Tcl's event loop: it waits for the file handlers
/// (Tk's display connection, the console's sockets, feeds), the time the
/// event sources allow and the alerts of other threads in one poll in the
/// thread that runs the loop. Tcl's own notifier, in a threaded build,
/// hands every wait, even a look without waiting, to a thread of its own
/// and waits to be woken by it: two thread switches each time the loop
/// looks for events, which the console's round trips and the idle loop's
/// short waits pay many times a second.
///
/// Each thread that runs Tcl has its own handlers and an eventfd through
/// which Tcl_ThreadAlert wakes it. A file that is ready is told once, by
/// one event in the queue, however often the loop looks before that event
/// is served; the handler is asked for what is ready when it is served, so
/// a handler deleted meanwhile is not called. A descriptor closed under its
/// handler is told to it once, and then left out of the waits until its
/// handler is set again (rather than told at every look).
class PollNotifier {
public:
    /// Puts this notifier in place of Tcl's. To be called before Tcl is
    /// first used in the process; later calls do nothing.
    static void install();
    static bool installed();
};

#endif
