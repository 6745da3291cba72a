#ifndef KYRX_X3D_SFNODE_H
#define KYRX_X3D_SFNODE_H

#include "kyrx/XmlBase.h"

#include <boost/shared_ptr.hpp>

namespace kyrx {

class X3D;
class X3DNode;

/// A shared reference to an X3D node; empty stands for no node.
class SFNode : public boost::shared_ptr<X3DNode> {
public:
    typedef xml::Base<rapidxml::xml_node<char>> Element;

    SFNode() = default;
    /// Takes ownership of a newly allocated node.
    explicit SFNode(X3DNode* node);
    SFNode(boost::shared_ptr<X3DNode> const& node) : boost::shared_ptr<X3DNode>(node) {}
    SFNode(SFNode const&) = default;
    SFNode& operator=(SFNode const&) = default;

    /// Takes a newly allocated node and loads it from the element through
    /// the reference loader (DEF and USE apply).
    SFNode(X3DNode* node, Element element, X3D* model);
    /// Shares the node and loads it from the element likewise.
    SFNode(SFNode const& node, Element element, X3D* model);
};

} // namespace kyrx

#endif
