#include "utilities/HeapPrefault.h"

#include "testsupport/ThreadHeap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Allocates small blocks, each filled with its number, until the main
// heap grows; answers by how much (a trim meanwhile moves the start).
std::size_t growHeap(std::vector<std::unique_ptr<char[]>>& blocks)
{
    char* before = static_cast<char*>(sbrk(0));
    for (int i = 0; i < 1000000; ++i) {
        blocks.emplace_back(new char[256]);
        std::memset(blocks.back().get(), i & 0xff, 256);
        char* after = static_cast<char*>(sbrk(0));
        if (after > before) return static_cast<std::size_t>(after - before);
        before = after;
    }
    return 0;
}

bool intact(const std::vector<std::unique_ptr<char[]>>& blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (int k = 0; k < 256; ++k)
            if (static_cast<unsigned char>(blocks[i][k]) != (i & 0xff)) return false;
    return true;
}

// The share of the pages from `from` to the heap's end that are present.
double presentShare(char* from)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    char* start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(from) + page - 1) / page * page);
    char* end = static_cast<char*>(sbrk(0));
    if (end <= start) return 0.0;
    std::vector<unsigned char> present((end - start + page - 1) / page);
    if (mincore(start, static_cast<std::size_t>(end - start), present.data()) != 0) return 0.0;
    std::size_t n = 0;
    for (unsigned char p : present) n += p & 1;
    return static_cast<double>(n) / present.size();
}

} // namespace

// While one lives, the heap grows by what it was asked for beyond each
// need and the thread makes the growth present without touching what the
// blocks hold; told to grow no further, or once it ends, the heap grows by
// its usual small steps.
TEST(HeapPrefault, MakesEachGrowthPresentAheadAndEndsAsItWas)
{
    std::vector<std::unique_ptr<char[]>> blocks;
    const std::size_t ahead = std::size_t(16) << 20;
    {
        HeapPrefault prefault(ahead);
        if (!prefault.active()) GTEST_SKIP() << "the allocator here has no heap to make present";
        EXPECT_GE(growHeap(blocks), ahead);
        char* lastBlock = blocks.back().get();
        for (int i = 0; i < 1000 && prefault.populated() < ahead; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(prefault.populated(), ahead);
        EXPECT_GT(presentShare(lastBlock + 4096), 0.99);
        EXPECT_TRUE(intact(blocks));
        // Only one at a time.
        HeapPrefault nested(ahead);
        EXPECT_FALSE(nested.active());
        // Told to grow no further, the heap grows by its usual steps.
        prefault.growNoFurther();
        std::vector<std::unique_ptr<char[]>> usual;
        const std::size_t step = growHeap(usual);
        EXPECT_GT(step, 0u);
        EXPECT_LT(step, std::size_t(4) << 20);
        EXPECT_TRUE(prefault.active());
    }
    EXPECT_TRUE(intact(blocks));
    // Grown far past the end once more: the usual step again.
    std::vector<std::unique_ptr<char[]>> more;
    const std::size_t step = growHeap(more);
    EXPECT_GT(step, 0u);
    EXPECT_LT(step, std::size_t(4) << 20);
    HeapPrefault again(ahead);
    EXPECT_TRUE(again.active());
}

TEST(HeapPrefault, AsksForTwiceTheFileUpTo64MegabytesAndNothingForSmallFiles)
{
    const std::size_t MB = std::size_t(1) << 20;
    const struct {
        std::size_t file, ahead;
    } cases[] = {{0, 0}, {MB - 1, 0}, {MB, 2 * MB}, {13 * MB, 26 * MB}, {32 * MB, 64 * MB}, {500 * MB, 64 * MB}};
    for (const auto& c : cases) EXPECT_EQ(HeapPrefault::aheadForFile(c.file), c.ahead) << c.file;
}

// A thread that first allocates after the heap was told to grow no further
// gets a heap of the usual small size, not one as large as the main heap
// grew ahead (which would take a huge page for the little it holds).
TEST(HeapPrefault, ThreadsStartedOnceItGrowsNoFurtherTakeSmallHeaps)
{
    HeapPrefault prefault(std::size_t(48) << 20);
    if (!prefault.active()) GTEST_SKIP() << "the allocator here has no heap to make present";
    prefault.growNoFurther();
    const std::size_t held = ThreadHeap::ofNewThread();
    EXPECT_GT(held, 0u);
    EXPECT_LT(held, std::size_t(8) << 20);
}

// Ended while still growing ahead, as a load that fails ends it: the thread
// that made the growth present frees what it held as it ends, and the heap
// it frees it into, made then, is the one a thread started later takes.
TEST(HeapPrefault, ThreadsStartedAfterItEndsTakeSmallHeaps)
{
    {
        HeapPrefault prefault(std::size_t(48) << 20);
        if (!prefault.active()) GTEST_SKIP() << "the allocator here has no heap to make present";
    }
    const std::size_t held = ThreadHeap::ofNewThread();
    EXPECT_GT(held, 0u);
    EXPECT_LT(held, std::size_t(8) << 20);
}

// Padding the environment sets is its own: nothing is done then.
TEST(HeapPrefault, LeavesAPaddingTheEnvironmentSetsAlone)
{
    const std::size_t ahead = std::size_t(16) << 20;
    {
        HeapPrefault plain(ahead);
        if (!plain.active()) GTEST_SKIP() << "the allocator here has no heap to make present";
    }
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string kept = before ? before : "";
    const struct {
        const char *tunables, *oldPad;
        bool active;
    } cases[] = {{"glibc.malloc.arena_max=4:glibc.malloc.top_pad=65536", nullptr, false},
                 {"glibc.malloc.arena_max=4", "65536", false},
                 {"glibc.malloc.arena_max=4", nullptr, true}};
    for (const auto& c : cases) {
        ::setenv("GLIBC_TUNABLES", c.tunables, 1);
        if (c.oldPad)
            ::setenv("MALLOC_TOP_PAD_", c.oldPad, 1);
        else
            ::unsetenv("MALLOC_TOP_PAD_");
        bool active = false;
        {
            HeapPrefault prefault(ahead);
            active = prefault.active();
        }
        EXPECT_EQ(active, c.active) << c.tunables << " " << (c.oldPad ? c.oldPad : "");
    }
    ::unsetenv("MALLOC_TOP_PAD_");
    if (before)
        ::setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}
