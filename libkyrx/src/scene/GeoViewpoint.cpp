/*
 * Defines the destructor out of line; it releases the shared origin.
 */
#include "kyrx/scene/GeoViewpoint.h"

namespace kyrx {

GeoViewpoint::~GeoViewpoint() = default;

} // namespace kyrx
