#ifndef KYRX_X3D_X3DSMOOTHNORMALS_H
#define KYRX_X3D_X3DSMOOTHNORMALS_H

#include "kyrx/math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kyrx {

/// The smoothed normals of a face set's corners: the normal at a position
/// of the coordinate index list is its own face's normal plus the normals
/// of every other position at the same point whose face's normal makes a
/// dot product with its own above the cosine of the crease angle,
/// normalised. The normals around a point are kept once for each
/// different one, with how often it is there, in a tree of boxes whose
/// sums are added a whole box at once where every normal in it passes or
/// none does: a point shared by a hundred thousand faces costs about as
/// much as its faces, not their square.
class X3DSmoothNormals {
public:
    typedef Vector<float, 3u> Normal;

    /// `faces[k]` is the normal of face k; `coordIndex` the index list
    /// (-1 ends a face), of which the positions whose point passes `valid`
    /// are corners.
    template <class Valid>
    X3DSmoothNormals(std::vector<int> const& coordIndex, std::vector<Normal> const& faces, float cosCrease,
                     Valid valid)
        : faces(faces), cosCrease(cosCrease)
    {
        int face = 0;
        for (int const v : coordIndex) {
            if (v == -1)
                ++face;
            else if (valid(v))
                around[v].faces.push_back(face);
        }
    }
    ~X3DSmoothNormals();
    X3DSmoothNormals(X3DSmoothNormals const&) = delete;
    X3DSmoothNormals& operator=(X3DSmoothNormals const&) = delete;

    /// The normal of a corner of face `face` at point `v`.
    Normal At(int v, int face);

private:
    struct Tree;
    /// What lies around one point: the faces of its corners, and once it
    /// is first asked for, the tree of their normals.
    struct Point {
        std::vector<int> faces;
        std::unique_ptr<Tree> tree;
        Point();
        Point(Point&&) noexcept;
        ~Point();
    };

    std::vector<Normal> const& faces;
    float cosCrease;
    std::unordered_map<int, Point> around;
};

} // namespace kyrx

#endif
