#ifndef KYRX_ENGINE_SCENE_FREEDMEMORYRELEASE_H
#define KYRX_ENGINE_SCENE_FREEDMEMORYRELEASE_H

#include <chrono>

/// Gives whole free pages back to the system after a piece of work that
/// leaves much freed memory behind it (a scene file's parsed document, a
/// reader's buffers, a closed source): when the outermost such piece of a
/// nest took a while. (Giving them back costs a walk of the heap, more than
/// a small piece of work itself.) Lives while the work is done.
class FreedMemoryRelease {
public:
    FreedMemoryRelease();
    /// For the end of a piece of work that began earlier, at since (what a
    /// load left to be let go of after it).
    explicit FreedMemoryRelease(std::chrono::steady_clock::time_point since);
    ~FreedMemoryRelease();
    /// Gives whole free pages back to the system now, unless a load is
    /// under way (its own release comes at its end).
    static void releaseOutsideLoads();
    FreedMemoryRelease(const FreedMemoryRelease&) = delete;
    FreedMemoryRelease& operator=(const FreedMemoryRelease&) = delete;

private:
    std::chrono::steady_clock::time_point start;
};

#endif
