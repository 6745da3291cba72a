#ifndef KYRX_ENGINE_NEIGHBORHOOD_H
#define KYRX_ENGINE_NEIGHBORHOOD_H

#include <string>

class Addressable;
class DottedAddress;

/// Makes a neighbourhood node: a parentless node of that name bound to an
/// anchor item (made when anchor is null) that keeps it alive while empty.
/// Both live for the whole process.
DottedAddress* makeNeighborhood(Addressable*& anchor, const std::string& name);

#endif
