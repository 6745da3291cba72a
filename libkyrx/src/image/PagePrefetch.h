#ifndef KYRX_IMAGE_PAGEPREFETCH_H
#define KYRX_IMAGE_PAGEPREFETCH_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kyrx {
namespace image {

/// Brings the pages of a fresh buffer into memory on a thread of its own, a
/// little ahead of a reader that fills the buffer from its end towards its
/// start, so that the reader's writes seldom wait for the kernel to supply
/// a page: for a large picture those waits cost about a fifth of its
/// decoding. Only the kernel touches the pages (it never changes a byte
/// that is already there), and never more than `ahead` bytes below what
/// the reader has written, so a picture that breaks off early commits
/// little memory it does not use (on huge pages, what it brings in is
/// rounded up to a whole huge page). Where the kernel cannot do it, or for a
/// small buffer, nothing happens.
class PagePrefetch {
public:
    PagePrefetch(void* begin, std::size_t bytes, std::size_t ahead = std::size_t(4) << 20);
    /// Stops the thread and waits for it.
    ~PagePrefetch();
    PagePrefetch(PagePrefetch const&) = delete;
    PagePrefetch& operator=(PagePrefetch const&) = delete;

    /// The reader has written everything from `at` to the buffer's end.
    void Reached(void const* at);

private:
    void Run();

    std::uintptr_t begin_ = 0, end_ = 0, ahead_ = 0;
    /// The next position at which the reader tells the thread.
    std::uintptr_t nextReport_ = 0;
    std::mutex mutex_;
    std::condition_variable moved_;
    std::uintptr_t reached_ = 0; // under mutex_
    bool stop_ = false;          // under mutex_
    std::thread thread_;
};

} // namespace image
} // namespace kyrx

#endif
