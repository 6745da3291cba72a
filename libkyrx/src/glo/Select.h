#ifndef KYRX_GLO_SELECT_H
#define KYRX_GLO_SELECT_H

#include "kyrx/glo/Selection.h"

#include <map>
#include <vector>

namespace kyrx {
namespace glo {

/// An OpenGL selection pass: Start, draw with names pushed and loaded,
/// then End for the hits.
class Select {
public:
    typedef std::multimap<float, Selection> Selections;

    explicit Select(unsigned size = 512) : buffer(size, 0u) {}

    /// Selection buffer, GL_SELECT mode, an empty name stack with one 0.
    void Start();

    /// Back to GL_RENDER; the hits ordered from the nearest outward (equal
    /// depths in buffer order). When the buffer overflowed, the complete
    /// hit records it holds are returned.
    Selections End();

    /// The hits recorded in a selection buffer, nearest first; `hits` is
    /// glRenderMode's count, negative after an overflow. Never reads past
    /// the buffer.
    static Selections Parse(std::vector<unsigned int> const& buffer, int hits);

private:
    std::vector<unsigned int> buffer;
};

} // namespace glo
} // namespace kyrx

#endif
