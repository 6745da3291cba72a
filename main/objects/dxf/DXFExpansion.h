#ifndef KYRX_OBJECTS_DXF_DXFEXPANSION_H
#define KYRX_OBJECTS_DXF_DXFEXPANSION_H

#include <cstdint>
#include <vector>

class DXF_INSERT;

/// How much the inserts of a drawing draw: every entity of the blocks they
/// place, and of the blocks those insert in turn, as deep as inserts nest
/// (DXF_INSERT::maxDepth). A block inserted four times by a block that is
/// inserted four times, and so on, multiplies at every level: a file of a
/// few kilobytes could draw millions of entities at every frame, so the
/// reader draws what the inserts draw from the budget of its load
/// (kyrx::Budget::Draw), included files and all, and refuses a drawing that
/// does not fit. It is counted in vertices: each entity drawn counts its
/// own (a line 2, a circle 360) and kyrx::Budget::kVerticesPerPiece more.
class DXFExpansion {
public:
    /// The vertices the inserts draw (each insert drawn where no insert
    /// encloses it, as the inserts of a layer are), or `stop` when they are
    /// at least that many (counting ends there). Each block is looked at
    /// once per depth, however often it is inserted.
    static std::uint64_t Size(std::vector<DXF_INSERT*> const& inserts, std::uint64_t stop);
};

#endif
