#ifndef KYRX_X3D_X3DLINEPROPERTIES_H
#define KYRX_X3D_X3DLINEPROPERTIES_H

#include "kyrx/x3d/X3DAppearanceChildNode.h"

namespace kyrx {

/// A LineProperties element: line width and stipple of the shape's lines.
class X3DLineProperties : public X3DAppearanceChildNode {
public:
    X3DLineProperties() : applied(true), linetype(1), linewidthScaleFactor(0.0f) {}
    ~X3DLineProperties() override;

    /// Line types outside 1..16 become 1, negative (or unreadable)
    /// scale factors 0.
    void Load(Element element, X3D* model) override;
    void renderIn(ViewState const& state) override;

    bool getApplied() const { return applied; }
    int getLinetype() const { return linetype; }
    float getLinewidthScaleFactor() const { return linewidthScaleFactor; }

    /// Stipple patterns by line type (index 0 unused).
    static unsigned short const stipplings[17];

private:
    bool applied;
    int linetype;
    float linewidthScaleFactor;
};

} // namespace kyrx

#endif
