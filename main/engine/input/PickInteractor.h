#ifndef KYRX_ENGINE_PICKINTERACTOR_H
#define KYRX_ENGINE_PICKINTERACTOR_H

#include "engine/event/Interactor.h"

#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

class Pickable;
class ViewManager;
class Window3D;

/// The one interactor that picks: on a button press, and on the "click"
/// and "doubleClick" events of the double-click detector, it draws every
/// pickable registered for that action into an OpenGL selection buffer
/// restricted to 5 by 5 pixels around the pointer, and offers the pick to
/// the nearest hit (hits at the same depth in drawing order, until one
/// consumes). Only button-1 picks consume the event.
class PickInteractor : public Interactor {
public:
    /// Entries: (mask, pick identity), in registration order.
    typedef std::vector<std::pair<unsigned short, unsigned>> Entries;

    /// The instance, made on the first call.
    static PickInteractor* getInstance();
    /// The instance, or null when there is none (yet, or any more).
    static PickInteractor* existingInstance();

    int HandleInput(unsigned code, InputInfo* info) override;
    /// Of the custom events click and doubleClick.
    bool takesEvent(unsigned code) override;

    void registerPickableObject(Pickable* pickable, unsigned short mask);
    void removePickableObject(Pickable* pickable);
    void removePickableObject(Pickable* pickable, unsigned short mask);
    Pickable* find(unsigned id) const;
    unsigned short maskOf(unsigned id) const;
    const Entries& getEntries() const
    {
        compact();
        return entries;
    }

    static void enable() { enabled = true; }
    static void disable() { enabled = false; }

    /// One picking round for the mask on the window of the record, with the
    /// view of the round under way; 1 when a pickable consumed a button-1
    /// pick, else 0.
    int rePick(unsigned short mask, InputInfo* info);
    bool renderAllPickableObjects(unsigned short mask, unsigned int* buffer, InputInfo* info);
    bool processPickedObjects(unsigned short mask, unsigned int* buffer, InputInfo* info);
    /// Chooses among hit records (as OpenGL writes them) and offers the pick;
    /// true when a pickable consumed it. hits below 0 means none.
    bool offerHits(unsigned short mask, const unsigned int* buffer, int size, int hits, InputInfo* info);

    // Matrix helpers of a picking round.
    void setUpMatrices();
    void setUpPickWindow(int x, int y);
    void setUpRenderingTransformations();
    void restoreRenderingTransformations();
    void restoreMatrices();

    static bool& enabled;
    static constexpr int BufferSize = 2048;

private:
    PickInteractor();
    ~PickInteractor() override;

    /// Takes the entries of withdrawn pickables out of the list.
    void compact() const;

    /// A pickable by its identity, and how many of the entries are its own
    /// (so that its entries are found from the newest back, where a
    /// pickable just made has them, without reading the whole list).
    struct Slot {
        unsigned id;
        unsigned entries;
        Pickable* pickable;
    };
    /// The slot of an identity, made empty where there is none.
    Slot& slotOf(unsigned id);
    /// The slot of an identity, or null.
    const Slot* existingSlot(unsigned id) const;
    /// The pickables by identity, in increasing order of identity (they are
    /// handed out in that order, so each is appended); a pickable that goes
    /// leaves a gap, and the gaps go when they are half the list.
    std::vector<Slot> pickables;
    std::size_t pickableGaps = 0;
    // The entries of a pickable that goes stay in the list, unused, until
    // they are many (or the list is read), so that withdrawing the
    // thousands of pickables of a large scene one by one takes linear time.
    mutable Entries entries;
    mutable std::unordered_set<unsigned> withdrawn;
    /// The entries of the withdrawn pickables that are still in the list.
    mutable std::size_t withdrawnEntries = 0;
    ViewManager* view;
    Window3D* window;

    static PickInteractor*& instance;
};

#endif
