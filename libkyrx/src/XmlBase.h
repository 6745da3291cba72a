#ifndef KYRX_XMLBASE_H
#define KYRX_XMLBASE_H

#include "kyrx/FromText.h"

#include <rapidxml/rapidxml.hpp>

#include <string>

namespace kyrx {

class Color;

namespace xml {

/// A cursor on one node or one attribute of a parsed document: a single
/// pointer, null for an invalid cursor. Cursors own nothing; they are
/// valid while a Doc that shares their document lives. Operations on an
/// invalid cursor are harmless: empty texts, invalid cursors, nothing read.
template <class T>
class Base;

/// Cursor on an element (or on the document node, or a text run).
template <>
class Base<rapidxml::xml_node<char>> {
public:
    typedef rapidxml::xml_node<char> Node;
    typedef Base<rapidxml::xml_attribute<char>> Attribute;

    Base() : ptr_(nullptr) {}
    Base(Node* node) : ptr_(node) {}

    explicit operator bool() const { return ptr_ != nullptr; }
    /// The node itself (null for an invalid cursor).
    Node* GetPtr() const { return ptr_; }

    std::string Name() const;
    /// An element's value: its first run of text, empty when it has none.
    std::string Value() const;
    /// An element's text content: all of its character data and CDATA
    /// sections in order (references translated), the text on both sides of
    /// a comment joined; child elements and comments are left out.
    std::string Text() const;

    /// The first child with exactly that name (case-sensitive); the first
    /// child of any kind when the name is empty.
    Base GetFirstNode(const std::string& name = std::string()) const;
    /// Moves this cursor to GetFirstNode(name).
    Base& FirstNode(const std::string& name = std::string());
    /// The next sibling with that name (any sibling when empty), or null.
    Node* GetNextPtr(const std::string& name = std::string()) const;
    /// Moves this cursor to the next sibling with that name.
    Base& Next(const std::string& name = std::string());
    /// Moves this cursor to the next sibling of any kind.
    Base& operator++() { return Next(); }

    /// The first attribute with that name (the first of all when empty).
    Attribute GetFirstAttribute(const std::string& name = std::string()) const;

protected:
    Node* ptr_;
};

/// Cursor on an attribute, with typed getters of its value.
template <>
class Base<rapidxml::xml_attribute<char>> {
public:
    typedef rapidxml::xml_attribute<char> Attr;

    Base() : ptr_(nullptr) {}
    Base(Attr* attribute) : ptr_(attribute) {}

    explicit operator bool() const { return ptr_ != nullptr; }
    Attr* GetPtr() const { return ptr_; }

    std::string Name() const;
    std::string Value() const;

    /// The following attribute of the same element with that name (any
    /// when empty), or null.
    Attr* GetNextPtr(const std::string& name = std::string()) const;
    Base& Next(const std::string& name = std::string());
    Base& operator++() { return Next(); }

    /// The whole value as one number (double, float, int): no white space
    /// around it. Anything else throws boost::bad_lexical_cast.
    template <class V>
    V Value() const
    {
        return FromText<V>(Value());
    }

    /// kyrx::IsTrue of the value.
    bool IsTrue() const;

    /// Reads the value into value as IsTrue does and answers true, warning
    /// of a word that is neither true nor false (kyrx::ReadFlagAttribute);
    /// an invalid cursor leaves value and answers false.
    bool GetFlag(bool& value) const;
    /// Whether a present attribute asks for something: its value read as
    /// GetFlag reads it; false for an invalid cursor.
    bool AsksFor() const;

    /// Reads up to n white-space separated numbers (double[3], float[3]:
    /// n at most 3; Color: n at most 4, so 3 reads red, green and blue and
    /// keeps alpha). Reading stops silently at the first number that is
    /// missing or malformed; the elements from there on keep their values.
    template <class V>
    void GetValue(V& value, unsigned n) const;

    /// Reads a whole value (Color: the four components r, g, b, a). Fewer
    /// numbers throw kyrx::ExtractionException with the count read.
    template <class V>
    void GetValue(V& value) const;

private:
    Attr* ptr_;
};

template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<double[3]>(double (&value)[3], unsigned n) const;
template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<float[3]>(float (&value)[3], unsigned n) const;
template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<Color>(Color& colour, unsigned n) const;
template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<Color>(Color& colour) const;

} // namespace xml
} // namespace kyrx

#endif
