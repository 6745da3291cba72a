#ifndef KYRX_X3D_X3DMATRIXSTACK_H
#define KYRX_X3D_X3DMATRIXSTACK_H

#include "kyrx/math/Matrix.h"

#include <vector>

namespace kyrx {

/// The modelview matrices of the nested grouping nodes of a model while it
/// is drawn (and recorded into a display list). OpenGL's matrix stack is
/// short (32 entries at the least) and shared with the caller, so a model
/// takes at most half of the entries left when its outermost node begins;
/// deeper nodes are composed here on the processor instead: each of them
/// restores the matrix that the last OpenGL entry saved and multiplies it by
/// the product of the matrices since. Every call is one that a display list
/// records, so the list replays the same matrices.
class X3DMatrixStack {
public:
    /// Enters a node whose children are drawn under the current matrix
    /// times `local`.
    static void Push(Matrix<float, 4, 4> const& local);
    /// Enters a node that keeps the matrix of its parent.
    static void Push();
    /// Leaves the node entered last: the matrix is its parent's again.
    static void Pop();
    /// Forgets the nodes entered and not left (after a drawing that failed).
    static void Reset();

private:
    enum Kind { OnOpenGL,
                Composed,
                Kept };

    static X3DMatrixStack& Current();
    bool Full();
    /// The product of the matrices since the last OpenGL entry saved one.
    Matrix<float, 4, 4> const& SinceSaved() const;

    int budget_ = 0;
    std::vector<Kind> entered_;
    std::vector<Matrix<float, 4, 4>> onOpenGL_; // the matrix each such entry multiplied by
    std::vector<Matrix<float, 4, 4>> composed_; // products since the last OpenGL entry
};

} // namespace kyrx

#endif
