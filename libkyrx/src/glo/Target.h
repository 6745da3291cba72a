#ifndef KYRX_GLO_TARGET_H
#define KYRX_GLO_TARGET_H

namespace kyrx {
namespace glo {

/// One of the six cube-map faces (0x8515 to 0x851A), which take 2-D images.
inline bool IsCubeMapFace(unsigned target)
{
    return target >= 0x8515u && target <= 0x851Au;
}

/// The binding target of a wrapped OpenGL object.
class Target {
public:
    explicit Target(unsigned target = 0) : target(target) {}
    unsigned GetTarget() const { return target; }
    void SetTarget(unsigned t) { target = t; }

protected:
    unsigned target;
};

} // namespace glo
} // namespace kyrx

#endif
