#ifndef KYRX_ENGINE_CHILDBATCH_H
#define KYRX_ENGINE_CHILDBATCH_H

class DrawContext;
class Object;

/// One drawing for many children of a collection, of a kind that is
/// drawn more cheaply together than each under its own transform: a
/// collection hands each child that names a batch (Object::childBatch) to
/// it instead of drawing the child, and the batch draws what it took, in
/// the order taken, before the collection draws any child it did not take
/// and when the collection is done. A batch lights the same pixels as its
/// children drawn one by one, and leaves the state as they would.
class ChildBatch {
public:
    virtual ~ChildBatch() = default;

    /// Takes the child's drawing of the pass (-1 the low-resolution pass,
    /// of the detail given, else the high-resolution pass), the child being
    /// one the collection draws in the context; sets done as the child's
    /// high-resolution drawing would answer. False, with nothing taken,
    /// for a child that is to draw itself.
    virtual bool take(Object& child, float detail, int pass, const DrawContext& context, int& done) = 0;
    /// Draws what was taken; the batch then holds nothing.
    virtual void flush() = 0;

protected:
    /// Whether drawing now takes vertices to the window through the
    /// matrices alone: in the render mode of drawing, into no display list,
    /// through no program, the model-view matrix selected, without fog, a
    /// texture or a clip plane. Where it does not, the children a batch of
    /// clip coordinates would take draw themselves.
    static bool matricesAlone();
};

#endif
