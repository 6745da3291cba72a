#include "engine/model/ObjectVisitor.h"

#include "engine/model/ObjectCollection.h"

#include <typeinfo>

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
    // The children of a collection are mostly of one class or a few:
    // whether a class is a collection's is asked once in a walk, for the
    // last class found to be one and the last found not to be one.
    const std::type_info* collectionClass = nullptr;
    const std::type_info* otherClass = nullptr;
    for (ObjectCollection::Node* node = collection.head; node && !stopped; node = collection.passCursor) {
        collection.passCursor = node->next;
        Object* child = node->child;
        if (!child || (garbage == Garbage::PassOver && child->IsGarbage())) continue;
        current = &collection;
        const std::type_info* childClass = &typeid(*child);
        ObjectCollection* nested = nullptr;
        if (childClass == collectionClass) {
            nested = static_cast<ObjectCollection*>(child);
        } else if (childClass != otherClass) {
            nested = dynamic_cast<ObjectCollection*>(child);
            (nested ? collectionClass : otherClass) = childClass;
        }
        if (nested)
            apply(*nested);
        else
            apply(*child);
    }
    collection.passCursor = saved;
    current = outer;
}
