/*
 * Keeps one flag for each texture direction, s and t; both start true, Load passes them to
 * LoadItem, and derived classes can read them directly.
 */
#ifndef KYRX_X3D_X3DTEXTURE2DNODE_H
#define KYRX_X3D_X3DTEXTURE2DNODE_H

#include "kyrx/x3d/X3DTextureNode.h"

namespace kyrx {

/// A 2-D texture's repeat flags ("repeatS", "repeatT").
class X3DTexture2DNode : public X3DTextureNode {
public:
    X3DTexture2DNode() : repeatS(true), repeatT(true) {}
    ~X3DTexture2DNode() override;

    void Load(Element element, X3D* model) override;

    bool getRepeatS() const { return repeatS; }
    bool getRepeatT() const { return repeatT; }

protected:
    bool repeatS;
    bool repeatT;
};

} // namespace kyrx

#endif
