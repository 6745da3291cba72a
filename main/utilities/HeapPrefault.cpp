#include "utilities/HeapPrefault.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(__GLIBC__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#define KYRX_HEAP_PREFAULT 1
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace {

std::atomic<bool> inUse{false};

// The allocator's own padding of a growth of the main heap.
const std::size_t defaultPad = 128 * 1024;

#ifdef KYRX_HEAP_PREFAULT
// Whether the environment's tunables set the allocator's padding: then it
// is theirs, and left alone.
bool padGiven()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables && std::strstr(tunables, "glibc.malloc.top_pad=") != nullptr;
}

// The end of the main heap as the kernel has it (asking moves nothing).
char* heapEnd()
{
    return reinterpret_cast<char*>(syscall(SYS_brk, 0));
}
#endif

} // namespace

std::size_t HeapPrefault::aheadForFile(std::size_t bytes)
{
    if (bytes < (std::size_t(1) << 20)) return 0;
    return std::min<std::size_t>(2 * bytes, std::size_t(64) << 20);
}

HeapPrefault::HeapPrefault(std::size_t ahead)
{
#ifdef KYRX_HEAP_PREFAULT
    if (ahead == 0 || padGiven() || inUse.exchange(true)) return;
    if (mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(ahead, 1u << 30))) == 0) {
        inUse = false;
        return;
    }
    growing_ = true;
    // What lies below the end now is the allocator's already.
    char* from = heapEnd();
    try {
        thread_ = std::thread([this, from] { work(from); });
    } catch (const std::system_error&) {
        // No thread to be had: the heap grows as it did.
        growNoFurther();
        inUse = false;
    }
#else
    (void)ahead;
#endif
}

void HeapPrefault::growNoFurther()
{
#ifdef KYRX_HEAP_PREFAULT
    if (growing_) mallopt(M_TOP_PAD, static_cast<int>(defaultPad));
#endif
    growing_ = false;
}

HeapPrefault::~HeapPrefault()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    growNoFurther();
    inUse = false;
}

std::size_t HeapPrefault::populated() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return populated_;
}

void HeapPrefault::work(char* from)
{
#ifdef KYRX_HEAP_PREFAULT
    // A growth beyond where it started is made present once it has been seen for a turn,
    // after the allocator has marked it for huge pages where it does so.
    // A heap that shrank is followed down. Asking for pages that are
    // there, or that the heap gave back meanwhile, changes nothing.
    char* done = from;
    char* seen = from;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        char* end = heapEnd();
        char* upTo = std::min(seen, end);
        std::size_t made = 0;
        if (end < done) done = end;
        if (upTo > done) {
            if (madvise(done, static_cast<std::size_t>(upTo - done), MADV_POPULATE_WRITE) == 0)
                made = static_cast<std::size_t>(upTo - done);
            done = upTo;
        }
        seen = end;
        lock.lock();
        populated_ += made;
        changed_.wait_for(lock, std::chrono::microseconds(500), [this] { return stopping_; });
    }
#else
    (void)from;
#endif
}
