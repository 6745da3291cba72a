/*
 * Manages the tree path string, which is allocated by strdup and so released with free, and
 * supplies shared empty values to return by reference when nothing was given.
 */
#include "engine/model/ObjectSurroundings.h"

#include "engine/model/MarkerDisc.h"

#include <cstdlib>
#include <cstring>

ObjectSurroundings::ObjectSurroundings() = default;

// Defined where MarkerDisc is a complete type, which the unique_ptr needs to delete it.
ObjectSurroundings::~ObjectSurroundings()
{
    std::free(treePath);
}

const ObjectSurroundings& ObjectSurroundings::none()
{
    static const ObjectSurroundings nothing;
    return nothing;
}

void ObjectSurroundings::setTreePath(const char* path)
{
    std::free(treePath);
    treePath = path ? strdup(path) : nullptr;
}

const std::string& ObjectSurroundings::getPendingTextureName() const
{
    static const std::string nothing;
    return pendingTextureName ? *pendingTextureName : nothing;
}
