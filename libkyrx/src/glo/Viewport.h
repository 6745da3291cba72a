#ifndef KYRX_GLO_VIEWPORT_H
#define KYRX_GLO_VIEWPORT_H

#include "kyrx/math/Box.h"

namespace kyrx {
namespace glo {

/// An OpenGL viewport, laid out as OpenGL's GL_VIEWPORT query.
class Viewport {
public:
    Viewport() : x(0), y(0), width(1), height(1) {}
    Viewport(unsigned width, unsigned height) : x(0), y(0), width(width), height(height) {}
    Viewport(int x, int y, unsigned width, unsigned height)
        : x(x), y(y), width(width), height(height)
    {
    }
    /// From a box in window pixels: the corner and the sizes, truncated
    /// toward zero. An empty box throws from its size query.
    template <class T>
    explicit Viewport(kyrx::Box<T, 2u> const& box)
    {
        auto const sizes = box.getSizes();
        x = static_cast<int>(box.getMin()[0]);
        y = static_cast<int>(box.getMin()[1]);
        width = static_cast<unsigned>(static_cast<long long>(sizes[0]));
        height = static_cast<unsigned>(static_cast<long long>(sizes[1]));
    }

    /// glViewport with the four values.
    void Apply() const;
    /// gluPickMatrix of a region centred on (px, py) within this viewport.
    void ApplyPick(double px, double py, double pickWidth, double pickHeight) const;
    /// Reads the current GL_VIEWPORT into the four values.
    void Query();
    /// Both edges are inclusive: x <= px <= x + width, y <= py <= y + height.
    bool Contains(int px, int py) const;

    int GetX() const { return x; }
    int GetY() const { return y; }
    unsigned GetWidth() const { return width; }
    unsigned GetHeight() const { return height; }

private:
    int x;
    int y;
    unsigned width;
    unsigned height;
};

} // namespace glo
} // namespace kyrx

#endif
