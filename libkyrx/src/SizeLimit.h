#ifndef KYRX_SIZELIMIT_H
#define KYRX_SIZELIMIT_H

#include <atomic>
#include <cstdint>

namespace kyrx {

/// A bound of the whole program on what a file may make it build: the bytes
/// of a picture, the nodes a model expands to. The readers ask it before
/// they allocate or expand; the program may change it from any thread, and
/// every reader follows from then on.
class SizeLimit {
public:
    /// The default bound of the pieces one load may draw through the parts
    /// a file names again and again (a model's DEF and USE, a drawing's
    /// block inserts, a scene's included files): Budget::LoadVertices.
    static constexpr std::uint64_t kExpansionDefault = 200000;

    explicit SizeLimit(std::uint64_t byDefault) : byDefault_(byDefault), limit_(byDefault) {}
    SizeLimit(SizeLimit const&) = delete;
    SizeLimit& operator=(SizeLimit const&) = delete;

    std::uint64_t Get() const { return limit_.load(); }
    void Set(std::uint64_t limit) { limit_.store(limit); }
    std::uint64_t Default() const { return byDefault_; }

private:
    std::uint64_t const byDefault_;
    std::atomic<std::uint64_t> limit_;
};

} // namespace kyrx

#endif
