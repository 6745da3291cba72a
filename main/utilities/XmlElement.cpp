/*
 * Builds an XML element tree in memory and serializes it as text. Callers chain set and add calls;
 * the typed setters turn their values into text and end in the string form of set, which keeps
 * attribute names unique. Nothing is escaped until str walks the tree recursively, and write sends
 * that text to a stream in one piece. Element and attribute names are written as given, so they
 * must already be valid XML names.
 */
#include "utilities/XmlElement.h"

#include "utilities/CLocale.h"
#include "utilities/MarkupText.h"

#include <cmath>


XmlElement::XmlElement(std::string name) : elementName(std::move(name)) {}

XmlElement& XmlElement::set(const std::string& attribute, const std::string& value)
{
    // A linear search; replacing in place keeps the attribute's position in the output.
    for (auto& a : attributeList)
        if (a.first == attribute) {
            a.second = value;
            return *this;
        }
    attributeList.emplace_back(attribute, value);
    return *this;
}

std::string XmlElement::number(double value)
{
    // NaN compares unequal to itself, so the read-back test below could not succeed for it.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The shortest of the exact forms that reads back the same double.
    for (int digits = 15; digits <= 17; ++digits) {
        // 0.1 passes at 15 digits, 1.0 / 3 needs 16 and 0.1 + 0.2 needs 17, which is enough for
        // any finite double.
        std::string text = formatC("%.*g", digits, value);
        if (parseDouble(text.c_str()) == value) return text;
    }
    return formatC("%.17g", value);
}

// Reads back as float, so 0.1f is written "0.1"; through the double form it would show digits the
// float does not carry, 0.10000000149 and on.
std::string XmlElement::number(float value)
{
    // The cast selects the double overload; without it this function would call itself forever.
    if (std::isnan(value) || std::isinf(value)) return number(static_cast<double>(value));
    for (int digits = 6; digits <= 9; ++digits) {
        std::string text = formatC("%.*g", digits, static_cast<double>(value));
        if (static_cast<float>(parseDouble(text.c_str())) == value) return text;
    }
    return formatC("%.9g", static_cast<double>(value));
}

XmlElement& XmlElement::set(const std::string& attribute, double value) { return set(attribute, number(value)); }

XmlElement& XmlElement::set(const std::string& attribute, float value) { return set(attribute, number(value)); }

XmlElement& XmlElement::set(const std::string& attribute, int value) { return set(attribute, std::to_string(value)); }

// A bool given to set would be promoted to int and written as 1 or 0.
XmlElement& XmlElement::setFlag(const std::string& attribute, bool value)
{
    return set(attribute, std::string(value ? "true" : "false"));
}

XmlElement& XmlElement::setNumbers(const std::string& attribute, std::initializer_list<double> values)
{
    return setNumbers(attribute, values.begin(), static_cast<int>(values.size()));
}

XmlElement& XmlElement::setNumbers(const std::string& attribute, const double* values, int count)
{
    std::string text;
    // The blank goes before each number but the first: 1 and 2.5 give "1 2.5". A count of 0 still
    // sets the attribute, with empty text.
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + number(values[i]);
    return set(attribute, text);
}

XmlElement& XmlElement::setNumbers(const std::string& attribute, const float* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + number(values[i]);
    return set(attribute, text);
}

void XmlElement::unset(const std::string& attribute)
{
    // Names are unique, so the first match is the sole one; returning at once also avoids using
    // the iterator that erase invalidated.
    for (auto a = attributeList.begin(); a != attributeList.end(); ++a)
        if (a->first == attribute) {
            attributeList.erase(a);
            return;
        }
}

bool XmlElement::has(const std::string& attribute) const
{
    for (const auto& a : attributeList)
        if (a.first == attribute) return true;
    return false;
}

// An attribute set to empty text and one not set look the same here; has tells them apart.
std::string XmlElement::get(const std::string& attribute) const
{
    for (const auto& a : attributeList)
        if (a.first == attribute) return a.second;
    return std::string();
}

XmlElement& XmlElement::add(const std::string& child)
{
    childList.emplace_back(child);
    return childList.back();
}

XmlElement& XmlElement::add(XmlElement child)
{
    // Moved in, so a subtree built beforehand is not copied again.
    childList.push_back(std::move(child));
    return childList.back();
}

std::string XmlElement::str() const
{
    // Every attribute is followed by a blank, as the scene files have it.
    std::string text = "<" + elementName + " ";
    for (const auto& a : attributeList) text += a.first + "=\"" + xmlText(a.second, true) + "\" ";
    // An element without attributes keeps the blank too: "<a />".
    if (childList.empty() && content.empty()) return text + "/>\n";
    text += ">" + xmlText(content, false);
    if (!childList.empty()) {
        // With text present, a line break here would become part of the content, so the first
        // child follows the text directly.
        if (content.empty()) text += "\n";
        for (const XmlElement& child : childList) text += child.str();
    }
    return text + "</" + elementName + ">\n";
}

bool XmlElement::write(std::FILE* out) const
{
    if (!out) return false;
    const std::string text = str();
    // A short write counts as failure. Success means the stream took the bytes; buffered data can
    // still fail when it is flushed or closed.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}
