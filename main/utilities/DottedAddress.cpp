#include "utilities/DottedAddress.h"

#include "utilities/Addressable.h"
#include "utilities/Contract.h"
#include "utilities/Report.h"

#include <algorithm>
#include <unordered_map>

namespace {

const int childGrowth = 5;
/// Searches by name of a node's children that walk the list; the next one
/// makes the node's name index.
const unsigned searchesBeforeIndexing = 8;

/// A child name of a node: the first child of that name in list order and
/// how many children have it, so that the last of a name leaves without a
/// walk of the list.
struct NameEntry {
    DottedAddress* first;
    int count;
};
/// Each child name of a node to its entry.
using NameIndex = std::unordered_map<std::string, NameEntry>;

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
        // The last of the child's name leaves the index; otherwise the first
        // of its name may now be a later one. The last child, moved into the
        // gap, may now come before the first of its name.
        NameIndex& index = nameIndexes()[this];
        auto entry = index.find(child->name);
        if (entry != index.end()) {
            if (--entry->second.count <= 0)
                index.erase(entry);
            else if (entry->second.first == child)
                reindexName(child->name);
        }
        if (moved && moved != child && moved->name != child->name) {
            entry = index.find(moved->name);
            if (entry == index.end())
                reindexName(moved->name);
            else if (entry->second.first != moved && gap < positionOf(entry->second.first))
                entry->second.first = moved;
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
        NameIndex& index = nameIndexes()[this];
        auto entry = index.find(childName);
        return entry == index.end() ? nullptr : entry->second.first;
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
    index.clear();
    index.reserve(childCount());
    for (int i = 0; i < childCount(); ++i) {
        DottedAddress* child = branches->children[i];
        if (!child) continue;
        auto made = index.emplace(child->name, NameEntry{child, 1});
        if (!made.second) ++made.first->second.count;
    }
    nameIndexed = true;
}

void DottedAddress::reindexName(const std::string& childName)
{
    NameIndex& index = nameIndexes()[this];
    int count = 0;
    DottedAddress* first = nullptr;
    for (int i = 0; i < childCount(); ++i) {
        DottedAddress* child = branches->children[i];
        if (!child || child->name != childName) continue;
        if (!first) first = child;
        ++count;
    }
    if (first)
        index[childName] = NameEntry{first, count};
    else
        index.erase(childName);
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
    // Last in the list: the first of its name only when it is the only one.
    if (nameIndexed) {
        auto made = nameIndexes()[this].emplace(child->name, NameEntry{child, 1});
        if (!made.second) ++made.first->second.count;
    }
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
        auto entry = index.find(oldName);
        if (entry != index.end()) {
            if (--entry->second.count <= 0)
                index.erase(entry);
            else if (entry->second.first == this)
                holder->reindexName(oldName);
        }
        entry = index.find(name);
        if (entry == index.end()) {
            index.emplace(name, NameEntry{this, 1});
        } else {
            ++entry->second.count;
            if (holder->positionOf(this) < holder->positionOf(entry->second.first)) entry->second.first = this;
        }
    }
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
