/*
 * Defines the destructor out of line; it has nothing to release.
 */
#include "kyrx/scene/OrthoViewpoint.h"

namespace kyrx {

OrthoViewpoint::~OrthoViewpoint() = default;

} // namespace kyrx
