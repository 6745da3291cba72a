#ifndef KYRX_ENGINE_SIMPLEOBJECTCOLLECTION_H
#define KYRX_ENGINE_SIMPLEOBJECTCOLLECTION_H

#include "engine/model/Object.h"

class SimpleObject;

/// A scene object made of many simple pieces, newest first, which it owns,
/// draws as one object and merges into its own bounding box. The fast pass
/// draws every piece; the refining pass draws ten pieces per call. Types
/// built on it supply their registry entry.
class SimpleObjectCollection : public Object {
public:
    SimpleObjectCollection(unsigned char makePose, int pickMask);
    ~SimpleObjectCollection() override;

    /// Takes the piece over and puts it first; its box joins the object's.
    void addObject(SimpleObject* piece);
    bool IsEmpty() const { return head == nullptr; }
    /// The number of pieces.
    int count() const { return pieces; }

    void DrawLowRes(float detail, Window3D* window) override;
    int DrawHighRes(int pass, Window3D* window) override;
    void ResetHighRes() override;
    /// The lock-the-view action (32) does nothing here.
    int pickAction(unsigned short action, InputInfo* info, unsigned* names, int count) override;

    /// Calls visit on every piece in list order.
    template <class Visit>
    void forEachPiece(Visit visit) const
    {
        for (Node* node = head; node; node = node->next) visit(node->piece);
    }

private:
    struct Node {
        SimpleObject* piece;
        Node* next;
    };
    Node* head;
    Node* resume;
    int pieces;
};

#endif
