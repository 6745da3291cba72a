#ifndef KYRX_X3D_X3DEXPANSION_H
#define KYRX_X3D_X3DEXPANSION_H

#include <cstdint>

namespace kyrx {

class X3DNode;

/// How much a model draws once every USE stands for the subtree it names:
/// the vertices its geometry nodes issue, each node counting
/// Budget::kVerticesPerPiece more. With DEF and USE a file of a few lines
/// can name a subtree twice at every level, doubling the drawing each
/// time, so the loader draws this from the budget of its load
/// (Budget::Draw) and refuses a model that does not fit.
class X3DExpansion {
public:
    /// The expanded size of the subtree under `node`, or `stop` when it is
    /// at least that much (counting ends there). Each node is looked at
    /// once, however often it is used.
    static std::uint64_t Size(X3DNode const* node, std::uint64_t stop);
};

} // namespace kyrx

#endif
