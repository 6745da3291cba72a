/*
 * Builds the layer's exception by moving the message into the library's base exception.
 */
#include "kyrx/glo/Exception.h"

#include <utility>

namespace kyrx {
namespace glo {

Exception::Exception(std::string message) : kyrx::Exception(std::move(message)) {}

Exception::~Exception() = default;

} // namespace glo
} // namespace kyrx
