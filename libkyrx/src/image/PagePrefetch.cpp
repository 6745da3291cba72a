/*
 * Populates a buffer's pages from a worker thread that walks down from the end in steps of up to 1
 * MB. The constructor fixes the range and starts Run; the thread filling the buffer calls Reached,
 * which lowers the position Run waits on; the destructor stops and joins the worker. The buffer
 * has to stay mapped until then.
 */
#include "kyrx/image/PagePrefetch.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace kyrx {
namespace image {

namespace {

/// Pages are brought in a megabyte at a time.
const std::uintptr_t kStep = std::uintptr_t(1) << 20;

/// Smaller buffers fill quickly enough by themselves.
const std::size_t kLeast = std::size_t(16) << 20;

} // namespace

PagePrefetch::PagePrefetch(void* begin, std::size_t bytes, std::size_t ahead)
{
#ifdef MADV_POPULATE_WRITE
    if (bytes < kLeast)
        return;
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(begin);
    // Both ends round inwards to whole pages: with 4096-byte pages a start of 5000 becomes 8192
    // and an end of 25000 becomes 24576.
    begin_ = (start + page - 1) / page * page;
    end_ = (start + bytes) / page * page;
    ahead_ = ahead;
    reached_ = nextReport_ = end_;
    // Run reads begin_, end_ and ahead_ without the lock, so they must be set before the thread
    // starts.
    try {
        thread_ = std::thread(&PagePrefetch::Run, this);
    } catch (std::system_error const&) {
        // Without a thread the reader meets the pages itself.
    }
#else
    (void)begin;
    (void)bytes;
    (void)ahead;
#endif
}

PagePrefetch::~PagePrefetch()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    moved_.notify_one();
    thread_.join();
}

void PagePrefetch::Reached(void const* at)
{
    const std::uintptr_t position = reinterpret_cast<std::uintptr_t>(at);
    if (!thread_.joinable() || position >= nextReport_)
        return;
    // Run never touches this field, so it needs no lock; the test keeps a position below 1 MB from
    // wrapping round.
    nextReport_ = position > kStep ? position - kStep : 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reached_ = position;
    }
    moved_.notify_one();
}

void PagePrefetch::Run()
{
#ifdef MADV_POPULATE_WRITE
    for (std::uintptr_t end = end_; end > begin_;) {
        const std::uintptr_t start = end - std::min(kStep, end - begin_);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // With ahead_ at 4 MB and reached_ at 100 MB, the block starting at 96 MB goes ahead,
            // while the one at 95 MB waits until reached_ falls to 99 MB.
            moved_.wait(lock, [&] { return stop_ || start + ahead_ >= reached_; });
            if (stop_)
                return;
        }
        if (madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) != 0)
            return; // a kernel without it
        end = start;
    }
#endif
}

} // namespace image
} // namespace kyrx
