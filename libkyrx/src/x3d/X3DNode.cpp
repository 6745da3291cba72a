/*
 * Resolves DEF and USE while a scene is loaded, creates child nodes by element name, and lets a
 * node draw its USE target in its place. The static Load handles the names first and then calls
 * the node's own virtual Load. Renderers such as the point set's call preDraw first and stop when
 * it returns true. An element name that newNode does not know gives an empty reference, not an
 * error.
 */
#include "kyrx/x3d/X3DNode.h"

#include "kyrx/x3d/X3D.h"
#include "kyrx/x3d/X3DGeoLocation.h"
#include "kyrx/x3d/X3DGroup.h"
#include "kyrx/x3d/X3DShape.h"
#include "kyrx/x3d/X3DTouchSensor.h"
#include "kyrx/x3d/X3DTransform.h"

#include "kyrx/glo/Error.h"

#include "kyrx/Reporting.h"

namespace kyrx {

X3DNode::X3DNode() : loading(false) {}

X3DNode::~X3DNode() = default;

void X3DNode::Load(Element, X3D*) {}

void X3DNode::renderIn(ViewState const& state) { preDraw(state); }

void X3DNode::Draw(int) {}

void X3DNode::Load(Element element, X3D* model, SFNode node)
{
    if (!node)
        return;
    // USE is looked at first and ends the loading, so a DEF, other attributes or children on the
    // same element are not read.
    xml::Base<rapidxml::xml_attribute<char>> const use = element.GetFirstAttribute("USE");
    if (use) {
        node->useName = use.Value();
        SFNode target = model->getNode(node->useName);
        if (target && target->loading) {
            Report(Severity::Warning, "X3D USE of \"" + node->useName + "\" inside the node it names is ignored.");
            target = SFNode();
        }
        node->useTarget = target;
        return;
    }
    xml::Base<rapidxml::xml_attribute<char>> const def = element.GetFirstAttribute("DEF");
    if (def) {
        node->defName = def.Value();
        // Registering comes before the children load, so that a USE nested inside can find this
        // node with its loading flag still set and be refused instead of forming a cycle.
        model->registerNode(node->defName, node);
    }
    // The destructor clears the flag even when Load throws, for example on a vector with too few
    // numbers.
    struct Loading {
        explicit Loading(X3DNode& n) : node(n) { node.loading = true; }
        ~Loading() { node.loading = false; }
        X3DNode& node;
    } guard(*node);
    node->Load(element, model);
}

SFNode X3DNode::newNode(std::string const& name, Element element, X3D* model)
{
    if (name == "Transform")
        return SFNode(new X3DTransform, element, model);
    if (name == "GeoLocation") {
        SFNode const node(new X3DGeoLocation, element, model);
        // Set only while the model has no geo node, so a later GeoLocation does not replace it.
        if (!model->GetGeoNode())
            model->SetGeoNode(node);
        return node;
    }
    if (name == "Shape")
        return SFNode(new X3DShape, element, model);
    if (name == "Group")
        return SFNode(new X3DGroup, element, model);
    if (name == "TouchSensor")
        return SFNode(new X3DTouchSensor, element, model);
    if (name == "ProtoInstance") {
        xml::Base<rapidxml::xml_attribute<char>> const type = element.GetFirstAttribute("name");
        std::string const typeName = type ? type.Value() : std::string();
        X3D::CreateFunction const create = model->getCreateMethod(typeName);
        if (create)
            return create(element, model);
        model->ReportSkipped("ProtoInstance \"" + typeName + "\"");
        return SFNode();
    }
    return SFNode();
}

void X3DNode::PassOver(Element child, X3D* model)
{
    if (child && child.GetPtr()->type() == rapidxml::node_element)
        model->ReportSkipped(child.Name());
}

bool X3DNode::preDraw(ViewState const& state)
{
    if (!useTarget)
        return false;
    useTarget->renderIn(state);
    glo::Error();
    return true;
}

X3DGroupingNode* X3DNode::getGroupingNode()
{
    return dynamic_cast<X3DGroupingNode*>(this);
}

void X3DNode::LoadArray(Element element, std::string const& name, std::vector<std::string>& strings)
{
    xml::Base<rapidxml::xml_attribute<char>> const attribute = element.GetFirstAttribute(name);
    if (!attribute)
        return;
    std::string const text = attribute.Value();
    std::string::size_type open = text.find('"');
    if (open == std::string::npos) {
        strings.push_back(text);
        return;
    }
    while (open != std::string::npos) {
        std::string::size_type const close = text.find('"', open + 1);
        // A quote without a partner ends the reading: "a" "b yields a alone.
        if (close == std::string::npos)
            return;
        strings.push_back(text.substr(open + 1, close - open - 1));
        open = text.find('"', close + 1);
    }
}

} // namespace kyrx
