/*
 * Generates the benchmark scenes from a seed and fingerprints them. The makeScene function places
 * all boxes in grid order and then draws the connectors through Scene::drawPair, both from one
 * SplitMix64. Adding, dropping or reordering a draw therefore shifts all later ones and changes
 * the checksum.
 */
#include "routingscene.h"

namespace routingbench {

std::uint64_t SplitMix64::next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::pair<int, int> Scene::drawPair(SplitMix64& rng) const
{
    const auto m = static_cast<std::uint64_t>(boxCount);
    // A rejected try starts over with a new source, and the values it drew stay used up. At least
    // two boxes are needed.
    for (;;) {
        const int s = static_cast<int>(rng.below(m));
        const std::uint64_t u = rng.below(100);
        int t;
        if (u < 80) {
            const int dc = 1 + static_cast<int>(rng.below(2));
            const int dr = static_cast<int>(rng.below(3)) - 1;
            // With 10 columns, s = 13 is row 1, column 3; dr = -1 and dc = 2 lead to row 0, column
            // 5, so t = 5.
            const int r = s / columns + dr;
            const int c = s % columns + dc;
            if (c >= columns || r < 0 || r >= rows)
                continue;
            t = r * columns + c;
            // The last row may be only partly filled.
            if (t >= boxCount)
                continue;
        } else {
            t = static_cast<int>(rng.below(m));
            if (t == s)
                continue;
        }
        return {s, t};
    }
}

std::uint64_t Scene::checksum() const
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&](int value) {
        const auto v = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            hash ^= (v >> (8 * i)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    };
    for (const Box& b : boxes) {
        add(b.x);
        add(b.y);
    }
    for (const auto& c : connectors) {
        add(c.first);
        add(c.second);
    }
    return hash;
}

Scene makeScene(int boxCount, int connectorCount, std::uint64_t seed)
{
    Scene scene;
    scene.boxCount = boxCount;
    int cols = 1;
    // For 50 boxes this stops at 10 columns, which gives 5 rows.
    while (cols * cols < 2 * boxCount)
        ++cols;
    scene.columns = cols;
    scene.rows = (boxCount + cols - 1) / cols;
    SplitMix64 rng(seed);
    for (int i = 0; i < boxCount; ++i) {
        const int r = i / cols, c = i % cols;
        const int jx = static_cast<int>(rng.below(17)) - 8;
        const int jy = static_cast<int>(rng.below(13)) - 6;
        scene.boxes.push_back(Box{120 * c + jx, 80 * r + jy, 80, 40});
    }
    for (int k = 0; k < connectorCount; ++k)
        scene.connectors.push_back(scene.drawPair(rng));
    return scene;
}

} // namespace routingbench
