#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class SplitPaneLayoutModel;
class ThreePaneSplitter;

// The layout authority of the workspace: the binder, the editor column and
// the inspector side by side. It collapses and expands the side panes after
// the visibility preferences, turns the pane locks and stored widths into
// the panes' thickness limits on every layout pass, performs the layout
// commands of the command bus, repairs the layout in the first fifth of a
// second on screen and then announces "Quillstead.SplitLayoutRestored", and
// publishes the live widths into the shared layout model. When the split
// becomes too narrow for the panes shown at their least widths it hides the
// inspector, then the binder, as the collapse commands do, and shows the ones
// it hid again once the room is back.
class QuillsteadSplitViewController final : public QWidget {
    Q_OBJECT
public:
    // The three pane roots, built by the workspace with the stores they
    // need, are owned by the split view from here on.
    QuillsteadSplitViewController(SplitPaneLayoutModel *paneLayout, QWidget *binderPane, QWidget *editorPane,
                                  QWidget *inspectorPane, QWidget *parent = nullptr);
    ~QuillsteadSplitViewController() override;

    ThreePaneSplitter *splitView() const { return m_splitView; }

    // The editor item's minimum thickness; the adaptor sets it from the page width.
    double editorMinimumThickness() const;
    void setEditorMinimumThickness(double width);
    bool needsInitialSplitLayout() const { return m_needsInitialSplitLayout; }
    void setNeedsInitialSplitLayout(bool needed) { m_needsInitialSplitLayout = needed; }
    bool didPostStartupLayoutRestored() const { return m_didPostStartupLayoutRestored; }

    // Brings the side panes in line with the visibility preferences; places
    // the dividers when forced or when the visibility changed since last time.
    void synchronizePaneVisibilityWithDefaults(bool force);
    void collapseLeftPane();
    void collapseRightPane();
    void restoreDefaultThreePaneLayout();

    // Both visibility preferences; anything but a Boolean counts as visible.
    static std::pair<bool, bool> paneVisibilityFromDefaults();
    // The page width preference when a number is stored, else 612; held to
    // the editor's 480…920, so no stored width can size the window beyond it.
    static double storedEditorPageWidth();

private:
    void installLayoutCommandObservers();
    void viewDidLayout();
    void applyLockConstraints();
    void enforceSplitItemVisibilityFromDefaults();
    void applyDividerTargetsForCurrentVisibility(bool binderVisible, bool inspectorVisible);
    void placeDividersAtTargets(bool binderVisible, bool inspectorVisible);
    void applyInitialBalancedSplitIfNeeded();
    void scheduleStartupLayoutRepairIfNeeded();
    void repairStartupLayoutIfNeeded();
    void postStartupLayoutRestored();
    void applyPaneLayoutIfNeeded();
    void publishPaneWidths();
    double constrainSplitPosition(double proposed, int divider);
    void synchronizeCompanionDividerIfNeeded(int primaryDivider, double position, double lockedWidth);
    bool hasThreePanes() const;
    void fitPanesToTheRoom();
    // How many side panes fit beside the editor at its least width.
    int sidePaneRoom() const;
    // A side pane just shown where only one fits: the other one gives way.
    void makeRoomForShownPane(bool &binderVisible, bool &inspectorVisible);

    QPointer<SplitPaneLayoutModel> m_paneLayout;
    ThreePaneSplitter *m_splitView = nullptr;
    bool m_needsInitialSplitLayout = true;
    bool m_isApplyingPaneLayout = false;
    bool m_isSynchronizingDividers = false;
    bool m_didScheduleStartupLayoutRepair = false;
    bool m_didPostStartupLayoutRestored = false;
    std::optional<bool> m_lastAppliedBinderVisible;
    std::optional<bool> m_lastAppliedInspectorVisible;
    // How many side panes fitted beside the editor at the last layout pass.
    std::optional<int> m_sidePaneRoom;
};
