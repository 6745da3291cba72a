#ifndef KYRX_MATH_BOX_H
#define KYRX_MATH_BOX_H

#include "kyrx/Exception.h"
#include "kyrx/math/Vector.h"

namespace kyrx {

/// An axis-aligned box: the minimum and the maximum corner. The box is empty
/// when the minimum's component 0 exceeds the maximum's (only axis 0 decides).
template <class T, unsigned N>
class Box {
public:
    typedef Vector<T, N> Corner;

    /// The empty box: minimum all 1, maximum all 0.
    Box() : min_(T(1)), max_(T(0)) {}

    /// Stores both corners as given; no ordering is enforced.
    Box(const Corner& min, const Corner& max) : min_(min), max_(max) {}

    const Corner& getMin() const { return min_; }
    const Corner& getMax() const { return max_; }
    void setMin(const Corner& v) { min_ = v; }
    void setMax(const Corner& v) { max_ = v; }

    bool empty() const { return min_[0] > max_[0]; }

    /// Grows the box to hold p; an empty box becomes the single point p.
    /// A NaN coordinate changes nothing on its axis.
    void expand(const Corner& p)
    {
        if (empty()) {
            min_ = p;
            max_ = p;
            return;
        }
        for (unsigned i = 0; i < N; ++i) {
            if (min_[i] > p[i])
                min_[i] = p[i];
            if (p[i] > max_[i])
                max_[i] = p[i];
        }
    }

    /// Whether p lies inside or on the faces; never for an empty box.
    bool contains(const Corner& p) const
    {
        if (empty())
            return false;
        for (unsigned i = 0; i < N; ++i) {
            if (p[i] < min_[i])
                return false;
            if (p[i] > max_[i])
                return false;
        }
        return true;
    }

    /// Maximum minus minimum per axis.
    Corner getSizes() const
    {
        if (empty())
            throw Exception("Empty box doesn't have a size");
        return max_ - min_;
    }

    /// The middle of the box; an empty box gives its minimum corner.
    Corner getCenter() const
    {
        if (empty())
            return min_;
        return min_ + (max_ - min_) * T(0.5);
    }

    /// maximum = minimum + sizes; an empty box first gets the minimum 0.
    void setSizesFromMin(const Corner& sizes)
    {
        if (empty())
            min_ = Corner();
        max_ = min_ + sizes;
    }

private:
    Corner min_;
    Corner max_;
};

} // namespace kyrx

#endif
