#ifndef KYRX_ENGINE_NEIGHBORHOOD_H
#define KYRX_ENGINE_NEIGHBORHOOD_H

#include <string>

class Addressable;
class DottedAddress;

/// Makes a neighbourhood node: a parentless node of that name bound to an
/// anchor item (made when anchor is null) that keeps it alive while empty.
/// Both live for the whole process.
DottedAddress* makeNeighborhood(Addressable*& anchor, const std::string& name);

/// The nodes "Animator" and "Coupling", where animators and couplings are
/// filed; made on first use.
DottedAddress* animatorNeighborhood();
DottedAddress* couplingNeighborhood();

extern DottedAddress*& AnimatorNeighborhood;
extern DottedAddress*& CouplingNeighborhood;
/// The address node of the scene's root collection, under which the poses
/// of parentless objects hang; null until the scene makes it.
extern DottedAddress*& ObjectNeighborhood;

#endif
