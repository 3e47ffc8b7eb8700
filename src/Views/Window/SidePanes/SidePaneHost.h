#pragma once

#include "State/Panes/PaneNavigationEntry.h"

#include <QColor>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class InterPaneCreaseStrip;
class PaneBottomRail;
class PaneChooserCard;
class PaneHistoryControls;
class PaneLauncherBubble;
class PaneLockBubble;
class PaneNavigationController;
class PanePDFDropOverlay;
class PanePDFDropTarget;
class PaneReadOnlyNoteView;
class PaneTopRail;
class QVariantAnimation;
class SlidingPaneTrack;
class SplitPaneLayoutModel;

// What the binder and inspector pane hosts share: a sliding glass track
// holding a top rail with back, forward and "Close file", the pane's own
// content or a note launched into it (read-only), a bottom rail with two
// launcher bubbles and the width-lock bubble, a PDF drop target and the
// chooser that slides up over the pane. The history of launched notes is
// mirrored into the workspace store's pane note id, restored from it when
// the host comes on screen or the project changes, and the host answers its
// open-in-pane command.
class SidePaneHost : public QWidget {
    Q_OBJECT
public:
    // How the two hosts differ.
    struct Config {
        PaneHostKind kind = PaneHostKind::binder;
        // "binder" or "inspector": names the pane's preference keys.
        QString pane;
        QString visibilityKey;
        QString lockKey;
        // The top rail's and the bottom rail's key prefixes.
        QString topRailPrefix;
        QString railPrefix;
        // The track on the left of the crease (binder) or on its right.
        bool trackBeforeCrease = true;
        double hiddenXOffsetSign = -1;
        bool appliesOffscreenOffsetWhenHidden = false;
        QString dropLabel;
        QString openFileTitle;
        QString importPDFTitle;
        QString lockTitle;
        QString unlockTitle;
        QString openNoteCommand;
    };

    static constexpr int openFromBaseDelayMs = 160;
    static constexpr int baseFadeMs = 150;
    static constexpr int transitionMs = 200;
    static constexpr int chooserTransitionMs = 180;

    SidePaneHost(const Config &config, AppState *appState, SplitPaneLayoutModel *paneLayout, QWidget *baseContent,
                 QWidget *parent = nullptr);
    ~SidePaneHost() override;

    // The chooser's height in a pane this tall: 0.56 of it, at least 220 and
    // at most 360 points.
    static double chooserHeight(double paneHeight);

    PaneNavigationController *navigation() const { return m_navigation; }
    bool isShowingFile() const;
    // The solid colour used while glass is off: the pane's background, each
    // component held to 0…1, or none while that background is off.
    std::optional<QColor> fallbackColor() const;
    bool isPaneVisible() const;

    void restorePaneStateFromWorkspace();
    void syncPaneStateToWorkspace();

    void performOpen(const PaneNavigationEntry &entry);
    void closeCurrentFile();
    void openChooserFromRail();
    void openPDFChooserFromRail();
    void closeChoosers();
    // Imports a dropped PDF file and opens it, or beeps.
    void importDroppedPDF(const QString &pdfPath);
    // Flips the lock preference and the layout model's flag with it.
    void toggleLock();

    bool showsChooser() const { return m_showChooser; }
    bool showsPDFChooser() const { return m_showPDFChooser; }
    bool isOpeningFromBase() const { return m_openingFromBase; }

    QWidget *baseContent() const { return m_baseContent; }
    SlidingPaneTrack *track() const { return m_track; }
    PaneTopRail *topRail() const { return m_topRail; }
    PaneBottomRail *bottomRail() const { return m_bottomRail; }
    PaneHistoryControls *historyControls() const { return m_historyControls; }
    PaneLauncherBubble *fileBubble() const { return m_fileBubble; }
    PaneLauncherBubble *pdfBubble() const { return m_pdfBubble; }
    PaneLockBubble *lockBubble() const { return m_lockBubble; }
    InterPaneCreaseStrip *crease() const { return m_crease; }
    PaneReadOnlyNoteView *readOnlyView() const { return m_readOnlyView; }
    PaneChooserCard *chooser() const { return m_chooser; }
    PanePDFDropOverlay *dropOverlay() const { return m_dropOverlay; }
    PanePDFDropTarget *dropTarget() const { return m_dropTarget; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A theme writes the pane's colours before the application's palette
    // follows: the pane's own palette is chosen again once it has.
    void changeEvent(QEvent *event) override;

private:
    void setPaneNoteID(const std::optional<QUuid> &id);
    std::optional<QUuid> paneNoteID() const;
    void setPaneVisible();
    void refreshAppearance();
    void refreshLock();
    void showCurrentEntry();
    void giveKeyboardToBase();
    void setOpeningFromBase(bool opening);
    void placeStage();
    void placeChooser();
    void openChooser(bool pdf);
    void dismissChooser();
    // A note of the project with its content read, so the pane shows it whole.
    PaneNavigationEntry withContent(const PaneNavigationEntry &entry) const;

    Config m_config;
    QPointer<AppState> m_appState;
    QPointer<SplitPaneLayoutModel> m_paneLayout;
    PaneNavigationController *m_navigation;
    QWidget *m_baseContent;
    QWidget *m_trackColumn = nullptr;
    SlidingPaneTrack *m_track = nullptr;
    QWidget *m_stage = nullptr;
    PaneTopRail *m_topRail = nullptr;
    PaneHistoryControls *m_historyControls = nullptr;
    PaneBottomRail *m_bottomRail = nullptr;
    PaneLauncherBubble *m_fileBubble = nullptr;
    PaneLauncherBubble *m_pdfBubble = nullptr;
    PaneLockBubble *m_lockBubble = nullptr;
    InterPaneCreaseStrip *m_crease = nullptr;
    PaneReadOnlyNoteView *m_readOnlyView = nullptr;
    // What had the keyboard as the pane last turned from its own content to a file.
    QPointer<QWidget> m_keyboardBeforeFile;
    PanePDFDropOverlay *m_dropOverlay = nullptr;
    PanePDFDropTarget *m_dropTarget = nullptr;
    QWidget *m_chooserOverlay = nullptr;
    PaneChooserCard *m_chooser = nullptr;
    QVariantAnimation *m_baseFade = nullptr;
    double m_baseLift = 0;
    bool m_showChooser = false;
    bool m_showPDFChooser = false;
    bool m_openingFromBase = false;
    // Bumped by every reset of the history, so a delayed open scheduled
    // before it (for another project, perhaps) is dropped.
    quint64 m_generation = 0;
    std::optional<QUuid> m_lastProjectID;
    bool m_restoredOnShow = false;
};
