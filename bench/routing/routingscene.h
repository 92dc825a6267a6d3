#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace routingbench {

/// SplitMix64: the generator every benchmark scene is drawn from.
class SplitMix64
{
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    /// next() mod n, bias included on purpose (other generators do the same).
    std::uint64_t below(std::uint64_t n) { return next() % n; }

private:
    std::uint64_t m_state;
};

struct Box
{
    int x, y, w, h;
};

/// M boxes on a jittered grid and N connectors between them, as other routers are measured on.
struct Scene
{
    int boxCount = 0;
    int columns = 0;
    int rows = 0;
    std::vector<Box> boxes;
    std::vector<std::pair<int, int>> connectors;

    /// A (source, target) pair: mostly a near neighbour to the right, sometimes anywhere.
    std::pair<int, int> drawPair(SplitMix64& rng) const;
    /// FNV-1a 64 over the box corners and connector ends.
    std::uint64_t checksum() const;
};

Scene makeScene(int boxCount, int connectorCount, std::uint64_t seed);

} // namespace routingbench
