/*
 * Gives the class its out-of-line destructor, which adds no cleanup.
 */
#include "kyrx/scene/BindableNode.h"

namespace kyrx {

BindableNode::~BindableNode() = default;

} // namespace kyrx
