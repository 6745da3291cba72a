#include "feeds/AisTargetIndex.h"

void AisTargetIndex::insert(int mmsi, AisTarget* target)
{
    if (!target) return;
    if (Slot* slot = find(mmsi)) {
        slot->target = target;
        slot->left = false;
        return;
    }
    // At most three slots in four are used, so that runs stay short.
    if ((count + 1) * 4 > slots.size() * 3) grow();
    std::size_t i = home(mmsi);
    while (slots[i].target) i = (i + 1) & mask;
    slots[i] = Slot{mmsi, false, target};
    ++count;
}

void AisTargetIndex::erase(Slot* slot)
{
    if (!slot || !slot->target) return;
    // Every slot of the run after the hole that may move back moves, so
    // that no MMSI is cut off from its home by an empty slot.
    std::size_t hole = static_cast<std::size_t>(slot - slots.data());
    for (std::size_t i = (hole + 1) & mask; slots[i].target; i = (i + 1) & mask) {
        const std::size_t wanted = home(slots[i].mmsi);
        // The slot may fill the hole when its home is not in (hole, i].
        if (((i - wanted) & mask) >= ((i - hole) & mask)) {
            slots[hole] = slots[i];
            hole = i;
        }
    }
    slots[hole] = Slot{0, false, nullptr};
    --count;
}

void AisTargetIndex::erase(int mmsi, const AisTarget* target)
{
    Slot* slot = find(mmsi);
    if (slot && slot->target == target) erase(slot);
}

void AisTargetIndex::markLeft(int mmsi, const AisTarget* target)
{
    Slot* slot = find(mmsi);
    if (slot && slot->target == target) slot->left = true;
}

void AisTargetIndex::clear()
{
    std::vector<Slot>().swap(slots);
    mask = 0;
    shift = 32;
    count = 0;
}

void AisTargetIndex::grow()
{
    std::vector<Slot> old;
    old.swap(slots);
    const std::size_t size = old.empty() ? 16 : old.size() * 2;
    slots.assign(size, Slot{0, false, nullptr});
    mask = size - 1;
    shift = 32;
    for (std::size_t s = size; s > 1; s >>= 1) --shift;
    for (const Slot& slot : old) {
        if (!slot.target) continue;
        std::size_t i = home(slot.mmsi);
        while (slots[i].target) i = (i + 1) & mask;
        slots[i] = slot;
    }
}

std::size_t AisTargetIndex::probes(int mmsi) const
{
    if (count == 0) return 0;
    std::size_t read = 1;
    for (std::size_t i = home(mmsi); slots[i].target && slots[i].mmsi != mmsi; i = (i + 1) & mask) ++read;
    return read;
}
