/*
 * Drives a splitter of binder, editor and inspector from the stored visibility preferences and the
 * pane layout model. Commands, preference changes and layout passes share the same steps: set the
 * limits, collapse or open the side panes, place the two dividers and publish the resulting widths
 * to the model. The stored widths are in turn the targets for the next placement, so
 * m_isApplyingPaneLayout holds publishing back while dividers move. m_isSynchronizingDividers
 * likewise stops a divider that moves its companion from being moved in return.
 */
#include "QuillsteadSplitViewController.h"

#include "ThreePaneSplitter.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Utilities/Painting/SplitLayoutEngine.h"

#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace Engine = SplitLayoutEngine;

namespace {

// The root split container watches for changes of this same key under its own literal, so the two
// spellings must stay alike.
const QString editorPageWidthKey = QStringLiteral("settings.appearance.editorPageWidth");

// Divider 0 lies between binder and editor, divider 1 between editor and inspector.
constexpr int binderIndex = 0;
constexpr int editorIndex = 1;
constexpr int inspectorIndex = 2;

// The start-up repairs, then the notice that the layout is in place.
constexpr int repairDelaysMs[] = {0, 80, 200};
// Later than the last repair delay of 200 ms, so the notice follows the repairs.
constexpr int layoutRestoredDelayMs = 240;

} // namespace

QuillsteadSplitViewController::QuillsteadSplitViewController(SplitPaneLayoutModel *paneLayout, QWidget *binderPane,
                                                             QWidget *editorPane, QWidget *inspectorPane,
                                                             QWidget *parent)
    : QWidget(parent), m_paneLayout(paneLayout)
{
    assertMainThread();
    m_splitView = new ThreePaneSplitter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);

    // Recorded as already applied, so the first synchronise does not take a pane that starts
    // visible for one the user has just shown.
    const auto [binderVisible, inspectorVisible] = paneVisibilityFromDefaults();
    m_lastAppliedBinderVisible = binderVisible;
    m_lastAppliedInspectorVisible = inspectorVisible;

    m_splitView->setPane(binderIndex, binderPane);
    m_splitView->setPane(editorIndex, editorPane);
    m_splitView->setPane(inspectorIndex, inspectorPane);
    m_splitView->setHoldingPriority(binderIndex, 750);
    m_splitView->setHoldingPriority(editorIndex, 250);
    m_splitView->setHoldingPriority(inspectorIndex, 750);
    m_splitView->setLimits(editorIndex, {Engine::editorMinimumWidth(storedEditorPageWidth()), Engine::unboundedThickness,
                                         false});
    // A hidden side pane is collapsed by the first layout pass, not here.
    m_splitView->setLimits(binderIndex, Engine::initialSideLimits(binderVisible, m_paneLayout->binderWidth()));
    m_splitView->setLimits(inspectorIndex, Engine::initialSideLimits(inspectorVisible, m_paneLayout->inspectorWidth()));

    m_splitView->setConstrainHook([this](double proposed, int divider) { return constrainSplitPosition(proposed, divider); });
    // A layout pass runs the whole chain of steps, while a mere change of pane sizes only
    // publishes the widths.
    connect(m_splitView, &ThreePaneSplitter::layoutPassed, this, &QuillsteadSplitViewController::viewDidLayout);
    connect(m_splitView, &ThreePaneSplitter::subviewsResized, this, &QuillsteadSplitViewController::publishPaneWidths);
    installLayoutCommandObservers();
}

QuillsteadSplitViewController::~QuillsteadSplitViewController() = default;

std::pair<bool, bool> QuillsteadSplitViewController::paneVisibilityFromDefaults()
{
    // The preferences decide what is visible. The methods here read them afresh instead of asking
    // the splitter, whose collapsed state follows them.
    return {SettingsKeyRegistry::boolValue(SettingsKeyRegistry::binderVisible),
            SettingsKeyRegistry::boolValue(SettingsKeyRegistry::inspectorVisible)};
}

double QuillsteadSplitViewController::storedEditorPageWidth()
{
    return UserDefaults::standard().boundedDouble(editorPageWidthKey, Engine::defaultEditorPageWidth,
                                                  Engine::editorMinimumFloor, Engine::editorMinimumCeiling);
}

double QuillsteadSplitViewController::editorMinimumThickness() const
{
    return m_splitView->limits(editorIndex).minimum;
}

void QuillsteadSplitViewController::setEditorMinimumThickness(double width)
{
    // Starts from the current limits, so the other values set for the editor survive the new
    // minimum.
    Engine::ItemLimits limits = m_splitView->limits(editorIndex);
    limits.minimum = width;
    m_splitView->setLimits(editorIndex, limits);
}

bool QuillsteadSplitViewController::hasThreePanes() const
{
    return m_splitView->paneCount() >= 3;
}

void QuillsteadSplitViewController::installLayoutCommandObservers()
{
    // Each command runs as its own task on the main loop; the toggles wait one
    // turn more, so the command dispatcher has flipped the preference first.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Queued on this object, so a command still waiting when the controller is destroyed is
    // dropped.
    const auto later = [this](void (QuillsteadSplitViewController::*action)()) {
        return [this, action](const Notification &) {
            QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
        };
    };
    const auto toggle = [this](const Notification &) {
        QMetaObject::invokeMethod(this, [this] {
            QMetaObject::invokeMethod(this, [this] { synchronizePaneVisibilityWithDefaults(true); },
                                      Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    };
    center.addObserver(AppCommandEvents::collapseLeftPane, this, later(&QuillsteadSplitViewController::collapseLeftPane));
    center.addObserver(AppCommandEvents::collapseRightPane, this,
                       later(&QuillsteadSplitViewController::collapseRightPane));
    center.addObserver(AppCommandEvents::restoreThreePaneLayout, this,
                       later(&QuillsteadSplitViewController::restoreDefaultThreePaneLayout));
    center.addObserver(AppCommandEvents::toggleBinder, this, toggle);
    center.addObserver(AppCommandEvents::toggleInspector, this, toggle);
}

// The order matters. Limits and collapsed state come before the initial placement of the dividers,
// and the widths are published once that is done. Fitting to the room comes last because it can
// rewrite the preferences the earlier steps read; its own change is then applied by a queued call,
// not inside this pass.
void QuillsteadSplitViewController::viewDidLayout()
{
    if (m_splitView->isInWindow() && !m_splitView->inLiveResize() && hasThreePanes())
        applyLockConstraints();
    enforceSplitItemVisibilityFromDefaults();
    applyInitialBalancedSplitIfNeeded();
    scheduleStartupLayoutRepairIfNeeded();
    applyPaneLayoutIfNeeded();
    publishPaneWidths();
    fitPanesToTheRoom();
}

// Tells how many side panes, 0 to 2, fit beside the editor at its minimum width. The count depends
// on that minimum as well as on the window, so a wider page setting can lower it with no resize.
int QuillsteadSplitViewController::sidePaneRoom() const
{
    const double width = m_splitView->splitWidth();
    const double editor = editorMinimumThickness();
    return width >= editor + Engine::bothSidesFloorSpace ? 2 : width >= editor + Engine::sidePaneFloor ? 1 : 0;
}

// Acts when both side panes are wanted, exactly one of them is newly shown and there is not room
// for both. It changes the caller's flags as well as the stored preferences, so the caller goes on
// with the same values it would read back.
void QuillsteadSplitViewController::makeRoomForShownPane(bool &binderVisible, bool &inspectorVisible)
{
    // Newly shown means visible in the preferences but hidden when last applied. If that holds for
    // both panes or for neither, there is no single pane to favour and nothing is hidden.
    const bool binderShown = binderVisible && m_lastAppliedBinderVisible == false;
    const bool inspectorShown = inspectorVisible && m_lastAppliedInspectorVisible == false;
    if (!(binderVisible && inspectorVisible) || binderShown == inspectorShown || !m_paneLayout || !m_splitView->isInWindow()
        || m_splitView->splitWidth() <= 1 || sidePaneRoom() >= 2)
        return;
    // The pane the user just showed takes the room of the other side pane,
    // which comes back once the window has room for both, as a pane hidden
    // for a narrow window does.
    const bool giveWayBinder = inspectorShown;
    // A locked pane does not give way, and then both stay visible despite the lack of room.
    if (giveWayBinder ? m_paneLayout->binderLocked() : m_paneLayout->inspectorLocked())
        return;
    UserDefaults &defaults = UserDefaults::standard();
    (giveWayBinder ? binderVisible : inspectorVisible) = false;
    defaults.setBool(giveWayBinder ? SettingsKeyRegistry::binderVisible : SettingsKeyRegistry::inspectorVisible, false);
    // The mark sets this pane apart from one the user hid, so fitPanesToTheRoom may bring it back.
    defaults.setBool(giveWayBinder ? SettingsKeyRegistry::binderHiddenForRoom : SettingsKeyRegistry::inspectorHiddenForRoom, true);
}

// Hides or brings back side panes when the room for them changes. With both shown and the room
// falling from 2 to 1, the inspector is hidden and marked, which leaves one shown. When the room
// is 2 again, one shown is less than two, so the marked inspector returns.
void QuillsteadSplitViewController::fitPanesToTheRoom()
{
    if (!hasThreePanes() || !m_paneLayout || !m_splitView->isInWindow() || m_splitView->splitWidth() <= 1)
        return;
    const int room = sidePaneRoom();
    auto [binderVisible, inspectorVisible] = paneVisibilityFromDefaults();
    // The panes hidden for want of room, not by the user, are remembered
    // across launches: a bigger screen next time brings them back. A pane
    // the user showed again is theirs from then on.
    UserDefaults &defaults = UserDefaults::standard();
    // The stored mark counts only while the pane is still hidden; once it is visible again, the
    // mark is dropped.
    bool roomHidBinder = SettingsKeyRegistry::boolValue(SettingsKeyRegistry::binderHiddenForRoom) && !binderVisible;
    bool roomHidInspector =
        SettingsKeyRegistry::boolValue(SettingsKeyRegistry::inspectorHiddenForRoom) && !inspectorVisible;
    // Runs on each return below, the early ones included, and writes the marks as they stand by
    // then, since the lambda captures them by reference.
    const auto remember = qScopeGuard([&] {
        defaults.setBool(SettingsKeyRegistry::binderHiddenForRoom, roomHidBinder);
        defaults.setBool(SettingsKeyRegistry::inspectorHiddenForRoom, roomHidInspector);
    });
    // Only a change of room acts, so a pane the user shows in too little room stays.
    if (m_sidePaneRoom == room)
        return;
    // Kept even if no pane can be hidden, so the same room is not acted on again at the next pass.
    m_sidePaneRoom = room;
    const bool binderLocked = m_paneLayout->binderLocked();
    const bool inspectorLocked = m_paneLayout->inspectorLocked();
    int shown = int(binderVisible) + int(inspectorVisible);
    // The inspector goes first and comes back last.
    if (shown > room && inspectorVisible && !inspectorLocked) {
        inspectorVisible = false;
        roomHidInspector = true;
        --shown;
    }
    // A locked inspector stays in the count, so with room for one the binder is hidden instead. If
    // both are locked, both stay.
    if (shown > room && binderVisible && !binderLocked) {
        binderVisible = false;
        roomHidBinder = true;
        --shown;
    }
    // Only panes marked as hidden for room return; one the user hid stays hidden. A pane hidden
    // just above cannot come straight back, because hiding stops as soon as the count equals the
    // room.
    if (shown < room && roomHidBinder) {
        binderVisible = true;
        roomHidBinder = false;
        ++shown;
    }
    if (shown < room && roomHidInspector) {
        inspectorVisible = true;
        roomHidInspector = false;
    }
    // Nothing to apply, though the guard still stores the marks.
    if (std::pair(binderVisible, inspectorVisible) == paneVisibilityFromDefaults())
        return;
    defaults.setBool(SettingsKeyRegistry::binderVisible, binderVisible);
    defaults.setBool(SettingsKeyRegistry::inspectorVisible, inspectorVisible);
    // After this layout pass, as a collapse command's change would come.
    QMetaObject::invokeMethod(this, [this] { synchronizePaneVisibilityWithDefaults(true); }, Qt::QueuedConnection);
}

// Works out the limits of all three panes together from the current frame widths, the visibility
// and the stored layout. As frame widths are among the inputs, it is called again whenever panes
// may have moved or changed visibility.
void QuillsteadSplitViewController::applyLockConstraints()
{
    if (!hasThreePanes() || !m_paneLayout)
        return;
    const auto [binderVisible, inspectorVisible] = paneVisibilityFromDefaults();
    Engine::LockInputs inputs;
    inputs.splitWidth = m_splitView->splitWidth();
    inputs.binderFrameWidth = m_splitView->paneWidth(binderIndex);
    inputs.editorFrameWidth = m_splitView->paneWidth(editorIndex);
    inputs.inspectorFrameWidth = m_splitView->paneWidth(inspectorIndex);
    // Read from the splitter's own editor limits, which are replaced below, so the result of one
    // call feeds the next.
    inputs.editorMinimum = editorMinimumThickness();
    inputs.binderVisible = binderVisible;
    inputs.inspectorVisible = inspectorVisible;
    inputs.layout = m_paneLayout->values();
    const Engine::PaneLimits limits = Engine::lockConstraints(inputs);
    m_splitView->setLimits(binderIndex, limits.binder);
    m_splitView->setLimits(inspectorIndex, limits.inspector);
    m_splitView->setLimits(editorIndex, limits.editor);
}

// Runs on each layout pass, so the preferences override a collapsed state reached in any other
// way. To hide a pane lastingly, change its preference; collapsing it in the splitter alone does
// not hold.
void QuillsteadSplitViewController::enforceSplitItemVisibilityFromDefaults()
{
    const auto [binderVisible, inspectorVisible] = paneVisibilityFromDefaults();
    m_splitView->setCollapsed(binderIndex, !binderVisible);
    m_splitView->setCollapsed(inspectorIndex, !inspectorVisible);
}

// Brings the panes in line with the preferences. The limits and the collapsed state are set on
// each run, but the dividers move only when the visibility changed or the caller forces it, so a
// change of some other setting leaves them where the user dragged them.
void QuillsteadSplitViewController::synchronizePaneVisibilityWithDefaults(bool force)
{
    assertMainThread();
    // A call dropped during a live resize is not lost for the collapsed state, since the next
    // layout pass reads the preferences itself.
    if (m_isApplyingPaneLayout || m_splitView->inLiveResize() || !hasThreePanes())
        return;
    auto [binderVisible, inspectorVisible] = paneVisibilityFromDefaults();
    // Must come before the last applied values are replaced below, because comparing with them is
    // how it finds the pane just shown.
    makeRoomForShownPane(binderVisible, inspectorVisible);
    const bool changed = m_lastAppliedBinderVisible != binderVisible || m_lastAppliedInspectorVisible != inspectorVisible;
    m_lastAppliedBinderVisible = binderVisible;
    m_lastAppliedInspectorVisible = inspectorVisible;
    applyLockConstraints();
    enforceSplitItemVisibilityFromDefaults();
    if ((force || changed) && m_splitView->isInWindow())
        applyDividerTargetsForCurrentVisibility(binderVisible, inspectorVisible);
}

// Places both dividers from the stored side widths, as the engine fits them to the split and the
// editor minimum. Callers must first check that the pane layout exists and that the split has a
// real width, as neither is tested here.
void QuillsteadSplitViewController::placeDividersAtTargets(bool binderVisible, bool inspectorVisible)
{
    const double width = m_splitView->splitWidth();
    const Engine::SideWidths targets =
        Engine::sidePaneTargets(width, editorMinimumThickness(), binderVisible, inspectorVisible,
                                m_paneLayout->binderWidth(), m_paneLayout->inspectorWidth());
    const Engine::DividerPositions positions = Engine::dividerPositions(width, targets);
    m_splitView->setPosition(positions.divider0, 0);
    m_splitView->setPosition(positions.divider1, 1);
}

void QuillsteadSplitViewController::applyDividerTargetsForCurrentVisibility(bool binderVisible, bool inspectorVisible)
{
    // A width of 1 or less means the splitter has not been laid out yet, and targets worked out
    // from it would be useless.
    if (!hasThreePanes() || m_splitView->splitWidth() <= 1 || !m_paneLayout)
        return;
    // Between the first and the second divider move the panes have passing widths. Publishing
    // those would overwrite the stored widths the targets come from.
    m_isApplyingPaneLayout = true;
    applyLockConstraints();
    m_splitView->setCollapsed(binderIndex, !binderVisible);
    m_splitView->setCollapsed(inspectorIndex, !inspectorVisible);
    placeDividersAtTargets(binderVisible, inspectorVisible);
    m_isApplyingPaneLayout = false;
    // Has to follow the clearing of the flag, since publishing returns early while it is set.
    publishPaneWidths();
}

void QuillsteadSplitViewController::collapseLeftPane()
{
    if (!hasThreePanes() || !m_paneLayout)
        return;
    // A locked binder keeps its place: the command only beeps and leaves the preference alone.
    if (m_paneLayout->binderLocked()) {
        UserInteraction::current().beep();
        return;
    }
    // Written first because synchronising reads it back. The forced call places the dividers even
    // if a watcher of the preference has already applied the change, which would leave no
    // difference to detect.
    UserDefaults::standard().setBool(SettingsKeyRegistry::binderVisible, false);
    synchronizePaneVisibilityWithDefaults(true);
}

void QuillsteadSplitViewController::collapseRightPane()
{
    if (!hasThreePanes() || !m_paneLayout)
        return;
    if (m_paneLayout->inspectorLocked()) {
        UserInteraction::current().beep();
        return;
    }
    // Same order as for the binder: the preference first, then the forced synchronise that reads
    // it.
    UserDefaults::standard().setBool(SettingsKeyRegistry::inspectorVisible, false);
    synchronizePaneVisibilityWithDefaults(true);
}

// Shows both side panes, locked or not, at the engine's restored positions instead of the stored
// widths. Publishing at the end hands the new widths to the model.
void QuillsteadSplitViewController::restoreDefaultThreePaneLayout()
{
    if (!hasThreePanes())
        return;
    const double width = m_splitView->splitWidth();
    const double editorMinimum = editorMinimumThickness();
    UserDefaults::standard().setBool(SettingsKeyRegistry::binderVisible, true);
    UserDefaults::standard().setBool(SettingsKeyRegistry::inspectorVisible, true);
    // Marks both panes as applied, so a later synchronise does not see one as newly shown and hide
    // the other to make room.
    m_lastAppliedBinderVisible = true;
    m_lastAppliedInspectorVisible = true;

    m_isApplyingPaneLayout = true;
    applyLockConstraints();
    m_splitView->setCollapsed(binderIndex, false);
    m_splitView->setCollapsed(inspectorIndex, false);
    const Engine::DividerPositions positions = Engine::restoredThreePanePositions(width, editorMinimum);
    m_splitView->setPosition(positions.divider0, 0);
    m_splitView->setPosition(positions.divider1, 1);
    m_isApplyingPaneLayout = false;
    publishPaneWidths();
}

void QuillsteadSplitViewController::applyInitialBalancedSplitIfNeeded()
{
    // The request stays set until the splitter is in a window with a real width, so each layout
    // pass tries again until the dividers can be placed. The container sets it again when the
    // editor minimum changes.
    if (!m_needsInitialSplitLayout || !hasThreePanes() || !m_splitView->isInWindow() || m_splitView->splitWidth() <= 1
        || !m_paneLayout)
        return;
    const auto [binderVisible, inspectorVisible] = paneVisibilityFromDefaults();
    placeDividersAtTargets(binderVisible, inspectorVisible);
    m_needsInitialSplitLayout = false;
}

void QuillsteadSplitViewController::scheduleStartupLayoutRepairIfNeeded()
{
    if (m_didScheduleStartupLayoutRepair || !m_splitView->isInWindow())
        return;
    // Set before the timers start, so later layout passes do not schedule a second round.
    m_didScheduleStartupLayoutRepair = true;
    // Timers owned by this object die with it, so late ones do nothing.
    for (int delay : repairDelaysMs)
        QTimer::singleShot(delay, this, &QuillsteadSplitViewController::repairStartupLayoutIfNeeded);
    QTimer::singleShot(layoutRestoredDelayMs, this, &QuillsteadSplitViewController::postStartupLayoutRestored);
}

// Called three times after start-up. It acts only when the engine finds that the side widths do
// not match their visibility, so a run that finds a sound layout moves nothing.
void QuillsteadSplitViewController::repairStartupLayoutIfNeeded()
{
    if (!hasThreePanes() || !m_paneLayout)
        return;
    const auto [binderVisible, inspectorVisible] = paneVisibilityFromDefaults();
    if (!Engine::startupRepairNeeded(binderVisible, inspectorVisible, m_splitView->paneWidth(binderIndex),
                                     m_splitView->paneWidth(inspectorIndex)))
        return;
    if (m_splitView->splitWidth() <= 1)
        return;
    m_isApplyingPaneLayout = true;
    placeDividersAtTargets(binderVisible, inspectorVisible);
    m_isApplyingPaneLayout = false;
    publishPaneWidths();
}

void QuillsteadSplitViewController::postStartupLayoutRestored()
{
    if (m_didPostStartupLayoutRestored || !m_splitView->isInWindow())
        return;
    // Together with the check above, this keeps the notice to one per controller.
    m_didPostStartupLayoutRestored = true;
    NotificationCenter::defaultCenter().post(AppCommandEvents::splitLayoutRestored, this);
}

void QuillsteadSplitViewController::applyPaneLayoutIfNeeded()
{
    if (m_isApplyingPaneLayout || m_splitView->inLiveResize() || !hasThreePanes() || !m_splitView->isInWindow())
        return;
    // Repeated late in the layout pass because collapsing panes and placing the initial dividers
    // may have changed the frame widths the limits are worked out from.
    applyLockConstraints();
}

// Stores the current widths in the model for later placements and locks.
void QuillsteadSplitViewController::publishPaneWidths()
{
    if (m_isApplyingPaneLayout || !hasThreePanes() || !m_paneLayout)
        return;
    const Engine::PublishedWidths widths = Engine::publishedWidths(
        m_splitView->paneWidth(binderIndex), m_splitView->paneWidth(editorIndex), m_splitView->paneWidth(inspectorIndex));
    // An empty result leaves the stored width as it was, so it can still serve as a target later.
    if (widths.binder)
        m_paneLayout->setBinderWidth(*widths.binder);
    if (widths.editor)
        m_paneLayout->setEditorWidth(*widths.editor);
    if (widths.inspector)
        m_paneLayout->setInspectorWidth(*widths.inspector);
}

// Answers the splitter's constrain hook with the position a divider may take. It is more than a
// query: when the engine asks for it, the other divider is moved as well before the answer is
// returned. Without three panes or a layout model, the proposal passes unchanged.
double QuillsteadSplitViewController::constrainSplitPosition(double proposed, int divider)
{
    if (!hasThreePanes() || !m_paneLayout)
        return proposed;
    Engine::DividerGeometry geometry;
    geometry.splitWidth = m_splitView->splitWidth();
    geometry.binderFrameWidth = m_splitView->paneWidth(binderIndex);
    geometry.editorRightEdge = m_splitView->dividerPosition(1);
    geometry.editorMinimum = editorMinimumThickness();
    geometry.storedEditorWidth = m_paneLayout->editorWidth();
    geometry.binderLocked = m_paneLayout->binderLocked();
    geometry.editorLocked = m_paneLayout->editorLocked();
    geometry.inspectorLocked = m_paneLayout->inspectorLocked();
    // Lets the engine tell a companion's own move from the move that set it off.
    geometry.synchronizingDividers = m_isSynchronizingDividers;
    const Engine::ConstrainedPosition result = Engine::constrainDividerPosition(geometry, proposed, divider);
    if (result.movesCompanion)
        synchronizeCompanionDividerIfNeeded(divider, result.position, Engine::lockedEditorWidth(geometry));
    return result.position;
}

// Moves the other divider to go with the primary one, given the locked editor width.
void QuillsteadSplitViewController::synchronizeCompanionDividerIfNeeded(int primaryDivider, double position,
                                                                        double lockedWidth)
{
    if (m_isSynchronizingDividers || !hasThreePanes())
        return;
    // While this is set, a constrain call caused by the move below cannot start another companion
    // move, which could otherwise send the two dividers back and forth without end.
    m_isSynchronizingDividers = true;
    const Engine::CompanionMove move =
        Engine::companionDividerMove(primaryDivider, position, m_splitView->splitWidth(), lockedWidth);
    m_splitView->setPosition(move.position, move.divider);
    m_isSynchronizingDividers = false;
}
