/*
 * Escapes text for HTML and XML in two passes: the reserved characters become entities first, and
 * xmlText then walks that result for white space and control characters, so that the ampersands of
 * its own references are not escaped a second time.
 */
#include "utilities/MarkupText.h"

std::string escapeMarkup(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string xmlText(const std::string& text, bool attribute)
{
    const std::string escaped = escapeMarkup(text);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        // In a tab-holding attribute value a<tab>b becomes a&#9;b, while element text keeps the
        // tab.
        if (c == '\r')
            out += "&#13;";
        else if (attribute && c == '\n')
            out += "&#10;";
        else if (attribute && c == '\t')
            out += "&#9;";
        else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')
            continue;
        else
            out += c;
    }
    return out;
}
