#include "kyrx/x3d/X3DAttributeContainer.h"

namespace kyrx {

X3DAttributeContainer::~X3DAttributeContainer() = default;

} // namespace kyrx
