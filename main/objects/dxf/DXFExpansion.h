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
/// reader refuses a drawing whose inserts draw more than a limit: a setting
/// of the whole program, by default the bound of the nodes of an X3D model
/// (kyrx::SizeLimit::kExpansionDefault).
class DXFExpansion {
public:
    static std::uint64_t GetLimit();
    static void SetLimit(std::uint64_t size);
    static std::uint64_t Default();

    /// The entities the inserts draw (each insert drawn where no insert
    /// encloses it, as the inserts of a layer are), or `stop` when they are
    /// at least that many (counting ends there). Each block is looked at
    /// once per depth, however often it is inserted.
    static std::uint64_t Size(std::vector<DXF_INSERT*> const& inserts, std::uint64_t stop);
};

#endif
