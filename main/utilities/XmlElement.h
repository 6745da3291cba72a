#ifndef KYRX_UTILITIES_XMLELEMENT_H
#define KYRX_UTILITIES_XMLELEMENT_H

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

/// One element of an XML file being written: its name, its attributes in
/// the order they were set, its child elements and its text. Values are
/// escaped when written, numbers are written in the "C" locale with the
/// digits that read back the same value, and an attribute set twice keeps
/// one place and its last value, so that what is written is well-formed.
class XmlElement {
public:
    explicit XmlElement(std::string name);

    const std::string& name() const { return elementName; }

    XmlElement& set(const std::string& attribute, const std::string& value);
    XmlElement& set(const std::string& attribute, const char* value) { return set(attribute, std::string(value)); }
    XmlElement& set(const std::string& attribute, double value);
    XmlElement& set(const std::string& attribute, float value);
    XmlElement& set(const std::string& attribute, int value);
    /// "true" or "false".
    XmlElement& setFlag(const std::string& attribute, bool value);
    /// Numbers separated by blanks.
    XmlElement& setNumbers(const std::string& attribute, std::initializer_list<double> values);
    XmlElement& setNumbers(const std::string& attribute, const float* values, int count);
    XmlElement& setNumbers(const std::string& attribute, const double* values, int count);
    /// Drops the attribute, when it is there.
    void unset(const std::string& attribute);

    bool has(const std::string& attribute) const;
    /// The value set, or the empty text.
    std::string get(const std::string& attribute) const;
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributeList; }

    /// A new child element at the end; the reference stays valid until the
    /// next child is added.
    XmlElement& add(const std::string& child);
    XmlElement& add(XmlElement child);
    const std::vector<XmlElement>& children() const { return childList; }

    void setText(const std::string& text) { content = text; }
    const std::string& text() const { return content; }

    /// The element as text: each attribute followed by a blank, an element
    /// without children and text written empty ("<name a=\"1\" />"), each
    /// child element on a line of its own.
    std::string str() const;
    /// Writes str(); false when the stream refused it.
    bool write(std::FILE* out) const;

    /// The text of a number as set writes it.
    static std::string number(double value);
    static std::string number(float value);

private:
    std::string elementName;
    std::vector<std::pair<std::string, std::string>> attributeList;
    std::vector<XmlElement> childList;
    std::string content;
};

#endif
