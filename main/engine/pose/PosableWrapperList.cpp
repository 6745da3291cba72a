/*
 * Keeps the wrappers of one data item in a singly linked list whose head node stays at a fixed
 * address, because every listed wrapper points back to it. Adding and removing therefore move
 * wrapper pointers in and out of the head instead of replacing the head. Further nodes are made on
 * adding and deleted on removal or release, and each is unlinked before it is deleted, since a
 * node's destructor releases whatever still hangs on it.
 */
#include "engine/pose/PosableWrapperList.h"

#include "engine/pose/PosableStateWrapper.h"

PosableWrapperList::~PosableWrapperList()
{
    releaseAll();
}

void PosableWrapperList::addWrapper(PosableStateWrapper* w)
{
    if (!w)
        return;
    if (wrapper) {
        // The wrapper now in the head moves to a new second node: with A in the head, adding B
        // gives B, then A.
        PosableWrapperList* node = new PosableWrapperList;
        node->wrapper = wrapper;
        node->next = next;
        next = node;
    }
    wrapper = w;
    w->setList(this);
}

void PosableWrapperList::notify(long mask)
{
    for (PosableWrapperList* node = this; node;) {
        PosableWrapperList* following = node->next;
        if (node->wrapper)
            node->wrapper->update(mask);
        node = following;
    }
}

// Returns true only if w was the sole entry; a wrapper that is not found gives false, even on an
// empty list.
bool PosableWrapperList::removeWrapper(PosableStateWrapper* w, PosableWrapperList* previous)
{
    (void)previous;
    PosableWrapperList* before = nullptr;
    for (PosableWrapperList* node = this; node; before = node, node = node->next) {
        if (node->wrapper != w || !w)
            continue;
        w->setList(nullptr);
        if (before) {
            before->next = node->next;
            // Cleared first, or the destructor's releaseAll() would delete the rest of the chain.
            node->next = nullptr;
            node->wrapper = nullptr;
            delete node;
            return false;
        }
        // The head cannot be deleted, so it takes over the second node's contents and that node
        // goes instead.
        if (next) {
            PosableWrapperList* second = next;
            wrapper = second->wrapper;
            next = second->next;
            second->next = nullptr;
            second->wrapper = nullptr;
            delete second;
            return false;
        }
        wrapper = nullptr;
        return true;
    }
    return false;
}

// On an empty list a null argument matches the head itself.
PosableWrapperList* PosableWrapperList::findWrapper(PosableStateWrapper* w)
{
    for (PosableWrapperList* node = this; node; node = node->next)
        if (node->wrapper == w)
            return node;
    return nullptr;
}

void PosableWrapperList::releaseAll()
{
    while (next) {
        PosableWrapperList* node = next;
        next = node->next;
        node->next = nullptr;
        // A wrapper that already names another list as its own keeps it.
        if (node->wrapper && node->wrapper->getList() == this)
            node->wrapper->setList(nullptr);
        node->wrapper = nullptr;
        delete node;
    }
    if (wrapper && wrapper->getList() == this)
        wrapper->setList(nullptr);
    wrapper = nullptr;
}
