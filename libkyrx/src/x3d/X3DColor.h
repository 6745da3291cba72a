#ifndef KYRX_X3D_X3DCOLOR_H
#define KYRX_X3D_X3DCOLOR_H

#include "kyrx/x3d/X3DColorNode.h"

#include "kyrx/math/Vector.h"

#include <vector>

namespace kyrx {

/// A Color element: red, green, blue per vertex or face ("color").
class X3DColor : public X3DColorNode {
public:
    typedef std::vector<Vector<float, 3u>> Colors;

    X3DColor() = default;
    ~X3DColor() override;

    void Load(Element element, X3D* model) override;
    /// Colour array of all colours (point sets).
    void renderIn(ViewState const& state) override;
    /// glColor of colour k; colour 0 for an index outside the list, and
    /// nothing when the list is empty.
    void Draw(int k) override;

    Colors const& getColors() const { return Resolved(*this).colors; }

private:
    Colors colors;
};

} // namespace kyrx

#endif
