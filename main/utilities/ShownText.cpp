/*
 * Converts text between the bytes of files, Tcl's UTF-8 and Latin-1 fonts. Both conversions first
 * ask whether the bytes are valid UTF-8, and that answer decides whether anything is changed.
 */
#include "utilities/ShownText.h"

#include <tcl.h>

bool isUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        if (c < 0x80)
            more = 0;
        else if ((c & 0xe0) == 0xc0 && c >= 0xc2)
            more = 1;
        else if ((c & 0xf0) == 0xe0)
            more = 2;
        else if ((c & 0xf8) == 0xf0 && c <= 0xf4)
            more = 3;
        else
            return false;
        // A character cut off by the end of the text fails like one with a wrong byte.
        for (std::size_t k = 1; k <= more; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

std::string shownText(const std::string& bytes)
{
    // Latin-1 bytes that happen to form valid UTF-8 are kept too: C3 A9 stays one character, while
    // a lone E9 is converted.
    if (isUtf8(bytes)) return bytes;
    // Tcl's encodings are there once it has made an interpreter; this one
    // sees to it where nothing else did.
    static const bool encodingsReady = [] {
        Tcl_DeleteInterp(Tcl_CreateInterp());
        return true;
    }();
    (void)encodingsReady;
    Tcl_Encoding latin1 = Tcl_GetEncoding(nullptr, "iso8859-1");
    if (!latin1) return bytes;
    Tcl_DString text;
    Tcl_ExternalToUtfDString(latin1, bytes.data(), static_cast<int>(bytes.size()), &text);
    std::string out(Tcl_DStringValue(&text), static_cast<std::size_t>(Tcl_DStringLength(&text)));
    Tcl_DStringFree(&text);
    Tcl_FreeEncoding(latin1);
    return out;
}

std::string fontText(const std::string& text)
{
    // The loop below relies on this check: it reads the byte after a lead byte and skips whole
    // characters without testing the end.
    if (!isUtf8(text)) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0xe0) {
            // Two bytes: U+0080 to U+07FF, of which up to U+00FF is Latin-1.
            const unsigned code = ((c & 0x1fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3fu);
            // For C3 A9 the code is (3 << 6) | 0x29 = 0xE9, which fits in one byte.
            out += code <= 0xff ? static_cast<char>(code) : '?';
            i += 2;
        } else {
            // Three and four bytes start at U+0800, beyond Latin-1, so one mark stands for the
            // whole character.
            out += '?';
            i += c < 0xf0 ? 3 : 4;
        }
    }
    return out;
}
