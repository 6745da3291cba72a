#ifndef KYRX_X3D_X3DNODE_H
#define KYRX_X3D_X3DNODE_H

#include "kyrx/x3d/SFNode.h"
#include "kyrx/x3d/X3DAttributeContainer.h"

#include "kyrx/ExtractionException.h"
#include "kyrx/IsTrue.h"

#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace kyrx {

class ViewState;
class X3DGroupingNode;

/// Base of every X3D node: its DEF and USE names, the node a USE refers
/// to, the drawing protocol and the readers of typed attributes.
class X3DNode : public X3DAttributeContainer {
public:
    X3DNode();
    ~X3DNode() override;

    /// Reads the node's own fields and children; nothing here.
    void Load(Element element, X3D* model) override;
    /// The node for one child element, or an empty reference when this
    /// parent takes no node of that name.
    virtual SFNode newNode(std::string const& name, Element element, X3D* model);
    /// Draws the node; here only the USE target.
    virtual void renderIn(ViewState const& state);
    /// Issues the value of one vertex (geometric property nodes); nothing here.
    virtual void Draw(int index);

    /// The reference loader: a USE element only resolves its target; else
    /// a DEF name is registered, then the node's own Load runs. A USE that
    /// names a node still being loaded (one that encloses it) would make
    /// the graph cyclic: it gets no target and one message.
    static void Load(Element element, X3D* model, SFNode node);

    /// Reports a child element that the node's loader passes over: one
    /// message per element name and file (X3D::ReportSkipped). Text
    /// between elements passes silently.
    static void PassOver(Element child, X3D* model);

    /// Draws the USE target in the node's place; true when there is one.
    bool preDraw(ViewState const& state);
    /// This node as a grouping node, or null.
    X3DGroupingNode* getGroupingNode();

    std::string const& getDEF() const { return defName; }
    std::string const& getUSE() const { return useName; }
    SFNode const& getUSETarget() const { return useTarget; }
    /// True while the node's own Load runs.
    bool isLoading() const { return loading; }

    /// Reads one value; false (value untouched) when the attribute is absent.
    /// A vector with too few numbers throws ExtractionException naming the
    /// element and the attribute (InAttribute).
    template <class T>
    static bool LoadItem(Element element, std::string const& name, T& value)
    {
        xml::Base<rapidxml::xml_attribute<char>> const attribute = element.GetFirstAttribute(name);
        if (!attribute)
            return false;
        std::istringstream stream(attribute.Value());
        stream.imbue(std::locale::classic());
        try {
            Extract(stream, value);
        } catch (ExtractionException const& failure) {
            throw InAttribute(failure, element, name);
        }
        return true;
    }

    /// Appends the items of a multi-valued attribute. Commas count as white
    /// space; reading stops at the first item that does not read, and an
    /// incomplete last vector is dropped.
    template <class T>
    static void LoadArray(Element element, std::string const& name, std::vector<T>& values)
    {
        xml::Base<rapidxml::xml_attribute<char>> const attribute = element.GetFirstAttribute(name);
        if (!attribute)
            return;
        std::string text = attribute.Value();
        for (char& c : text)
            if (c == ',')
                c = ' ';
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        while (!stream.fail())
            LoadArrayItem(stream, values);
    }

    /// Reads one item and appends it when the read succeeds.
    template <class T>
    static void LoadArrayItem(std::istringstream& stream, std::vector<T>& values)
    {
        T value;
        try {
            Extract(stream, value);
        } catch (ExtractionException const&) {
            return;
        }
        if (!stream.fail())
            values.push_back(value);
    }

    /// Appends the strings of a string list: the texts between pairs of
    /// double quotes, or the whole text when it holds no double quote.
    static void LoadArray(Element element, std::string const& name, std::vector<std::string>& strings);

protected:
    template <class T>
    static void Extract(std::istream& stream, T& value)
    {
        stream >> value;
    }

    std::string defName;
    std::string useName;
    SFNode useTarget;

private:
    bool loading;
};

template <>
inline bool X3DNode::LoadItem<bool>(Element element, std::string const& name, bool& value)
{
    xml::Base<rapidxml::xml_attribute<char>> const attribute = element.GetFirstAttribute(name);
    if (!attribute)
        return false;
    value = IsTrue(attribute.Value());
    return true;
}

} // namespace kyrx

#endif
