/*
 * Exercises a global tree of named nodes, their dot-joined addresses, and the items bound to them.
 * Most tests build nodes under a fixture node "T" below the global root, change the tree, and
 * compare addresses, look-ups and child order with literals, a walk of the list or a plain model.
 * One rule shapes the set-ups: a node with neither item nor children destroys itself when it loses
 * the last of them, so nodes that must outlive their children get a spare item or child. The later
 * tests cover items and children made on demand, patterns, class filters and the text dump.
 */
#include "utilities/DottedAddress.h"
#include "utilities/Addressable.h"
#include "testsupport/ReportCatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Probe and Beacon behave alike; they are separate types so that class filters such as {Probe} and
// {Beacon} have something to tell apart.
class Probe : public Addressable {
public:
    explicit Probe(const std::string& name) : Addressable(name) {}
};

class Beacon : public Addressable {
public:
    explicit Beacon(const std::string& name) : Addressable(name) {}
};

// Stands for a Beacon made when first asked for, bound to its node.
class BeaconStandIn : public Addressable {
public:
    // The base constructor has already made the node for the name, so getAddress() can be used
    // here. The node then keeps this object as a placeholder, not as its real item.
    explicit BeaconStandIn(const std::string& name) : Addressable(name)
    {
        getAddress()->holdStandIn(this);
    }
    Addressable* itemStoodFor() override
    {
        // Counts the calls, so that tests can show that mere look-ups of the node make nothing and
        // that repeated requests make the item once.
        ++made;
        made_ = std::make_unique<Beacon>("");
        getAddress()->substituteItem(made_.get());
        return made_.get();
    }
    int made = 0;
    std::unique_ptr<Beacon> made_;
};

// Turns nodes into their full addresses in the given order, so that a comparison checks order as
// well as content and a failure prints readable paths.
std::vector<std::string> names(const std::vector<DottedAddress*>& nodes)
{
    std::vector<std::string> out;
    for (DottedAddress* n : nodes) out.push_back(n->getAddress());
    return out;
}

/// A small tree under an anchored neighbourhood that is removed again
/// afterwards, so that tests stay independent of one another.
class AddressTree : public ::testing::Test {
protected:
    // The top node is given an item, since it would otherwise vanish as soon as a test removed its
    // last child, and TearDown would delete it a second time.
    void SetUp() override
    {
        top = new DottedAddress(&anchor, "T");
        getRootAddress()->addChild(top);
    }
    // Runs after the test's local items are gone but before the fixture's members are destroyed,
    // so anchor still exists while its node is deleted.
    void TearDown() override { delete top; }

    // Appends a new node to the parent's list and returns a plain pointer that the tree may
    // invalidate: without an item, the node destroys itself when it loses its last child. Names
    // are not checked, so calling this twice with one name makes twins.
    DottedAddress* node(DottedAddress* parent, const std::string& name,
                        Addressable* item = nullptr)
    {
        auto* n = new DottedAddress(item, name);
        parent->addChild(n);
        return n;
    }

    Addressable anchor;
    DottedAddress* top = nullptr;
};

TEST(DottedAddressRoot, AddressesBeginWithTheRootsEmptyName)
{
    // The root's name is empty, and an address joins the names from the root down with dots. A
    // child X of the root therefore has the address "" + "." + "X", which is ".X".
    EXPECT_EQ("", getRootAddress()->getAddress());
    EXPECT_EQ(getRootAddressAnchor(), getRootAddress()->getItem());

    Probe x("X");
    EXPECT_EQ("X", x.getAddress()->getAddress()) << "a node never placed has its bare name";
    getRootAddress()->addChild(x.getAddress());
    EXPECT_EQ(".X", x.getAddress()->getAddress());
    // From the root, the leading dot is optional: ".X" and "X" lead to the same node.
    EXPECT_EQ(x.getAddress(), getRootAddress()->find(".X"));
    EXPECT_EQ(x.getAddress(), getRootAddress()->find("X"));
}

TEST_F(AddressTree, RenameAndReparentReachTheWholeSubtree)
{
    Addressable keep;
    // The item keeps this node alive when b, its only child, moves away below; the last check
    // still reads its child count.
    DottedAddress* a = node(top, "a", &keep);
    DottedAddress* b = node(a, "b");
    DottedAddress* c = node(b, "c");
    EXPECT_EQ(".T.a.b.c", c->getAddress());

    // Only a is renamed, yet the addresses of b and c must change too, because each contains the
    // names of the nodes above it.
    a->assumeName("alpha");
    EXPECT_EQ(".T.alpha.b.c", c->getAddress());
    EXPECT_EQ(".T.alpha.b", b->getAddress());

    DottedAddress* d = node(top, "d");
    // Moves b with everything below it: c is not touched itself, but its address goes from
    // .T.alpha.b.c to .T.d.b.c.
    b->reparent(d);
    EXPECT_EQ(".T.d.b.c", c->getAddress());
    EXPECT_EQ(d, b->getParent());
    EXPECT_EQ(0, a->getNumChildren());
}

TEST_F(AddressTree, ChildListGrowsByFiveAndFillsGapsFromTheEnd)
{
    Addressable keep;
    DottedAddress* list = node(top, "list", &keep);
    DottedAddress* first = node(list, "first");
    DottedAddress* second = node(list, "second");
    DottedAddress* third = node(list, "third");
    EXPECT_EQ(5, list->getCapacity());
    // Three more children make six, one over the capacity of five, so the list grows by another
    // five to ten.
    for (int i = 0; i < 3; ++i) node(list, "more");
    EXPECT_EQ(10, list->getCapacity());

    // The list is first, second, third, more, more, more. Taking out index 0 puts the last "more"
    // there and leaves the others where they were, so code that holds child indexes across a
    // removal can't rely on the order.
    list->removeChild(first);
    EXPECT_EQ(5, list->getNumChildren());
    EXPECT_EQ(list->getChild(0)->getName(), "more") << "the last child moves into the gap";
    EXPECT_EQ(second, list->getChild(1));
    EXPECT_EQ(third, list->getChild(2));
    // With five children left, index 5 is past the end, though still within the capacity of ten;
    // it must give null and not the pointer that used to be there.
    EXPECT_EQ(nullptr, list->getChild(5));
    EXPECT_EQ(nullptr, first->getParent()) << "a removed child keeps no link to its old list";
    // Once removed, the node belongs to no list, so the test has to destroy it.
    delete first;
}

TEST_F(AddressTree, NodesVanishWithTheirLastChildOrItem)
{
    // Neither outer nor inner gets an item, so each lives only as long as it has a child.
    auto* outer = new DottedAddress(nullptr, "outer");
    top->addChild(outer);
    auto* inner = new DottedAddress(nullptr, "inner");
    outer->addChild(inner);
    ReportCatcher caught;
    {
        Probe item("leaf");
        inner->addChild(item.getAddress());
        EXPECT_EQ(".T.outer.inner.leaf", item.getAddress()->getAddress());
        // Drops whatever was reported while the tree was built, so that the count below covers
        // only what happens when the item goes out of scope.
        caught.clear();
    }
    // The item's node went with the item; inner then lost its only child and
    // outer in turn: each announces it and destroys itself (the sanitizer
    // build finds a node that stays).
    std::string out = caught.output;
    const std::string announcement = "FIX: deleting this!!!! SCARY\n";
    int announced = 0;
    // Counts the occurrences by searching again from one place after each hit, until nothing more
    // is found.
    for (std::size_t at = out.find(announcement); at != std::string::npos; at = out.find(announcement, at + 1))
        ++announced;
    // One announcement for inner and one for outer. The item's own node goes by another way and
    // doesn't add to the count.
    EXPECT_EQ(2, announced) << out;
    EXPECT_EQ(0, top->getNumChildren()) << "the anchored neighbourhood survives, empty";
    EXPECT_EQ(top, getRootAddress()->find(".T"));
}

TEST_F(AddressTree, ItemsAndNodesStayBoundBothWays)
{
    Probe a("a");
    top->addChild(a.getAddress());
    DottedAddress* first = a.getAddress();
    EXPECT_EQ(&a, first->getItem());

    a.publishName("");
    EXPECT_EQ(first, a.getAddress()) << "an empty name changes nothing";

    // A new name leaves the old node, which disappears without children.
    a.publishName("renamed");
    // The address has no leading dot: the new name came with a new node that has no parent yet.
    // That is why it must be added to top again before it can be found there.
    EXPECT_EQ("renamed", a.getAddress()->getAddress());
    EXPECT_EQ(nullptr, top->find("a"));
    top->addChild(a.getAddress());

    // Substituting an item moves the other item out of its own node.
    Probe b("b");
    top->addChild(b.getAddress());
    DottedAddress* bNode = b.getAddress();
    {
        // Collects the reports made while a's old node disappears, keeping them out of the test's
        // output.
        ReportCatcher quiet;
        bNode->substituteItem(&a);
    }
    // Both directions have to change together: bNode now holds a, and b, pushed out, has no node
    // at all.
    EXPECT_EQ(bNode, a.getAddress());
    EXPECT_EQ(nullptr, b.getAddress());
    EXPECT_EQ(nullptr, top->find("renamed")) << "a's old node went away";

    // Destroying a node leaves its item homeless, not dangling.
    delete bNode;
    EXPECT_EQ(nullptr, a.getAddress());
}

TEST_F(AddressTree, AChildWithAParentKeepsItsAddressAndCyclesAreRefused)
{
    DottedAddress* a = node(top, "a");
    DottedAddress* b = node(top, "b");
    DottedAddress* x = node(a, "x");
    // A node can be listed by several nodes but has one parent. The address follows the parent, so
    // it stays .T.a.x, while a look-up through b finds x as well.
    b->addChild(x);
    EXPECT_EQ(".T.a.x", x->getAddress());
    EXPECT_EQ(x, top->find("b.x"));

    b->addChild(x);
    EXPECT_EQ(1, b->getNumChildren()) << "a child is listed once per node";

    // Each of these three calls would make a node its own ancestor: a below its child x, a below
    // itself, and a moved under x. They must leave the tree as it was, since walks down or up a
    // loop would not end.
    x->addChild(a);
    a->addChild(a);
    a->reparent(x);
    EXPECT_EQ(top, a->getParent());
    EXPECT_EQ(1, a->getNumChildren());
    EXPECT_EQ(0, x->getNumChildren());

    // Destroying a node listed under two nodes takes it out of both lists.
    Probe keep("keep");
    // Gives b a second child, so that b survives when x is destroyed; a gets none and has no item,
    // which is why it goes.
    b->addChild(keep.getAddress());
    {
        ReportCatcher quiet;
        // From here on the pointer a is dangling too, so the checks below look for it by name
        // instead of using it.
        delete x;
    }
    EXPECT_EQ(nullptr, top->find("b.x"));
    EXPECT_EQ(1, b->getNumChildren());
    EXPECT_EQ(nullptr, top->find("a")) << "a lost its only child and went with it";
}

// A node keeps its first list apart from the later ones: it must still
// leave each of them, in any order, and be taken again by the one it left.
TEST_F(AddressTree, ANodeHeldByThreeListsLeavesThemInAnyOrder)
{
    DottedAddress* a = node(top, "a");
    DottedAddress* b = node(top, "b");
    DottedAddress* c = node(top, "c");
    // Each list keeps a child of its own, so that none goes when k leaves it.
    for (DottedAddress* list : {a, b, c}) node(list, "own");
    Probe kept("kept");
    DottedAddress* k = kept.getAddress();
    // The first list to take k becomes its parent; b and c then merely list it, so the address
    // runs through a.
    a->addChild(k);
    b->addChild(k);
    c->addChild(k);
    EXPECT_EQ(".T.a.kept", k->getAddress());

    // Leaves a list that is neither the parent's nor the latest, which must not disturb the entry
    // in c.
    b->removeChild(k);
    EXPECT_EQ(nullptr, top->find("b.kept"));
    EXPECT_EQ(k, top->find("c.kept"));
    // Leaving the parent's list clears the parent even though c still lists k. Remaining lists
    // don't move up to take the parent's place; only a later addChild gives k a parent again.
    a->removeChild(k);
    EXPECT_EQ(nullptr, k->getParent()) << "the parent's list was left";
    EXPECT_EQ(k, top->find("c.kept"));
    b->addChild(k);
    EXPECT_EQ(2, b->getNumChildren());
    EXPECT_EQ(".T.b.kept", k->getAddress()) << "a parentless node takes the list that takes it";
    b->addChild(k);
    c->addChild(k);
    EXPECT_EQ(2, b->getNumChildren());
    EXPECT_EQ(2, c->getNumChildren()) << "still listed once by each";

    // At this point b is the parent and c merely lists k. Destroying k must clear both lists and
    // also unbind its item.
    delete k;
    EXPECT_EQ(nullptr, kept.getAddress());
    EXPECT_EQ(nullptr, top->find("b.kept"));
    EXPECT_EQ(nullptr, top->find("c.kept"));
    EXPECT_EQ(1, b->getNumChildren());
    EXPECT_EQ(1, c->getNumChildren());
    EXPECT_EQ(1, a->getNumChildren());
}

TEST_F(AddressTree, ExactLookupFollowsTheFirstNameUnlessCollecting)
{
    // Two children share a name, and only the second has "deep" below it, so the result shows
    // whether a look-up goes on after the first twin fails.
    DottedAddress* first = node(top, "twin");
    DottedAddress* second = node(top, "twin");
    node(first, "other");
    DottedAddress* deep = node(second, "deep");

    // An exact look-up commits to the first child of the name: that twin has only "other", so the
    // search ends without trying the second.
    EXPECT_EQ(nullptr, top->find("twin.deep"));
    EXPECT_EQ(deep, top->find("twin.deep", true)) << "a pattern tries the next twin";
    std::vector<DottedAddress*> found;
    // Handing in a result list makes even an exact look-up go through all the twins. The return
    // value is the first match, and the list receives it too.
    EXPECT_EQ(deep, top->find("twin.deep", false, &found));
    EXPECT_EQ(1u, found.size());

    EXPECT_EQ(nullptr, top->find(""));
    EXPECT_EQ(nullptr, top->find("twin.")) << "a trailing dot finds nothing exactly";
    EXPECT_EQ(first, top->find("twin.", true)) << "an empty rest is no rest in patterns";
    EXPECT_EQ(first, getRootAddress()->find(".T.twin"));
    EXPECT_EQ(first, getRootAddress()->find("T.twin"));
}

// A free child name is the wanted one unless another child has it, then the
// first free of wanted_2, wanted_3 ...: alike in a list walked and in one
// indexed by name, and in the indexed one many children of one name are
// numbered one after another. Only a child of the list keeps the number it
// has.
TEST_F(AddressTree, AFreeChildNameIsTheWantedOneOrTheFirstFreeNumberedOne)
{
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "walked");
        DottedAddress* list = node(top, indexed ? "indexed" : "walked");
        DottedAddress* own = node(list, "own");
        node(list, "twin");
        node(list, "twin_2");
        // Never added to the list, so it has no claim to a name there; it plays the newcomer that
        // asks for one.
        DottedAddress* loose = new DottedAddress(nullptr, "loose");
        // The searches matter only for their number: a list searched often enough by name goes
        // over to an index, and these misses bring that about before the names are asked for.
        if (indexed)
            for (int i = 0; i < 10; ++i) list->find("nothing");
        EXPECT_EQ("own", list->freeChildName("own", own)) << "its own name";
        EXPECT_EQ("own_2", list->freeChildName("own", loose)) << "another's name";
        EXPECT_EQ("new", list->freeChildName("new", loose));
        EXPECT_EQ("twin_3", list->freeChildName("twin", loose)) << "twin_2 is taken";
        // The number is appended to the whole wanted name. As twin_2 is itself taken, the answer
        // is twin_2_2, not twin_3.
        EXPECT_EQ("twin_2_2", list->freeChildName("twin_2", loose));
        // A number had under another parent counts for nothing here.
        DottedAddress* elsewhere = node(top, indexed ? "twin_5" : "twin_6");
        EXPECT_EQ("twin_3", list->freeChildName("twin", elsewhere)) << "a number held under another parent";
        // A second child of a name already held by one is numbered too.
        DottedAddress* again = node(list, "own");
        // freeChildName only works out a name and changes nothing, so both children are still
        // called "own" and each gets the same answer.
        EXPECT_EQ("own_2", list->freeChildName("own", again));
        EXPECT_EQ("own_2", list->freeChildName("own", own)) << "the first of two is not alone either";
        // It never got a parent, so no list destroys it.
        delete loose;
    }
    DottedAddress* many = node(top, "many");
    for (int i = 0; i < 10; ++i) many->find("nothing");
    for (int i = 0; i < 50; ++i) {
        DottedAddress* child = new DottedAddress(nullptr, "x");
        // The name is worked out and set before the child joins the list. The first child gets x,
        // the second x_2, and so on, so the child at index 49 ends as x_50.
        child->assumeName(many->freeChildName("x", child));
        many->addChild(child);
    }
    EXPECT_EQ(50, many->getNumChildren());
    EXPECT_EQ("x", many->getChild(0)->getName());
    EXPECT_EQ("x_50", many->getChild(49)->getName());
    // A number given up, by a child that goes or is renamed, is free again.
    delete many->find("x_10");
    // Renaming frees x_20 and takes y at once, so the index has to follow a rename in both names.
    many->find("x_20")->assumeName("y");
    DottedAddress* loose = new DottedAddress(nullptr, "loose");
    // Both x_10 and x_20 are free now; the lowest wins.
    EXPECT_EQ("x_10", many->freeChildName("x", loose));
    EXPECT_EQ("y_2", many->freeChildName("y", loose));
    many->addChild(loose);
    loose->assumeName("x_10");
    // With loose now holding x_10, the next gap is x_20. A null child stands for a caller that
    // holds no name in the list.
    EXPECT_EQ("x_20", many->freeChildName("x", nullptr));
    EXPECT_EQ("x_10", many->freeChildName("x", loose)) << "a child keeps the number it has";
}

/// The children of the name in list order, found by walking the list.
std::vector<DottedAddress*> childrenNamed(DottedAddress* list, const std::string& name)
{
    // Uses only the child count and index access, never find, so the expected answers don't depend
    // on the index under test.
    std::vector<DottedAddress*> out;
    for (int i = 0; i < list->getNumChildren(); ++i)
        if (list->getChild(i)->getName() == name) out.push_back(list->getChild(i));
    return out;
}

// Lists searched often enough to be indexed by name must answer as a walk
// of their children would after every kind of change: the first child of
// the name decides, and a result list takes all of them in list order.
TEST_F(AddressTree, IndexedListsAnswerAsTheirWalkAfterEveryChange)
{
    // The nodes a case may change. The list starts as a1, b1, a2, c, b2, giving twins of "a" and
    // of "b"; the other list holds a child of its own and a2 as well.
    struct Made {
        DottedAddress* list;
        DottedAddress* other;
        DottedAddress* a1;
        DottedAddress* b1;
        DottedAddress* a2;
        DottedAddress* c;
        DottedAddress* b2;
    };
    struct Case {
        const char* change;
        std::function<void(Made&)> apply;
    };
    const std::vector<Case> cases = {
        {"no change: twins as made", [](Made&) {}},
        {"children added, one more of a name there is",
         [this](Made& m) {
             node(m.list, "d");
             node(m.list, "a");
             node(m.list, "b");
         }},
        {"the first of two of a name removed",
         [](Made& m) {
             // Removing a1 moves b2 to the front, giving b2, b1, a2, c. So the first "a" is now
             // a2, and the first "b" changes from b1 to b2 although no "b" was touched.
             m.list->removeChild(m.a1);
             delete m.a1;
         }},
        {"the second of two of a name removed",
         [](Made& m) {
             m.list->removeChild(m.a2);
             delete m.a2;
         }},
        {"gaps filled from the end: a later twin moves in front",
         [](Made& m) {
             // The first removal gives a1, b2, a2, c; the second moves c to the front, giving c,
             // b2, a2.
             m.list->removeChild(m.b1);
             delete m.b1;
             m.list->removeChild(m.a1);
             delete m.a1;
         }},
        {"renames to a name there is, away from the first, to the same",
         [](Made& m) {
             // The names go from a, b, a, c, b to d, a, a, b, b: b1 becomes the first "a" and c
             // the first "b", ahead of b2. The last rename sets the name b2 already has and must
             // not list it twice.
             m.b1->assumeName("a");
             m.a1->assumeName("d");
             m.c->assumeName("b");
             m.b2->assumeName("b");
         }},
        {"a child held by two lists renamed",
         [](Made& m) {
             // Both lists hold a2, so each rename has to reach the index of both. It ends as a "c"
             // standing before the original c, and so becomes the first of that name in the list.
             m.a2->assumeName("b");
             m.a2->assumeName("c");
         }},
        {"children destroyed, the first of a name and the last",
         [](Made& m) {
             // Destroying a1 puts b2 in front; destroying b2 then puts c there, leaving c, b1, a2.
             delete m.a1;
             delete m.b2;
         }},
        {"a child reparented to the other list",
         [](Made& m) { m.b1->reparent(m.other); }},
        {"every child destroyed, then new ones",
         [this](Made& m) {
             // Empties the index completely before names are used anew. The list itself survives
             // this because it has an item.
             for (DottedAddress* child : {m.a1, m.b1, m.a2, m.c, m.b2}) delete child;
             node(m.list, "b");
             node(m.list, "a");
             node(m.list, "b");
         }},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.change);
        Addressable keepList;
        Addressable keepOther;
        Made m{};
        m.list = node(top, "list", &keepList);
        m.other = node(top, "other", &keepOther);
        m.a1 = node(m.list, "a");
        m.b1 = node(m.list, "b");
        m.a2 = node(m.list, "a");
        m.c = node(m.list, "c");
        m.b2 = node(m.list, "b");
        // Only the second "a" has a "deep", which lets the check at the end tell the first twin
        // from the later one.
        node(m.a2, "deep");
        node(m.other, "own");
        m.other->addChild(m.a2);
        // More searches by name than a list walks for before it is indexed.
        for (int i = 0; i < 12; ++i) {
            // Both lists must be indexed before the change, or the checks would only test an index
            // built afterwards.
            m.list->find("a");
            m.other->find("a");
        }
        kind.apply(m);

        for (DottedAddress* list : {m.list, m.other})
            for (const std::string name : {"a", "b", "c", "d", "own", "deep"}) {
                const std::vector<DottedAddress*> walked = childrenNamed(list, name);
                // Checks the single answer first, then the collected ones: a wrong order among
                // twins could slip past either check alone.
                EXPECT_EQ(walked.empty() ? nullptr : walked.front(), list->find(name))
                    << list->getName() << " " << name;
                std::vector<DottedAddress*> found;
                list->find(name, false, &found);
                EXPECT_EQ(walked, found) << list->getName() << " " << name;
            }
        // The first "a" decides even when only a later one has "deep".
        const std::vector<DottedAddress*> as = childrenNamed(m.list, "a");
        EXPECT_EQ(as.empty() ? nullptr : as.front()->find("deep"), m.list->find("a.deep"));
        // Both lists go before their items leave the scope, so the next case starts with fresh
        // ones.
        delete m.list;
        delete m.other;
    }
}

// Lists answer as a plain model of them after a long run of mixed changes:
// children added, taken out (the last one fills the gap), listed by a
// second list, reparented, renamed and destroyed. The order of every list,
// the first child of each name and the children of each name must be the
// model's after every step, with the lists indexed by name from the start
// and with the index made part way.
TEST_F(AddressTree, ListsFollowTheirModelThroughMixedChanges)
{
    // With only four names for many children, twins are common, and removals and renames often
    // change which child is the first of its name.
    const std::vector<std::string> pool = {"a", "b", "c", "d"};
    for (bool indexedFirst : {true, false}) {
        SCOPED_TRACE(indexedFirst ? "indexed from the start" : "index made part way");
        // Items for the three lists, so that a list emptied by the random steps doesn't destroy
        // itself.
        Addressable keep[3];
        std::vector<DottedAddress*> lists;
        for (int i = 0; i < 3; ++i) lists.push_back(node(top, "list" + std::to_string(i), &keep[i]));
        // In the other pass, the comparisons below do the searching: two look-ups for each of four
        // names, so eight per list each time, and the index arises while children are already
        // there.
        if (indexedFirst)
            for (DottedAddress* list : lists)
                for (int i = 0; i < 12; ++i) list->find("a");
        // model[i] holds the children expected in lists[i], in order.
        std::vector<std::vector<DottedAddress*>> model(3);
        // The children not yet destroyed. Each is in at least one model list, since a child taken
        // out of its last list is deleted at once.
        std::vector<DottedAddress*> alive;
        // Expects one of the three lists; for another node the result would be 3, which is no
        // valid index into the model.
        auto listIndex = [&](DottedAddress* list) {
            return static_cast<int>(std::find(lists.begin(), lists.end(), list) - lists.begin());
        };
        // Mirrors removal from a real list: the last entry fills the gap, so taking q out of p, q,
        // r, s gives p, s, r. A child that isn't listed is ignored, which lets the destroy step
        // call this for every list.
        auto unlistModel = [&](int l, DottedAddress* child) {
            std::vector<DottedAddress*>& m = model[l];
            auto it = std::find(m.begin(), m.end(), child);
            if (it == m.end()) return;
            *it = m.back();
            m.pop_back();
        };
        auto holds = [](const std::vector<DottedAddress*>& m, DottedAddress* child) {
            return std::find(m.begin(), m.end(), child) != m.end();
        };
        // Mirrors addChild, which lists a child once and leaves its place alone when it is added
        // again.
        auto listModel = [&](int l, DottedAddress* child) {
            std::vector<DottedAddress*>& m = model[l];
            if (!holds(m, child)) m.push_back(child);
        };
        // A fixed seed gives the same run each time, so a failure can be found again by its step
        // number.
        std::mt19937 random(11);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 600; ++step) {
            // The offset of 1 or 2 makes the other list differ from l: with l = 2 and a pick of 1,
            // it is (2 + 1 + 1) % 3 = 1.
            const int l = pick(3), other = (l + 1 + pick(2)) % 3;
            // With nothing alive there is no child to pick, and pick(0) would divide by zero, so
            // the step can only add.
            const int kind = alive.empty() ? 0 : pick(6);
            SCOPED_TRACE("step " + std::to_string(step) + " kind " + std::to_string(kind));
            if (kind == 0 || alive.size() < 4) {
                DottedAddress* child = node(lists[l], pool[pick(4)]);
                alive.push_back(child);
                listModel(l, child);
                continue;
            }
            DottedAddress* child = alive[pick(static_cast<int>(alive.size()))];
            if (kind == 1) {
                // Out of one list that holds it; one held nowhere is destroyed.
                int from = -1;
                // Starts at list l and wraps round to the first list that holds the child. One is
                // found in any case, as living children are listed somewhere, so from doesn't stay
                // at -1.
                for (int i = 0; i < 3 && from < 0; ++i)
                    if (holds(model[(l + i) % 3], child)) from = (l + i) % 3;
                lists[from]->removeChild(child);
                unlistModel(from, child);
                if (!holds(model[0], child) && !holds(model[1], child) && !holds(model[2], child)) {
                    delete child;
                    alive.erase(std::find(alive.begin(), alive.end(), child));
                }
            } else if (kind == 2) {
                lists[other]->addChild(child);
                listModel(other, child);
            } else if (kind == 3) {
                // The parent has to be read before reparent changes it. Only the parent's list
                // loses the child; other lists that hold it keep it. If the parent is already the
                // target, the model expects the child to move to the end.
                if (DottedAddress* parent = child->getParent()) unlistModel(listIndex(parent), child);
                child->reparent(lists[other]);
                listModel(other, child);
            } else if (kind == 4) {
                child->assumeName(pool[pick(4)]);
            } else {
                delete child;
                alive.erase(std::find(alive.begin(), alive.end(), child));
                // A destroyed node leaves each list that held it, not just its parent's.
                for (int i = 0; i < 3; ++i) unlistModel(i, child);
            }
            for (int i = 0; i < 3; ++i) {
                DottedAddress* list = lists[i];
                // ASSERT ends the test at the first difference, since later steps would only
                // repeat it or index past the end of the model.
                ASSERT_EQ(static_cast<int>(model[i].size()), list->getNumChildren()) << list->getName();
                for (int c = 0; c < list->getNumChildren(); ++c)
                    ASSERT_EQ(model[i][c], list->getChild(c)) << list->getName() << " place " << c;
                for (const std::string& name : pool) {
                    std::vector<DottedAddress*> named;
                    for (DottedAddress* n : model[i])
                        if (n->getName() == name) named.push_back(n);
                    ASSERT_EQ(named.empty() ? nullptr : named.front(), list->find(name)) << list->getName() << " " << name;
                    std::vector<DottedAddress*> found;
                    list->find(name, false, &found);
                    ASSERT_EQ(named, found) << list->getName() << " " << name;
                }
            }
        }
        // Children without a parent are no list's to destroy.
        for (DottedAddress* child : alive)
            if (!child->getParent()) delete child;
        for (DottedAddress* list : lists) delete list;
    }
}

// A stand-in holds its node (name and place) until its item is asked for:
// by getItem, a look-up or a class filter. The item made takes its place.
TEST_F(AddressTree, AStandInsItemIsMadeWhenFirstAskedFor)
{
    // Each case asks for the item in another way; the expectations after it are the same for all.
    struct Case {
        const char* how;
        std::function<Addressable*(DottedAddress* top)> ask;
    };
    const Case cases[] = {
        {"getItem", [](DottedAddress* t) { return t->getChild(0)->getItem(); }},
        {"findItem", [](DottedAddress* t) { return t->findItem("held"); }},
        {"findItems", [](DottedAddress* t) { return t->findItems("h*", true)->front(); }},
        {"class filter", [](DottedAddress* t) { return t->findItem("{Beacon}", true); }},
    };
    for (const Case& c : cases) {
        BeaconStandIn standIn("held");
        DottedAddress* held = standIn.getAddress();
        top->addChild(held);
        // A sibling behind the held node, so that a replacement appended at the end would show up
        // as a changed place.
        node(top, "after");
        EXPECT_EQ(held, top->find("held")) << c.how << ": the node is there at once";
        EXPECT_EQ(".T.held", held->getAddress());
        // find answers with the node and doesn't need its item, so nothing has been made so far.
        EXPECT_EQ(0, standIn.made) << c.how;
        Addressable* item = c.ask(top);
        EXPECT_EQ(1, standIn.made) << c.how;
        EXPECT_EQ(standIn.made_.get(), item) << c.how;
        EXPECT_EQ(held, item ? item->getAddress() : nullptr) << c.how << ": the item took the stand-in's node";
        EXPECT_EQ(nullptr, standIn.getAddress()) << c.how;
        EXPECT_EQ(item, held->getItem()) << c.how << ": made once";
        EXPECT_EQ(1, standIn.made) << c.how;
        EXPECT_EQ(held, top->getChild(0)) << c.how << ": in its place among the children";
        // Destroying the item takes its node along. With "after" removed too, top is empty again,
        // and the next case can rely on its held node being child 0.
        standIn.made_.reset();
        delete top->find("after");
        EXPECT_EQ(0, top->getNumChildren()) << c.how;
    }
}

// Makes the child "later" of its node when the node's children are first
// needed (awaitChildren).
class LaterMaker : public Addressable {
public:
    explicit LaterMaker(const std::string& name) : Addressable(name) {}
    // Called with the node whose children are needed. As addChild is itself one of the uses that
    // needs them, the node must have stopped waiting before this call, or it would come back here
    // without end.
    void makeAwaitedChildren(DottedAddress* node) override
    {
        ++made;
        node->addChild(new DottedAddress(&later, "later"));
    }
    // One fixed item for the awaited child, bound to the node made above; its own name is empty
    // because that node brings the name.
    Probe later{""};
    int made = 0;
};

TEST_F(AddressTree, AwaitedChildrenComeWhereTheyWouldHaveComeAtTheFirstLook)
{
    // Each look at one tree whose child "later" waits and at one that was
    // given it at once: the same answers, the same children in the same
    // order, and the child made once, at the first look.
    struct Case {
        // A look uses the children of p in one way and returns what it saw as text, so that the
        // waiting and the eager tree can be compared directly.
        const char* how;
        std::function<std::string(DottedAddress* p, DottedAddress* first)> look;
    };
    // Reading the children is a look in its own right, so this may run only after the case's own
    // look has been judged.
    auto listing = [](DottedAddress* p) {
        std::string out;
        for (int i = 0; i < p->getNumChildren(); ++i) out += p->getChild(i)->getAddress() + " ";
        return out;
    };
    const Case cases[] = {
        {"counted", [](DottedAddress* p, DottedAddress*) { return std::to_string(p->getNumChildren()); }},
        {"listed", [](DottedAddress* p, DottedAddress*) { return p->getChild(2) ? p->getChild(2)->getName() : "none"; }},
        {"capacity", [](DottedAddress* p, DottedAddress*) { return std::to_string(p->getCapacity()); }},
        {"found", [](DottedAddress* p, DottedAddress*) { return std::to_string(p->find("later") != nullptr); }},
        {"found from above",
         [](DottedAddress* p, DottedAddress*) { return std::to_string(p->getParent()->findItem("P.later") != nullptr); }},
        {"pattern",
         [](DottedAddress* p, DottedAddress*) {
             // The hash makes this piece a pattern although the pattern flag is false.
             std::vector<DottedAddress*> found;
             p->find("#*", false, &found);
             std::string out;
             for (DottedAddress* n : found) out += n->getName() + " ";
             return out;
         }},
        {"any depth", [](DottedAddress* p, DottedAddress*) { return std::to_string(p->getParent()->find("#..later") != nullptr); }},
        {"a child added",
         [](DottedAddress* p, DottedAddress*) {
             // The awaited child has to be made before the new one is listed, giving first,
             // second, later, added.
             p->addChild(new DottedAddress(nullptr, "added"));
             return std::string();
         }},
        {"the first child removed",
         [](DottedAddress*, DottedAddress* first) {
             // The awaited child must be made before the removal: it is then the last one and
             // fills the gap, giving later, second. Made afterwards, it would give second, later.
             delete first;
             return std::string();
         }},
    };
    for (const Case& c : cases) {
        LaterMaker waiting("P"), eager("P");
        DottedAddress* w = waiting.getAddress();
        DottedAddress* e = eager.getAddress();
        // Separate parents keep the two trees apart, so a search that starts above P can't find
        // the other tree's child.
        DottedAddress* sideW = node(top, "W");
        DottedAddress* sideE = node(top, "E");
        sideW->addChild(w);
        sideE->addChild(e);
        Probe firstW(""), firstE("");
        DottedAddress* firstOfW = node(w, "first", &firstW);
        DottedAddress* firstOfE = node(e, "first", &firstE);
        node(w, "second");
        node(e, "second");
        // Set when two children are already there, so "later" belongs third, at index 2.
        w->awaitChildren();
        EXPECT_EQ(0, waiting.made) << c.how;
        e->awaitChildren();
        // Makes the awaited child at once; this tree serves as the expected result for the waiting
        // one.
        e->childrenNeeded();
        EXPECT_EQ(1, eager.made) << c.how;
        std::string a = c.look(w, firstOfW), b = c.look(e, firstOfE);
        if (a.find(".W.") != std::string::npos) a.replace(a.find(".W."), 3, ".E.");
        EXPECT_EQ(b, a) << c.how;
        EXPECT_EQ(1, waiting.made) << c.how;
        std::string lw = listing(w), le = listing(e);
        // The trees differ only in the name of the side node, so .T.W.P.first is turned into
        // .T.E.P.first before comparing. The loop ends because the replacement brings in no new
        // .W. to find.
        for (size_t at; (at = lw.find(".W.")) != std::string::npos;) lw.replace(at, 3, ".E.");
        EXPECT_EQ(le, lw) << c.how;
        EXPECT_EQ(1, waiting.made) << c.how << ": made once";
        delete sideW;
        delete sideE;
    }
}

TEST_F(AddressTree, AwaitedChildrenOfANodeWithoutItemOrNoLongerAwaitedAreNotMade)
{
    LaterMaker maker("M");
    DottedAddress* m = maker.getAddress();
    top->addChild(m);
    m->awaitChildren();
    // Takes the wait back, so the count below finds no children and doesn't call the maker.
    m->awaitChildren(false);
    EXPECT_EQ(0, m->getNumChildren());
    EXPECT_EQ(0, maker.made);
    // A node that loses its item makes none and vanishes as a node without
    // children does.
    Probe keep("");
    // Keeps the node alive once its item is evicted; without a child it would vanish then, and the
    // checks below would use a dead node.
    node(m, "kept", &keep);
    m->awaitChildren();
    maker.evictFrom(m);
    // Counting needs the children, but with the item gone there is nobody to make them; only the
    // one already there is counted.
    EXPECT_EQ(1, m->getNumChildren());
    EXPECT_EQ(0, maker.made);
    delete m;
    EXPECT_EQ(nullptr, top->find("M"));
}

TEST_F(AddressTree, PatternsMatchPiecesStarsAndHashes)
{
    node(top, "alpha");
    node(top, "alpine");
    node(top, "beta");
    // A node whose real name contains a star, to tell a literal star from a pattern.
    DottedAddress* literal = node(top, "al*");
    node(top->getChild(0), "one");

    struct Case {
        const char* pattern;
        std::vector<std::string> found;
    };
    // Results come in list order. A pattern is matched piece by piece between the dots, so "*"
    // finds the four children but not .T.alpha.one, which takes the two pieces of "*.o*". An empty
    // pattern finds nothing.
    const Case cases[] = {
        {"al*", {".T.alpha", ".T.alpine", ".T.al*"}},
        {"a*e", {".T.alpine"}},
        {"*", {".T.alpha", ".T.alpine", ".T.beta", ".T.al*"}},
        {"alpha", {".T.alpha"}},
        {"*a", {".T.beta"}},
        {"*l*", {".T.alpha", ".T.alpine", ".T.al*"}},
        {"b*t*", {".T.beta"}},
        {"", {}},
        {"*.o*", {".T.alpha.one"}},
        {"zeta*", {}},
    };
    for (const Case& c : cases) {
        std::vector<DottedAddress*> found;
        top->find(c.pattern, true, &found);
        EXPECT_EQ(c.found, names(found)) << c.pattern;
    }
    EXPECT_EQ(literal, top->find("al*")) << "without patterns a star is a letter";
    // A leading hash turns a single piece into a pattern without the flag. In "alpha.#o*" the
    // first piece stays literal; without the hash, "o*" is looked up as a plain name and not
    // found.
    EXPECT_EQ(top->getChild(2), top->find("#b*"));
    EXPECT_EQ(top->getChild(0)->getChild(0), top->find("alpha.#o*"));
    EXPECT_EQ(nullptr, top->find("alpha.o*"));
}

TEST_F(AddressTree, TwoDotsSearchEveryDepth)
{
    DottedAddress* a = node(top, "A");
    DottedAddress* b = node(a, "B");
    DottedAddress* abx = node(b, "x");
    DottedAddress* d = node(top, "D");
    DottedAddress* dx = node(d, "x");

    std::vector<DottedAddress*> found;
    // The search goes down each branch before the next: the x under A.B comes before the x under
    // D, although it lies deeper.
    top->find("...x", true, &found);
    EXPECT_EQ((std::vector<DottedAddress*>{abx, dx}), found);
    EXPECT_EQ(abx, top->find("A...x", true));
    // After a name, the first dot only separates, and two more are needed to search every depth.
    // "A..x" has just one more and finds nothing, while "A...x" reaches A.B.x.
    EXPECT_EQ(nullptr, top->find("A..x", true));
    EXPECT_EQ(abx, top->find("A.B.x"));
    EXPECT_EQ(abx, top->find("A.B.x", true));
    EXPECT_EQ(abx, getRootAddress()->find(".T.A.B.x"));
    EXPECT_EQ(abx, getRootAddress()->find("#.T...x"));
    EXPECT_EQ(abx, top->find("..x", true)) << "two dots at the start of a pattern at a named node";
}

TEST_F(AddressTree, ClassFiltersJudgeEachNodeByItsItem)
{
    Probe p1("p1");
    Probe p2("p2");
    Beacon b1("b1");
    top->addChild(p1.getAddress());
    top->addChild(p2.getAddress());
    top->addChild(b1.getAddress());
    // A node without an item has no class to judge, so none of the filters below finds it.
    node(top, "plain");

    struct Case {
        const char* pattern;
        std::vector<std::string> found;
    };
    // Names in one filter, or in filters side by side, are alternatives, and the results keep list
    // order, not filter order. A filter joined to a name needs both to fit: {Probe}*2 finds p2 but
    // not p1. A missing closing brace is tolerated.
    const Case cases[] = {
        {"{Probe}", {".T.p1", ".T.p2"}},
        {"{Beacon|Probe}", {".T.p1", ".T.p2", ".T.b1"}},
        {"{Beacon}{Probe}", {".T.p1", ".T.p2", ".T.b1"}},
        {"{Probe}*2", {".T.p2"}},
        {"*{Beacon}", {".T.b1"}},
        {"{Nothing}", {}},
        {"{Probe", {".T.p1", ".T.p2"}},
    };
    for (const Case& c : cases) {
        std::vector<DottedAddress*> found;
        top->find(c.pattern, true, &found);
        EXPECT_EQ(c.found, names(found)) << c.pattern;
    }
}

TEST_F(AddressTree, FindItemsAnswersNoListOrTheItemsFound)
{
    Probe p("p");
    top->addChild(p.getAddress());
    node(top, "bare");

    // Null means that no node matched. An empty list means that nodes matched but have no items,
    // as with "ba*", which finds only bare. Callers have to check for null before using the list.
    EXPECT_EQ(nullptr, top->findItems("zz*", true));
    auto empty = top->findItems("ba*", true);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto items = top->findItems("*", true);
    ASSERT_TRUE(items);
    EXPECT_EQ(std::vector<Addressable*>{&p}, *items);
    EXPECT_EQ(&p, top->findItem("p"));
    // The node is found, but without an item the answer is the same null as for a name that
    // doesn't exist.
    EXPECT_EQ(nullptr, top->findItem("bare"));
}

TEST_F(AddressTree, DumpsListEveryPair)
{
    DottedAddress* a = node(top, "a");
    node(a, "b");
    ReportCatcher caught;
    top->printTextGraph(0);
    std::string text = caught.output;
    // One line for each parent and child, with bare names instead of full addresses. A pair is
    // followed by the pairs below it, indented by one more tab for each level.
    EXPECT_EQ("T -> a; // 0\n\ta -> b; // 0\n", text);
}

} // namespace
