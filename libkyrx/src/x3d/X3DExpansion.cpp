/*
 * Estimates how much drawing a node tree causes when every USE is counted as a full copy of its
 * target. Counter walks the tree recursively, remembers the size of each node it has finished, and
 * caps every sum at the stop value. Shared subtrees are thus added once per use but walked only
 * once.
 */
#include "kyrx/x3d/X3DExpansion.h"

#include "kyrx/Budget.h"

#include "kyrx/x3d/X3DAppearance.h"
#include "kyrx/x3d/X3DBox.h"
#include "kyrx/x3d/X3DCone.h"
#include "kyrx/x3d/X3DCoordinate.h"
#include "kyrx/x3d/X3DCylinder.h"
#include "kyrx/x3d/X3DGroupingNode.h"
#include "kyrx/x3d/X3DIndexedFaceSet.h"
#include "kyrx/x3d/X3DIndexedLineSet.h"
#include "kyrx/x3d/X3DPointSet.h"
#include "kyrx/x3d/X3DShapeNode.h"
#include "kyrx/x3d/X3DSphere.h"

#include <algorithm>
#include <map>

namespace kyrx {

namespace {

/// The vertices a geometry node issues when drawn (the primitives' counts
/// follow their drawing code); 0 for any other node.
std::uint64_t Vertices(X3DNode const* node)
{
    // The whole index list counts, including any entries that only mark the end of a face.
    if (auto faces = dynamic_cast<X3DIndexedFaceSet const*>(node))
        return faces->getCoordIndex().size();
    if (auto lines = dynamic_cast<X3DIndexedLineSet const*>(node))
        return lines->getCoordIndex().size();
    if (auto points = dynamic_cast<X3DPointSet const*>(node)) {
        // A coordinate node of another class, or none at all, counts as no points.
        auto coordinates = dynamic_cast<X3DCoordinate const*>(points->getCoord().get());
        return coordinates ? coordinates->getPoints().size() : 0;
    }
    // Six faces of four corners each.
    if (dynamic_cast<X3DBox const*>(node))
        return 24;
    if (dynamic_cast<X3DCone const*>(node))
        return 190;
    if (dynamic_cast<X3DCylinder const*>(node))
        return 260;
    if (dynamic_cast<X3DSphere const*>(node))
        return 5328;
    return 0;
}

class Counter {
public:
    explicit Counter(std::uint64_t stop) : stop_(stop) {}

    std::uint64_t Size(X3DNode const* node)
    {
        if (!node)
            return 0;
        // This lookup keeps the walk short: if each of 30 levels names the next one twice, there
        // are about 30 sizes to work out instead of some 2^30 visits.
        auto known = sizes_.find(node);
        if (known != sizes_.end())
            return known->second;
        // Every node has a base cost, even one that draws nothing. With P for kVerticesPerPiece, a
        // shape holding a box and no appearance comes to P + (P + 24) = 2P + 24, if that is below
        // the stop.
        std::uint64_t size = std::min(stop_, Budget::kVerticesPerPiece + Vertices(node));
        // A USE node costs its own piece plus the full size of its target; without a target the
        // null pointer adds 0.
        Add(size, node->getUSETarget().get());
        if (auto group = dynamic_cast<X3DGroupingNode const*>(node)) {
            for (SFNode const& child : group->getChildren())
                Add(size, child.get());
        } else if (auto shape = dynamic_cast<X3DShapeNode const*>(node)) {
            Add(size, shape->getAppearance().get());
            Add(size, shape->getGeometry().get());
        } else if (auto appearance = dynamic_cast<X3DAppearance const*>(node)) {
            Add(size, appearance->getMaterial().get());
            Add(size, appearance->getTexture().get());
            Add(size, appearance->getLineProperties().get());
        }
        sizes_[node] = size;
        return size;
    }

private:
    // Adds without passing the stop, so that no count can overflow.
    void Add(std::uint64_t& size, X3DNode const* node)
    {
        // Once the stop is reached the remaining children are not walked at all, as they could not
        // change the result.
        if (size < stop_)
            size = std::min(stop_, size + Size(node));
    }

    std::uint64_t stop_;
    std::map<X3DNode const*, std::uint64_t> sizes_;
};

} // namespace

std::uint64_t X3DExpansion::Size(X3DNode const* node, std::uint64_t stop)
{
    return std::min(stop, Counter(stop).Size(node));
}

} // namespace kyrx
