#ifndef KYRX_X3D_X3DATTRIBUTECONTAINER_H
#define KYRX_X3D_X3DATTRIBUTECONTAINER_H

#include "kyrx/XmlBase.h"

namespace kyrx {

class X3D;

/// Everything that reads its fields from the attributes of one element.
class X3DAttributeContainer {
public:
    typedef xml::Base<rapidxml::xml_node<char>> Element;

    X3DAttributeContainer() = default;
    virtual ~X3DAttributeContainer();

    virtual void Load(Element element, X3D* model) = 0;
};

} // namespace kyrx

#endif
