/*
 * Keeps the modelview matrix right for nested nodes through one shared stack, so each Push must be
 * matched by one Pop, in reverse order. Entries that use OpenGL's own stack come first; once the
 * budget is reached, deeper ones are composed or kept. Pop undoes an entry by the kind recorded
 * for it.
 */
#include "kyrx/x3d/X3DMatrixStack.h"

#include "kyrx/glo/Immediate.h"

#include <GL/glew.h>

#include <algorithm>

namespace kyrx {

X3DMatrixStack& X3DMatrixStack::Current()
{
    static X3DMatrixStack stack;
    return stack;
}

bool X3DMatrixStack::Full()
{
    if (entered_.empty()) {
        // A new drawing: half of what the caller leaves of OpenGL's stack.
        GLint most = 32, used = 1;
        glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &most);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &used);
        // With a depth of 32 and 2 in use the budget is 15; the minimum of 1 guarantees that a
        // composed entry has an OpenGL entry beneath it.
        budget_ = std::max(1, (most - used) / 2);
    }
    return int(onOpenGL_.size()) >= budget_;
}

Matrix<float, 4, 4> const& X3DMatrixStack::SinceSaved() const
{
    return composed_.empty() ? onOpenGL_.back() : composed_.back();
}

void X3DMatrixStack::Push(Matrix<float, 4, 4> const& local)
{
    X3DMatrixStack& s = Current();
    if (!s.Full()) {
        glPushMatrix();
        glo::MultMatrix(local);
        s.onOpenGL_.push_back(local);
        s.entered_.push_back(OnOpenGL);
        return;
    }
    s.composed_.push_back(s.SinceSaved() * local);
    // The saved matrix again, then everything since it.
    glPopMatrix();
    glPushMatrix();
    glo::MultMatrix(s.composed_.back());
    s.entered_.push_back(Composed);
}

void X3DMatrixStack::Push()
{
    X3DMatrixStack& s = Current();
    if (!s.Full()) {
        glPushMatrix();
        s.onOpenGL_.push_back(Matrix<float, 4, 4>::Identity());
        s.entered_.push_back(OnOpenGL);
        return;
    }
    // The children leave the matrix as they found it.
    s.entered_.push_back(Kept);
}

void X3DMatrixStack::Pop()
{
    X3DMatrixStack& s = Current();
    if (s.entered_.empty())
        return;
    const Kind kind = s.entered_.back();
    s.entered_.pop_back();
    switch (kind) {
    case OnOpenGL:
        s.onOpenGL_.pop_back();
        glPopMatrix();
        break;
    case Composed:
        // Dropped first, so that SinceSaved yields the parent's product, or the last OpenGL
        // entry's own matrix when no composed one remains.
        s.composed_.pop_back();
        glPopMatrix();
        glPushMatrix();
        glo::MultMatrix(s.SinceSaved());
        break;
    case Kept:
        break;
    }
}

void X3DMatrixStack::Reset()
{
    X3DMatrixStack& s = Current();
    s.entered_.clear();
    s.onOpenGL_.clear();
    s.composed_.clear();
}

} // namespace kyrx
