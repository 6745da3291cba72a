#ifndef KYRX_FEEDS_AISTARGETCOLLECTION_H
#define KYRX_FEEDS_AISTARGETCOLLECTION_H

#include "engine/model/ObjectCollection.h"

/// The scene's collection of AIS targets ("AIS_Targets"), made by the first
/// report that needs it. The scene owns it; when it is deleted there, the
/// receivers let go of it, so that they never reach it through a pointer
/// to what is gone.
class AisTargetCollection final : public ObjectCollection {
public:
    AisTargetCollection();
    ~AisTargetCollection() override;
    bool isPlainGrouping() const override { return false; }
    /// Writes nothing and answers true: the receivers of the vessels that a
    /// scene file brings back make the collection and its targets again
    /// from their reports, and an element of it read back as a second,
    /// empty collection of the same name beside theirs.
    bool SaveXMLelement(XmlElement& parent, const boost::filesystem::path& dir) override;
    /// A target that leaves is looked at again by its next report.
    void childLeft(Object* child) override;
    /// Drawn for picking, each target under a name of its own, so that a
    /// click on a drawn ship is a click on that ship.
    void DrawObjectLowRes(Object* child, float detail, const DrawContext& context) override;
    /// A pick that fell on one of the targets goes to that target.
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;
};

#endif
