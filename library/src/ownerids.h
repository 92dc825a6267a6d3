#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace libQuend {

/// The slot number of each owner (a box, a route) in one of the router's pools, looked up once
/// or twice for every route computed. Open addressing in one flat array: a look-up reads one
/// place in memory where a node-based map reads a bucket and then a node elsewhere. Owners are
/// never null.
class OwnerIds
{
public:
    /// The owner's id, or -1.
    int find(const void* owner) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t i = home(owner);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.owner == owner)
                return slot.id;
            if (!slot.owner)
                return -1;
        }
    }
    bool contains(const void* owner) const { return find(owner) >= 0; }
    /// Gives the owner its id; an owner already known keeps the one it has.
    void insert(const void* owner, int id)
    {
        if (2 * (m_size + 1) > m_slots.size())
            grow();
        for (std::size_t i = home(owner);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.owner == owner)
                return;
            if (!slot.owner) {
                slot = Slot{owner, id};
                ++m_size;
                return;
            }
        }
    }
    void erase(const void* owner)
    {
        if (m_slots.empty())
            return;
        std::size_t i = home(owner);
        while (m_slots[i].owner != owner) {
            if (!m_slots[i].owner)
                return;
            i = (i + 1) & m_mask;
        }
        // The owners after the gap that would no longer be found past it move into it.
        for (std::size_t j = (i + 1) & m_mask; m_slots[j].owner; j = (j + 1) & m_mask) {
            const std::size_t wanted = home(m_slots[j].owner);
            const bool reachesGap = ((j - wanted) & m_mask) >= ((j - i) & m_mask);
            if (reachesGap) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = Slot{};
        --m_size;
    }
    std::size_t size() const { return m_size; }

private:
    struct Slot
    {
        const void* owner = nullptr;
        int id = -1;
    };

    std::size_t home(const void* owner) const
    {
        // Owners are heap addresses: their low bits are alike, the multiplied high bits are not.
        const std::uint64_t bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(owner));
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
    }
    void grow()
    {
        const std::size_t capacity = m_slots.empty() ? 64 : 2 * m_slots.size();
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
        m_mask = m_slots.size() - 1;
        m_shift = 64;
        for (std::size_t n = m_slots.size(); n > 1; n /= 2)
            --m_shift;
        m_size = 0;
        for (const Slot& slot : old)
            if (slot.owner)
                insert(slot.owner, slot.id);
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 64;
    std::size_t m_size = 0;
};

} // namespace libQuend
