#ifndef KYRX_ISTRUE_H
#define KYRX_ISTRUE_H

#include <string>

namespace kyrx {

/// The truth test of flags in XML and configuration text: after trimming
/// white space and lower-casing, one of "true", "yes", "on", "1", "t", "y".
/// Everything else, the empty text included, is false.
bool IsTrue(const std::string& text);

} // namespace kyrx

#endif
