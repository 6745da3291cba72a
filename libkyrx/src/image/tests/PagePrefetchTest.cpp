#include "kyrx/image/PagePrefetch.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

/// A fresh mapping of which no page is resident yet.
class Mapping {
public:
    explicit Mapping(std::size_t bytes) : bytes_(bytes)
    {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    ~Mapping()
    {
        if (data_)
            munmap(data_, bytes_);
    }
    unsigned char* data() const { return data_; }

    /// Whether each page is resident.
    std::vector<bool> Resident() const
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> in((bytes_ + page - 1) / page);
        mincore(data_, bytes_, in.data());
        std::vector<bool> resident(in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            resident[i] = in[i] & 1;
        return resident;
    }

private:
    std::size_t bytes_;
    unsigned char* data_;
};

// How many of the pages from `first` to before `end` are resident.
std::size_t Count(std::vector<bool> const& resident, std::size_t first, std::size_t end)
{
    std::size_t n = 0;
    for (std::size_t i = first; i < end; ++i)
        n += resident[i];
    return n;
}

} // namespace

// The pages come in from the buffer's end ahead of the reader, as far as
// the distance allowed and no further; bytes the reader wrote stay.
TEST(PagePrefetch, PagesComeAheadOfTheReaderAndNoFurther)
{
    const std::size_t mb = std::size_t(1) << 20, page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = 64 * mb, pages = bytes / page;
    Mapping buffer(bytes);
    ASSERT_NE(buffer.data(), nullptr);
    // The reader wrote the last 10 MB, the first byte of each page a mark.
    const std::size_t written = bytes - 10 * mb;
    for (std::size_t at = written; at < bytes; at += page)
        buffer.data()[at] = 0x5a;
    {
        kyrx::image::PagePrefetch ahead(buffer.data(), bytes, 4 * mb);
        ahead.Reached(buffer.data() + written);
        // 4 MB below what was written come in; a thread takes its time.
        const std::size_t first = (written - 4 * mb) / page, last = written / page;
        for (int i = 0; i < 400 && Count(buffer.Resident(), first, last) < last - first; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(Count(buffer.Resident(), first, last), last - first);
        // Given as long again, no page beyond the distance comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(Count(buffer.Resident(), 0, first - mb / page), 0u);
    }
    for (std::size_t at = written; at < bytes; at += page)
        ASSERT_EQ(buffer.data()[at], 0x5a) << at;
    EXPECT_EQ(Count(buffer.Resident(), written / page, pages), pages - written / page);
}
