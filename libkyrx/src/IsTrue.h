#ifndef KYRX_ISTRUE_H
#define KYRX_ISTRUE_H

#include <string>

namespace kyrx {

/// The truth test of flags in XML and configuration text: after trimming
/// white space and lower-casing, one of "true", "yes", "on", "1", "t", "y".
/// Everything else, the empty text included, is false.
bool IsTrue(const std::string& text);

/// Reads a truth word: true for the words IsTrue accepts; false for
/// "false", "no", "off", "0", "f", "n" and the empty text, after the same
/// trimming and lower-casing. Any other text leaves the value as it is and
/// answers false.
bool ReadTruth(const std::string& text, bool& value);

/// IsTrue of the text of the attribute of that name. Text that is neither a
/// true nor a false word of ReadTruth is read as false, as IsTrue reads it,
/// with the warning "Attribute <name>="<text>" is neither true nor false; it
/// is read as false".
bool ReadFlagAttribute(const std::string& name, const std::string& text);

} // namespace kyrx

#endif
