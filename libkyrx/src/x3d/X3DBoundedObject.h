#ifndef KYRX_X3D_X3DBOUNDEDOBJECT_H
#define KYRX_X3D_X3DBOUNDEDOBJECT_H

#include "kyrx/x3d/X3DAttributeContainer.h"

#include "kyrx/math/Vector.h"

namespace kyrx {

/// A declared bounding box: "bboxCenter" and "bboxSize", each exactly
/// three numbers.
class X3DBoundedObject : public X3DAttributeContainer {
public:
    X3DBoundedObject();
    ~X3DBoundedObject() override;

    /// Reads the two attributes that are present. Fewer than three numbers
    /// throw ExtractionException naming the element and the attribute;
    /// anything after the third (white space included) throws
    /// boost::bad_lexical_cast.
    void Load(Element element, X3D* model) override;

    Vector<float, 3> const& getBBoxCenter() const { return bboxCenter; }
    Vector<float, 3> const& getBBoxSize() const { return bboxSize; }

protected:
    Vector<float, 3> bboxCenter;
    Vector<float, 3> bboxSize;
};

} // namespace kyrx

#endif
