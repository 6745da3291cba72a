#include "kyrx/scene/GeoOrigin.h"

namespace kyrx {

GeoOrigin::~GeoOrigin() = default;

} // namespace kyrx
