/*
 * Builds a parentless named node on an anchor, which the caller's pointer receives if null.
 */
#include "engine/Neighborhood.h"

#include "utilities/Addressable.h"
#include "utilities/DottedAddress.h"

DottedAddress* makeNeighborhood(Addressable*& anchor, const std::string& name)
{
    if (!anchor)
        anchor = new Addressable(static_cast<DottedAddress*>(nullptr));
    return new DottedAddress(anchor, name);
}
