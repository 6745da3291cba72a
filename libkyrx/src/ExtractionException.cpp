/*
 * Hands the message to the base class and keeps only the item count itself.
 */
#include "kyrx/ExtractionException.h"

#include <utility>

namespace kyrx {

ExtractionException::ExtractionException(int count, std::string message)
    : Exception(std::move(message)), count_(count) {}

ExtractionException::~ExtractionException() = default;

} // namespace kyrx
