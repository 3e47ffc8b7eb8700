#pragma once

#include "BrainMapLayoutState.h"

#include <atomic>

// The force layout of the brain map: every pair of nodes repels, every edge is
// a spring, a weak gravity pulls towards the origin and damping slows every
// node. Pure: it touches nothing but the state it is given, so it runs on a
// worker thread.
namespace BrainMapLayoutEngine {

// From this many nodes the repulsion is approximated (see
// BrainMapRepulsionField); smaller graphs take every pair exactly.
inline constexpr int exactRepulsionNodeLimit = 300;

// The state after `iterations` ticks (none for 0 or an empty graph). Stops
// early, with the ticks done so far, once `cancelled` is set; and, with
// `diverged` set, at the last state whose every value is finite.
BrainMapLayoutState runChunk(BrainMapLayoutState state, int iterations,
                             const std::atomic<bool> *cancelled = nullptr);

} // namespace BrainMapLayoutEngine
