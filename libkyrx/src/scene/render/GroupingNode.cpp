#include "kyrx/scene/render/GroupingNode.h"

namespace kyrx {
namespace render {

GroupingNode::GroupingNode(boost::shared_ptr<kyrx::GroupingNode> const& node) : node(node) {}

GroupingNode::~GroupingNode()
{
    // The renderers go before the node they draw.
    renderers.clear();
}

void GroupingNode::renderIn(ViewState const& state)
{
    if (!node)
        return;
    // By index, holding each child: a child's drawing may change the group.
    for (std::size_t i = 0; i < node->children().size(); ++i) {
        boost::shared_ptr<ChildNode> const child = node->children()[i];
        if (!child)
            continue;
        Renderers::iterator entry = renderers.find(child);
        if (entry == renderers.end())
            entry = renderers.emplace(child, child->CreateRenderer(child)).first;
        if (entry->second)
            entry->second->renderIn(state);
    }
}

} // namespace render
} // namespace kyrx
