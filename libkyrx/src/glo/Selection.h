#ifndef KYRX_GLO_SELECTION_H
#define KYRX_GLO_SELECTION_H

#include <vector>

namespace kyrx {
namespace glo {

/// One hit of an OpenGL selection pass: its depth range (0..1) and the
/// name stack at the time of the hit.
class Selection {
public:
    Selection() : nearest(0.0f), farthest(0.0f) {}
    template <class Iterator>
    Selection(float nearest, float farthest, Iterator first, Iterator last)
        : nearest(nearest), farthest(farthest), names(first, last)
    {
    }

    float GetNearest() const { return nearest; }
    float GetFarthest() const { return farthest; }
    std::vector<unsigned int> const& GetNames() const { return names; }

private:
    float nearest;
    float farthest;
    std::vector<unsigned int> names;
};

} // namespace glo
} // namespace kyrx

#endif
