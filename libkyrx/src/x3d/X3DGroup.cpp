/*
 * Adds prototype declarations and matrix isolation to the grouping node. While children load, the
 * inherited Take calls newNode here, which diverts external declarations to the model and leaves
 * other names to X3DNode. Drawing wraps the inherited child loop in a matrix push and pop.
 */
#include "kyrx/x3d/X3DGroup.h"

#include "kyrx/x3d/X3D.h"
#include "kyrx/x3d/X3DMatrixStack.h"

#include "kyrx/glo/Error.h"

#include "kyrx/Reporting.h"

#include <GL/glew.h>

namespace kyrx {

X3DGroup::~X3DGroup() = default;

SFNode X3DGroup::newNode(std::string const& name, Element element, X3D* model)
{
    if (name == "ExternProtoDeclare") {
        xml::Base<rapidxml::xml_attribute<char>> const protoName = element.GetFirstAttribute("name");
        if (protoName)
            model->registerProto(protoName.Value(), ProtoRecord(element, model));
        else
            Report(Severity::Warning, "No name given for ExternProtoDeclare!");
        // Empty because a declaration is no child; Take knows the name and so does not report it
        // as passed over.
        return SFNode();
    }
    if (name == "ProtoDeclare")
        Report(Severity::Warning, "X3D ProtoDeclare element not implemented at this time.");
    return X3DNode::newNode(name, element, model);
}

void X3DGroup::renderIn(ViewState const& state)
{
    if (preDraw(state))
        return;
    glo::Error();
    // Comes after the early return, so that each push meets its pop.
    X3DMatrixStack::Push();
    X3DGroupingNode::renderIn(state);
    X3DMatrixStack::Pop();
}

} // namespace kyrx
