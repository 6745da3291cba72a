/*
 * The pointer that what() returns points into the exception's own string and dies with it.
 */
#include "kyrx/Exception.h"

#include <utility>

namespace kyrx {

Exception::Exception(std::string message) : message_(std::move(message)) {}

Exception::~Exception() = default;

const char* Exception::what() const noexcept { return message_.c_str(); }

} // namespace kyrx
