#include "engine/model/SimpleObjectCollection.h"

#include "engine/model/ObjectCollection.h"
#include "engine/model/SimpleObject.h"

namespace {

/// Pieces drawn per call of the refining pass.
const int piecesPerRefinement = 10;

} // namespace

SimpleObjectCollection::SimpleObjectCollection(unsigned char makePose, int pickMask)
    : Object(makePose, pickMask), head(nullptr), resume(nullptr), pieces(0)
{
}

SimpleObjectCollection::~SimpleObjectCollection()
{
    while (head) {
        Node* node = head;
        head = node->next;
        delete node->piece;
        delete node;
    }
}

void SimpleObjectCollection::addObject(SimpleObject* piece)
{
    if (!piece) return;
    bbox.merge(piece->getBBox());
    if (parent) parent->setBBoxStale();
    head = new Node{piece, head};
    resume = head;
    ++pieces;
}

void SimpleObjectCollection::DrawLowRes(float detail, Window3D* window)
{
    for (Node* node = head; node; node = node->next) node->piece->Draw(detail, window);
}

int SimpleObjectCollection::DrawHighRes(int, Window3D* window)
{
    for (int i = 0; i < piecesPerRefinement && resume; ++i) {
        resume->piece->Draw(0.0f, window);
        resume = resume->next;
    }
    return resume ? 0 : 1;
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
