#ifndef KYRX_FEEDS_AISTARGETINDEX_H
#define KYRX_FEEDS_AISTARGETINDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

class AisTarget;

/// The AIS receiver's targets by MMSI: an open-addressed table whose slot
/// holds the MMSI, the target and whether the target has left the
/// collection since it was last seen there, so that a report finds its
/// ship by one slot (one cache line) without reaching into the cold
/// target first.
class AisTargetIndex {
public:
    struct Slot {
        int mmsi;
        /// The target has left the collection since it was last seen in
        /// it: whether it is there again has to be asked of it.
        bool left;
        /// Null in an empty slot.
        AisTarget* target;
    };

    /// The slot of the MMSI, or null.
    Slot* find(int mmsi)
    {
        if (count == 0) return nullptr;
        for (std::size_t i = home(mmsi);; i = (i + 1) & mask) {
            Slot& slot = slots[i];
            if (!slot.target) return nullptr;
            if (slot.mmsi == mmsi) return &slot;
        }
    }
    /// The target of the MMSI, in the collection as far as it was told.
    void insert(int mmsi, AisTarget* target);
    /// Takes out the slot found for an MMSI.
    void erase(Slot* slot);
    /// Takes out the MMSI where the slot holds this target.
    void erase(int mmsi, const AisTarget* target);
    /// The target of the MMSI has left the collection (where it is this
    /// target).
    void markLeft(int mmsi, const AisTarget* target);
    void clear();
    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    /// How many slots a search for the MMSI reads.
    std::size_t probes(int mmsi) const;
    /// Calls visit with every slot in use, in no particular order.
    template <class Visit>
    void forEach(Visit visit) const
    {
        for (const Slot& slot : slots)
            if (slot.target) visit(slot);
    }

private:
    std::size_t home(int mmsi) const
    {
        // Every bit of the MMSI moves every bit of its home (MurmurHash3's
        // finalizer): senders choose their MMSIs, and no set of them, a
        // fleet's in sequence or one picked to share a slot, crowds a few
        // homes.
        std::uint32_t h = static_cast<std::uint32_t>(mmsi);
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h >> shift;
    }
    void grow();

    std::vector<Slot> slots;
    std::size_t mask = 0;
    unsigned shift = 32;
    std::size_t count = 0;
};

#endif
