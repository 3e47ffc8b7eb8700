#pragma once

#include "BrainMapRenderEdge.h"

#include <limits>
#include <vector>

struct BrainMapLayoutPoint {
    double x = 0;
    double y = 0;
};

// Everything one layout chunk reads and writes: a private copy of the graph's
// positions, velocities and pins (in the order of the store's nodes), the
// springs, and the force settings taken when the run started.
struct BrainMapLayoutState {
    std::vector<BrainMapLayoutPoint> positions;
    std::vector<BrainMapLayoutPoint> velocities;
    std::vector<bool> pinned;
    std::vector<BrainMapRenderEdge> edges;
    double repulsion = 0;
    double springLength = 0;
    double sameNoteSpringStrength = 0;
    double sameTagSpringStrength = 0;
    double gravity = 0;
    double damping = 0;
    // Ticks simulated since the graph was last rebuilt.
    int tickCount = 0;
    // Mean node speed of the last tick.
    double averageVelocity = std::numeric_limits<double>::max();
    // A tick gave a position or velocity that is not finite; the state is the
    // one before that tick, and the run ends with it.
    bool diverged = false;
};
