#include "engine/model/SimpleObjectCollection.h"

#include "engine/model/ObjectCollection.h"
#include "engine/model/SimpleObject.h"
#include "kyrx/glo/KeepColour.h"
#include "kyrx/glo/PushAttrib.h"

#include <vector>

SimpleObjectCollection::SimpleObjectCollection(unsigned char makePose, int pickMask)
    : Object(makePose, pickMask), head(nullptr), resume(nullptr)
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
}

void SimpleObjectCollection::reboxPieces()
{
    std::vector<const SimpleObject*> pieces;
    for (Node* node = head; node; node = node->next) pieces.push_back(node->piece);
    BBox box;
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) box.merge((*p)->getBBox());
    bbox = box;
    if (parent) parent->setBBoxStale();
}

int SimpleObjectCollection::countPieces() const
{
    int n = 0;
    for (Node* node = head; node; node = node->next) ++n;
    return n;
}

bool SimpleObjectCollection::deleteObject(SimpleObject* piece)
{
    for (Node** at = &head; *at; at = &(*at)->next) {
        if ((*at)->piece != piece) continue;
        Node* node = *at;
        *at = node->next;
        if (resume == node) resume = node->next;
        delete node->piece;
        delete node;
        return true;
    }
    return false;
}

void SimpleObjectCollection::DrawLowRes(float detail, Window3D* window)
{
    for (Node* node = head; node; node = node->next) {
        beforePiece();
        node->piece->Draw(detail, window);
    }
}

// The pieces set their own colours and lighting; the refining pass ends
// with those it found. (Blocks inserted into blocks draw through the
// low-resolution drawing, which keeps nothing: the nesting could fill the
// attribute stack.)
int SimpleObjectCollection::DrawHighRes(int, Window3D* window)
{
    kyrx::glo::KeepColour colour;
    kyrx::glo::PushAttrib saved(GL_ENABLE_BIT);
    for (int n = 0; resume && n < piecesPerPass; ++n) {
        Node* node = resume;
        resume = node->next;
        beforePiece();
        node->piece->Draw(0, window);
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
