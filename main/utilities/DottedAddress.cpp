#include "utilities/DottedAddress.h"

#include "utilities/Addressable.h"
#include "utilities/Contract.h"
#include "utilities/Report.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace {

const int childGrowth = 5;
/// Searches by name of a node's children that walk the list; the next one
/// makes the node's name index.
const unsigned searchesBeforeIndexing = 8;

/// A node's children by the hash of their names: open addressing over
/// pointers to the children themselves, so that an index costs a few
/// pointers a child and copies no name. Every child of a name is found from
/// the name's home slot, each stored under the name it has.
struct NameIndex {
    /// Null for an empty slot, removed() for one a child left.
    std::vector<DottedAddress*> slots;
    std::size_t live = 0;
    std::size_t left = 0;
    /// For a name that children were numbered after (name_2, name_3 ...),
    /// the number freeChildName tries first: every number from 2 up to it
    /// is held by a child (numberFreed lowers it when one goes), so that
    /// many children of one name are numbered in linear time.
    std::unordered_map<std::string, int> nextNumbers;

    static DottedAddress* removed() { return reinterpret_cast<DottedAddress*>(std::uintptr_t(1)); }

    std::size_t home(const std::string& name) const { return std::hash<std::string>()(name) & (slots.size() - 1); }

    void add(DottedAddress* child)
    {
        // At most seven tenths full, counting the slots children left.
        if (slots.empty() || (live + left + 1) * 10 > slots.size() * 7) rehash(live + 1);
        std::size_t i = home(child->getName());
        while (slots[i] && slots[i] != removed()) i = (i + 1) & (slots.size() - 1);
        if (slots[i] == removed()) --left;
        slots[i] = child;
        ++live;
    }

    /// Takes out the child stored under the name (the one it had when it
    /// was added); nothing when it is not there.
    void remove(const DottedAddress* child, const std::string& storedUnder)
    {
        if (slots.empty()) return;
        for (std::size_t i = home(storedUnder); slots[i]; i = (i + 1) & (slots.size() - 1))
            if (slots[i] == child) {
                slots[i] = removed();
                --live;
                ++left;
                return;
            }
    }

    template <class Visit> void eachNamed(const std::string& name, Visit visit) const
    {
        if (slots.empty()) return;
        for (std::size_t i = home(name); slots[i]; i = (i + 1) & (slots.size() - 1))
            if (slots[i] != removed() && slots[i]->getName() == name) visit(slots[i]);
    }

    bool holds(const std::string& name) const
    {
        bool found = false;
        eachNamed(name, [&found](DottedAddress*) { found = true; });
        return found;
    }

    void rehash(std::size_t children)
    {
        std::size_t size = 16;
        while (size * 7 < children * 10 * 2) size *= 2;
        std::vector<DottedAddress*> old(size, nullptr);
        old.swap(slots);
        live = left = 0;
        for (DottedAddress* child : old)
            if (child && child != removed()) add(child);
    }
};

/// The name indexes of the nodes that have one. A node of many children
/// that is never searched by name (a chart layer of thousands of features)
/// spends no memory on one, and every other node none on the room for it.
/// Made on first use and never destroyed, as the root is.
std::unordered_map<const DottedAddress*, NameIndex>& nameIndexes()
{
    static auto* indexes = new std::unordered_map<const DottedAddress*, NameIndex>;
    return *indexes;
}

} // namespace

DottedAddress* getRootAddress()
{
    static DottedAddress* root = new DottedAddress(getRootAddressAnchor(), std::string());
    return root;
}

Addressable* getRootAddressAnchor()
{
    static Addressable* anchor = new Addressable(static_cast<DottedAddress*>(nullptr));
    return anchor;
}

DottedAddress::DottedAddress(Addressable* newItem, const std::string& newName)
    : name(newName), parent(nullptr), item(nullptr), inDestructor(false), nameIndexed(false), standIn(false),
      childrenAwaited(false)
{
    if (newItem) assumeItem(newItem);
}

DottedAddress::~DottedAddress()
{
    KY_CONTRACT(false == inDestructor);
    inDestructor = true;
    dropNameIndex();
    if (item) {
        Addressable* old = item;
        item = nullptr;
        old->address = nullptr;
    }
    // Leave every list that holds this node; a holder may destroy itself.
    while (DottedAddress* holder = takeLastHolder()) holder->dropListing(this);
    parent = nullptr;
    // Destroy the children whose parent this node is; children only listed
    // here as well stay alive with their own parent.
    if (!branches) return;
    std::vector<DottedAddress*>& children = branches->children;
    for (int i = 0; i < branches->numChildren; ++i) {
        DottedAddress* child = children[i];
        children[i] = nullptr;
        if (!child) continue;
        child->forgetHolder(this);
        if (child->parent == this && !child->inDestructor) {
            child->parent = nullptr;
            delete child;
        }
    }
    branches->numChildren = 0;
}

DottedAddress::Branches& DottedAddress::branchesMade()
{
    if (!branches) branches.reset(new Branches);
    return *branches;
}

bool DottedAddress::listedBy(const DottedAddress* holder) const
{
    if (!holder) return false;
    if (firstHolder == holder) return true;
    if (!branches) return false;
    const std::vector<DottedAddress*>& later = branches->laterHolders;
    return std::find(later.begin(), later.end(), holder) != later.end();
}

void DottedAddress::noteHolder(DottedAddress* holder)
{
    if (!firstHolder)
        firstHolder = holder;
    else
        branchesMade().laterHolders.push_back(holder);
}

void DottedAddress::forgetHolder(DottedAddress* holder)
{
    std::vector<DottedAddress*>* later = branches ? &branches->laterHolders : nullptr;
    if (later) later->erase(std::remove(later->begin(), later->end(), holder), later->end());
    if (firstHolder != holder) return;
    // The earliest of the others becomes the first, so that the record
    // keeps the order in which the lists took the node.
    firstHolder = nullptr;
    if (later && !later->empty()) {
        firstHolder = later->front();
        later->erase(later->begin());
    }
}

DottedAddress* DottedAddress::takeLastHolder()
{
    if (branches && !branches->laterHolders.empty()) {
        DottedAddress* holder = branches->laterHolders.back();
        branches->laterHolders.pop_back();
        return holder;
    }
    DottedAddress* holder = firstHolder;
    firstHolder = nullptr;
    return holder;
}

int DottedAddress::positionOf(DottedAddress* child)
{
    if (!branches) return -1;
    std::vector<DottedAddress*>& children = branches->children;
    const int numChildren = childCount();
    // The place noted in the child (its place in its first holder's list)
    // answers when this list holds the child there; otherwise the list is
    // walked.
    if (child->slot >= 0 && child->slot < numChildren && children[child->slot] == child) return child->slot;
    auto end = children.begin() + numChildren;
    auto it = std::find(children.begin(), end, child);
    if (it == end) return -1;
    const int position = static_cast<int>(it - children.begin());
    if (child->firstHolder == this) child->slot = position;
    return position;
}

bool DottedAddress::unlist(DottedAddress* child)
{
    const int gap = positionOf(child);
    if (gap < 0) return false;
    std::vector<DottedAddress*>& children = branches->children;
    int& numChildren = branches->numChildren;
    --numChildren;
    DottedAddress* moved = children[numChildren];
    children[gap] = moved;
    children[numChildren] = nullptr;
    if (moved && moved->firstHolder == this) moved->slot = gap;
    if (nameIndexed) {
        // The first of a name is found by the places of those of the name,
        // so only the child leaves; the last of a name frees its number.
        NameIndex& index = nameIndexes()[this];
        index.remove(child, child->name);
        if (!index.holds(child->name)) {
            index.nextNumbers.erase(child->name);
            numberFreed(child->name);
        }
    }
    return true;
}

DottedAddress* DottedAddress::firstChildNamed(const std::string& childName)
{
    const int count = childCount();
    if (!nameIndexed && !inDestructor && count > 0 && ++searchesByName > searchesBeforeIndexing)
        makeNameIndex();
    if (nameIndexed) {
        // The first in list order of those of the name.
        DottedAddress* first = nullptr;
        int firstAt = 0;
        nameIndexes()[this].eachNamed(childName, [this, &first, &firstAt](DottedAddress* child) {
            const int at = positionOf(child);
            if (at >= 0 && (!first || at < firstAt)) {
                first = child;
                firstAt = at;
            }
        });
        return first;
    }
    for (int i = 0; i < childCount(); ++i) {
        DottedAddress* child = branches->children[i];
        if (child && child->name == childName) return child;
    }
    return nullptr;
}

void DottedAddress::makeNameIndex()
{
    NameIndex& index = nameIndexes()[this];
    index = NameIndex();
    index.rehash(static_cast<std::size_t>(childCount()));
    for (int i = 0; i < childCount(); ++i)
        if (DottedAddress* child = branches->children[i]) index.add(child);
    nameIndexed = true;
}

void DottedAddress::dropNameIndex()
{
    if (!nameIndexed) return;
    nameIndexes().erase(this);
    nameIndexed = false;
}

void DottedAddress::vanishWhenUnused()
{
    if (childCount() == 0 && !item) {
        ReportLine(Severity::Notice) << "FIX: deleting this!!!! SCARY";
        delete this;
    }
}

void DottedAddress::dropListing(DottedAddress* child)
{
    // Called by a child that is being destroyed: leave it out of the list,
    // as removeChild does, without touching the child any further.
    if (inDestructor) return;
    if (!unlist(child)) return;
    vanishWhenUnused();
}

const std::string& DottedAddress::getAddress()
{
    if (name.empty() || !parent) return name;
    std::string& fullAddress = branchesMade().fullAddress;
    if (fullAddress.empty()) fullAddress = parent->getAddress() + "." + name;
    return fullAddress;
}

DottedAddress* DottedAddress::getChild(int index) const
{
    KY_CONTRACT(index >= 0);
    if (index >= childCount()) return nullptr;
    KY_CONTRACT(branches->children[index]);
    return branches->children[index];
}

bool DottedAddress::isSelfOrAncestor(const DottedAddress* node) const
{
    for (const DottedAddress* n = this; n; n = n->parent)
        if (n == node) return true;
    return false;
}

DottedAddress* DottedAddress::addChild(DottedAddress* child)
{
    KY_CONTRACT(child);
    if (isSelfOrAncestor(child)) return this;
    // Counted first: the awaited children come before this one.
    const int position = childCount();
    // The child's own record of the lists that hold it answers at once,
    // however many children this node has.
    if (child->listedBy(this)) return this;
    Branches& own = branchesMade();
    if (position >= own.capacity) {
        // At least doubling, so that a node of many children fills in linear time.
        own.capacity += own.capacity > childGrowth ? own.capacity : childGrowth;
        own.children.resize(own.capacity, nullptr);
    }
    own.numChildren = position + 1;
    own.children[position] = child;
    if (nameIndexed) nameIndexes()[this].add(child);
    child->noteHolder(this);
    if (child->firstHolder == this) child->slot = position;
    if (!child->parent) {
        child->parent = this;
        child->invalidateFullAddress();
    }
    return this;
}

void DottedAddress::removeChild(DottedAddress* child)
{
    KY_CONTRACT(child);
    if (inDestructor) return;
    if (!unlist(child)) return;
    child->forgetHolder(this);
    // A child that is no longer in its parent's list has no parent: keeping
    // the link would leave it pointing at a node that may be destroyed.
    if (child->parent == this) {
        child->parent = nullptr;
        child->invalidateFullAddress();
    }
    vanishWhenUnused();
}

void DottedAddress::reparent(DottedAddress* newParent)
{
    KY_CONTRACT(newParent);
    if (newParent->isSelfOrAncestor(this)) return;
    // Keep this node alive while it has neither parent nor item in between.
    if (parent) parent->removeChild(this);
    parent = nullptr;
    newParent->addChild(this);
    invalidateFullAddress();
}

void DottedAddress::invalidateFullAddress()
{
    if (!branches) return;
    branches->fullAddress.clear();
    for (int i = 0; i < branches->numChildren; ++i) {
        DottedAddress* child = branches->children[i];
        if (child && child->parent == this) child->invalidateFullAddress();
    }
}

void DottedAddress::assumeName(const std::string& newName)
{
    KY_CONTRACT(!newName.empty());
    if (newName == name) {
        invalidateFullAddress();
        return;
    }
    const std::string oldName = name;
    name = newName;
    invalidateFullAddress();
    // Every list that holds this node and has a name index: the old name may
    // now lead to a later child, the new one to this node.
    std::vector<DottedAddress*> holders;
    if (firstHolder) holders.push_back(firstHolder);
    if (branches) holders.insert(holders.end(), branches->laterHolders.begin(), branches->laterHolders.end());
    for (DottedAddress* holder : holders) {
        if (!holder->nameIndexed) continue;
        NameIndex& index = nameIndexes()[holder];
        index.remove(this, oldName);
        if (!index.holds(oldName)) {
            index.nextNumbers.erase(oldName);
            holder->numberFreed(oldName);
        }
        index.add(this);
    }
}

namespace {

/// N when the name is base + "_" + N, N a number from 2 on written without
/// leading zeros; else 0.
int numberAfter(const std::string& name, const std::string& base)
{
    if (name.size() < base.size() + 2 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '_') return 0;
    const std::string digits = name.substr(base.size() + 1);
    if (digits.size() > 9 || digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int number = std::stoi(digits);
    return number >= 2 ? number : 0;
}

} // namespace

std::string DottedAddress::freeChildName(const std::string& wanted, const DottedAddress* child,
                                         const std::function<bool(const DottedAddress*)>& holds)
{
    const auto holding = [&holds](const DottedAddress* node) { return !holds || holds(node); };
    // Whether a child other than the given one holds the name. The list is
    // walked only where the first of the name does not answer.
    const auto taken = [this, child, &holding](const std::string& candidate) {
        DottedAddress* first = firstChildNamed(candidate);
        if (!first) return false;
        if (first != child && holding(first)) return true;
        if (nameIndexed) {
            bool other = false;
            nameIndexes()[this].eachNamed(candidate, [child, &holding, &other](DottedAddress* named) {
                if (named != child && holding(named)) other = true;
            });
            return other;
        }
        for (int i = 0; i < childCount(); ++i) {
            DottedAddress* other = branches->children[i];
            if (other && other != child && other->name == candidate && holding(other)) return true;
        }
        return false;
    };
    if (!taken(wanted)) return wanted;
    // A child of this node that has a numbered form of the name already
    // keeps it; a number had under another parent counts for nothing here.
    if (child && child->listedBy(this) && numberAfter(child->name, wanted) && !taken(child->name))
        return child->name;
    int number = 2;
    if (nameIndexed) {
        NameIndex& index = nameIndexes()[this];
        auto hint = index.nextNumbers.find(wanted);
        if (hint != index.nextNumbers.end()) number = hint->second;
    }
    for (;; ++number) {
        std::string candidate = wanted + "_" + std::to_string(number);
        if (taken(candidate)) continue;
        // Every number before this one is taken.
        if (nameIndexed) nameIndexes()[this].nextNumbers[wanted] = number;
        return candidate;
    }
}

void DottedAddress::numberFreed(const std::string& leaving)
{
    if (!nameIndexed) return;
    const size_t bar = leaving.rfind('_');
    if (bar == std::string::npos || bar == 0) return;
    const std::string base = leaving.substr(0, bar);
    const int number = numberAfter(leaving, base);
    if (!number) return;
    NameIndex& index = nameIndexes()[this];
    auto found = index.nextNumbers.find(base);
    if (found != index.nextNumbers.end() && found->second > number) found->second = number;
}

void DottedAddress::holdStandIn(Addressable* standInItem)
{
    assumeItem(standInItem);
    standIn = standInItem != nullptr;
}

void DottedAddress::makeAwaitedChildren()
{
    childrenAwaited = false;
    if (item && !inDestructor) item->makeAwaitedChildren(this);
}

Addressable* DottedAddress::madeItem() const
{
    Addressable* held = item;
    Addressable* made = held->itemStoodFor();
    return made ? made : held;
}

void DottedAddress::assumeItem(Addressable* newItem)
{
    if (!newItem || newItem == item) return;
    standIn = false;
    if (item) item->address = nullptr;
    item = newItem;
    newItem->moveTo(this);
}

void DottedAddress::substituteItem(Addressable* newItem)
{
    KY_CONTRACT(newItem);
    assumeItem(newItem);
}

void DottedAddress::removeItem(Addressable* oldItem)
{
    KY_CONTRACT(oldItem);
    if (inDestructor || oldItem != item) return;
    item = nullptr;
    standIn = false;
    // The children the item was to make go with it.
    childrenAwaited = false;
    oldItem->address = nullptr;
    if (childCount() == 0) delete this;
}

DottedAddress* DottedAddress::find(const std::string& address, bool pattern,
                                   std::vector<DottedAddress*>* results)
{
    return findIn(address, pattern, results);
}

DottedAddress* DottedAddress::findIn(const std::string& address, bool pattern,
                                     std::vector<DottedAddress*>* results)
{
    if (address.empty()) return nullptr;
    size_t start = 0;
    if (address[0] == '#') {
        pattern = true;
        start = 1;
    }
    if (start < address.size() && address[start] == '.' && name.empty()) ++start;
    std::string rest;
    bool hasRest = false;
    std::string head;
    size_t dot = address.find('.', start);
    if (dot == std::string::npos) {
        head = address.substr(start);
    } else {
        head = address.substr(start, dot - start);
        rest = address.substr(dot + 1);
        hasRest = true;
    }

    if (pattern) return matchPattern(head, hasRest ? &rest : nullptr, results);

    // Without a result list the first child of the name decides, even when
    // the rest of the address is not found below it.
    DottedAddress* first = firstChildNamed(head);
    if (!results) {
        if (!first || !hasRest) return first;
        return first->findIn(rest, false, nullptr);
    }
    if (!first) return results->empty() ? nullptr : results->front();

    // Collecting: every child of the name, in list order.
    for (int i = 0; i < childCount(); ++i) {
        DottedAddress* child = branches->children[i];
        if (!child || child->name != head) continue;
        if (hasRest)
            child->findIn(rest, false, results);
        else
            results->push_back(child);
    }
    return results->empty() ? nullptr : results->front();
}

DottedAddress* DottedAddress::anyDepth(const std::string& stripped,
                                       std::vector<DottedAddress*>* results)
{
    DottedAddress* answer = findIn(stripped, true, results);
    if (answer && !results) return answer;
    for (int i = 0; i < childCount(); ++i) {
        DottedAddress* child = branches->children[i];
        if (!child) continue;
        answer = child->anyDepth(stripped, results);
        if (answer && !results) return answer;
    }
    if (results) return results->empty() ? nullptr : results->front();
    return nullptr;
}

DottedAddress* DottedAddress::matchPattern(const std::string& segment, const std::string* rest,
                                           std::vector<DottedAddress*>* results)
{
    if (segment.empty() && rest && !rest->empty() && (*rest)[0] == '.') {
        size_t first = rest->find_first_not_of('.');
        std::string stripped = first == std::string::npos ? std::string() : rest->substr(first);
        return anyDepth(stripped, results);
    }

    // Split the segment into class filter, name pieces and the free marks.
    std::vector<std::string> classes;
    std::vector<std::string> pieces;
    bool freeStart = false;
    bool freeEnd = false;
    size_t i = 0;
    const size_t n = segment.size();
    while (i < n) {
        if (segment[i] == '{') {
            size_t close = segment.find('}', i);
            std::string group =
                segment.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            size_t from = 0;
            for (;;) {
                size_t bar = group.find('|', from);
                classes.push_back(group.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
            i = close == std::string::npos ? n : close + 1;
            continue;
        }
        size_t star = segment.find('*', i);
        if (star == std::string::npos) {
            pieces.push_back(segment.substr(i));
            break;
        }
        if (star > i)
            pieces.push_back(segment.substr(i, star - i));
        else
            freeStart = true;
        if (star == n - 1) freeEnd = true;
        i = star + 1;
    }

    bool hasRest = rest && !rest->empty();
    DottedAddress* answer = nullptr;
    for (int c = 0; c < childCount(); ++c) {
        DottedAddress* child = branches->children[c];
        if (!child) continue;
        if (!classes.empty()) {
            if (!child->item) continue;
            std::string className = classNameOfItem(child->getItem());
            if (std::find(classes.begin(), classes.end(), className) == classes.end()) continue;
        }
        if (classes.empty() || !pieces.empty()) {
            const std::string& childName = child->name;
            size_t p = 0;
            bool ok = true;
            for (size_t k = 0; k < pieces.size(); ++k) {
                size_t at = childName.find(pieces[k], p);
                if (at == std::string::npos || (k == 0 && at != 0 && !freeStart)) {
                    ok = false;
                    break;
                }
                p = at + pieces[k].size();
            }
            if (!ok || !(freeEnd || p == childName.size())) continue;
        }
        if (hasRest) {
            answer = child->findIn(*rest, true, results);
        } else {
            answer = child;
            if (results) results->push_back(child);
        }
        if (answer && !results) return answer;
    }
    if (results) return results->empty() ? nullptr : results->front();
    return nullptr;
}

Addressable* DottedAddress::findItem(const std::string& address, bool pattern)
{
    DottedAddress* node = find(address, pattern);
    return node ? node->getItem() : nullptr;
}

std::unique_ptr<std::vector<Addressable*>> DottedAddress::findItems(const std::string& address,
                                                                    bool pattern)
{
    std::vector<DottedAddress*> nodes;
    find(address, pattern, &nodes);
    if (nodes.empty()) return nullptr;
    auto items = std::make_unique<std::vector<Addressable*>>();
    for (DottedAddress* node : nodes)
        if (node->item) items->push_back(node->getItem());
    return items;
}

void DottedAddress::writeGraphVizPairs(std::FILE* out)
{
    for (int i = 0; i < childCount(); ++i) {
        DottedAddress* child = branches->children[i];
        if (!child) continue;
        std::fprintf(out, "\t%s -> %s; // %d\n", name.c_str(), child->name.c_str(), i);
        if (child->parent == this) child->writeGraphVizPairs(out);
    }
}

void DottedAddress::writeGraphViz(const std::string& filename)
{
    KY_CONTRACT(!filename.empty());
    std::string path = filename + ".dot";
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        ReportLine(Severity::Error) << "ERROR: writeGraphViz unable to open file (" << filename << ")";
        return;
    }
    ReportLine(Severity::Notice) << "Opened " << path;
    std::fprintf(out, "digraph %s {\n", filename.c_str());
    writeGraphVizPairs(out);
    std::fprintf(out, "} // digraph %s\n", filename.c_str());
    std::fclose(out);
}

void DottedAddress::printTextGraph(int depth)
{
    KY_CONTRACT(childCount() >= 0);
    for (int i = 0; i < childCount(); ++i) {
        DottedAddress* child = branches->children[i];
        if (!child) continue;
        ReportLine(Severity::Notice) << std::string(depth, '\t') << name << " -> " << child->name << "; // " << i
                                     << "\n";
        if (child->parent == this) child->printTextGraph(depth + 1);
    }
}

std::string DottedAddress::classNameOfItem(Addressable* item)
{
    return item ? item->patternClassName() : std::string();
}
