#pragma once

#include <libQuend/point.h>

#include <atomic>
#include <cstddef>
#include <vector>

/// Places boxes in columns from left to right along their links: Graphviz's dot chooses the
/// column of each box (breaking cycles) and the order and height within a column; this class
/// then spaces the columns so that what stands between them fits, and aligns everything to
/// the grid. On large inputs the heights within a column are ours (see DotPlacementLimit).
/// Qt-free and free of shared state apart from a lock around Graphviz, so it may run on any
/// thread.
///
/// The result depends only on the input, in the order given: callers that need independence
/// from the order in which boxes were made sort their input by a stable key first.
class LayeredLayout
{
public:
    struct Node
    {
        float width = 0;
        float height = 0;
        /// Room needed left (right) of the box for what hangs off it: free flow ends and
        /// their labels. Scene units.
        float leftRoom = 0;
        float rightRoom = 0;
        /// Number of places where links enter (on the left edge, top to bottom) and leave (on
        /// the right edge); links name them, so that dot orders the boxes to match.
        int inputs = 1;
        int outputs = 1;
    };
    struct Edge
    {
        int from = 0;
        int to = 0;
        /// Which of the start box's outputs and the end box's inputs the link uses.
        int fromPort = 0;
        int toPort = 0;
        /// Width of the label shown halfway along the link, 0 for none.
        float labelWidth = 0;
    };

    static constexpr float Grid = 10;
    /// Least gap between two columns and between two boxes of one column.
    static constexpr float ColumnGap = 80;
    static constexpr float RowGap = 40;
    static constexpr float LabelPad = 10;
    /// Up to this many boxes dot also chooses their heights, which keeps long links clear of
    /// the boxes they pass; past it our own faster placement does.
    static constexpr std::size_t DotPlacementLimit = 500;

    struct Result
    {
        /// Top-left corners in input order, on the grid; the leftmost reach (box minus
        /// leftRoom) at x = 0 and the topmost box at y = 0.
        std::vector<libQuend::Point> corners;
        /// Column of each box from 0, in input order; a link whose end is not in a later
        /// column than its start closes a cycle.
        std::vector<int> columns;
    };

    /// False, with an empty result, when `cancelled` became true, an edge names a box that
    /// does not exist, or Graphviz failed.
    static bool compute(const std::vector<Node>& nodes, const std::vector<Edge>& edges, Result& result,
                        const std::atomic<bool>* cancelled = nullptr);
};
