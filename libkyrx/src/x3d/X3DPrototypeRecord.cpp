#include "kyrx/x3d/X3DPrototypeRecord.h"

#include "kyrx/x3d/X3D.h"

#include "kyrx/Reporting.h"

namespace kyrx {

void X3DPrototypeRecord::Load(Element element, X3D* model)
{
    X3DNode::LoadArray(element, "url", urls);
    static std::string const prefix = "kyrx://";
    // A declaration without any url is treated like one that names no
    // internal type.
    if (urls.empty() || urls.front().compare(0, prefix.size(), prefix) != 0) {
        Report(Severity::Warning, "ExternProtoDeclare currently only recognizes internal types (beginning with kyrx://)");
        return;
    }
    create = model->getCreateMethod(urls.front().substr(prefix.size()));
}

SFNode X3DPrototypeRecord::createInstance(Element element, X3D* model) const
{
    return create ? create(element, model) : SFNode();
}

} // namespace kyrx
