#include "utilities/HeapPrefault.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYRX_HEAP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KYRX_HEAP_SANITIZED 1
#endif

#if defined(__GLIBC__) && defined(__linux__) && !defined(KYRX_HEAP_SANITIZED)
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
// Whether the environment sets the allocator's padding (through its
// tunables or the older variable): then it is the environment's, and left
// alone.
bool padGiven()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return (tunables && std::strstr(tunables, "glibc.malloc.top_pad=") != nullptr) ||
           std::getenv("MALLOC_TOP_PAD_") != nullptr;
}

// Whether the kernel makes pages present on request (Linux 5.14 on); a
// page of this program's own data is asked for, which changes nothing in it.
bool kernelPopulates()
{
    alignas(4096) static char probe[4096];
    return madvise(probe, sizeof probe, MADV_POPULATE_WRITE) == 0;
}

// Pages are asked for in steps of this much, so that the process's memory
// map is not held for one long request while its other threads map memory.
const std::size_t populateStep = std::size_t(4) << 20;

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
    if (!kernelPopulates()) {
        inUse = false;
        return;
    }
    if (mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(ahead, 1u << 30))) == 0) {
        inUse = false;
        return;
    }
    growing_ = true;
    // What lies below the end now is the allocator's already.
    char* from = heapEnd();
    try {
        thread_ = std::thread([this, from] { work(from); });
    } catch (...) {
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
    // The padding goes back before the thread ends: its end frees what the
    // thread held, which may make it a heap of its own, and a heap made
    // under the padding would be as large as it, for a thread started later
    // to take.
    growNoFurther();
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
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
    // A growth beyond where it started is asked for once it has been seen
    // for a turn (half a millisecond), by when the allocator has as a rule
    // marked it for huge pages where it does so; it is asked for in steps,
    // each up to the heap's end as it then is. A heap that shrank is
    // followed down. Asking for pages that are there changes nothing in
    // them; a range the heap gave back meanwhile is refused by the kernel,
    // or, where something was mapped there in between, made present.
    char* done = from;
    char* seen = from;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        char* end = heapEnd();
        char* upTo = std::min(seen, end);
        std::size_t made = 0;
        if (end < done) done = end;
        while (upTo > done) {
            const std::size_t step = std::min(populateStep, static_cast<std::size_t>(upTo - done));
            if (madvise(done, step, MADV_POPULATE_WRITE) == 0) made += step;
            done += step;
            upTo = std::min(upTo, heapEnd());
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
