#include "engine/event/PollNotifier.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <tcl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every test of this program runs over the program's own notifier, put in
// place before any of them makes an interpreter, as the program does.
const bool notifierInstalled = (PollNotifier::install(), true);

int threadsOfThisProcess()
{
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// A connected pair of sockets and an interpreter; the handler records the
// masks it was called with.
class Notifier : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(notifierInstalled);
        interp = Tcl_CreateInterp();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0);
        readFrom = ends[0];
    }
    void TearDown() override
    {
        for (int fd : ends)
            if (fd >= 0) {
                Tcl_DeleteFileHandler(fd);
                ::close(fd);
            }
        Tcl_DeleteInterp(interp);
    }
    // Serves what is ready now, without waiting.
    static void serveFiles()
    {
        while (Tcl_DoOneEvent(TCL_FILE_EVENTS | TCL_DONT_WAIT)) {
        }
    }
    static void record(ClientData data, int mask) { static_cast<std::vector<int>*>(data)->push_back(mask); }
    // Records, and reads what arrived on ends[0].
    static void readAll(ClientData data, int mask)
    {
        record(data, mask);
        char bytes[64];
        while (::read(readFrom, bytes, sizeof bytes) > 0) {
        }
    }
    static int readFrom;
    std::string eval(const std::string& script)
    {
        const int code = Tcl_Eval(interp, script.c_str());
        return (code == TCL_OK ? "" : "error: ") + std::string(Tcl_GetStringResult(interp));
    }

    Tcl_Interp* interp = nullptr;
    int ends[2] = {-1, -1};
};

int Notifier::readFrom = -1;

TEST_F(Notifier, TheEventLoopWaitsInTheThreadThatRunsIt)
{
    const int before = threadsOfThisProcess();
    std::vector<int> calls;
    Tcl_CreateFileHandler(ends[0], TCL_READABLE, readAll, &calls);
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    EXPECT_EQ(eval("after 20 {set done 1}; vwait done; update"), "");
    EXPECT_EQ(calls, std::vector<int>{TCL_READABLE});
    EXPECT_EQ(threadsOfThisProcess(), before);
}

TEST_F(Notifier, AHandlerIsToldWhatIsReadyOfWhatItWatches)
{
    struct Case {
        const char* what;
        int mask;
        bool written;
        bool peerClosed;
        int told;
    };
    const Case cases[] = {
        {"nothing arrived, readable watched", TCL_READABLE, false, false, 0},
        {"bytes arrived", TCL_READABLE, true, false, TCL_READABLE},
        {"the peer closed", TCL_READABLE, false, true, TCL_READABLE},
        {"room to write", TCL_WRITABLE, false, false, TCL_WRITABLE},
        {"bytes arrived, both watched", TCL_READABLE | TCL_WRITABLE, true, false, TCL_READABLE | TCL_WRITABLE},
        {"bytes arrived, nothing watched", 0, true, false, 0},
    };
    for (const Case& c : cases) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
        std::vector<int> calls;
        Tcl_CreateFileHandler(pair[0], c.mask, record, &calls);
        if (c.written) ASSERT_EQ(::write(pair[1], "x", 1), 1);
        if (c.peerClosed) ::close(pair[1]);
        Tcl_DoOneEvent(TCL_FILE_EVENTS | TCL_DONT_WAIT);
        Tcl_DeleteFileHandler(pair[0]);
        ::close(pair[0]);
        if (!c.peerClosed) ::close(pair[1]);
        if (c.told)
            EXPECT_EQ(calls, std::vector<int>{c.told}) << c.what;
        else
            EXPECT_TRUE(calls.empty()) << c.what;
    }
}

// Two files ready in the same wait: the handler served first takes both
// handlers away, and the other is not called.
TEST_F(Notifier, AHandlerDeletedWhileItsFileWasReadyIsNotCalled)
{
    struct Both {
        int ends[2];
        int calls = 0;
    };
    Both both{{ends[0], ends[1]}};
    const auto takeBoth = [](ClientData data, int) {
        Both* b = static_cast<Both*>(data);
        ++b->calls;
        Tcl_DeleteFileHandler(b->ends[0]);
        Tcl_DeleteFileHandler(b->ends[1]);
    };
    Tcl_CreateFileHandler(ends[0], TCL_WRITABLE, takeBoth, &both);
    Tcl_CreateFileHandler(ends[1], TCL_WRITABLE, takeBoth, &both);
    serveFiles();
    EXPECT_EQ(both.calls, 1);
}

// While only other events are served (a loop that waits for window
// events, say), a ready file's event waits in the queue alone however often
// the loop looks, and calls its handler once when served.
TEST_F(Notifier, AReadyFileWaitsInTheQueueAsOneEvent)
{
    std::vector<int> calls;
    Tcl_CreateFileHandler(ends[0], TCL_READABLE, readAll, &calls);
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    for (int i = 0; i < 100; ++i) Tcl_DoOneEvent(TCL_WINDOW_EVENTS | TCL_DONT_WAIT);
    EXPECT_TRUE(calls.empty());
    int served = 0;
    while (Tcl_ServiceEvent(TCL_FILE_EVENTS)) ++served;
    EXPECT_EQ(served, 1);
    EXPECT_EQ(calls, std::vector<int>{TCL_READABLE});
}

// Its handler learns of it once (reading fails), and the loop goes on
// without looking at it again.
TEST_F(Notifier, ADescriptorClosedUnderItsHandlerIsToldOnce)
{
    std::vector<int> calls;
    const int fd = ends[0];
    ends[0] = -1;
    Tcl_CreateFileHandler(fd, TCL_READABLE, record, &calls);
    ::close(fd);
    EXPECT_EQ(eval("after 20 {set done 1}; vwait done"), "");
    EXPECT_EQ(calls, std::vector<int>{TCL_READABLE});
    Tcl_DeleteFileHandler(fd);
}

// A handler that watches only for exceptions on a socket whose peer hung
// up: the hang-up, which poll reports whatever was asked, does not wake the
// loop again and again while it waits 100 ms for a timer (waking, the wait
// would take about as much of the processor as of the clock).
TEST_F(Notifier, AHangUpTheHandlerDoesNotWatchForLeavesTheLoopWaiting)
{
    std::vector<int> calls;
    Tcl_CreateFileHandler(ends[0], TCL_EXCEPTION, record, &calls);
    ::close(ends[1]);
    ends[1] = -1;
    timespec before{}, after{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    EXPECT_EQ(eval("after 100 {set done 1}; vwait done"), "");
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    const double busy = (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) * 1e-9;
    EXPECT_LT(busy, 0.03) << "seconds of the processor taken while waiting";
    EXPECT_TRUE(calls.empty());
}

TEST_F(Notifier, TimersFireNoSoonerThanAsked)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(eval("after 30 {set done 1}; vwait done"), "");
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

// Another thread queues an event for this one and alerts it: the loop,
// waiting with no file and no time to wake it, wakes for the event and
// serves it at its first look.
TEST_F(Notifier, AnotherThreadsAlertWakesTheWaitingLoop)
{
    struct Arrival {
        Tcl_Event header;
        std::atomic<bool>* served;
    };
    std::atomic<bool> served{false};
    const Tcl_ThreadId self = Tcl_GetCurrentThread();
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Arrival* arrival = reinterpret_cast<Arrival*>(Tcl_Alloc(sizeof(Arrival)));
        arrival->header.proc = [](Tcl_Event* event, int) {
            reinterpret_cast<Arrival*>(event)->served->store(true);
            return 1;
        };
        arrival->served = &served;
        Tcl_ThreadQueueEvent(self, &arrival->header, TCL_QUEUE_TAIL);
        Tcl_ThreadAlert(self);
    });
    int looks = 0;
    while (!served && looks < 1000000) {
        Tcl_DoOneEvent(TCL_ALL_EVENTS);
        ++looks;
    }
    other.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(looks, 1);
}

} // namespace
