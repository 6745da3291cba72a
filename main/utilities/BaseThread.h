#ifndef KYRX_UTILITIES_BASETHREAD_H
#define KYRX_UTILITIES_BASETHREAD_H

/// The thread the program started on, the one its Tcl event loop runs on:
/// record() notes it once at start-up and it is kept until the process ends.
/// isCurrent() answers whether the calling thread may use the event loop:
/// on that thread, before any was recorded, or in the hb interface.
class BaseThread {
public:
    static void record();
    static bool isCurrent();
};

#endif
