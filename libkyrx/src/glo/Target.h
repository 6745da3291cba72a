#ifndef KYRX_GLO_TARGET_H
#define KYRX_GLO_TARGET_H

namespace kyrx {
namespace glo {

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
