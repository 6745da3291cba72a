#ifndef KYRX_UTILITIES_DOTTEDADDRESS_H
#define KYRX_UTILITIES_DOTTEDADDRESS_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Addressable;

/// A node of the process-wide tree of names through which Tcl reaches
/// poses, windows, interactors and the other addressable items. A node has
/// one name segment, a parent, a list of children (which it owns) and at most
/// one bound item (which it does not own). The full address of a node is the
/// chain of segments from the nameless root, joined by dots, so every address
/// in the tree begins with ".".
///
/// A node that loses its item while it has no children, or its last child
/// while it has no item, destroys itself. Nodes therefore live on the heap.
/// Every posed object has one, so a node is kept small: no class derives
/// from it (no table of virtual functions).
class DottedAddress final {
public:
    /// A parentless node; binds the item when one is given (the item leaves
    /// any node it had).
    DottedAddress(Addressable* item, const std::string& name);
    ~DottedAddress();

    DottedAddress(const DottedAddress&) = delete;
    DottedAddress& operator=(const DottedAddress&) = delete;

    const std::string& getName() const { return name; }
    /// The full dotted address: empty for the root (empty name), the bare
    /// name for a node without parent, else parent's address + "." + name.
    const std::string& getAddress();
    /// The bound item; when it is a stand-in (holdStandIn), the item it
    /// stands for, which is made now and takes its place.
    Addressable* getItem() const { return standIn ? madeItem() : item; }
    DottedAddress* getParent() const { return parent; }
    int getNumChildren() const { return childCount(); }
    int getCapacity() const
    {
        // Counted first: the count makes the awaited children.
        const int count = childCount();
        return count > 0 || branches ? branches->capacity : 0;
    }
    /// The child at the position, or null at or beyond the count.
    DottedAddress* getChild(int index) const;

    /// Appends the child; when it has no parent, this node becomes its
    /// parent (an existing parent link stays). A child that is this node or
    /// one of its ancestors is refused (the tree stays free of cycles), and so
    /// is a child already in this list.
    DottedAddress* addChild(DottedAddress* child);
    /// Takes the child out of the list; the last child fills the gap. A node
    /// left without children and without item destroys itself.
    void removeChild(DottedAddress* child);
    /// Leaves the old parent, is added to the new one (which becomes the
    /// parent) and invalidates the cached addresses of its subtree.
    void reparent(DottedAddress* newParent);
    void invalidateFullAddress();
    void assumeName(const std::string& newName);
    /// A name that no child of this node but the given one holds (every
    /// child that has a name holds it, or those that holds answers true
    /// for): the wanted name when it is free, else a numbered form of it
    /// (the wanted name followed by "_2", "_3" and so on) that the given
    /// child has already when it is a child of this node, else the first
    /// of them that is free.
    std::string freeChildName(const std::string& wanted, const DottedAddress* child,
                              const std::function<bool(const DottedAddress*)>& holds = {});

    /// Binds the item (the present one is unbound); the node stays alive.
    void assumeItem(Addressable* newItem);
    /// Binds a stand-in for an item made when first needed: every look-up
    /// of the node's item (getItem, find and pattern searches) asks the
    /// stand-in for it (Addressable::itemStoodFor), which binds it here.
    void holdStandIn(Addressable* standInItem);
    /// The item makes children of this node when they are first needed:
    /// the first look at or change of the children (counted, listed,
    /// searched, added or removed) asks the item for them
    /// (Addressable::makeAwaitedChildren), as if they had been added now.
    /// Only children that would come last in the list may wait so; a node
    /// without item makes none. Given false, the children no longer wait
    /// (none are made).
    void awaitChildren(bool awaited = true) { childrenAwaited = awaited; }
    bool awaitsChildren() const { return childrenAwaited; }
    /// Has the item make the awaited children now (nothing when none wait).
    void childrenNeeded() const
    {
        if (childrenAwaited) const_cast<DottedAddress*>(this)->makeAwaitedChildren();
    }
    /// Binds another item in place of the present one; the node survives.
    void substituteItem(Addressable* newItem);
    /// Unbinds the item when it is the bound one; a node left without item
    /// and children destroys itself.
    void removeItem(Addressable* oldItem);

    /// Resolves an address (or, with pattern set or a "#", a pattern) below
    /// this node. With a result list, every node found is appended to it and
    /// the answer is its first entry.
    DottedAddress* find(const std::string& address, bool pattern = false,
                        std::vector<DottedAddress*>* results = nullptr);
    /// The item of the node found, or null.
    Addressable* findItem(const std::string& address, bool pattern = false);
    /// The items of every node found, in the order found (nodes without item
    /// add nothing); no list at all when no node was found.
    std::unique_ptr<std::vector<Addressable*>> findItems(const std::string& address,
                                                         bool pattern = false);
    /// One pattern step of find: the segment matched against the children,
    /// the rest (null: none) resolved below each match.
    DottedAddress* matchPattern(const std::string& segment, const std::string* rest,
                                std::vector<DottedAddress*>* results = nullptr);

    /// Diagnostic dumps of the tree below this node.
    void writeGraphViz(const std::string& filename);
    void printTextGraph(int depth = 0);

    /// The class name a pattern's class filter compares with (the item's
    /// patternClassName); empty for none.
    static std::string classNameOfItem(Addressable* item);

private:
    Addressable* madeItem() const;
    void makeAwaitedChildren();
    DottedAddress* findIn(const std::string& address, bool pattern,
                          std::vector<DottedAddress*>* results);
    /// The first child of the name in list order, or null: from the name
    /// index once the children have been searched by name a few times, else
    /// by a walk of the list.
    DottedAddress* firstChildNamed(const std::string& childName);
    void makeNameIndex();
    void dropNameIndex();
    /// A child name that no child has any more: when it is a numbered form
    /// of a name (base_N), freeChildName tries N first again for the base.
    void numberFreed(const std::string& leaving);
    DottedAddress* anyDepth(const std::string& rest, std::vector<DottedAddress*>* results);
    bool isSelfOrAncestor(const DottedAddress* node) const;
    /// The child's place in this node's list, or -1 when not listed.
    int positionOf(DottedAddress* child);
    bool unlist(DottedAddress* child);
    void vanishWhenUnused();
    void dropListing(DottedAddress* child);
    void writeGraphVizPairs(std::FILE* out);

    /// What a node has beyond its name, parent and item: its children, the
    /// lists that hold it besides the first, and its full address once asked
    /// for. Most nodes are leaves named once and listed only by their parent:
    /// they never make it.
    struct Branches {
        std::string fullAddress;
        std::vector<DottedAddress*> children;
        int numChildren = 0;
        int capacity = 0;
        std::vector<DottedAddress*> laterHolders;
    };
    Branches& branchesMade();
    bool listedBy(const DottedAddress* holder) const;
    void noteHolder(DottedAddress* holder);
    void forgetHolder(DottedAddress* holder);
    /// The holder noted last, taken off the record; null when none is left.
    DottedAddress* takeLastHolder();
    /// The number of children, the awaited ones made first: every look at
    /// or change of the child list (but the destructor's and the renewal of
    /// the cached addresses, which must not make them) counts the children
    /// before it reads the list.
    int childCount() const
    {
        childrenNeeded();
        return branches ? branches->numChildren : 0;
    }

    std::string name;
    DottedAddress* parent;
    Addressable* item;
    /// The first node whose child list took this node (normally the
    /// parent); the others that hold it are in the branches.
    DottedAddress* firstHolder = nullptr;
    std::unique_ptr<Branches> branches;
    bool inDestructor : 1;
    /// Whether the children are in a name index (kept apart from the node,
    /// so that a node never searched by name carries nothing for it), and
    /// how many searches by name the children had before it was made.
    bool nameIndexed : 1;
    /// The item bound is a stand-in (holdStandIn).
    bool standIn : 1;
    /// The item is to make children when they are first needed
    /// (awaitChildren).
    bool childrenAwaited : 1;
    unsigned char searchesByName = 0;
    /// The node's place in the list of its first holder when last noted
    /// there, so that leaving that list needs no walk of it; checked
    /// against the list before use.
    int slot = -1;
};

/// The root of the address tree: nameless, bound to rootAddressAnchor. Made
/// on first use, so static initialisers anywhere may use it, and never
/// destroyed.
DottedAddress* getRootAddress();
/// The static item that keeps the root bound.
Addressable* getRootAddressAnchor();

#endif
