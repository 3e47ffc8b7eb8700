/*
 * Turns the split's width, the stored and drawn pane widths, the locks and the visibility flags
 * into limits, divider positions and pane widths. The functions keep no state: values come in, a
 * new value goes out, and the caller applies it. After a visibility change the result of
 * sidePaneTargets goes through dividerPositions. During a drag constrainDividerPosition answers
 * first, and when it sets movesCompanion, companionDividerMove places the other divider.
 * resolvePaneWidths does the final fit, so its widths may leave the limits when these cannot fill
 * or fit the split.
 */
#include "SplitLayoutEngine.h"

#include <algorithm>

namespace SplitLayoutEngine {

// The upper bound is applied last and so wins when the bounds are reversed: clamp(300, 480, 400)
// gives 400. std::clamp would be undefined there.
double clamp(double x, double a, double b)
{
    return std::min(std::max(x, a), b);
}

double clampEitherWay(double x, double a, double b)
{
    return clamp(x, std::min(a, b), std::max(a, b));
}

double editorMinimumWidth(double pageWidth)
{
    return std::max(std::min(pageWidth, editorMinimumCeiling), editorMinimumFloor);
}

double workspaceContentMinimumWidth(double pageWidth)
{
    // Unlike editorMinimumWidth this has no ceiling: a page of 1000 gives 1000 + 440 = 1440.
    return std::max(pageWidth, editorMinimumFloor) + bothSidesFloorSpace;
}

double sidePaneTarget(double storedWidth)
{
    return storedWidth > noWidthThreshold ? clamp(storedWidth, sidePaneFloor, sidePaneCeiling) : standardSideWidth;
}

ItemLimits initialSideLimits(bool visible, double storedWidth)
{
    if (!visible)
        return {0, unboundedThickness, true};
    return {sidePaneTarget(storedWidth), unboundedThickness, false};
}

namespace {

// The stored width, else the drawn one, else the standard width; a locked
// pane takes any positive stored width as it is.
double widthInUse(bool locked, double stored, double frame)
{
    if (locked)
        return stored > 0 ? stored : frame;
    if (stored > noWidthThreshold)
        return stored;
    return frame > noWidthThreshold ? frame : standardSideWidth;
}

} // namespace

PaneLimits lockConstraints(const LockInputs &in)
{
    const LayoutValues &layout = in.layout;
    const double sideSpace = std::max(in.splitWidth - in.editorMinimum, 0.0);
    PaneLimits limits;

    if (layout.binderLocked) {
        // The lock is tested before visibility, so a locked binder gets a fixed width whatever
        // binderVisible says. With neither a stored nor a drawn width, 0 is raised to the floor of
        // 220.
        const double width = clamp(widthInUse(true, layout.binderWidth, in.binderFrameWidth), sidePaneFloor, sidePaneCeiling);
        limits.binder = {width, width, false};
    } else if (in.binderVisible) {
        limits.binder = {clamp(widthInUse(false, layout.binderWidth, in.binderFrameWidth), sidePaneFloor, sidePaneCeiling),
                         unboundedThickness, false};
    } else {
        limits.binder = {0, unboundedThickness, true};
    }

    // Without room for both floors the inspector yields first.
    const double inspectorLowerBound =
        in.binderVisible && in.inspectorVisible && sideSpace < bothSidesFloorSpace ? 0 : sidePaneFloor;
    // The lower bound of 0 does not shrink the inspector by itself, it only lets a small width
    // through: with 400 points of side space and both panes visible, 150 stays 150 instead of
    // rising to 220, while 288 stays 288.
    const auto inspectorMinimum = [&](double width) {
        return std::min(std::max(width, inspectorLowerBound), sidePaneCeiling);
    };
    if (layout.inspectorLocked) {
        const double width = inspectorMinimum(widthInUse(true, layout.inspectorWidth, in.inspectorFrameWidth));
        limits.inspector = {width, width, false};
    } else if (in.inspectorVisible) {
        limits.inspector = {inspectorMinimum(widthInUse(false, layout.inspectorWidth, in.inspectorFrameWidth)),
                            unboundedThickness, false};
    } else {
        limits.inspector = {0, unboundedThickness, true};
    }

    if (layout.editorLocked) {
        const double width =
            std::max(in.editorMinimum, layout.editorWidth > 0 ? layout.editorWidth : in.editorFrameWidth);
        limits.editor = {width, width, false};
    } else {
        limits.editor = {in.editorMinimum, unboundedThickness, false};
    }
    return limits;
}

SideWidths sidePaneTargets(double splitWidth, double editorMinimum, bool binderVisible, bool inspectorVisible,
                           double storedBinderWidth, double storedInspectorWidth)
{
    const double available = std::max(splitWidth - editorMinimum, 0.0);
    const double binderTarget = binderVisible ? sidePaneTarget(storedBinderWidth) : 0;
    const double inspectorTarget = inspectorVisible ? sidePaneTarget(storedInspectorWidth) : 0;

    if (binderVisible && !inspectorVisible)
        return {std::min(binderTarget, available), 0};
    if (inspectorVisible && !binderVisible)
        return {0, std::min(inspectorTarget, available)};
    if (!binderVisible)
        return {0, 0};

    // Below 440 the binder is served first and the inspector gets the remainder: with 400
    // available and a binder target of 288 the inspector gets 112, and with 200 available it gets
    // 0.
    if (available < bothSidesFloorSpace) {
        const double binder = std::min(binderTarget, available);
        return {binder, std::max(available - binder, 0.0)};
    }
    if (binderTarget + inspectorTarget <= available)
        return {binderTarget, inspectorTarget};

    // Both targets shrink in proportion, then the floor may push one back up and the wider pane
    // pays for it. With 500 available and targets of 320 and 240, scaling gives about 285.7 and
    // 214.3; the inspector rises to 220, the excess is 5.7, and the binder ends at 280. At least
    // 440 is available here, so paying never takes the wider pane below its floor.
    const double scale = available / (binderTarget + inspectorTarget);
    double binder = std::max(binderTarget * scale, sidePaneFloor);
    double inspector = std::max(inspectorTarget * scale, sidePaneFloor);
    const double excess = binder + inspector - available;
    if (excess > 0) {
        if (binder >= inspector)
            binder = std::max(binder - excess, sidePaneFloor);
        else
            inspector = std::max(inspector - excess, sidePaneFloor);
    }
    return {binder, inspector};
}

DividerPositions dividerPositions(double splitWidth, const SideWidths &widths)
{
    return {widths.binder, splitWidth - widths.inspector};
}

DividerPositions restoredThreePanePositions(double splitWidth, double editorMinimum)
{
    const double side = std::max((splitWidth - editorMinimum) * 0.5, 0.0);
    return {side, side + editorMinimum};
}

bool startupRepairNeeded(bool binderVisible, bool inspectorVisible, double binderFrameWidth, double inspectorFrameWidth)
{
    return (binderVisible && binderFrameWidth < sidePaneFloor) || (inspectorVisible && inspectorFrameWidth < sidePaneFloor);
}

PublishedWidths publishedWidths(double binderFrameWidth, double editorFrameWidth, double inspectorFrameWidth)
{
    // A width that fails its test stays unset, which differs from 0 for the caller. The editor is
    // tested against the "no width" threshold, not against a floor.
    PublishedWidths widths;
    if (binderFrameWidth >= sidePaneFloor)
        widths.binder = binderFrameWidth;
    if (editorFrameWidth > noWidthThreshold)
        widths.editor = editorFrameWidth;
    if (inspectorFrameWidth >= sidePaneFloor)
        widths.inspector = inspectorFrameWidth;
    return widths;
}

double lockedEditorWidth(const DividerGeometry &geometry)
{
    return std::max(geometry.editorMinimum, geometry.storedEditorWidth);
}

ConstrainedPosition constrainDividerPosition(const DividerGeometry &g, double proposed, int divider)
{
    const double width = g.splitWidth;
    // While the companion is being moved, the position is only held inside the split, and the
    // false flag keeps that move from asking for another one.
    if (g.synchronizingDividers || (divider != 0 && divider != 1))
        return {clamp(proposed, 0, width), false};

    const double locked = lockedEditorWidth(g);
    if (divider == 1) {
        if (g.inspectorLocked)
            return {g.editorRightEdge, false};
        // Divider 1 cannot go left of the locked width, where the editor would start at 0: in a
        // split of 1400 with 612 locked it ranges from 612 to 1400.
        if (g.editorLocked)
            return {clampEitherWay(proposed, width, locked), true};
        return {clampEitherWay(proposed, width, g.binderFrameWidth + g.editorMinimum), false};
    }
    if (g.binderLocked)
        return {g.binderFrameWidth, false};
    // The mirror of the range for divider 1: with the same numbers divider 0 stops at 1400 - 612 =
    // 788, so the whole editor still fits to its right.
    if (g.editorLocked)
        return {std::min(std::max(width - locked, 0.0), std::max(proposed, 0.0)), true};
    return {std::min(std::max(g.editorRightEdge - g.editorMinimum, 0.0), std::max(proposed, 0.0)), false};
}

CompanionMove companionDividerMove(int primaryDivider, double primaryPosition, double splitWidth, double lockedWidth)
{
    // With 612 locked, divider 1 at 1000 puts divider 0 at 388, and divider 0 at 388 puts divider
    // 1 back at 1000.
    if (primaryDivider == 1)
        return {0, std::min(std::max(splitWidth - lockedWidth, 0.0), std::max(primaryPosition - lockedWidth, 0.0))};
    return {1, clampEitherWay(primaryPosition + lockedWidth, splitWidth, lockedWidth)};
}

std::array<double, 3> resolvePaneWidths(double splitWidth, const std::array<PaneSlot, 3> &panes,
                                        const std::array<int, 3> &absorbOrder)
{
    std::array<double, 3> widths{};
    for (int i = 0; i < 3; ++i) {
        const PaneSlot &pane = panes[i];
        widths[i] = pane.collapsed ? 0 : clamp(pane.width, pane.limits.minimum, pane.limits.maximum);
    }
    double difference = std::max(splitWidth, 0.0) - (widths[0] + widths[1] + widths[2]);

    // Each open pane takes as much of the difference as its limits allow and passes the rest on.
    // For widths 288, 612, 288 in a split of 1000 the difference is -188: an editor first in the
    // order with a minimum of 480 gives 132, and the next side pane gives the remaining 56, going
    // to 232 above a minimum of 220.
    for (int i : absorbOrder) {
        if (panes[i].collapsed || difference == 0)
            continue;
        const ItemLimits &limits = panes[i].limits;
        const double change = difference > 0 ? std::min(difference, limits.maximum - widths[i])
                                              : std::max(difference, limits.minimum - widths[i]);
        widths[i] += change;
        difference -= change;
    }
    // Indexes 2, 0, 1 are inspector, binder, editor. Minimums no longer count here, but a pane
    // stops at 0 and never turns negative.
    for (int i : {2, 0, 1}) {
        if (difference >= 0)
            break;
        const double change = std::max(difference, -widths[i]);
        widths[i] += change;
        difference -= change;
    }
    if (difference > 0) {
        for (int i : absorbOrder) {
            if (!panes[i].collapsed) {
                widths[i] += difference;
                break;
            }
        }
    }
    return widths;
}

QRectF dividerHitRect(const QRectF &drawnRect, double splitHeight)
{
    return QRectF(drawnRect.left() - 4, drawnRect.top(), drawnRect.width() + 8, splitHeight);
}

} // namespace SplitLayoutEngine
