/*
 * Approximates the push between all pairs of nodes by sorting them into a quadtree and letting a
 * distant square act as one heavy node at its mean position. For two or more nodes, apply() builds
 * the tree anew and walks it once per node with an explicit stack. Cells don't hold their nodes:
 * each names a range of m_order, which split() rearranges within that range, so a parent's range
 * is made up of its four children's laid end to end.
 */
#include "BrainMapRepulsionField.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int leafCapacity = 8;
constexpr double minimumDistanceSquared = 0.01;
// Below this side, or this deep, a cell stays a leaf however many nodes share
// it (coincident nodes; the depth also bounds the tree for any input).
constexpr double minimumCellSide = 1e-6;
constexpr int maximumDepth = 40;

} // namespace

// Needs at least one position, since it reads the first and divides by the count; apply() returns
// before this call for fewer than two.
void BrainMapRepulsionField::build(const std::vector<BrainMapLayoutPoint> &positions)
{
    const int n = static_cast<int>(positions.size());
    m_order.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        m_order[static_cast<size_t>(i)] = i;

    double minX = positions[0].x, maxX = minX, minY = positions[0].y, maxY = minY;
    for (const BrainMapLayoutPoint &p : positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    Cell root;
    root.x0 = minX;
    root.y0 = minY;
    // A little larger than the extent, so the nodes on the far edges fall inside and the side
    // isn't zero when all nodes coincide.
    root.side = std::max(maxX - minX, maxY - minY) * (1 + 1e-9) + minimumCellSide;
    root.first = 0;
    root.count = n;
    double sx = 0, sy = 0;
    for (const BrainMapLayoutPoint &p : positions) {
        sx += p.x;
        sy += p.y;
    }
    root.massX = sx / n;
    root.massY = sy / n;

    m_cells.clear();
    m_cells.push_back(root);
    // Cells are appended while splitting; index-based so growth is safe.
    for (size_t c = 0; c < m_cells.size(); ++c)
        split(static_cast<int>(c), positions);
}

// Divides one cell into quadrants, or leaves it a leaf with firstChild at -1. The children are
// appended to m_cells, where the loop in build() reaches them in turn, so no recursion is needed.
void BrainMapRepulsionField::split(int cellIndex, const std::vector<BrainMapLayoutPoint> &positions)
{
    // A copy, because push_back below may move the array and leave a reference dangling.
    const Cell cell = m_cells[static_cast<size_t>(cellIndex)];
    // The side test is written negated so that a NaN side also ends the splitting.
    if (cell.count <= leafCapacity || !(cell.side >= minimumCellSide * 2) || cell.depth >= maximumDepth)
        return;
    const double half = cell.side / 2;
    const double midX = cell.x0 + half;
    const double midY = cell.y0 + half;
    auto begin = m_order.begin() + cell.first;
    auto end = begin + cell.count;
    // Parting by y first and then each half by x puts the quadrants in the order q counts them:
    // low y with low x, low y with high x, then the same two for high y.
    auto byY = std::partition(begin, end, [&](int i) { return positions[static_cast<size_t>(i)].y < midY; });
    auto topByX = std::partition(begin, byY, [&](int i) { return positions[static_cast<size_t>(i)].x < midX; });
    auto bottomByX = std::partition(byY, end, [&](int i) { return positions[static_cast<size_t>(i)].x < midX; });
    const decltype(begin) bounds[5] = {begin, topByX, byY, bottomByX, end};

    const int firstChild = static_cast<int>(m_cells.size());
    m_cells[static_cast<size_t>(cellIndex)].firstChild = firstChild;
    // Empty quadrants get a cell too, so the four children can be found from firstChild alone.
    for (int q = 0; q < 4; ++q) {
        Cell child;
        child.x0 = (q % 2 == 0) ? cell.x0 : midX;
        child.y0 = (q < 2) ? cell.y0 : midY;
        child.side = half;
        child.depth = cell.depth + 1;
        child.first = static_cast<int>(bounds[q] - m_order.begin());
        child.count = static_cast<int>(bounds[q + 1] - bounds[q]);
        double sx = 0, sy = 0;
        for (auto it = bounds[q]; it != bounds[q + 1]; ++it) {
            sx += positions[static_cast<size_t>(*it)].x;
            sy += positions[static_cast<size_t>(*it)].y;
        }
        if (child.count > 0) {
            child.massX = sx / child.count;
            child.massY = sy / child.count;
        }
        m_cells.push_back(child);
    }
}

void BrainMapRepulsionField::apply(const std::vector<BrainMapLayoutPoint> &positions,
                                   std::vector<BrainMapLayoutPoint> &velocities, double strength)
{
    if (positions.size() < 2)
        return;
    build(positions);
    const double ratioSquared = openingRatio * openingRatio;
    const int n = static_cast<int>(positions.size());
    for (int i = 0; i < n; ++i) {
        const BrainMapLayoutPoint p = positions[static_cast<size_t>(i)];
        double vx = 0, vy = 0;
        m_stack.clear();
        m_stack.push_back(0);
        while (!m_stack.empty()) {
            const Cell &cell = m_cells[static_cast<size_t>(m_stack.back())];
            m_stack.pop_back();
            if (cell.count == 0)
                continue;
            if (cell.firstChild < 0) {
                for (int k = cell.first; k < cell.first + cell.count; ++k) {
                    const int j = m_order[static_cast<size_t>(k)];
                    if (j == i)
                        continue;
                    const double dx = p.x - positions[static_cast<size_t>(j)].x;
                    const double dy = p.y - positions[static_cast<size_t>(j)].y;
                    const double d2 = std::max(dx * dx + dy * dy, minimumDistanceSquared);
                    // Dividing by the distance cubed joins two steps: the offset over its length
                    // gives the direction, strength over the squared distance the size.
                    const double scale = strength / (d2 * std::sqrt(d2));
                    vx += dx * scale;
                    vy += dy * scale;
                }
                continue;
            }
            const double dx = p.x - cell.massX;
            const double dy = p.y - cell.massY;
            const double d2 = dx * dx + dy * dy;
            // A node inside the cell is part of its total and would push itself through the mean,
            // so such a cell is opened whatever its size.
            const bool inside =
                p.x >= cell.x0 && p.x <= cell.x0 + cell.side && p.y >= cell.y0 && p.y <= cell.y0 + cell.side;
            // Both sides are squared to spare a root. A cell 30 wide acts as one node from beyond
            // a distance of 40, as 30 / 0.75 is 40.
            if (!inside && cell.side * cell.side < ratioSquared * d2) {
                const double clamped = std::max(d2, minimumDistanceSquared);
                const double scale = strength * cell.count / (clamped * std::sqrt(clamped));
                vx += dx * scale;
                vy += dy * scale;
                continue;
            }
            for (int q = 0; q < 4; ++q)
                m_stack.push_back(cell.firstChild + q);
        }
        velocities[static_cast<size_t>(i)].x += vx;
        velocities[static_cast<size_t>(i)].y += vy;
    }
}
