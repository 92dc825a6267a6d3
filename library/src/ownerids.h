#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace libQuend {

/// The slot number of each key (a box, a route, a channel cell) in one of the router's pools,
/// looked up once or twice for every route computed. Open addressing in one flat array: a
/// look-up reads one place in memory where a node-based map reads a bucket and then a node
/// elsewhere. Ids are never negative.
template <typename Key>
class SlotIds
{
public:
    /// The key's id, or -1.
    int find(Key key) const
    {
        if (m_slots.empty())
            return -1;
        for (std::size_t i = home(key);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.id < 0)
                return -1;
            if (slot.key == key)
                return slot.id;
        }
    }
    bool contains(Key key) const { return find(key) >= 0; }
    /// Gives the key its id; a key already known keeps the one it has.
    void insert(Key key, int id)
    {
        if (2 * (m_size + 1) > m_slots.size())
            grow();
        for (std::size_t i = home(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.id < 0) {
                slot = Slot{key, id};
                ++m_size;
                return;
            }
            if (slot.key == key)
                return;
        }
    }
    void erase(Key key)
    {
        if (m_slots.empty())
            return;
        std::size_t i = home(key);
        while (m_slots[i].id < 0 || m_slots[i].key != key) {
            if (m_slots[i].id < 0)
                return;
            i = (i + 1) & m_mask;
        }
        // The keys after the gap that would no longer be found past it move into it.
        for (std::size_t j = (i + 1) & m_mask; m_slots[j].id >= 0; j = (j + 1) & m_mask) {
            const std::size_t wanted = home(m_slots[j].key);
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
        Key key{};
        int id = -1; // -1: a free slot
    };

    static std::uint64_t bitsOf(const void* owner)
    {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(owner));
    }
    static std::uint64_t bitsOf(std::uint64_t key) { return key; }
    std::size_t home(Key key) const
    {
        // Heap addresses have alike low bits, cell keys alike high ones: the multiplied high
        // bits differ.
        return static_cast<std::size_t>((bitsOf(key) * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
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
            if (slot.id >= 0)
                insert(slot.key, slot.id);
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_shift = 64;
    std::size_t m_size = 0;
};

/// Slots of owners (heap objects, never null).
using OwnerIds = SlotIds<const void*>;

} // namespace libQuend
