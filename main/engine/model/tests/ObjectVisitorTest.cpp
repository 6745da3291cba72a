/*
 * Checks how a visitor walks a tree of collections: the order, how deep it goes, whether garbage
 * is passed over, and what happens when the tree changes under it. The fixture builds one small
 * labelled tree, and a recording visitor turns a walk into a string, so a whole traversal is
 * compared in a single line. The tests that build the tree label the root first, since that label
 * appears in the recorded text.
 */
#include "testsupport/ObjectTestSupport.h"

#include "engine/model/ObjectVisitor.h"

#include <functional>
#include <string>

namespace {

class Visits : public ObjectFixture {
protected:
    // The new marker belongs to the collection it is added to; the returned pointer is for looking
    // at it only.
    Marker* marker(ObjectCollection& home, const std::string& label)
    {
        auto* m = new Marker;
        m->SetLabel(label);
        home.AddObject(m, 0);
        return m;
    }
    ObjectCollection* collection(ObjectCollection& home, const std::string& label)
    {
        auto* c = new ObjectCollection(1, 0);
        c->SetLabel(label);
        home.AddObject(c, 0);
        return c;
    }
    // root: a, inner (b, deep (c), d), e
    void build()
    {
        marker(root, "a");
        inner = collection(root, "inner");
        marker(*inner, "b");
        deep = collection(*inner, "deep");
        c = marker(*deep, "c");
        d = marker(*inner, "d");
        marker(root, "e");
    }

    /// Writes the label of every object it reaches, and of the collection
    /// whose child it is.
    struct Labels : ObjectVisitor {
        using ObjectVisitor::ObjectVisitor;
        using ObjectVisitor::apply;
        void apply(Object& object) override
        {
            // Each entry is the parent's label, a slash and the object's own label, with a space
            // before all but the first. The parent part proves that visitedCollection follows the
            // walk down and back up.
            seen += (seen.empty() ? "" : " ") + visitedCollection()->GetLabel() + "/" + object.GetLabel();
        }
        std::string seen;
    };

    std::string walk(ObjectVisitor::Reach reach, ObjectVisitor::Garbage garbage)
    {
        Labels labels(reach, garbage);
        labels.traverse(root);
        EXPECT_EQ(nullptr, labels.visitedCollection()) << "nothing is visited once the walk is over";
        return labels.seen;
    }

    ObjectCollection root{1, 0};
    // These pointers do not own anything: the objects live in the tree under root and go with it.
    ObjectCollection* inner = nullptr;
    ObjectCollection* deep = nullptr;
    Marker* c = nullptr;
    Marker* d = nullptr;
};

TEST_F(Visits, TheTreeIsWalkedDepthFirstCollectionBeforeItsChildren)
{
    root.SetLabel("root");
    build();
    using R = ObjectVisitor::Reach;
    using G = ObjectVisitor::Garbage;
    EXPECT_EQ("root/a root/inner inner/b inner/deep deep/c inner/d root/e", walk(R::Tree, G::Visit));
    EXPECT_EQ("root/a root/inner root/e", walk(R::Children, G::Visit)) << "the children alone";
    EXPECT_EQ(nullptr, inner->GetObjectPtr("nothing"));
    EXPECT_EQ(c, root.GetObjectPtr(c->GetId())) << "a lookup finds the object deep below";
    EXPECT_EQ(d, root.GetObjectPtr(d->GetLabel()));
}

TEST_F(Visits, GarbageAndWhatIsBelowItArePassedOverWhereThePassAsks)
{
    root.SetLabel("root");
    build();
    // Unloading marks the object as garbage but leaves it in its collection until a sweep.
    deep->Unload();
    d->Unload();
    ASSERT_TRUE(deep->IsGarbage());
    using R = ObjectVisitor::Reach;
    using G = ObjectVisitor::Garbage;
    // The marker c is not garbage itself, yet it is missing here because its collection, deep, is
    // passed over as a whole.
    EXPECT_EQ("root/a root/inner inner/b root/e", walk(R::Tree, G::PassOver));
    EXPECT_EQ("root/a root/inner inner/b inner/deep deep/c inner/d root/e", walk(R::Tree, G::Visit))
        << "garbage is still there for the passes that visit it";

    // Takes deep and d out of inner, so the pointers to them are not used from here on.
    root.sweepGarbage();
    EXPECT_EQ("root/a root/inner inner/b root/e", walk(R::Tree, G::Visit)) << "the sweep reaches nested collections";
}

TEST_F(Visits, AChildLeavingDuringItsVisitOrAStopEndsNothingElse)
{
    root.SetLabel("root");
    build();
    struct Leaving : ObjectVisitor {
        using ObjectVisitor::apply;
        void apply(Object& object) override
        {
            seen += object.GetLabel();
            if (object.GetLabel() == "inner") {
                // A walk of the same collection inside the visit keeps its
                // own place.
                ObjectVisitor::visit(*visitedCollection(), count);
                // The object leaves while the outer walk stands on it. Its own children are then
                // not entered, so b does not appear in the recorded text.
                visitedCollection()->RemoveObject(&object);
                gone = &object;
            }
            // Since f is added after e, its absence from the text shows that the stop took effect.
            if (object.GetLabel() == "e") stop();
        }
        std::string seen;
        int counted = 0;
        std::function<void(Object*)> count = [this](Object*) { ++counted; };
        Object* gone = nullptr;
    } leaving;
    marker(root, "f");
    leaving.traverse(root);
    EXPECT_EQ("ainnere", leaving.seen) << "the walk goes on past the child that left, and ends where it is stopped";
    EXPECT_EQ(4, leaving.counted);
    EXPECT_TRUE(leaving.isStopped());
    ASSERT_EQ(inner, leaving.gone);
    EXPECT_EQ(nullptr, inner->getParent());
    // Removing a child hands it back without destroying it, and with no parent left to own it the
    // test must delete it.
    delete inner;
}

} // namespace
