#pragma once

#include "libQuend/point.h"
#include "libQuend/rect.h"

#include <cstdint>
#include <vector>

namespace libQuend {

class TileReader;

/// Cheapest orthogonal path on a lattice: lines every `pitch` units plus the rows and
/// columns of the two ends, inside a region. The path leaves its start heading right and
/// arrives at its end heading right, with straight pieces of at least `startStub` and
/// `endStub` at its ends.
/// Cost is length plus `bendCost` per bend. In the hard mode a step into the open interior of
/// a box is impossible; in the soft mode it costs `insidePenalty` per unit inside, so a path
/// always exists. The lattice and every choice depend only on the ends, the region and the
/// boxes read through the TileReader.
class RouteSearch
{
public:
    struct Params
    {
        float pitch = 10.0f;
        float bendCost = 40.0f;
        float startStub = 5.0f;
        float endStub = 5.0f;
        bool soft = false;
        float insidePenalty = 100.0f;
        std::uint32_t maxExpansions = 400000;
        /// Weight of the remaining-cost estimate (of its distance only, for a route that must
        /// come back): above 1 the search goes greedily toward the end and looks at far fewer
        /// nodes, for slightly costlier paths.
        float greed = 1.2f;
        /// Searched from the end back to the start, on the same lattice at the same costs: where
        /// ways cost nearly the same, the greed then favours one that is good near the end
        /// rather than near the start.
        bool backward = false;
    };

    enum class Result { Found, NoPath, GaveUp };

    /// On success `corners` holds start, every bend point, end.
    Result run(Point start, Point end, const Rect& region, const Params& params, TileReader& reader,
               std::vector<Point>& corners);

    /// Lattice nodes the search may use at most; the caller widens the pitch to stay below.
    static constexpr std::int64_t MaxNodes = 40000;

private:
    // `order` holds f, then g reversed, as one integer: costs are never negative, so their
    // bit patterns sort as the values do, and a comparison is one integer compare.
    struct Item
    {
        std::uint64_t order;
        float g;
        std::int32_t state;
    };
    static Item makeItem(float f, float g, std::int32_t state);

    void prepare(std::size_t states);
    void pushItem(const Item& item);
    Item popItem();
    float heuristic(int xi, int yi, int dir) const;
    float edge(int xi, int yi, int dir, TileReader& reader);

    Params m_params;
    std::vector<float> m_x;
    std::vector<float> m_y;
    int m_nx = 0, m_ny = 0;
    // A backward search runs forward on the mirror image: x is negated, the boxes are read unmirrored.
    bool m_mirrored = false;
    float m_endX = 0.0f, m_endY = 0.0f;
    bool m_comesBack = false; // the end lies behind the start
    int m_startXi = 0, m_startYi = 0, m_endXi = 0, m_endYi = 0;
    int m_startStubEnd = 0; // first column index at which the start may bend
    int m_endStubBegin = 0; // first column index from which the end may not be turned into

    std::uint32_t m_generation = 0;
    // Per state: twice the generation of the search that saw it, plus one once it is closed.
    std::vector<std::uint32_t> m_stamp;
    static constexpr std::uint32_t MaxGeneration = 0x7FFFFFFEu;
    std::vector<std::uint32_t> m_edgeSeen; // per node: the step right, then the step down
    std::vector<float> m_g;
    std::vector<float> m_edge;
    std::vector<std::int32_t> m_parent;
    std::vector<Item> m_heap;
};

} // namespace libQuend
