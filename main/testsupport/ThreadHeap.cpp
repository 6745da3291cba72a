/*
 * Finds how much heap a fresh thread is given: the thread allocates a small block, and the line of
 * /proc/self/maps whose range holds the block's address gives the size.
 */
#include "testsupport/ThreadHeap.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

std::size_t ThreadHeap::mappingHolding(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        fields >> std::hex >> from >> dash >> to;
        // The end is exclusive: 1000-3000 holds 1000 but not 3000, and gives 0x2000.
        if (at >= from && at < to) return to - from;
    }
    return 0;
}

std::size_t ThreadHeap::ofNewThread()
{
    std::size_t held = 0;
    std::thread other([&held] {
        std::unique_ptr<char[]> block(new char[1000]);
        block[0] = 1;
        held = mappingHolding(block.get());
    });
    other.join();
    return held;
}
