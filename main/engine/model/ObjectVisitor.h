#ifndef KYRX_ENGINE_OBJECTVISITOR_H
#define KYRX_ENGINE_OBJECTVISITOR_H

class Object;
class ObjectCollection;

/// A pass over the objects of a collection. The walk is the one every pass
/// shares: children in the order they were added, a child that leaves the
/// list during its own visit (or one ahead of it that leaves) does not
/// break it, and a pass may start another over the same collection inside a
/// visit. A visitor that reaches the whole tree visits a nested collection
/// before its children, depth first; one that passes over garbage leaves
/// out a garbage child and everything below it.
class ObjectVisitor {
public:
    enum class Reach { Children, Tree };
    enum class Garbage { Visit, PassOver };

    explicit ObjectVisitor(Reach reach = Reach::Children, Garbage garbage = Garbage::Visit);
    virtual ~ObjectVisitor();
    ObjectVisitor(const ObjectVisitor&) = delete;
    ObjectVisitor& operator=(const ObjectVisitor&) = delete;

    /// Visits the children of the collection (not the collection itself).
    void traverse(ObjectCollection& collection);
    /// Ends the walk once the visit under way returns.
    void stop() { stopped = true; }
    bool isStopped() const { return stopped; }
    /// The collection whose child is being visited (null outside a walk).
    ObjectCollection* visitedCollection() const { return current; }

    /// The work for one object.
    virtual void apply(Object& object) = 0;
    /// The work for a collection reached: by default that for any object,
    /// then, reaching the whole tree, the collection's children.
    virtual void apply(ObjectCollection& collection);

    /// Calls visit with a pointer to every child the walk reaches.
    template <class Visit>
    static void visit(ObjectCollection& collection, Visit& visit, Reach reach = Reach::Children,
                      Garbage garbage = Garbage::Visit)
    {
        struct Each final : ObjectVisitor {
            Each(Visit& v, Reach r, Garbage g) : ObjectVisitor(r, g), visit(v) {}
            using ObjectVisitor::apply;
            void apply(Object& object) override { visit(&object); }
            Visit& visit;
        } each(visit, reach, garbage);
        each.traverse(collection);
    }

private:
    const Reach reach;
    const Garbage garbage;
    bool stopped;
    ObjectCollection* current;
};

#endif
