#ifndef KYRX_UTILITIES_SHOWNTEXT_H
#define KYRX_UTILITIES_SHOWNTEXT_H

#include <string>

/// Whether the bytes read as UTF-8: every byte above 127 is part of a lead
/// byte and its continuation bytes (C0, C1 and F5 to FF lead nothing).
bool isUtf8(const std::string& bytes);

/// Text that a file gave for showing to the user (a name, a label, a
/// description, a line echoed in a message) as Tcl keeps text: UTF-8 as it
/// is, anything else read as ISO 8859-1 (Latin-1), the encoding of older
/// logs and notes, through Tcl's encoding of that name. The bytes come back
/// unchanged when Tcl has no such encoding.
std::string shownText(const std::string& bytes);

/// The bytes that a bitmap font of ISO 8859-1 (Latin-1) glyphs draws for a
/// text as Tcl keeps it: each UTF-8 character becomes its Latin-1 byte,
/// and one beyond Latin-1 becomes "?". Text that is not UTF-8 is Latin-1
/// already and comes back unchanged.
std::string fontText(const std::string& text);

#endif
