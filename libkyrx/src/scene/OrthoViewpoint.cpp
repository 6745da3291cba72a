#include "scene/OrthoViewpoint.h"

namespace kyrx {

OrthoViewpoint::~OrthoViewpoint() = default;

} // namespace kyrx
