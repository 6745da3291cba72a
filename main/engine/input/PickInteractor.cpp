/*
 * Finds the pickable under the mouse with OpenGL's selection mode and offers it the click.
 * HandleInput turns a press, click or double click into a mask, rePick draws the registered
 * pickables whose mask matches, and offerHits reads the hit records and calls pickAction.
 * Registrations are kept twice: pickables holds one slot per identity, sorted for searching, and
 * entries holds the masks in order of registration. Removal is lazy, so entries may contain
 * withdrawn identities until compact runs; code that relies on the entries calls it first.
 */
#include "engine/input/PickInteractor.h"

#include "engine/event/InputInfo.h"
#include "engine/input/DoubleClickInteractor.h"
#include "engine/model/Pickable.h"
#include "engine/scene/Scene3D.h"
#include "engine/window/ViewManager.h"
#include "engine/window/Window3D.h"
#include "utilities/EngineContext.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <vector>

PickInteractor*& PickInteractor::instance = engineContext.lasting.picker;
bool& PickInteractor::enabled = engineContext.pickingEnabled;

PickInteractor::PickInteractor() : Interactor("pickInteractor", 0), view(nullptr), window(nullptr) {}

PickInteractor::~PickInteractor()
{
    // Cleared so that existingInstance does not return a destroyed picker and getInstance can make
    // a new one.
    if (instance == this)
        instance = nullptr;
}

PickInteractor* PickInteractor::getInstance()
{
    if (!instance)
        instance = new PickInteractor();
    return instance;
}

PickInteractor* PickInteractor::existingInstance()
{
    return instance;
}

namespace {

// The first entry of the pickables whose identity is not below id.
template <typename List>
auto byIdentity(List& pickables, unsigned id)
{
    // A binary search, so pickables must stay sorted by id; slotOf inserts at the position that
    // keeps the order.
    return std::lower_bound(pickables.begin(), pickables.end(), id,
                            [](const auto& e, unsigned key) { return e.id < key; });
}

} // namespace

void PickInteractor::registerPickableObject(Pickable* pickable, unsigned short mask)
{
    if (!pickable)
        return;
    unsigned id = static_cast<unsigned>(pickable->getPickID());
    // Old entries of this identity may still be in the list. They are purged first, or they would
    // count as its own again and the next compact would delete the new entry with them.
    if (withdrawn.count(id))
        compact();
    Slot& slot = slotOf(id);
    // pickableGaps counts slots without a pickable. slotOf counts a new slot as a gap, and filling
    // it here takes that back.
    if (!slot.pickable && pickableGaps > 0 && !pickables.empty()) --pickableGaps;
    slot.pickable = pickable;
    ++slot.entries;
    entries.emplace_back(mask, id);
}

PickInteractor::Slot& PickInteractor::slotOf(unsigned id)
{
    // An identity above the last one is appended, which keeps the order without a search.
    if (pickables.empty() || pickables.back().id < id) {
        pickables.push_back(Slot{id, 0, nullptr});
        ++pickableGaps;
        return pickables.back();
    }
    // The newest identity registers again as its object is set up: no search.
    if (pickables.back().id == id)
        return pickables.back();
    auto at = byIdentity(pickables, id);
    if (at == pickables.end() || at->id != id) {
        at = pickables.insert(at, Slot{id, 0, nullptr});
        ++pickableGaps;
    }
    return *at;
}

// A slot can exist with a null pickable after a withdrawal, so finding a slot does not mean the
// object is still registered.
const PickInteractor::Slot* PickInteractor::existingSlot(unsigned id) const
{
    auto at = byIdentity(pickables, id);
    return at == pickables.end() || at->id != id ? nullptr : &*at;
}

void PickInteractor::compact() const
{
    if (withdrawn.empty())
        return;
    // One pass removes the entries of all withdrawn identities together, which is why removals are
    // collected instead of searching the list each time.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const std::pair<unsigned short, unsigned>& e) { return withdrawn.count(e.second) > 0; }),
                  entries.end());
    withdrawn.clear();
    withdrawnEntries = 0;
}

void PickInteractor::removePickableObject(Pickable* pickable)
{
    if (!pickable)
        return;
    unsigned id = static_cast<unsigned>(pickable->getPickID());
    auto at = byIdentity(pickables, id);
    if (at == pickables.end() || at->id != id || !at->pickable)
        return;
    // Its entries stay in the list until it is compacted; none counts as
    // its own any more.
    withdrawnEntries += at->entries;
    at->pickable = nullptr;
    at->entries = 0;
    // Empty slots go once they are more than half: of four slots, the second removal leaves them
    // (4 > 4 fails) and the third clears them (6 > 4). The erase may invalidate at, so the code
    // below works with id.
    if (++pickableGaps * 2 > pickables.size()) {
        pickables.erase(std::remove_if(pickables.begin(), pickables.end(), [](const Slot& e) { return !e.pickable; }),
                        pickables.end());
        pickableGaps = 0;
    }
    withdrawn.insert(id);
    // Counted by entries, not by pickables: a pickable may have several.
    if (withdrawnEntries * 2 > entries.size())
        compact();
}

void PickInteractor::removePickableObject(Pickable* pickable, unsigned short mask)
{
    if (!pickable)
        return;
    unsigned id = static_cast<unsigned>(pickable->getPickID());
    // Needed before the walk: afterwards the entries with this id are exactly the ones its slot
    // counts.
    compact();
    auto at = byIdentity(pickables, id);
    if (at == pickables.end() || at->id != id || at->entries == 0)
        return;
    // From the newest entry back to the oldest of its own.
    std::size_t first = entries.size();
    // The walk stops once it has seen as many entries as the slot counts, so first ends at the
    // oldest of them and the removal below can leave the part before it alone.
    for (unsigned seen = 0; seen < at->entries && first > 0;) {
        auto& e = entries[--first];
        if (e.second != id)
            continue;
        // Taking 0x222 from 0x322 leaves 0x100 and the entry stays; an entry of 0x222 becomes 0
        // and is dropped below.
        e.first = static_cast<unsigned short>(e.first & ~mask);
        ++seen;
    }
    auto emptied = std::remove_if(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
                                  [id](const std::pair<unsigned short, unsigned>& e) {
                                      return e.second == id && e.first == 0;
                                  });
    // Counted before the erase, which invalidates these iterators. The slot keeps its pickable
    // even when no entry is left.
    at->entries -= static_cast<unsigned>(entries.end() - emptied);
    entries.erase(emptied, entries.end());
}

Pickable* PickInteractor::find(unsigned id) const
{
    const Slot* slot = existingSlot(id);
    return slot ? slot->pickable : nullptr;
}

unsigned short PickInteractor::maskOf(unsigned id) const
{
    compact();
    const Slot* slot = existingSlot(id);
    if (!slot)
        return 0;
    // Several registrations add up: entries of 0x001 and 0x020 give 0x021. The walk runs from the
    // newest entry and ends when the slot's count is reached.
    unsigned short mask = 0;
    std::size_t at = entries.size();
    for (unsigned seen = 0; seen < slot->entries && at > 0;) {
        const auto& e = entries[--at];
        if (e.second != id)
            continue;
        mask = static_cast<unsigned short>(mask | e.first);
        ++seen;
    }
    return mask;
}

int PickInteractor::HandleInput(unsigned code, InputInfo* info)
{
    if (!enabled)
        return 0;
    InputInfo* record = nullptr;
    unsigned short mask = 0;
    if (code & EventCode::Custom) {
        if (code != DoubleClickInteractor::clickEvent() && code != DoubleClickInteractor::doubleClickEvent())
            return 0;
        // A click event carries the release record that completed it; one
        // triggered without such a record (from a script) picks nothing.
        if (!info || !info->value1.pointer || info->value1.pointer != DoubleClickInteractor::recordInFlight())
            return 0;
        // The comparison above is what allows this cast: the pointer is used only when it is the
        // record the detector is triggering now.
        record = static_cast<InputInfo*>(info->value1.pointer);
        mask = code == DoubleClickInteractor::clickEvent() ? 0x111 : 0x444;
    } else if (code & EventCode::ButtonDown) {
        record = info;
        mask = 0x222;
    } else {
        return 0;
    }
    if (!record || record->value1.intValue > 3)
        return 0;
    // Each button has its own group of four bits, and within a group 1 is a click, 2 a press and 4
    // a double click. A double click of button 2 gives 0x444 & 0x0f0 = 0x040.
    if (record->code & EventCode::Button1)
        mask &= 0x00f;
    else if (record->code & EventCode::Button2)
        mask &= 0x0f0;
    else if (record->code & EventCode::Button3)
        mask &= 0xf00;

    Window3D* target = dynamic_cast<Window3D*>(record->window);
    if (!target)
        return 0;
    window = target;
    view = target->getViewInfo();
    target->startPickingRound(static_cast<unsigned char>(mask & 0xff));
    return rePick(mask, record);
}

bool PickInteractor::takesEvent(unsigned code)
{
    return EventCode::sameEvent(code, DoubleClickInteractor::clickEvent()) ||
        EventCode::sameEvent(code, DoubleClickInteractor::doubleClickEvent());
}

int PickInteractor::rePick(unsigned short mask, InputInfo* info)
{
    if (!info)
        return 0;
    Window3D* target = dynamic_cast<Window3D*>(info->window);
    if (!target)
        return 0;
    // A pickAction may lead to another rePick, so the previous window is restored at the end. Each
    // call also has its own hit buffer.
    Window3D* outer = window;
    window = target;
    std::vector<unsigned int> buffer(BufferSize, 0u);
    bool consumed = false;
    if (renderAllPickableObjects(mask, buffer.data(), info))
        consumed = processPickedObjects(mask, buffer.data(), info);
    window = outer ? outer : target;
    // A pick consumed with another button is still answered with 0.
    return consumed && (info->code & EventCode::Button1) ? 1 : 0;
}

bool PickInteractor::renderAllPickableObjects(unsigned short mask, unsigned int* buffer, InputInfo* info)
{
    if (entries.empty() || !window)
        return false;
    // OpenGL requires the buffer before selection mode is entered, and glInitNames has an effect
    // only within that mode.
    glSelectBuffer(BufferSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();

    // Raised to at least 0.5 for this pass and put back after the loop.
    const double hint = Scene3D::interactivityHint;
    if (hint < 0.5)
        Scene3D::interactivityHint = 0.5;
    // Pickables are drawn as opaque geometry, whatever level the window's
    // last pass drew.
    const DrawContext context = window->drawContext(DrawContext::Pass::Picking).atTransparencyLevel(0);
    bool rendered = false;
    // A pickable may register or withdraw while it draws: walk a copy.
    compact();
    const Entries round = entries;
    for (const auto& e : round) {
        if (!(e.first & mask))
            continue;
        // Looked up again for each entry, because a pickable drawn earlier in this round may have
        // withdrawn this one.
        Pickable* pickable = find(e.second);
        if (!pickable)
            continue;
        setUpMatrices();
        setUpPickWindow(info->x.intValue, info->y.intValue);
        bool asObject = pickable->pickAsObject();
        if (asObject)
            setUpRenderingTransformations();
        else
            glMatrixMode(GL_MODELVIEW);
        // The identity is the first name on the stack, so it heads the hit's names, where
        // offerHits reads it. Names the pickable pushes while drawing follow it.
        glPushName(e.second);
        pickable->renderPickableObject(context);
        glPopName();
        if (asObject)
            restoreRenderingTransformations();
        else
            glFlush();
        restoreMatrices();
        rendered = true;
    }
    Scene3D::interactivityHint = hint;
    // With nothing drawn, processPickedObjects is not called, so selection mode has to be left
    // here.
    if (!rendered)
        glRenderMode(GL_RENDER);
    return rendered;
}

bool PickInteractor::processPickedObjects(unsigned short mask, unsigned int* buffer, InputInfo* info)
{
    // Leaving selection mode returns the number of hit records, or a negative number when the
    // buffer overflowed; then the loop in offerHits does not run and nothing is picked.
    GLint hits = glRenderMode(GL_RENDER);
    return offerHits(mask, buffer, BufferSize, hits, info);
}

// Walks the hit records and keeps the nearest as the candidate. A nearer record replaces it
// without an offer, while one at equal depth first lets the old candidate have its chance. With
// depths 80, 50, 50 the first is dropped, the second is offered when the third arrives, and the
// third is offered after the loop unless the second consumed the pick.
bool PickInteractor::offerHits(unsigned short mask, const unsigned int* buffer, int size, int hits, InputInfo* info)
{
    bool consumed = false;
    bool haveCandidate = false;
    unsigned candidate = 0;
    unsigned candidateDepth = 0xffffffffu;
    std::vector<unsigned int> names;
    int recordCount = 0;

    auto offer = [&]() {
        if (consumed || !haveCandidate)
            return;
        // An earlier pickAction may have withdrawn this pickable, so it is looked up at the moment
        // of the offer.
        if (Pickable* pickable = find(candidate))
            if (pickable->pickAction(mask, info, names.data(), recordCount) != 0)
                consumed = true;
    };

    int at = 0;
    for (int i = 0; i < hits; ++i) {
        // A record is a name count, two depths and then the names; both checks keep the reading
        // within size. A record without names identifies no pickable and ends the walk.
        if (at + 3 > size)
            break;
        unsigned n = buffer[at];
        unsigned minDepth = buffer[at + 1];
        unsigned maxDepth = buffer[at + 2];
        if (n == 0 || at + 3 + static_cast<int>(n) > size)
            break;
        const unsigned* recordNames = buffer + at + 3;
        // A record with both depths 0 is ranked as the farthest; taken literally it would win over
        // everything else.
        unsigned depth = (minDepth == 0 && maxDepth == 0) ? 0xffffffffu : minDepth;
        if (depth <= candidateDepth) {
            if (depth == candidateDepth && haveCandidate)
                offer();
            haveCandidate = true;
            candidate = recordNames[0];
            candidateDepth = depth;
            // The array begins with the number of names after the identity. A record 3, 10, 20, 7,
            // 1, 4 gives candidate 7 and names 2, 1, 4, and at moves on by 6.
            names.assign(1, n - 1);
            names.insert(names.end(), recordNames + 1, recordNames + n);
            recordCount = 0;
        }
        ++recordCount;
        at += 3 + static_cast<int>(n);
    }
    offer();
    return consumed;
}

// Saves both matrices and leaves the projection current as an identity, to which the pick window
// is then applied. restoreMatrices must follow to keep the stacks balanced.
void PickInteractor::setUpMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
}

void PickInteractor::setUpPickWindow(int x, int y)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    // Event positions count from the top and OpenGL's from the bottom: in a viewport 600 high, y =
    // 100 becomes 500. The region is 5 by 5 pixels around that point.
    gluPickMatrix(x, viewport[3] - y, 5.0, 5.0, viewport);
}

// Adds a second modelview push on top of the one from setUpMatrices, so its counterpart must run
// before restoreMatrices.
void PickInteractor::setUpRenderingTransformations()
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (view)
        view->pushView(false);
}

void PickInteractor::restoreRenderingTransformations()
{
    // Undone in reverse order: the view first, then the modelview matrix pushed before it.
    if (view)
        view->popView();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glFlush();
}

void PickInteractor::restoreMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
