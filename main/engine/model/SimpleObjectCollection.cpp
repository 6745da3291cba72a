/*
 * Keeps drawable pieces in a singly linked list that it owns and draws them as one scene object.
 * Adding a piece grows the object's box and marks the parent's box stale; deleting one unlinks and
 * frees it. The coarse drawing goes through the whole list at once, while the refining drawing
 * goes on from a shared resume pointer a few pieces at a time, so ResetHighRes must run before a
 * new refinement starts.
 */
#include "engine/model/SimpleObjectCollection.h"

#include "engine/draw/DrawStateScope.h"
#include "engine/model/ObjectCollection.h"
#include "engine/model/SimpleObject.h"

#include <vector>

SimpleObjectCollection::SimpleObjectCollection(unsigned char makePose, int pickMask)
    : Object(makePose, pickMask), head(nullptr), resume(nullptr)
{
}

SimpleObjectCollection::~SimpleObjectCollection()
{
    while (head) {
        SimpleObject* piece = head;
        head = piece->nextPiece;
        delete piece;
    }
}

SimpleObject* SimpleObjectCollection::next(const SimpleObject* piece) { return piece->nextPiece; }

void SimpleObjectCollection::addObject(SimpleObject* piece)
{
    if (!piece) return;
    bbox.merge(piece->getBBox());
    if (parent) parent->setBBoxStale();
    piece->nextPiece = head;
    head = piece;
    piecesChanged();
}

void SimpleObjectCollection::reboxPieces()
{
    // The list links only from newest to oldest, so the pieces are gathered first and walked
    // backwards, which merges the boxes in the order addObject did.
    std::vector<const SimpleObject*> pieces;
    for (SimpleObject* piece = head; piece; piece = piece->nextPiece) pieces.push_back(piece);
    BBox box;
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) box.merge((*p)->getBBox());
    bbox = box;
    if (parent) parent->setBBoxStale();
}

int SimpleObjectCollection::countPieces() const
{
    int n = 0;
    for (SimpleObject* piece = head; piece; piece = piece->nextPiece) ++n;
    return n;
}

bool SimpleObjectCollection::deleteObject(SimpleObject* piece)
{
    for (SimpleObject** at = &head; *at; at = &(*at)->nextPiece) {
        if (*at != piece) continue;
        *at = piece->nextPiece;
        // A refinement under way goes on with the following piece instead of holding a deleted
        // one.
        if (resume == piece) resume = piece->nextPiece;
        delete piece;
        piecesChanged();
        return true;
    }
    return false;
}

void SimpleObjectCollection::DrawLowRes(float detail, const DrawContext& context)
{
    for (SimpleObject* piece = head; piece; piece = piece->nextPiece) {
        beforePiece();
        piece->Draw(detail, context);
    }
}

// The pieces set their own colours and lighting; the refining pass ends
// with those it found. (Blocks inserted into blocks draw through the
// low-resolution drawing, which keeps nothing: the nesting could fill the
// attribute stack.)
int SimpleObjectCollection::DrawHighRes(int, const DrawContext& context)
{
    DrawStateScope state(context);
    state.keepCurrent();
    state.keep(GL_LIGHTING);
    // With 25 pieces the passes draw 10, 10 and 5, and the third answers 1; exactly 20 pieces
    // finish on the second.
    for (int n = 0; resume && n < piecesPerPass; ++n) {
        SimpleObject* piece = resume;
        resume = piece->nextPiece;
        beforePiece();
        piece->Draw(0, context);
    }
    return resume == nullptr;
}

void SimpleObjectCollection::ResetHighRes()
{
    Object::ResetHighRes();
    resume = head;
}

int SimpleObjectCollection::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    if (action == 32) return 0;
    return Object::pickAction(action, info, names, count);
}
