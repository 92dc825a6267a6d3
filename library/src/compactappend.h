#pragma once

#include <cstddef>
#include <vector>

namespace libQuend {

/// Appends to one of many small, long-lived lists: it grows by half, to sizes that fill the
/// allocator's chunks (16-byte steps after an 8-byte header), where doubling leaves a third
/// of the memory of tens of thousands of such lists unused.
inline void appendCompact(std::vector<int>& list, int value)
{
    if (list.size() == list.capacity()) {
        const std::size_t wanted = list.size() + list.size() / 2 + 1;
        list.reserve((wanted + 1) / 4 * 4 + 2);
    }
    list.push_back(value);
}

} // namespace libQuend
