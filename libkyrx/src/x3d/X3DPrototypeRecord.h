#ifndef KYRX_X3D_X3DPROTOTYPERECORD_H
#define KYRX_X3D_X3DPROTOTYPERECORD_H

#include "kyrx/x3d/SFNode.h"

#include <string>
#include <vector>

namespace kyrx {

/// What an ExternProtoDeclare declares: its urls and, for an internal url
/// ("kyrx://" and a type name), the create function of that node type.
class X3DPrototypeRecord {
public:
    typedef xml::Base<rapidxml::xml_node<char>> Element;
    typedef SFNode (*CreateFunction)(Element element, X3D* model);

    X3DPrototypeRecord() : create(nullptr) {}

    /// Appends the "url" list and resolves the create function.
    void Load(Element element, X3D* model);
    /// The create function's node for the element, or empty without one.
    SFNode createInstance(Element element, X3D* model) const;

    CreateFunction getCreateFunction() const { return create; }
    std::vector<std::string> const& getUrls() const { return urls; }

private:
    CreateFunction create;
    std::vector<std::string> urls;
};

} // namespace kyrx

#endif
