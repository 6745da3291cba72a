/*
 * Reads the two optional box attributes, each through ReadBox, which changes its target only when
 * the whole text is valid.
 */
#include "kyrx/x3d/X3DBoundedObject.h"

#include <boost/lexical_cast.hpp>

#include <locale>
#include <sstream>
#include <typeinfo>

namespace kyrx {

namespace {

void ReadBox(X3DAttributeContainer::Element element, char const* name, Vector<float, 3>& value)
{
    xml::Base<rapidxml::xml_attribute<char>> const attribute = element.GetFirstAttribute(name);
    if (!attribute)
        return;
    std::istringstream stream(attribute.Value());
    // The classic locale keeps the point as decimal sign, whatever the program's global locale is.
    stream.imbue(std::locale::classic());
    // Filled first and copied to value at the end, so a throw on the way leaves the caller's
    // vector as it was.
    Vector<float, 3> read;
    try {
        stream >> read;
    } catch (ExtractionException const& failure) {
        throw X3DAttributeContainer::InAttribute(failure, element, name);
    }
    if (stream.peek() != std::char_traits<char>::eof())
        throw boost::bad_lexical_cast(typeid(std::string), typeid(Vector<float, 3>));
    value = read;
}

} // namespace

// A size still at -1, which no real box has, shows that no bboxSize was read.
X3DBoundedObject::X3DBoundedObject() : bboxCenter(0.0f), bboxSize(-1.0f) {}

X3DBoundedObject::~X3DBoundedObject() = default;

void X3DBoundedObject::Load(Element element, X3D*)
{
    ReadBox(element, "bboxCenter", bboxCenter);
    ReadBox(element, "bboxSize", bboxSize);
}

} // namespace kyrx
