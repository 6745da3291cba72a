#ifndef KYRX_X3D_X3DNORMAL_H
#define KYRX_X3D_X3DNORMAL_H

#include "kyrx/x3d/X3DNormalNode.h"

#include "kyrx/math/Vector.h"

#include <vector>

namespace kyrx {

/// A Normal element: normal vectors ("vector").
class X3DNormal : public X3DNormalNode {
public:
    typedef std::vector<Vector<float, 3u>> Vectors;

    X3DNormal() = default;
    ~X3DNormal() override;

    void Load(Element element, X3D* model) override;
    /// glNormal of vector k; nothing outside the list.
    void Draw(int k) override;
    /// glVertex of p + vector k; nothing outside the list.
    void Draw(int k, Vector<float, 3u> const& p);

    Vectors const& getVectors() const { return Resolved(*this).vectors; }
    bool contains(int k) const { return k >= 0 && static_cast<std::size_t>(k) < getVectors().size(); }

private:
    Vectors vectors;
};

} // namespace kyrx

#endif
