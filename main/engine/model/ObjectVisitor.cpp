#include "engine/model/ObjectVisitor.h"

#include "engine/model/ClassCast.h"
#include "engine/model/ObjectCollection.h"

ObjectVisitor::ObjectVisitor(Reach reach, Garbage garbage)
    : reach(reach), garbage(garbage), stopped(false), current(nullptr)
{
}

ObjectVisitor::~ObjectVisitor() = default;

void ObjectVisitor::apply(ObjectCollection& collection)
{
    apply(static_cast<Object&>(collection));
    if (reach == Reach::Tree && !stopped) traverse(collection);
}

void ObjectVisitor::traverse(ObjectCollection& collection)
{
    // The collection's pass cursor moves on before each visit, so that a
    // child that leaves the list during its visit does not break the walk;
    // a walk inside a visit keeps the cursor of the walk around it.
    ObjectCollection* outer = current;
    ObjectCollection::Node* saved = collection.passCursor;
    // The children of a collection are mostly of one class or a few.
    ClassCast<ObjectCollection> asCollection;
    for (ObjectCollection::Node* node = collection.head; node && !stopped; node = collection.passCursor) {
        collection.passCursor = node->next;
        Object* child = node->child;
        if (!child || (garbage == Garbage::PassOver && child->IsGarbage())) continue;
        current = &collection;
        ObjectCollection* nested = asCollection(child);
        if (nested)
            apply(*nested);
        else
            apply(*child);
    }
    collection.passCursor = saved;
    current = outer;
}
