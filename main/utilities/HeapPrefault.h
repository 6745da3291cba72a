#ifndef KYRX_UTILITIES_HEAPPREFAULT_H
#define KYRX_UTILITIES_HEAPPREFAULT_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

/// Fresh heap made present ahead of a big load, off the loading thread.
/// While it lives, the allocator grows its main heap by `ahead` bytes more
/// than each growth needs, and a thread of its own asks the kernel for the
/// pages of every growth as it comes (without writing them), so that the
/// thread that allocates finds them there instead of waiting on the
/// kernel to clear each one as it first touches it (and, where memory is
/// fragmented, to gather a huge page by moving others). It does nothing
/// where the allocator or the kernel offers no such thing, where no thread
/// can be had, and where the environment sets the allocator's padding
/// itself (its tunables, or `MALLOC_TOP_PAD_`). What is made present and not used is given back by
/// the allocator's trim, as any free memory at the heap's end.
///
/// Setting the allocator's growth (glibc's top pad) ends its own tuning of
/// the size above which it maps a block by itself, and with it of the free
/// space at the heap's end above which it gives memory back (twice that
/// size): both stay where the tuning had brought them.
///
/// One lives at a time: one made while another lives does nothing.
class HeapPrefault {
public:
    explicit HeapPrefault(std::size_t ahead);
    /// Stops the thread and puts the allocator's growth back as it was.
    ~HeapPrefault();
    HeapPrefault(const HeapPrefault&) = delete;
    HeapPrefault& operator=(const HeapPrefault&) = delete;

    /// Puts the allocator's growth back as it was, the thread still making
    /// present what the heap grew by: before other threads first allocate,
    /// whose heaps would otherwise be made as large as the main heap grows
    /// ahead, and take huge pages for the little they hold.
    void growNoFurther();

    /// Whether this one is at work (not nested in another, and the
    /// platform offers what it needs).
    bool active() const { return thread_.joinable(); }
    /// The bytes of heap the thread has made present so far.
    std::size_t populated() const;

    /// What a load of a file of this many bytes asks for: twice its size,
    /// at most 64 MB; nothing below a megabyte.
    static std::size_t aheadForFile(std::size_t bytes);

private:
    void work(char* from);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool growing_ = false;
    std::size_t populated_ = 0;
    std::thread thread_;
};

#endif
