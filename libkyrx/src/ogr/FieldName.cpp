/*
 * Gives each name a distinct number from an atomic counter, so threads may make names
 * concurrently.
 */
#include "kyrx/ogr/FieldName.h"

#include <atomic>

namespace kyrx {
namespace ogr {

namespace {

std::size_t nextNumber()
{
    static std::atomic<std::size_t> next{0};
    return next++;
}

} // namespace

FieldName::FieldName(const char* text) : text_(text), number_(nextNumber()) {}

} // namespace ogr
} // namespace kyrx
