/*
 * Makes the named root nodes under which parts of the engine are filed, each on first request and
 * then kept in engineContext. Every node made here is bound to an anchor item.
 */
#include "engine/event/Neighborhood.h"

#include "utilities/Addressable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"

DottedAddress* makeNeighborhood(Addressable*& anchor, const std::string& name)
{
    // The anchor is passed by reference, so a new one is stored in the caller's slot and an
    // existing one is reused.
    if (!anchor)
        anchor = new Addressable(static_cast<DottedAddress*>(nullptr));
    return new DottedAddress(anchor, name);
}

DottedAddress*& AnimatorNeighborhood = engineContext.lasting.animatorNeighborhood;
DottedAddress*& CouplingNeighborhood = engineContext.lasting.couplingNeighborhood;
// Only aliased here; no function in these lines creates it, so users must expect null.
DottedAddress*& ObjectNeighborhood = engineContext.objectNeighborhood;

namespace {
Addressable*& AnimatorNeighborhoodAnchor = engineContext.lasting.animatorNeighborhoodAnchor;
Addressable*& CouplingNeighborhoodAnchor = engineContext.lasting.couplingNeighborhoodAnchor;
} // namespace

DottedAddress* animatorNeighborhood()
{
    if (!AnimatorNeighborhood)
        AnimatorNeighborhood = makeNeighborhood(AnimatorNeighborhoodAnchor, "Animator");
    return AnimatorNeighborhood;
}

DottedAddress* couplingNeighborhood()
{
    if (!CouplingNeighborhood)
        CouplingNeighborhood = makeNeighborhood(CouplingNeighborhoodAnchor, "Coupling");
    return CouplingNeighborhood;
}
