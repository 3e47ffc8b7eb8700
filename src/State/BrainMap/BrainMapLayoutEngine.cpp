/*
 * Advances a force simulation of a graph by a number of ticks, on a state that is passed and
 * returned by value. Each tick adds repulsion and spring forces to the velocities, then applies
 * gravity and damping and moves the nodes that aren't pinned. The forces cool as the tick count
 * grows, and since the count travels in the state, a run cut into chunks cools just like an uncut
 * one. A copy of the arrays taken before each tick lets a failed tick be undone.
 */
#include "BrainMapLayoutEngine.h"

#include "BrainMapRepulsionField.h"

#include <algorithm>
#include <cmath>

namespace BrainMapLayoutEngine {

namespace {

// Visits each pair once and gives its two ends opposite changes, so the pushes of a pair cancel
// out over the whole graph.
void exactRepulsion(const std::vector<BrainMapLayoutPoint> &p, std::vector<BrainMapLayoutPoint> &v, double strength)
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const double dx = p[i].x - p[j].x;
            const double dy = p[i].y - p[j].y;
            // The floor limits the push between very close nodes: at a distance of 0.01 it uses
            // 0.01 instead of 0.0001. Coincident nodes have a zero offset, so they don't move each
            // other.
            const double d2 = std::max(dx * dx + dy * dy, 0.01);
            const double f = strength / d2;
            const double root = std::sqrt(d2);
            const double ux = dx / root;
            const double uy = dy / root;
            v[i].x += ux * f;
            v[i].y += uy * f;
            v[j].x -= ux * f;
            v[j].y -= uy * f;
        }
    }
}

void springs(BrainMapLayoutState &state, double alpha)
{
    const int n = static_cast<int>(state.positions.size());
    auto &p = state.positions;
    auto &v = state.velocities;
    for (const BrainMapRenderEdge &edge : state.edges) {
        const int s = edge.sourceIndex;
        const int t = edge.targetIndex;
        // An index outside the arrays would read past their end, so such an edge is left out.
        if (s < 0 || t < 0 || s >= n || t >= n)
            continue;
        const double dx = p[size_t(t)].x - p[size_t(s)].x;
        const double dy = p[size_t(t)].y - p[size_t(s)].y;
        const double dist = std::max(std::sqrt(dx * dx + dy * dy), 0.01);
        const double k = edge.edgeType == BrainMapEdge::EdgeType::sameNote ? state.sameNoteSpringStrength
                                                                           : state.sameTagSpringStrength;
        // Positive for a stretched spring, which draws its ends together, and negative for a
        // squeezed one. With a rest length of 100, a distance of 150 gives 50 * alpha * k.
        const double f = alpha * k * (dist - state.springLength);
        const double fx = dx / dist * f;
        const double fy = dy / dist * f;
        v[size_t(s)].x += fx;
        v[size_t(s)].y += fy;
        v[size_t(t)].x -= fx;
        v[size_t(t)].y -= fy;
    }
}

bool isFinite(const BrainMapLayoutPoint &point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

} // namespace

BrainMapLayoutState runChunk(BrainMapLayoutState state, int iterations, const std::atomic<bool> *cancelled)
{
    const size_t n = state.positions.size();
    if (n == 0 || iterations <= 0)
        return state;
    // Missing velocities start at rest and missing pins as unpinned, so the loops below can index
    // every array up to n.
    state.velocities.resize(n);
    state.pinned.resize(n, false);

    BrainMapRepulsionField field;
    std::vector<BrainMapLayoutPoint> previousPositions;
    std::vector<BrainMapLayoutPoint> previousVelocities;
    auto &p = state.positions;
    auto &v = state.velocities;
    for (int tick = 0; tick < iterations; ++tick) {
        // Relaxed order is enough, as the flag guards no other data.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            break;
        previousPositions.assign(p.begin(), p.end());
        previousVelocities.assign(v.begin(), v.end());
        const int previousTickCount = state.tickCount;
        const double previousAverage = state.averageVelocity;

        state.tickCount += 1;
        // Falls in a straight line, 0.5 at tick 310, and stays at 0.015 from tick 611 on, so a
        // long run still moves a little.
        const double alpha = std::max(1.0 - state.tickCount / 620.0, 0.015);
        if (static_cast<int>(n) < exactRepulsionNodeLimit)
            exactRepulsion(p, v, state.repulsion * alpha);
        else
            field.apply(p, v, state.repulsion * alpha);
        springs(state, alpha);

        double speedSum = 0;
        bool finite = true;
        for (size_t i = 0; i < n; ++i) {
            // A pinned node stays put but still pushes and pulls the others.
            if (!state.pinned[i]) {
                v[i].x = (v[i].x - p[i].x * state.gravity * alpha) * state.damping;
                v[i].y = (v[i].y - p[i].y * state.gravity * alpha) * state.damping;
                p[i].x += v[i].x;
                p[i].y += v[i].y;
                speedSum += std::sqrt(v[i].x * v[i].x + v[i].y * v[i].y);
                finite = finite && isFinite(p[i]);
            }
            finite = finite && isFinite(v[i]);
        }
        state.averageVelocity = speedSum / static_cast<double>(n);
        if (!finite || !std::isfinite(state.averageVelocity)) {
            p.swap(previousPositions);
            v.swap(previousVelocities);
            state.tickCount = previousTickCount;
            state.averageVelocity = previousAverage;
            state.diverged = true;
            break;
        }
    }
    return state;
}

} // namespace BrainMapLayoutEngine
