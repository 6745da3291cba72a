#ifndef KYRX_UTILITIES_MARKUPTEXT_H
#define KYRX_UTILITIES_MARKUPTEXT_H

#include <string>

/// The text with & < > and " replaced by their character entities, for
/// values written into HTML or XML.
std::string escapeMarkup(const std::string& text);

#endif
