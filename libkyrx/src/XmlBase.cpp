/*
 * Walks and reads a parsed RapidXml document through cursors of one pointer each. Searches turn an
 * empty name into RapidXml's null name, and a search without a match yields a null pointer, which
 * later calls test before they dereference, so a chain of calls ends in an invalid cursor. Names
 * and values are copied out by their stored sizes, and the number getters parse that copy in the
 * classic locale.
 */
#include "kyrx/XmlBase.h"

#include "kyrx/IsTrue.h"
#include "kyrx/math/Color.h"

#include <locale>
#include <sstream>

namespace kyrx {
namespace xml {

namespace {

/// RapidXml's "any name" is a null name.
const char* NameOrAny(const std::string& name) { return name.empty() ? nullptr : name.data(); }

/// Reads up to n numbers of type T from the text into the first n elements,
/// stopping at the first that is missing or malformed.
template <class T>
void ReadNumbers(const std::string& text, T* values, unsigned n)
{
    std::istringstream stream(text);
    // Under a global locale with a decimal comma, "1.5" would otherwise stop at the point.
    stream.imbue(std::locale::classic());
    for (unsigned i = 0; i < n; ++i) {
        // A failed extraction can store zero, so the number lands in a local first: "0.5 x 1" with
        // n = 3 sets values[0] to 0.5 and leaves the other two as they were.
        T number;
        if (!(stream >> number))
            return;
        values[i] = number;
    }
}

} // namespace

// Element cursor

std::string Base<rapidxml::xml_node<char>>::Name() const
{
    return ptr_ ? std::string(ptr_->name(), ptr_->name_size()) : std::string();
}

std::string Base<rapidxml::xml_node<char>>::Value() const
{
    return ptr_ ? std::string(ptr_->value(), ptr_->value_size()) : std::string();
}

// Looks at direct children only: "a", a comment, then "b" gives "ab". An element fresh from
// AllocateNode has its value but no data child, so its Text is empty while its Value is not.
std::string Base<rapidxml::xml_node<char>>::Text() const
{
    std::string text;
    if (!ptr_)
        return text;
    for (Node* child = ptr_->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata)
            text.append(child->value(), child->value_size());
    return text;
}

Base<rapidxml::xml_node<char>>
Base<rapidxml::xml_node<char>>::GetFirstNode(const std::string& name) const
{
    return ptr_ ? Base(ptr_->first_node(NameOrAny(name), name.size())) : Base();
}

Base<rapidxml::xml_node<char>>& Base<rapidxml::xml_node<char>>::FirstNode(const std::string& name)
{
    ptr_ = GetFirstNode(name).ptr_;
    return *this;
}

rapidxml::xml_node<char>* Base<rapidxml::xml_node<char>>::GetNextPtr(const std::string& name) const
{
    // The document node and detached nodes have no siblings.
    if (!ptr_ || !ptr_->parent())
        return nullptr;
    return ptr_->next_sibling(NameOrAny(name), name.size());
}

Base<rapidxml::xml_node<char>>& Base<rapidxml::xml_node<char>>::Next(const std::string& name)
{
    // Past the last match the cursor becomes null and stays so, which ends a loop that tests it.
    ptr_ = GetNextPtr(name);
    return *this;
}

Base<rapidxml::xml_attribute<char>>
Base<rapidxml::xml_node<char>>::GetFirstAttribute(const std::string& name) const
{
    return ptr_ ? Attribute(ptr_->first_attribute(NameOrAny(name), name.size())) : Attribute();
}

// Attribute cursor

std::string Base<rapidxml::xml_attribute<char>>::Name() const
{
    return ptr_ ? std::string(ptr_->name(), ptr_->name_size()) : std::string();
}

std::string Base<rapidxml::xml_attribute<char>>::Value() const
{
    return ptr_ ? std::string(ptr_->value(), ptr_->value_size()) : std::string();
}

rapidxml::xml_attribute<char>* Base<rapidxml::xml_attribute<char>>::GetNextPtr(const std::string& name) const
{
    // A detached attribute has no siblings.
    if (!ptr_ || !ptr_->parent())
        return nullptr;
    return ptr_->next_attribute(NameOrAny(name), name.size());
}

Base<rapidxml::xml_attribute<char>>& Base<rapidxml::xml_attribute<char>>::Next(const std::string& name)
{
    ptr_ = GetNextPtr(name);
    return *this;
}

bool Base<rapidxml::xml_attribute<char>>::IsTrue() const { return kyrx::IsTrue(Value()); }

bool Base<rapidxml::xml_attribute<char>>::GetFlag(bool& value) const
{
    if (!ptr_)
        return false;
    value = ReadFlagAttribute(Name(), Value());
    return true;
}

bool Base<rapidxml::xml_attribute<char>>::AsksFor() const
{
    return ptr_ && ReadFlagAttribute(Name(), Value());
}

// GetValue has no general definition, so a type without a specialization compiles but fails to
// link. The clamp keeps a larger n from writing past the array.
template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<double[3]>(double (&value)[3], unsigned n) const
{
    ReadNumbers(Value(), value, n < 3 ? n : 3);
}

template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<float[3]>(float (&value)[3], unsigned n) const
{
    ReadNumbers(Value(), value, n < 3 ? n : 3);
}

template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<Color>(Color& colour, unsigned n) const
{
    ReadNumbers(Value(), colour.front(), n < 4 ? n : 4);
}

template <>
void Base<rapidxml::xml_attribute<char>>::GetValue<Color>(Color& colour) const
{
    std::istringstream stream(Value());
    stream.imbue(std::locale::classic());
    // The cast selects the four-float Vector extraction, which reports missing numbers where
    // ReadNumbers would stop silently.
    stream >> static_cast<Vector<float, 4>&>(colour);
}

} // namespace xml
} // namespace kyrx
