#pragma once

#include "bench/sequence.h"

#include <algorithm>
#include <vector>

// The large model the benchmarks measure: N functions on a grid of 100 columns, each named by
// one of eight verbs in turn, and 1.5 N flows, each from a function to one in the next column
// (same row or a neighbouring one), of the four kinds and eight names in turn. Built from a
// fixed seed, so every run and every benchmark sees the same model.
namespace generatedmodel {

constexpr int Columns = 100;
constexpr float StepX = 140;
constexpr float StepY = 80;
constexpr float BoxWidth = 80;
constexpr float BoxHeight = 40;

inline const char* const Verbs[] = {"Import", "Convert", "Store", "Channel", "Export", "Guide", "Supply", "Sense"};
inline const char* const FlowNames[] = {"Electrical Energy", "Liquid", "Status Signal", "Mechanical Energy", "Solid",
                                        "Thermal Energy", "Control Signal", "Gas"};

struct Link
{
    int from;
    int to;
};

// Top-left corner of the box of function \a index.
inline float boxX(int index) { return 40 + float(index % Columns) * StepX; }
inline float boxY(int index) { return 40 + float(index / Columns) * StepY; }
inline const char* verb(int index) { return Verbs[index % 8]; }
// Kind (0 to 3) and name of flow \a n.
inline int flowKind(int n) { return n % 4; }
inline const char* flowName(int n) { return FlowNames[n % 8]; }

// The flows in order; empty when the count cannot be met (never for N >= 2).
inline std::vector<Link> links(int functionCount)
{
    const int rows = (functionCount + Columns - 1) / Columns;
    const int flowCount = functionCount * 3 / 2;
    std::vector<Link> found;
    found.reserve(std::size_t(flowCount));
    Sequence random(20261213u);
    int eligible = 0;
    for (int i = 0; i < functionCount; ++i)
        eligible += (i % Columns != Columns - 1 && i + 1 < functionCount) ? 1 : 0;
    int doubles = flowCount - eligible;
    for (int i = 0; i < functionCount && int(found.size()) < flowCount; ++i) {
        if (i % Columns == Columns - 1 || i + 1 >= functionCount)
            continue;
        const int outputs = doubles-- > 0 ? 2 : 1;
        for (int k = 0; k < outputs; ++k) {
            const int row = std::clamp(i / Columns + int(random.next(3)) - 1, 0, rows - 1);
            int to = row * Columns + i % Columns + 1;
            if (to >= functionCount)
                to = i + 1;
            found.push_back({i, to});
        }
    }
    if (int(found.size()) != flowCount)
        found.clear();
    return found;
}

} // namespace generatedmodel
