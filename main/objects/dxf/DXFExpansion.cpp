#include "objects/dxf/DXFExpansion.h"

#include "objects/dxf/DXF_BLOCK.h"
#include "objects/dxf/DXF_INSERT.h"

#include "kyrx/Budget.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

class Counter {
public:
    explicit Counter(std::uint64_t stop) : stop(stop) {}

    /// What an insert draws when `depth` inserts enclose it: nothing past
    /// the deepest nesting, else its block's entities and what their
    /// inserts draw.
    std::uint64_t drawnBy(const DXF_INSERT* insert, int depth)
    {
        const DXF_BLOCK* block = insert->getBlock();
        if (!block || depth >= DXF_INSERT::maxDepth) return 0;
        const auto key = std::make_pair(block, depth);
        const auto known = sizes.find(key);
        if (known != sizes.end()) return known->second;
        std::uint64_t size = 0;
        block->forEachPiece([&](SimpleObject* piece) {
            const DXF_entity* entity = dynamic_cast<const DXF_entity*>(piece);
            add(size, kyrx::Budget::kVerticesPerPiece + (entity ? entity->drawnVertices() : 0));
            if (const DXF_INSERT* inner = dynamic_cast<const DXF_INSERT*>(piece)) add(size, drawnBy(inner, depth + 1));
        });
        sizes[key] = size;
        return size;
    }

    // Adds without passing the stop, so that no count can overflow.
    void add(std::uint64_t& size, std::uint64_t more) const { size = std::min(stop, size + std::min(stop, more)); }

private:
    std::uint64_t stop;
    std::map<std::pair<const DXF_BLOCK*, int>, std::uint64_t> sizes;
};

} // namespace

std::uint64_t DXFExpansion::Size(std::vector<DXF_INSERT*> const& inserts, std::uint64_t stop)
{
    Counter counter(stop);
    std::uint64_t size = 0;
    for (const DXF_INSERT* insert : inserts) {
        if (size >= stop) break;
        counter.add(size, counter.drawnBy(insert, 0));
    }
    return size;
}
