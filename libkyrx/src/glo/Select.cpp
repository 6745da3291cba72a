#include "kyrx/glo/Select.h"

#include <GL/glew.h>

#include <limits>

namespace kyrx {
namespace glo {

void Select::Start()
{
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
}

Select::Selections Select::End()
{
    glPopName();
    glFlush();
    GLint hits = glRenderMode(GL_RENDER);
    return Parse(buffer, hits);
}

Select::Selections Select::Parse(std::vector<unsigned int> const& buffer, int hits)
{
    Selections result;
    // After an overflow the count is negative and the buffer is full: walk
    // the records that fit completely.
    std::size_t records = hits < 0 ? std::numeric_limits<std::size_t>::max()
                                   : static_cast<std::size_t>(hits);
    std::size_t const size = buffer.size();
    std::size_t at = 0;
    for (std::size_t record = 0; record < records; ++record) {
        if (size - at < 3)
            break;
        std::size_t const count = buffer[at];
        if (count > size - at - 3)
            break;
        float const nearest = static_cast<float>(buffer[at + 1] / 4294967296.0);
        float const farthest = static_cast<float>(buffer[at + 2] / 4294967296.0);
        auto const first = buffer.begin() + static_cast<std::ptrdiff_t>(at + 3);
        // A multimap inserts equal keys after the ones it holds: buffer order.
        result.insert(Selections::value_type(
            nearest, Selection(nearest, farthest, first, first + static_cast<std::ptrdiff_t>(count))));
        at += 3 + count;
    }
    return result;
}

} // namespace glo
} // namespace kyrx
