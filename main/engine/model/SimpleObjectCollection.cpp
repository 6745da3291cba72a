#include "engine/model/SimpleObjectCollection.h"

#include "engine/model/ObjectCollection.h"
#include "engine/model/SimpleObject.h"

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
    for (Node* node = head; node; node = node->next) node->piece->Draw(detail, window);
}

int SimpleObjectCollection::DrawHighRes(int, Window3D* window)
{
    for (int n = 0; resume && n < piecesPerPass; ++n) {
        Node* node = resume;
        resume = node->next;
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
