#ifndef KYRX_X3D_X3DEXPANSION_H
#define KYRX_X3D_X3DEXPANSION_H

#include <cstdint>

namespace kyrx {

class X3DNode;

/// How much a model draws once every USE stands for the subtree it names:
/// the number of nodes drawn, where a geometry node counts one more for
/// every 100 vertices it issues. With DEF and USE a file of a few lines can
/// name a subtree twice at every level, doubling the drawing each time, so
/// the loader refuses a model whose size passes a limit: a setting of the
/// whole program, by default SizeLimit::kExpansionDefault, 200000 (some 20
/// million vertices, or a hundred thousand small shapes).
class X3DExpansion {
public:
    static std::uint64_t GetLimit();
    static void SetLimit(std::uint64_t size);
    static std::uint64_t Default();

    /// The expanded size of the subtree under `node`, or `stop` when it is
    /// at least that much (counting ends there). Each node is looked at
    /// once, however often it is used.
    static std::uint64_t Size(X3DNode const* node, std::uint64_t stop);
};

} // namespace kyrx

#endif
