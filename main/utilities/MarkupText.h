#ifndef KYRX_UTILITIES_MARKUPTEXT_H
#define KYRX_UTILITIES_MARKUPTEXT_H

#include <string>

/// The text with & < > and " replaced by their character entities, for
/// values written into HTML or XML.
std::string escapeMarkup(const std::string& text);

/// Text for an XML attribute value or element text: the reserved
/// characters as entities, and the white space a parser would fold (line
/// ends and tabs in attributes, carriage returns anywhere) as character
/// references, so that reading gives back exactly the text written. Control
/// characters that XML cannot hold at all are left out.
std::string xmlText(const std::string& text, bool attribute);

#endif
