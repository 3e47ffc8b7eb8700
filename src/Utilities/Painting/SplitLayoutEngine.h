#pragma once

#include <QRectF>

#include <array>
#include <optional>

// The geometry rules of the workspace's three-pane split (binder, editor
// column, inspector) as pure functions, so the split view widget only applies
// them. Widths and positions are in points (logical pixels). Divider 0 lies
// between binder and editor, divider 1 between editor and inspector; a
// divider's position is its left edge in the split view.
namespace SplitLayoutEngine {

inline constexpr double sidePaneFloor = 220;
inline constexpr double sidePaneCeiling = 320;
inline constexpr double standardSideWidth = 288;
// Side space both side panes need before each may claim its floor.
inline constexpr double bothSidesFloorSpace = 440;
inline constexpr double editorMinimumFloor = 480;
inline constexpr double editorMinimumCeiling = 920;
inline constexpr double defaultEditorPageWidth = 612;
inline constexpr double unboundedThickness = 10000;
// A stored or drawn width at or below this stands for "no width".
inline constexpr double noWidthThreshold = 2;

// The larger of x and a, then the smaller of that and b.
double clamp(double x, double a, double b);
// clamp with the bounds taken in either order.
double clampEitherWay(double x, double a, double b);

// The editor column's minimum width for a page width: held to 480…920.
double editorMinimumWidth(double pageWidth);
// The window's minimum content width around the workspace.
double workspaceContentMinimumWidth(double pageWidth);

// A visible side pane's width target: the stored width held to 220…320, or
// 288 when no width is stored.
double sidePaneTarget(double storedWidth);

struct ItemLimits {
    double minimum = 0;
    double maximum = unboundedThickness;
    bool canCollapse = false;

    bool operator==(const ItemLimits &other) const = default;
};

// A side item's limits when the split is first built.
ItemLimits initialSideLimits(bool visible, double storedWidth);

// The six fields of the shared layout model.
struct LayoutValues {
    double binderWidth = standardSideWidth;
    double editorWidth = defaultEditorPageWidth;
    double inspectorWidth = standardSideWidth;
    bool binderLocked = false;
    bool editorLocked = false;
    bool inspectorLocked = false;
};

struct LockInputs {
    double splitWidth = 0;
    double binderFrameWidth = 0;
    double editorFrameWidth = 0;
    double inspectorFrameWidth = 0;
    // The editor item's current minimum thickness.
    double editorMinimum = defaultEditorPageWidth;
    bool binderVisible = true;
    bool inspectorVisible = true;
    LayoutValues layout;
};

struct PaneLimits {
    ItemLimits binder;
    ItemLimits editor;
    ItemLimits inspector;

    bool operator==(const PaneLimits &other) const = default;
};

// The items' limits from the locks and stored widths: a locked pane has a
// fixed thickness and cannot collapse; a visible one is held to its stored
// width; a hidden one may collapse. The editor never collapses.
PaneLimits lockConstraints(const LockInputs &inputs);

struct SideWidths {
    double binder = 0;
    double inspector = 0;

    bool operator==(const SideWidths &other) const = default;
};

// Where the dividers go after a visibility change: each visible side pane at
// its target, fitted into the space the editor's minimum leaves. Divider 0
// then goes to `binder` and divider 1 to the split width minus `inspector`.
SideWidths sidePaneTargets(double splitWidth, double editorMinimum, bool binderVisible, bool inspectorVisible,
                           double storedBinderWidth, double storedInspectorWidth);

struct DividerPositions {
    double divider0 = 0;
    double divider1 = 0;

    bool operator==(const DividerPositions &other) const = default;
};

DividerPositions dividerPositions(double splitWidth, const SideWidths &widths);
// The three-pane restore: the editor centred at its minimum width.
DividerPositions restoredThreePanePositions(double splitWidth, double editorMinimum);

// A start-up repair is due when a visible side pane is narrower than the floor.
bool startupRepairNeeded(bool binderVisible, bool inspectorVisible, double binderFrameWidth, double inspectorFrameWidth);

struct PublishedWidths {
    std::optional<double> binder;
    std::optional<double> editor;
    std::optional<double> inspector;

    bool operator==(const PublishedWidths &other) const = default;
};

// The live widths worth storing: a side pane narrower than the floor (a
// collapsed one above all) keeps its stored width.
PublishedWidths publishedWidths(double binderFrameWidth, double editorFrameWidth, double inspectorFrameWidth);

struct DividerGeometry {
    double splitWidth = 0;
    double binderFrameWidth = 0;
    // The right edge of the editor pane.
    double editorRightEdge = 0;
    double editorMinimum = defaultEditorPageWidth;
    double storedEditorWidth = defaultEditorPageWidth;
    bool binderLocked = false;
    bool editorLocked = false;
    bool inspectorLocked = false;
    // True while the companion divider is being moved.
    bool synchronizingDividers = false;
};

struct ConstrainedPosition {
    double position = 0;
    // Set when the editor is locked: the companion divider must follow.
    bool movesCompanion = false;

    bool operator==(const ConstrainedPosition &other) const = default;
};

// The locked editor width: the larger of the minimum and the stored width.
double lockedEditorWidth(const DividerGeometry &geometry);

// Where a dragged divider may go: a locked side pane's divider stays put, a
// locked editor moves as a whole, and otherwise the editor keeps its minimum.
ConstrainedPosition constrainDividerPosition(const DividerGeometry &geometry, double proposed, int divider);

struct CompanionMove {
    int divider = 0;
    double position = 0;

    bool operator==(const CompanionMove &other) const = default;
};

// The other divider's position that keeps a locked editor's width.
CompanionMove companionDividerMove(int primaryDivider, double primaryPosition, double splitWidth, double lockedWidth);

struct PaneSlot {
    ItemLimits limits;
    bool collapsed = false;
    // The width asked for; ignored for a collapsed pane, which gets 0.
    double width = 0;
};

// Fits three pane widths into the split width within their limits. The panes
// of `absorbOrder` give or take the difference in turn; when the minimums do
// not fit, the inspector, then the binder, then the editor go below theirs,
// and when the maximums do not fill the split, the first open pane of the
// order takes the rest.
std::array<double, 3> resolvePaneWidths(double splitWidth, const std::array<PaneSlot, 3> &panes,
                                        const std::array<int, 3> &absorbOrder);

// A divider's hit area: 4 points wider on each side and as tall as the split.
QRectF dividerHitRect(const QRectF &drawnRect, double splitHeight);

} // namespace SplitLayoutEngine
