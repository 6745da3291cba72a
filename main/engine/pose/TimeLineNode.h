#ifndef KYRX_ENGINE_TIMELINENODE_H
#define KYRX_ENGINE_TIMELINENODE_H

struct LineNodeType;

/// The payload of one sample of a time line: the node of the line that
/// holds the sample's position (owned by the line). A pose snapshot keeps
/// its position itself until its line is made, and has no node until then.
class TimeLineNode {
public:
    TimeLineNode() = default;
    virtual ~TimeLineNode();

    LineNodeType* lineNode = nullptr;
};

#endif
