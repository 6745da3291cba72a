#ifndef KYRX_ENGINE_SIMPLEOBJECTCOLLECTION_H
#define KYRX_ENGINE_SIMPLEOBJECTCOLLECTION_H

#include "engine/model/Object.h"

class SimpleObject;

/// A scene object made of many simple pieces, which it owns, draws as one
/// and whose boxes it merges into its own. The pieces are kept newest
/// first; refinement draws them ten per pass.
class SimpleObjectCollection : public Object {
public:
    /// Pieces drawn per refinement pass.
    static const int piecesPerPass = 10;

    SimpleObjectCollection(unsigned char makePose, int pickMask);
    /// Deletes every piece.
    ~SimpleObjectCollection() override;

    /// Takes the piece over: its box is merged into the object's and the
    /// piece goes to the head of the list.
    void addObject(SimpleObject* piece);
    /// Makes the object's box again from its pieces' boxes, merged in the
    /// order the pieces were added, after the box of a piece changed.
    void reboxPieces();
    bool IsEmpty() const { return head == nullptr; }
    int countPieces() const;
    /// Calls visit on every piece in list order.
    template <class Visit>
    void forEachPiece(Visit visit) const
    {
        for (SimpleObject* piece = head; piece; piece = next(piece)) visit(piece);
    }

    void DrawLowRes(float detail, const DrawContext& context) override;
    /// Draws the next ten pieces at full detail; true once the last is drawn.
    int DrawHighRes(int pass, const DrawContext& context) override;
    void ResetHighRes() override;
    /// The lock-the-view action (32) is refused with 0.
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;

protected:
    /// Takes the piece out of the list and deletes it; false when the list
    /// does not hold it.
    bool deleteObject(SimpleObject* piece);
    /// Called before each piece is drawn, in both passes; does nothing.
    virtual void beforePiece() {}
    /// Called when a piece was added or deleted; does nothing.
    virtual void piecesChanged() {}

    /// The pieces, newest first, each linking to the next, and the piece
    /// the refinement draws next.
    SimpleObject* head;
    SimpleObject* resume;

private:
    static SimpleObject* next(const SimpleObject* piece);
};

#endif
