/*
 * Keeps two process-wide tables for mouse picking: one from pick identity to live object, and an
 * ordered list of (mask, identity) pairs. The constructor numbers the object and enters it in
 * both, respondTo and ignore edit the list, and the destructor removes it from both, so find
 * yields null for a destroyed object.
 */
#include "engine/Pickable.h"

#include <algorithm>

int Pickable::nextPickID = 1;

namespace {

std::map<unsigned, Pickable*>& pickables()
{
    // A function-local static is built on first use, so pickables constructed during static
    // initialisation find the table ready.
    static std::map<unsigned, Pickable*> table;
    return table;
}

std::vector<std::pair<unsigned short, unsigned>>& entries()
{
    static std::vector<std::pair<unsigned short, unsigned>> list;
    return list;
}

} // namespace

Pickable::Pickable(unsigned short mask) : pickID(nextPickID++)
{
    pickables()[static_cast<unsigned>(pickID)] = this;
    respondTo(mask);
}

Pickable::~Pickable()
{
    auto& list = entries();
    unsigned id = static_cast<unsigned>(pickID);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [id](const std::pair<unsigned short, unsigned>& e) { return e.second == id; }),
               list.end());
    pickables().erase(id);
}

bool Pickable::pickAsObject()
{
    return true;
}

void Pickable::respondTo(unsigned short mask)
{
    // Appends without merging, so one identity can hold several entries; getPickMask ORs them
    // together.
    entries().emplace_back(mask, static_cast<unsigned>(pickID));
}

void Pickable::ignore(unsigned short mask)
{
    auto& list = entries();
    unsigned id = static_cast<unsigned>(pickID);
    // Masks shrink first and emptied entries go afterwards: ignoring 0x2 turns 0x3 into 0x1, while
    // an entry of exactly 0x2 becomes 0 and is erased.
    for (auto& e : list)
        if (e.second == id) e.first = static_cast<unsigned short>(e.first & ~mask);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [id](const std::pair<unsigned short, unsigned>& e) {
                                  return e.second == id && e.first == 0;
                              }),
               list.end());
}

unsigned short Pickable::getPickMask() const
{
    unsigned short mask = 0;
    for (const auto& e : entries())
        if (e.second == static_cast<unsigned>(pickID)) mask = static_cast<unsigned short>(mask | e.first);
    return mask;
}

Pickable* Pickable::find(unsigned id)
{
    auto it = pickables().find(id);
    return it == pickables().end() ? nullptr : it->second;
}

const std::vector<std::pair<unsigned short, unsigned>>& Pickable::registrations()
{
    return entries();
}
