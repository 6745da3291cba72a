/*
 * Keeps an ordered, doubly linked list of child objects and passes drawing, idling, publication
 * and lookups on to them. Children come in through take, leave through unlink or are swapped
 * inside their node by a reload, and file and unfile keep the id index, the nested collections and
 * the idle maps in step. Idle needs are filed by listPlace, a number that grows along the list, so
 * a cycle visits just the children that asked for it, in order. Coupling children to a pose is put
 * off: collections wait in two static lists until a pose hook or a relationship query makes the
 * couplings. The bounding box is cached, and boxStale is raised through the parents when it no
 * longer holds.
 */
#include "engine/model/ObjectCollection.h"

#include "engine/draw/DrawStateScope.h"

#include "engine/event/InputMediator.h"
#include "engine/model/ChildBatch.h"
#include "engine/model/ClassCast.h"
#include "engine/model/EditHandle.h"
#include "engine/model/ObjectAnnouncements.h"
#include "engine/model/ObjectScene.h"
#include "engine/model/ObjectType.h"
#include "engine/model/SceneEvents.h"
#include "engine/model/SceneFilePaths.h"
#include "engine/pose/PosableStateInfo.h"
#include "engine/pose/PosableStateBase.h"
#include "engine/pose/RelationshipManager.h"
#include "utilities/CommandTable.h"
#include "utilities/DottedAddress.h"
#include "utilities/EngineContext.h"
#include "utilities/MarkupText.h"
#include "utilities/ProgramInterp.h"
#include "utilities/Report.h"

#include <GL/gl.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <typeinfo>
#include <vector>

// Refers to one count in the engine context, shared by the collections. loadFile compares it
// before and after reading a scene file to learn whether anything came in.
unsigned long& ObjectCollection::additionCount = engineContext.lasting.collectionAdditions;

namespace {

void fireSceneChanged()
{
    if (globalInputMediator) globalInputMediator->Trigger(SceneEvents::sceneChanged(), nullptr, nullptr);
}

void removedFromInterface(Object* object)
{
    if (Tcl_Interp* interp = programInterp())
        evalWords(interp, {"removeobj", std::to_string(object->GetId())});
}

// Whether the idle cycle under way found the scene time moved.
struct IdleReach {
    // Outside an IdleCycle the time counts as moved, so an Idle called on its own visits the
    // children with an idle need of either kind.
    bool timeMoved = true;

    bool isFresh() const { return timeMoved; }
};

EngineContextValues<IdleReach> idleReach;

} // namespace

// Cycles may nest: the answer in force before is kept in outer and put back by the destructor, so
// an inner cycle does not change what the outer one goes by afterwards.
ObjectCollection::IdleCycle::IdleCycle(bool timeMoved) : outer(idleReach.values.timeMoved)
{
    idleReach.values.timeMoved = timeMoved;
}

ObjectCollection::IdleCycle::~IdleCycle()
{
    idleReach.values.timeMoved = outer;
}

ObjectCollection::ObjectCollection(unsigned char makePose, int pickMask)
    : Object(makePose, pickMask), extraBounds(nullptr), head(nullptr), passCursor(nullptr),
      iteration(nullptr), tail(nullptr), boxStale(1), dying(false)
{
    // skipChild lets a negative level through in each transparency pass, so the collection is
    // entered every time and its children are sorted out by their own levels.
    transparencyLevel = -1;
    // The collection with identifier 0 counts as published from the start, so children added to it
    // are announced without publish being called on it first.
    if (GetId() == 0) published = 1;
}

namespace {

// The collections whose children wait to be coupled.
std::vector<ObjectCollection*>& waitingCollections()
{
    // Built on first use, so it exists whenever a collection needs it, in whatever order the
    // program's static objects are constructed.
    static std::vector<ObjectCollection*> all;
    return all;
}

// The collections whose own followers wait, each at its followerSlot.
std::vector<ObjectCollection*>& collectionsWithFollowersWaiting()
{
    static std::vector<ObjectCollection*> all;
    return all;
}

// Makes what waits on this pose: first the followers of the collection the pose belongs to, then
// the child couplings of the waiting collections that have it as their posable.
void poseWithFollowersChanges(PosableStateBase* pose)
{
    pose->followersWaiting = false;
    if (auto* own = dynamic_cast<ObjectCollection*>(pose->getUser()))
        if (own->getPosable() == pose) own->makeWaitingFollowers();
    // A copy is walked, because makeWaitingCouplings takes its collection out of the list itself
    // and would upset the loop over it.
    const std::vector<ObjectCollection*> waiting = waitingCollections();
    for (ObjectCollection* c : waiting)
        if (c->getPosable() == pose) c->makeWaitingCouplings();
}

// The constructor of the one static object installs both hooks during static initialization, so no
// start-up code has to call anything.
struct CouplingHooks {
    CouplingHooks()
    {
        PosableStateBase::followersHook = &poseWithFollowersChanges;
        RelationshipManager::beforeQuery = &ObjectCollection::makeAllWaitingCouplings;
    }
} couplingHooks;

} // namespace

// Queues a child for coupling once: couplingSlot is its index in the queue, and a child that
// already has a slot is passed over. The first child to wait also has the owner's pose recorded,
// and that record is what the whole queue is later coupled with. Without a posable there is
// nothing to couple to, and the call does nothing.
void ObjectCollection::deferCoupling(Object* child)
{
    if (!child || !posable || child->couplingSlot >= 0) return;
    if (!waitingCouplings) {
        waitingCouplings = std::make_unique<WaitingCouplings>();
        waitingCouplings->pose = PosableStateLock::poseOf(posable);
        posable->followersWaiting = true;
        waitingCollections().push_back(this);
    }
    std::vector<Object*>& children = waitingCouplings->children;
    child->couplingSlot = static_cast<int>(children.size());
    children.push_back(child);
}

// Takes the child out of the queue in constant time by moving the last one into its slot. With
// four waiting and slot 1 leaving, the child of slot 3 goes to slot 1 and three remain. The slot
// is checked against the queue's contents first, so a child that does not wait here is left alone.
void ObjectCollection::forgetWaitingCoupling(Object* child)
{
    const int slot = child ? child->couplingSlot : -1;
    if (!waitingCouplings) return;
    std::vector<Object*>& children = waitingCouplings->children;
    if (slot < 0 || slot >= static_cast<int>(children.size()) || children[slot] != child) return;
    children[slot] = children.back();
    children[slot]->couplingSlot = slot;
    children.pop_back();
    // Has to come after the move: when the child is itself the last in the queue, the step above
    // has just written its old slot back.
    child->couplingSlot = -1;
    if (children.empty()) {
        waitingCouplings.reset();
        auto& waiting = waitingCollections();
        waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
        // The pose stays flagged while the collection's own followers still wait on it, as one
        // flag serves both kinds of waiting.
        if (posable) posable->followersWaiting = followerSlot >= 0;
    }
}

// Lists the collection as having followers of its own to make; a second call adds no second entry.
// With atPoseChange the pose is flagged as well. Without it the pose's flag is left as it was, and
// makeAllWaitingCouplings still finds the collection through the list.
void ObjectCollection::awaitOwnFollowers(bool atPoseChange)
{
    if (followerSlot < 0) {
        auto& waiting = collectionsWithFollowersWaiting();
        followerSlot = static_cast<int>(waiting.size());
        waiting.push_back(this);
    }
    if (posable && atPoseChange) posable->followersWaiting = true;
}

// Takes the collection off the list by moving the last entry into its place, and does nothing when
// it is not listed, which the destructor relies on. The slot is set to -1 last, because the moved
// entry may be this same collection.
void ObjectCollection::ownFollowersMade()
{
    auto& waiting = collectionsWithFollowersWaiting();
    if (followerSlot < 0 || followerSlot >= static_cast<int>(waiting.size()) || waiting[followerSlot] != this) return;
    waiting[followerSlot] = waiting.back();
    waiting[followerSlot]->followerSlot = followerSlot;
    waiting.pop_back();
    followerSlot = -1;
    // Child couplings still waiting need the flag, so it is lowered only when there are none.
    if (posable && !waitingCouplings) posable->followersWaiting = false;
}

void ObjectCollection::makeWaitingFollowers()
{
    if (followerSlot < 0) return;
    // Comes off the list before the followers are made: a request arriving while they are made is
    // then listed anew, not mistaken for the one being served.
    ownFollowersMade();
    makeOwnFollowers();
}

void ObjectCollection::makeWaitingCouplings()
{
    if (!waitingCouplings) return;
    // The queue is moved into a local before any child is coupled. A child deferred during the
    // loop then starts a new queue, and the vector walked here does not change under the loop. The
    // recorded pose lives in the same object and stays valid as long.
    const std::unique_ptr<WaitingCouplings> taken = std::move(waitingCouplings);
    const std::vector<Object*>& children = taken->children;
    auto& waiting = waitingCollections();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    if (posable) posable->followersWaiting = followerSlot >= 0;
    const PosableStateLock::OwnerPose& pose = taken->pose;
    // A child that has another parent by now is not coupled here. Its slot is cleared all the
    // same, since deferCoupling refuses a child that still has one.
    for (Object* child : children)
        if (child->parent == this) {
            // A child's own followers were coupled to it before its parent was.
            if (auto* collection = dynamic_cast<ObjectCollection*>(child)) collection->makeWaitingFollowers();
            child->coupleToParent(pose);
        } else
            child->couplingSlot = -1;
}

void ObjectCollection::makeAllWaitingCouplings()
{
    // Followers are made before child couplings. Each call takes its collection off the list
    // first, so both loops look at the end afresh each time and also serve collections that join
    // meanwhile.
    auto& followers = collectionsWithFollowersWaiting();
    while (!followers.empty()) followers.back()->makeWaitingFollowers();
    while (!waitingCollections().empty()) waitingCollections().back()->makeWaitingCouplings();
}

ObjectCollection::~ObjectCollection()
{
    if (waitingCouplings) {
        for (Object* child : waitingCouplings->children) child->couplingSlot = -1;
        waitingCouplings.reset();
        auto& waiting = waitingCollections();
        waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    }
    // The static list holds bare pointers, so the collection has to leave it before it is gone.
    ownFollowersMade();
    // The children still held go with their collection, so that none is
    // left referring to it.
    dying = true;
    // While dying is set, unlink does not call childLeft and withdrawIdle does not call
    // updateIdleNeeds, so neither acts on a half-dismantled collection. Each node goes before its
    // child is deleted, and the head is read again on each turn, so the loop holds no pointer to a
    // node already freed.
    while (head) {
        Node* node = head;
        Object* child = node->child;
        unlink(node);
        if (child) {
            // A child that has meanwhile been given another parent keeps that one. The parent is
            // cleared directly, not through letGo, as the queue of waiting couplings is already
            // gone.
            if (child->parent == this) child->parent = nullptr;
            delete child;
        }
    }
    delete extraBounds;
}

Object* ObjectCollection::instantiate()
{
    return new ObjectCollection(1, 513);
}

void ObjectCollection::registerType()
{
    ObjectType<ObjectCollection>::registerAs("ObjectCollection", "", defaultContextMenu, instantiate);
}

ObjectRegistrationEntry* ObjectCollection::getRegistrationEntry() { return ObjectType<ObjectCollection>::entry(); }

// Takes the node out of the list and out of everything filed by it, then deletes the node but not
// the child. What becomes of the child, its parent pointer included, is up to the caller.
void ObjectCollection::unlink(Node* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail = node->previous;
    // A pass standing on this node goes on from the next one. An iteration standing on it ends
    // instead: Next and GetObjectPtr then answer null until Reset.
    if (passCursor == node) passCursor = node->next;
    if (iteration == node) iteration = nullptr;
    // Needs the node and its child whole, since it goes by the child's identifier and place; so it
    // runs before the node is deleted.
    unfile(node);
    Object* child = node->child;
    delete node;
    if (!dying && child) childLeft(child);
}

// Enters a linked node into the index, when there is one, the nested collections and the idle
// maps. A child that already has a place keeps it, which is how ReloadObject puts a fresh object
// where the old one stood.
void ObjectCollection::file(Node* node)
{
    if (!node->child) return;
    if (childIndex) childIndex->emplace(node->child->GetId(), node);
    if (dynamic_cast<ObjectCollection*>(node->child)) nestedNodes.push_back(node);
    Object& child = *node->child;
    // After four thousand million children, the places start again.
    if (!child.listPlace && nextListPlace == 0) relisted();
    if (!child.listPlace) child.listPlace = nextListPlace++;
    childIdleChanged(child);
}

void ObjectCollection::unfile(Node* node)
{
    // The child, even one on its way out of existence, still has its
    // identifier.
    if (childIndex && node->child) {
        auto range = childIndex->equal_range(node->child->GetId());
        // Several nodes may be filed under one identifier, so the entry is told by its node and
        // not by the key alone.
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == node) {
                childIndex->erase(it);
                break;
            }
    }
    // Looked up by node, not by casting the child: an object whose ObjectCollection part is
    // already destroyed no longer answers that cast, and its entry would stay behind.
    auto nested = std::find(nestedNodes.begin(), nestedNodes.end(), node);
    if (nested != nestedNodes.end()) {
        *nested = nestedNodes.back();
        nestedNodes.pop_back();
    }
    if (node->child) {
        withdrawIdle(*node->child);
        // Cleared after withdrawIdle, which needs the place to find the child's entries.
        node->child->listPlace = 0;
    }
}

// Numbers the children from 1 again in list order: places 7, 9 and 12 become 1, 2 and 3, and
// nextListPlace becomes 4. The idle maps are keyed by the old places, so they are thrown away and
// filled again from what each child last reported.
void ObjectCollection::relisted()
{
    std::uint32_t place = 0;
    for (Node* node = head; node; node = node->next)
        if (node->child) node->child->listPlace = ++place;
    nextListPlace = place + 1;
    if (!idleChildren) return;
    idleChildren.reset();
    for (Node* node = head; node; node = node->next)
        if (node->child) childIdleChanged(*node->child);
}

// Brings the idle maps in line with what the child reports now. The needs filed before are
// compared with idleReported, and an unchanged report ends here without touching anything. A child
// without a place is not filed yet; file calls this again once it has one.
void ObjectCollection::childIdleChanged(Object& child)
{
    if (!child.listPlace) return;
    const unsigned char now = child.idleReported;
    if (!now && !idleChildren) return;
    if (!idleChildren) idleChildren.reset(new IdleChildren);
    IdleChildren& c = *idleChildren;
    auto at = c.wanting.find(child.listPlace);
    // The place is taken by another object, whose entry must not be overwritten.
    if (at != c.wanting.end() && at->second.child != &child) return;
    const unsigned char before = at != c.wanting.end() ? at->second.needs : 0;
    if (before == now) return;
    if (!now)
        c.wanting.erase(at);
    else if (at == c.wanting.end())
        c.wanting.emplace(child.listPlace, IdleChildren::Wanting{&child, now});
    else
        at->second.needs = now;
    // The exclusive or leaves just the bits that changed. A child going from idleWhenTimeMoves to
    // both needs enters everyCycle, while followingTime stays as it is and does not count the
    // child twice.
    if ((before ^ now) & idleEveryCycle) {
        if (now & idleEveryCycle)
            c.everyCycle.emplace(child.listPlace, &child);
        else
            c.everyCycle.erase(child.listPlace);
    }
    if ((before ^ now) & idleWhenTimeMoves) {
        if (now & idleWhenTimeMoves)
            ++c.followingTime;
        else
            --c.followingTime;
    }
    updateIdleNeeds();
}

// Undoes what childIdleChanged filed, going by the needs recorded in the map and not by what the
// child reports at the moment, so followingTime falls exactly when it was raised for this child.
void ObjectCollection::withdrawIdle(Object& child)
{
    if (!idleChildren || !child.listPlace) return;
    IdleChildren& c = *idleChildren;
    const auto at = c.wanting.find(child.listPlace);
    if (at == c.wanting.end() || at->second.child != &child) return;
    if (at->second.needs & idleEveryCycle) c.everyCycle.erase(child.listPlace);
    if (at->second.needs & idleWhenTimeMoves) --c.followingTime;
    c.wanting.erase(at);
    if (!dying) updateIdleNeeds();
}

// Sums up the children's needs: one child of a kind is enough to set its bit. With everyCycle
// empty and followingTime at 3 the answer is idleWhenTimeMoves alone.
unsigned char ObjectCollection::childIdleNeeds() const
{
    if (!idleChildren) return 0;
    return (idleChildren->everyCycle.empty() ? 0 : idleEveryCycle) |
        (idleChildren->followingTime ? idleWhenTimeMoves : 0);
}

Object* ObjectCollection::findById(int id)
{
    // Identifiers are unique among the objects there are: the child that
    // has it, or the one object below a nested collection that has it.
    // The first few searches walk the children; later ones make and use
    // the index.
    constexpr unsigned searchesBeforeIndexing = 8;
    // The count rises only while there is no index, and the ninth search, 9 being more than 8,
    // builds it. From then on file and unfile keep it current.
    if (!childIndex && ++searchesUnindexed > searchesBeforeIndexing) {
        childIndex.reset(new std::unordered_multimap<int, Node*>);
        for (Node* node = head; node; node = node->next)
            if (node->child) childIndex->emplace(node->child->GetId(), node);
    }
    if (childIndex) {
        auto range = childIndex->equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->child) return it->second->child;
    } else {
        for (Node* node = head; node; node = node->next)
            if (node->child && node->child->GetId() == id) return node->child;
    }
    // Own children are tried before anything deeper. Each nested collection then searches in the
    // same way, with its own count and index.
    for (Node* node : nestedNodes)
        if (auto* nested = static_cast<ObjectCollection*>(node->child))
            if (Object* found = nested->findById(id)) return found;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Children

int ObjectCollection::AddObject(Object* child, int publishIt)
{
    if (!child) return 1;
    take(child);
    // A child not to be published is told so; otherwise it is announced now only if this
    // collection is published itself. If not, the children are announced when the collection is.
    if (!publishIt)
        child->dontPublish();
    else if (published == 1)
        child->publish(GetId());
    return 0;
}

// Does what AddObject does with publication on, but the announcement may join those waiting in
// siblings, so a long run of children goes out in few commands. siblings has to be made for this
// collection, since its parent is the one the queued children are announced under.
int ObjectCollection::addAnnounced(Object* child, ObjectAnnouncements& siblings)
{
    if (!child) return 1;
    take(child);
    if (published != 1) return 0;
    // As publish announces its children: a collection with children of its
    // own after those that wait, then its children.
    ObjectCollection* nested = ClassCast<ObjectCollection>()(child);
    if (nested && nested->head) {
        siblings.flush();
        nested->publish(GetId());
    } else {
        child->publishAmong(siblings);
    }
    return 0;
}

void ObjectCollection::take(Object* child)
{
    ++additionCount;
    child->setEdited(0);
    child->setRespondToPress2(0);
    child->setParent(this);
    setBBoxStale();
    child->UpdateTexture();
    Node* node = new Node{child, nullptr, tail};
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    // Follows the linking above, because file may renumber the whole list and has to find this
    // node in it.
    file(node);
    // What it was given before it came is taken up in its first cycle.
    child->idleOnce();
}

// Takes out the named child and, on the same walk, the children marked as garbage; null sweeps the
// garbage alone. The named child is not deleted, even when it is garbage, and belongs to the
// caller afterwards. The other garbage is deleted here.
int ObjectCollection::RemoveObject(Object* child)
{
    bool removed = false;
    for (Node* node = head; node;) {
        // Read before unlink deletes the node.
        Node* next = node->next;
        Object* object = node->child;
        if (object && (object == child || object->IsGarbage())) {
            removedFromInterface(object);
            unlink(node);
            removed = true;
            if (object->parent == this) letGo(object);
            if (object != child) {
                if (Object::getSelectedObject() == object) Object::setSelectedObject(nullptr, 0);
                delete object;
            }
        }
        node = next;
    }
    if (removed) boxStale = 1;
    // A sweep that found nothing ends here, so sweeping an empty collection again does not reset
    // the scene each time.
    if (!child && !removed) return 0;
    // Losing the last child also resets the installed scene and the box. While children remain,
    // the event is fired for a named child but not for a sweep of garbage.
    if (IsEmpty()) {
        fireSceneChanged();
        ObjectScene::installed().reset();
        bbox.reset();
    } else if (child) {
        fireSceneChanged();
    }
    return 0;
}

void ObjectCollection::letGo(Object* child)
{
    // A child let go may be deleted next: no waiting coupling may still
    // point at it.
    if (child->couplingSlot >= 0) forgetWaitingCoupling(child);
    child->parent = nullptr;
}

void ObjectCollection::registerLabel()
{
    Object::registerLabel();
    DottedAddress* home = getAddress();
    if (!home) return;
    // Each child is named as it would be when added now: two of one label
    // apart, numbered here whatever number they had where they hung before.
    forEachChild([home](Object* child) {
        DottedAddress* node = child->getAddress();
        // Children already placed under this address keep it, so calling this again does not
        // number them anew.
        if (node && node->getParent() != home) child->placeAddress(home, child->GetLabel());
    });
}

void ObjectCollection::sweepGarbage()
{
    // Each collection sweeps its own garbage before the walk goes on into
    // the collections it keeps.
    struct Sweep final : ObjectVisitor {
        Sweep() : ObjectVisitor(Reach::Tree) {}
        void apply(Object&) override {}
        void apply(ObjectCollection& collection) override
        {
            collection.RemoveObject(nullptr);
            traverse(collection);
        }
    } sweep;
    // The visitor starts below this collection, so its own garbage is removed here first.
    RemoveObject(nullptr);
    sweep.traverse(*this);
}

// Takes the child out without deleting it. Unlike RemoveObject this leaves the child's parent
// pointer as it is, sweeps no garbage and fires no scene event; those are left to the caller.
void ObjectCollection::detachChild(Object* child)
{
    bool removed = false;
    for (Node* node = head; node;) {
        Node* next = node->next;
        if (node->child == child) {
            unlink(node);
            removed = true;
        }
        node = next;
    }
    if (!removed) return;
    if (child->getPublished() == 1) removedFromInterface(child);
    setBBoxStale();
}

// Rebuilds one child from its file, or each child in turn when child is null. The answer is 1 when
// the named child is garbage or not held here. A child whose rebuilding failed stays as it was and
// the answer is still 0, so failure is the place to learn of it.
int ObjectCollection::ReloadObject(Object* child, std::string* failure)
{
    const std::string findingFailed = "Error finding original file!";
    const std::string reloadFailed = "Error reloading object!";
    const auto failed = [failure](const std::string& what) {
        if (failure) *failure = what;
    };
    if (child && child->IsGarbage()) {
        failed(reloadFailed);
        return 1;
    }
    bool notFound = child != nullptr;
    bool rebuilt = false;
    for (Node* node = head; node; node = node->next) {
        Object* old = node->child;
        if (!old || (child && old != child)) continue;
        if (child) notFound = false;
        if (Object::getSelectedObject() == old) Object::setSelectedObject(nullptr, 1);

        if (old->fullReloadRequired()) {
            // The new object is loaded before the old one is touched, so a failed load leaves the
            // old one in the list.
            if (Object* fresh = LoadObject(old->GetFilename())) {
                RemoveObject(old);
                // Taken out by name, the old object is ours to dispose of.
                fresh->supersede(old);
                // RemoveObject has deleted the node the loop stands on, so the walk cannot go on
                // from it. It has also fired the scene event, so rebuilt need not be set.
                break;
            }
            failed(reloadFailed);
            continue;
        }

        ObjectRegistrationEntry* entry = old->getRegistrationEntry();
        Object* fresh = entry && entry->instantiate ? entry->instantiate() : nullptr;
        if (!fresh) {
            failed(reloadFailed);
            continue;
        }
        // The fresh object has this collection as its parent while it loads, though no node holds
        // it yet. A failure therefore goes through letGo before the delete, which also drops a
        // coupling queued in the meantime.
        fresh->setParent(this);
        if (fresh->SetFilename(old->GetFilename())) {
            letGo(fresh);
            delete fresh;
            ReportLine(Severity::Error) << findingFailed << "\n";
            failed(findingFailed);
            continue;
        }
        boost::shared_ptr<TextureMap> texture = old->GetCustomTexture();
        if (texture) fresh->SetCustomTexture(texture);
        if (old->isVisible())
            fresh->SetVisible(-1);
        else
            fresh->SetInvisible(-1);
        if (fresh->Load()) {
            letGo(fresh);
            delete fresh;
            ReportLine(Severity::Error) << reloadFailed << "\n";
            failed(reloadFailed);
            continue;
        }
        std::string oldLabel = old->GetLabel();
        if (!oldLabel.empty()) fresh->SetLabel(oldLabel);
        // The fresh object takes the old one's place in the list.
        const std::uint32_t place = old->listPlace;
        // Runs while the node still holds the old child, as it goes by that child's identifier and
        // place. It sets the old place to 0, so the place was read beforehand.
        unfile(node);
        node->child = fresh;
        fresh->listPlace = place;
        letGo(old);
        // The fresh object takes the old one's identifier: filed under it.
        fresh->replace(old);
        file(node);
        fresh->idleOnce();
        rebuilt = true;
    }
    if (rebuilt) fireSceneChanged();
    if (notFound) failed(reloadFailed);
    return notFound ? 1 : 0;
}

// Answers the object loaded and tells through added whether it is already in the collection. When
// added is false, a non-null object still has to be added by the caller. A file name without an
// extension answers null.
Object* ObjectCollection::loadFile(const boost::filesystem::path& path, bool& added)
{
    added = false;
    std::string extension = path.extension().string();
    if (extension.empty()) return nullptr;
    if (extension == ".kyx") {
        // A scene file's elements come into this collection as they are
        // read; one whose last element made nothing still loaded what came
        // before it.
        const unsigned long before = additionCount;
        // The count tells of additions even when the answer is null: at 40 before and 43 after,
        // added is true although the last element made nothing. Additions to nested collections
        // count as well.
        Object* last = LoadXML(path);
        added = last || additionCount != before;
        return last;
    }
    return ObjectScene::installed().loadObject(path);
}

Object* ObjectCollection::LoadObject(const boost::filesystem::path& path)
{
    bool added = false;
    Object* object = loadFile(path, added);
    // Covers a scene file whose last element made nothing: the answer is null although children
    // did come in, so null alone does not mean a failed load.
    if (added) return object;
    if (!object) {
        ReportLine(Severity::Error) << "Problem loading " << path.string();
        return nullptr;
    }
    AddObject(object, 1);
    return object;
}

// ---------------------------------------------------------------------------
// Tcl

const CommandTable<ObjectCollection>& ObjectCollection::collectionWords()
{
    static const CommandTable<ObjectCollection> table{
        {"loadobject", 1, 1, "Usage: loadobject filename",
         [](ObjectCollection& c, const CommandWords& w) {
             bool added = false;
             Object* object = c.loadFile(w[1], added);
             if (!object && !added) return w.error(std::string("Problem loading ") + w[1]);
             if (!added) c.AddObject(object, 1);
             // A scene file that stopped at its include limit is refused
             // past it: what it made stays, and the answer says why the
             // rest did not come.
             if (added && !SceneFilePaths::lastCutShort().empty()) return w.error(SceneFilePaths::lastCutShort());
             // A scene file answers the last object or collection it made
             // (nothing when its last element made none).
             if (!object) return w.answer("");
             DottedAddress* address = object->getAddress();
             return w.answer(address ? address->getAddress() : std::to_string(object->GetId()));
         }},
        {"newobject", 2, 2, "Usage: newobject type label",
         [](ObjectCollection& c, const CommandWords& w) {
             Object* object = Object::createFromClassname(w[1]);
             if (!object) return w.error("Usage: newobject type label");
             // The label is set before the object is added, because AddObject may announce it at
             // once.
             object->SetLabel(w[2]);
             c.AddObject(object, 1);
             fireSceneChanged();
             return w.answer(std::to_string(object->GetId()));
         }},
    };
    return table;
}

// Wanted for its initializer, which enrols the table during static initialization; the value
// itself is not used here.
[[maybe_unused]] const bool collectionWordsListed = enrolWords("ObjectCollection", &ObjectCollection::collectionWords);

int ObjectCollection::perform(int argc, const char** argv, Tcl_Interp* interp)
{
    int code = TCL_OK;
    // The collection's own words come first. When run answers false, the command goes on to
    // Object.
    if (collectionWords().run(*this, argc, argv, 0, interp, code)) return code;
    return Object::perform(argc, argv, interp);
}

void ObjectCollection::getHtmlInfo(std::stringstream& out, short level)
{
    Object::getHtmlInfo(out, level);
    out << "<h" << level << ">ObjectCollection:</h" << level << ">";
    forEachChild([&out](Object* child) {
        int id = child->GetId();
        // Labels are free text and may hold markup characters, so they are escaped; the identifier
        // is a plain number.
        out << "<a href=\"/object/" << id << "\">" << id << ": " << escapeMarkup(child->GetLabel())
            << "</a>";
        if (child->isVisible())
            out << " visible <a href=\"/command/ky/tellObject/" << id << "/hide\">hide</a><br>";
        else
            out << " hidden <a href=\"/command/ky/tellObject/" << id << "/show\">show</a><br>";
    });
}

// ---------------------------------------------------------------------------
// Extent

void ObjectCollection::setBBoxStale()
{
    // Each parent's box is merged from its children's, so a change here makes all the boxes above
    // it stale too.
    for (ObjectCollection* c = this; c; c = c->getParent()) c->boxStale = 1;
}

BBox ObjectCollection::GetBoundingBox()
{
    if (boxStale) {
        // The box starts from the collection's own bounds or, without any, from the first child's
        // box, which replaces the old contents so that a former, larger extent does not linger.
        // The children are then merged in; taking the first one again does no harm.
        const bool own = ownBounds(bbox);
        if (own)
            shiftByHistoryOffset(bbox);
        else if (head && head->child)
            bbox.set(head->child->GetBoundingBox());
        if (own || head)
            forEachChild([this](Object* child) { bbox.merge(child->GetBoundingBox()); });
        boxStale = 0;
    }
    return bbox;
}

void ObjectCollection::expandBBoxTime(double time)
{
    if (extraBounds) {
        extraBounds->expandTime(time);
    } else {
        // Without extraBounds the times are gathered in a span of the collection's own, and
        // ownTimes records that the span holds something.
        ownTimes = true;
        BBox::expandSpan(ownStart, ownEnd, time);
    }
    setBBoxStale();
}

// Fills the box with the bounds the collection has apart from its children. When there are none
// the box is left untouched, so GetBoundingBox can pass its cached box directly.
bool ObjectCollection::ownBounds(BBox& box) const
{
    if (!extraBounds && !ownTimes) return false;
    if (extraBounds)
        box.set(*extraBounds);
    else
        box.reset();
    // Both sources may be present: times gathered before extraBounds was set still count.
    if (ownTimes) {
        BBox::expandSpan(box.start, box.end, ownStart);
        BBox::expandSpan(box.start, box.end, ownEnd);
    }
    return true;
}

float ObjectCollection::GetHeightAt(double x, double y, double* height, unsigned char flag)
{
    float answer = Object::GetHeightAt(x, y, height, flag);
    forEachChild([&](Object* child) {
        float h = child->GetHeightAt(x, y, height, flag);
        // A later child overrides an earlier one: answers of 10, invalid and 12 give 12. Object's
        // own answer stands when no child has a height.
        if (h != invalidHeight) answer = h;
    });
    return answer;
}

// Combines the children's heights by mode: 1 takes the lowest, 2 the average, anything else the
// highest. Heights 3, 8 and 4 give 3, 5 and 8 in that order. Children without a height are left
// out of the count as well as the sum.
float ObjectCollection::GetHeightNear(double x, double y, float radius, int mode)
{
    float best = invalidHeight;
    float sum = 0.0f;
    int count = 0;
    forEachChild([&](Object* child) {
        float h = child->GetHeightNear(x, y, radius, mode);
        if (h <= invalidHeight) return;
        // The first height is taken without comparing, since best starts at invalidHeight and no
        // valid height would be lower than that in mode 1.
        if (count == 0)
            best = h;
        else if (mode == 1 ? h < best : h > best)
            best = h;
        sum += h;
        ++count;
    });
    if (count == 0) return invalidHeight;
    return mode == 2 ? sum / static_cast<float>(count) : best;
}

// ---------------------------------------------------------------------------
// Identifier-addressed requests

// A request for one identifier other than the collection's own reaches the
// one object that has it, wherever it lies below.
void ObjectCollection::SetVisible(int id)
{
    Object::SetVisible(id);
    // The object found has the identifier as its own, so if it is a collection its SetVisible does
    // not search any further.
    if (id != -1 && id != GetId())
        if (Object* object = findById(id)) object->SetVisible(id);
}

void ObjectCollection::SetInvisible(int id)
{
    Object::SetInvisible(id);
    if (id != -1 && id != GetId())
        if (Object* object = findById(id)) object->SetInvisible(id);
}

void ObjectCollection::SetCustomTexture(boost::shared_ptr<TextureMap>& texture)
{
    Object::SetCustomTexture(texture);
    forEachChild([&texture](Object* child) { child->SetCustomTexture(texture); });
}

void ObjectCollection::SetCustomTexture(int id, boost::shared_ptr<TextureMap>& texture)
{
    // On its own identifier the texture goes to the children without regard to theirs. The request
    // is passed down by identifier in either case, so nested collections compare it in their turn.
    if (id == GetId()) SetCustomTexture(texture);
    forEachChild([id, &texture](Object* child) { child->SetCustomTexture(id, texture); });
}

void ObjectCollection::PostMenu(int id)
{
    Object::PostMenu(id);
    if (id != GetId())
        if (Object* object = findById(id)) object->PostMenu(id);
}

int ObjectCollection::SaveObject(int id, const boost::filesystem::path& path)
{
    // The one object the id names answers for its save; 1 when it failed.
    int result = Object::SaveObject(id, path);
    forEachChild([id, &path, &result](Object* child) {
        if (child->SaveObject(id, path) != 0) result = 1;
    });
    return result;
}

namespace {

/// The first child, in order, that answers the lookup for itself or one
/// below it.
template <class Key>
Object* findAmongChildren(ObjectCollection& collection, const Key& key)
{
    struct Find final : ObjectVisitor {
        explicit Find(const Key& k) : key(k), found(nullptr) {}
        using ObjectVisitor::apply;
        void apply(Object& object) override
        {
            found = object.GetObjectPtr(key);
            // Stops at the first match; a further child would overwrite found, possibly with null.
            if (found) stop();
        }
        const Key& key;
        Object* found;
    } find(key);
    find.traverse(collection);
    return find.found;
}

} // namespace

Object* ObjectCollection::GetObjectPtr(int id)
{
    if (Object* self = Object::GetObjectPtr(id)) return self;
    return findById(id);
}

Object* ObjectCollection::GetObjectPtr(const std::string& text)
{
    if (Object* self = Object::GetObjectPtr(text)) return self;
    return findAmongChildren(*this, text);
}

// ---------------------------------------------------------------------------
// Publication and whole-collection passes

void ObjectCollection::publish(int parentId)
{
    Object::publish(parentId);
    // If Object::publish did not leave the collection published, the children are not announced
    // under it either.
    if (published != 1) return;
    // The children go out together; a nested collection's own children
    // follow its announcement, after those of the children before it.
    ObjectAnnouncements children(GetId());
    ClassCast<ObjectCollection> asCollection;
    forEachChild([&](Object* child) {
        if (ObjectCollection* nested = asCollection(child)) {
            children.flush();
            nested->publish(GetId());
        } else {
            child->publishAmong(children);
        }
    });
}

void ObjectCollection::Idle(double time)
{
    Object::Idle(time);
    // Children that leave or come during a visit do not break the walk:
    // each step looks for the next place after the one visited. Those that
    // come are visited in the same walk when they want it.
    const bool timeMoved = idleReach.values.timeMoved;
    // Places start at 1, so 0 lies before them all. With children at 2, 5 and 9, if the visit to 2
    // removes 5, the next found is 9, and one added at 10 during the walk is still reached.
    std::uint32_t after = 0;
    while (idleChildren) {
        Object* child = nullptr;
        // With the time unmoved only the children filed under everyCycle are visited; those that
        // just follow the time are left out.
        if (timeMoved) {
            const auto next = idleChildren->wanting.upper_bound(after);
            if (next == idleChildren->wanting.end()) break;
            after = next->first;
            child = next->second.child;
        } else {
            const auto next = idleChildren->everyCycle.upper_bound(after);
            if (next == idleChildren->everyCycle.end()) break;
            after = next->first;
            child = next->second;
        }
        if (!child->IsGarbage()) child->idleVisit(time);
    }
}

void ObjectCollection::UseTextures()
{
    useTextures = 1;
    auto use = [](Object* child) { child->UseTextures(); };
    ObjectVisitor::visit(*this, use, ObjectVisitor::Reach::Children, ObjectVisitor::Garbage::PassOver);
}

void ObjectCollection::DontUseTextures()
{
    useTextures = 0;
    auto dontUse = [](Object* child) { child->DontUseTextures(); };
    ObjectVisitor::visit(*this, dontUse, ObjectVisitor::Reach::Children, ObjectVisitor::Garbage::PassOver);
}

void ObjectCollection::Fuse(Object* other)
{
    forEachChild([other](Object* child) {
        // Without another object to fuse with, each child is handed to the installed scene.
        if (other)
            child->Fuse(other);
        else
            ObjectScene::installed().fuse(*child);
    });
}

void ObjectCollection::DrawOrtho(const DrawContext& context)
{
    forEachChild([&](Object* child) { child->DrawOrtho(context); });
}

void ObjectCollection::ResetHighRes()
{
    auto reset = [](Object* child) {
        if (child->isVisible()) child->ResetHighRes();
    };
    ObjectVisitor::visit(*this, reset, ObjectVisitor::Reach::Children, ObjectVisitor::Garbage::PassOver);
    Object::ResetHighRes();
}

int ObjectCollection::pickAction(unsigned short action, InputInfo* info, unsigned* names, int count)
{
    if (action == 32) return 0;
    return Object::pickAction(action, info, names, count);
}

void ObjectCollection::setHeightExaggeration(float exaggeration)
{
    forEachChild([exaggeration](Object* child) { child->useNewHeightExaggeration(exaggeration); });
    // Fired once after all children have the new value, so listeners do not see the collection
    // half changed.
    fireSceneChanged();
}

void ObjectCollection::UpdateObjectsUsing(boost::shared_ptr<TextureMap>& texture)
{
    forEachChild([&texture](Object* child) {
        // Compares the pointers: a child is updated when it uses this very texture object, not one
        // with equal contents.
        if (child->GetCurrentTexture() == texture) child->UpdateTexture();
    });
}

void ObjectCollection::SetDefaultTexture(int id)
{
    boost::shared_ptr<TextureMap> none;
    // An empty pointer travels the same way down by identifier as a texture would.
    SetCustomTexture(id, none);
}

void ObjectCollection::SaveEditedObjects()
{
    forEachChild([](Object* child) {
        if (child->wasEdited()) child->save(boost::filesystem::path());
    });
}

std::string ObjectCollection::GetExtension(int id)
{
    // Looks at direct children only, unlike findById, and answers an empty string when none
    // matches.
    for (Node* node = head; node; node = node->next)
        if (node->child && node->child->GetId() == id) return node->child->GetSuffix();
    return std::string();
}

// Puts the iteration on the first child and answers 1 when there is none. The child there is read
// with GetObjectPtr; Next steps on before it answers, so beginning with Next would miss the first.
// The collection has one such position, so two walks of this kind cannot overlap.
int ObjectCollection::Reset()
{
    iteration = head;
    return head ? 0 : 1;
}

Object* ObjectCollection::Next()
{
    if (!iteration) return nullptr;
    iteration = iteration->next;
    return iteration ? iteration->child : nullptr;
}

Object* ObjectCollection::GetObjectPtr()
{
    return iteration ? iteration->child : nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

void ObjectCollection::preTransformChild() {}

void ObjectCollection::postTransformChild() {}

// OpenGL applies the transform given last to the vertices first. The child is therefore moved by
// preTransformChild, then by its pose, then by postTransformChild, which is why the calls stand in
// the opposite order. The current matrix is overwritten, so callers push it beforehand.
void ObjectCollection::loadChildTransform(PosableStateBase* pose, const DrawContext& context)
{
    glLoadIdentity();
    postTransformChild();
    if (pose) pose->applyTransforms(context);
    preTransformChild();
}

bool ObjectCollection::skipChild(Object* child, const DrawContext& context) const
{
    if (child->isReferable() || child->IsGarbage() || !child->isVisible(context) ||
        child->isOutsideTimeBounds())
        return true;
    // A child below level 0 is drawn in each pass, and without a window levels do not matter.
    // Otherwise a child of level 2 is drawn only while the context is at level 2.
    short level = child->getTransparencyLevel();
    return level >= 0 && context.window() && level != context.transparencyLevel();
}

namespace {

/// Draws one child under its own pose, in wire-frame when it asks; a child
/// of a higher level draws what it holds as the opaque part of its pass,
/// with a copy of the context at level 0.
template <class Draw>
void drawChild(ObjectCollection* collection, Object* child, const DrawContext& context, Draw draw)
{
    // A child of level 2 in the pass for level 2 gets a copy at level 0. Without it, the level 0
    // children of such a collection would be passed over by skipChild.
    std::optional<DrawContext> lowered;
    if (child->getTransparencyLevel() > 0 && context.transparencyLevel() != 0)
        lowered.emplace(context.atTransparencyLevel(0));
    const DrawContext& drawn = lowered ? *lowered : context;
    glPushMatrix();
    collection->loadChildTransform(child->getPosable(), drawn);
    {
        // Confined to this block, so that wire-frame mode does not last into the drawing of the
        // handle below.
        DrawStateScope state(drawn);
        // Most children send normals of their own, vertex by vertex.
        state.keepNormal();
        if (child->asWireframe()) state.polygonMode(GL_FRONT_AND_BACK, GL_LINE);
        draw(drawn);
    }
    // The handle is placed by the pose's position; with the child's transform still loaded, the
    // position would be applied twice.
    glLoadIdentity();
    // The selected child carries the point handle at its position.
    EditHandle* handle = EditHandle::current();
    if (handle && child->isSelected() && child->isEditable() && child->getAllowBaseExternalEdit())
        if (PosableStateBase* pose = child->getPosable())
            handle->drawIn(context, pose->getPosition(PoseMask::CurrentPosition),
                           child->isUsingInternalHandle() ? 2 : 1, 0, 5.0f);
    glPopMatrix();
}

} // namespace

void ObjectCollection::DrawObjectLowRes(Object* child, float detail, const DrawContext& context)
{
    if (skipChild(child, context)) return;
    drawChild(this, child, context, [&](const DrawContext& drawn) {
        child->drawObjectExtras(detail, drawn);
        // With a degradation flag of 6 the child is drawn at detail 0, while its extras keep the
        // detail asked for.
        child->DrawLowRes(child->getDegradationFlag() == 6 ? 0.0f : detail, drawn);
    });
}

int ObjectCollection::DrawObjectHighRes(Object* child, int pass, const DrawContext& context)
{
    // A skipped child counts as done, so it does not keep the high-resolution drawing going.
    if (skipChild(child, context)) return 1;
    int done = 1;
    drawChild(this, child, context, [&](const DrawContext& drawn) {
        child->drawObjectExtras(0.0f, drawn);
        done = child->DrawHighRes(pass, drawn);
    });
    return done;
}

namespace {

/// The batch that holds the children taken and not drawn yet while a
/// collection draws them: a child of another batch, or one that draws
/// itself, has what the batch holds drawn first.
class OpenBatch {
public:
    OpenBatch() = default;
    // Draws what is still held when the collection's loop is over.
    ~OpenBatch() { close(); }
    OpenBatch(const OpenBatch&) = delete;
    OpenBatch& operator=(const OpenBatch&) = delete;

    /// Hands the child to the batch of its kind: false when it is to draw
    /// itself.
    bool offer(Object* child, float detail, int pass, const DrawContext& context, int& done)
    {
        ChildBatch* batch = child->childBatch();
        // Also true for a child without a batch while one is open, so what was taken earlier is
        // drawn before that child.
        if (batch != open_) close();
        if (batch && batch->take(*child, detail, pass, context, done)) {
            open_ = batch;
            return true;
        }
        // The batch refused the child, which now draws itself; whatever the same batch took
        // earlier has to come out first.
        close();
        return false;
    }
    void close()
    {
        ChildBatch* batch = open_;
        // Cleared before the flush, so that a close reached while flushing does not flush the same
        // batch again.
        open_ = nullptr;
        if (batch) batch->flush();
    }

private:
    ChildBatch* open_ = nullptr;
};

} // namespace

void ObjectCollection::DrawLowRes(float detail, const DrawContext& context)
{
    ObjectPresentation::ShownCollection shown(*this, context);
    // Declared after shown and so destroyed before it: the last children are drawn while the
    // collection still counts as shown.
    OpenBatch batch;
    forEachChild([&](Object* child) {
        // A child drawn nowhere leaves the batch open.
        if (skipChild(child, context)) return;
        int done = 1;
        if (batch.offer(child, detail, -1, context, done)) return;
        DrawObjectLowRes(child, detail, context);
    });
}

int ObjectCollection::DrawHighRes(int pass, const DrawContext& context)
{
    // Once the drawing is finished, further calls draw nothing and repeat the answer.
    if (highResDone) return highResDone;
    // Starts at done, and each child's answer is joined with a bitwise and: 1, 0 and 1 give 0. One
    // unfinished child thus makes the next call go through the children again.
    highResDone = 1;
    ObjectPresentation::ShownCollection shown(*this, context);
    OpenBatch batch;
    forEachChild([&](Object* child) {
        if (skipChild(child, context)) return;
        int done = 1;
        if (batch.offer(child, 0.0f, pass, context, done)) {
            highResDone &= done;
            return;
        }
        highResDone &= DrawObjectHighRes(child, pass, context);
    });
    return highResDone;
}
