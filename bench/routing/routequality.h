#pragma once

#include <cstdint>
#include <vector>

namespace routingbench {

struct RoutePoint
{
    double x, y;
};

struct BoxArea
{
    double x, y, w, h;
};

/// Quality of a set of routes, each measured after dropping repeated points and merging
/// collinear consecutive pieces.
struct Quality
{
    double length = 0;
    std::int64_t segments = 0;
    std::int64_t bends = 0;
    std::int64_t nonOrtho = 0;
    std::int64_t boxHits = 0;
    std::int64_t routesThroughBoxes = 0;
    std::int64_t crossings = 0;
    std::int64_t overlapPairs = 0;
    double overlapLen = 0;
    std::int64_t endpointMismatch = 0;
    double lowerBound = 0;      // sum of the ports' Manhattan distances
    std::int64_t onBoxSide = 0; // (segment, box) pairs drawn along a box side
    std::int64_t nearParallel = 0;
    double nearParallelLen = 0;
    std::int64_t detours = 0;   // routes more than 100 units over their ports' Manhattan distance
};

/// The two ports a route must join.
struct Ports
{
    RoutePoint from, to;
};

Quality measure(const std::vector<std::vector<RoutePoint>>& routes, const std::vector<Ports>& ports,
                const std::vector<BoxArea>& boxes);

} // namespace routingbench
