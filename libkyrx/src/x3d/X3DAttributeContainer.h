#ifndef KYRX_X3D_X3DATTRIBUTECONTAINER_H
#define KYRX_X3D_X3DATTRIBUTECONTAINER_H

#include "kyrx/ExtractionException.h"
#include "kyrx/XmlBase.h"

#include <string>

namespace kyrx {

class X3D;

/// Everything that reads its fields from the attributes of one element.
class X3DAttributeContainer {
public:
    typedef xml::Base<rapidxml::xml_node<char>> Element;

    X3DAttributeContainer() = default;
    virtual ~X3DAttributeContainer();

    virtual void Load(Element element, X3D* model) = 0;

    /// The failure of reading an attribute, said of its element and the
    /// attribute: the element's name, the attribute with its text, then
    /// the reader's message ("Transform translation=\"1 2\": Incomplete
    /// vector extraction"); the count of items read stays.
    static ExtractionException InAttribute(ExtractionException const& failure, Element element,
                                           std::string const& name);
};

} // namespace kyrx

#endif
