#pragma once

#include "BrainMapLayoutState.h"

#include <vector>

// The pairwise repulsion of a layout tick, approximated for large graphs with
// a quadtree (Barnes–Hut): a far group of nodes pushes like one node of its
// total count at its centre. Keeps its arrays from tick to tick.
class BrainMapRepulsionField {
public:
    // Groups are treated as one node while their side is below this fraction
    // of their distance.
    static constexpr double openingRatio = 0.75;

    // Adds to every velocity the push of every other node: for a pair at
    // offset d, strength / max(|d|², 0.01) along d. Coincident nodes exert
    // nothing on each other.
    void apply(const std::vector<BrainMapLayoutPoint> &positions, std::vector<BrainMapLayoutPoint> &velocities,
               double strength);

private:
    struct Cell {
        double x0 = 0;
        double y0 = 0;
        double side = 0;
        double massX = 0;
        double massY = 0;
        int first = 0; // range in m_order
        int count = 0;
        int firstChild = -1; // four consecutive cells, or -1 for a leaf
        int depth = 0;
    };

    void build(const std::vector<BrainMapLayoutPoint> &positions);
    void split(int cellIndex, const std::vector<BrainMapLayoutPoint> &positions);

    std::vector<Cell> m_cells;
    std::vector<int> m_order;
    std::vector<int> m_stack;
};
