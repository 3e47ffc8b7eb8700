#include "BinderPaneRoot.h"

#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Panes/PaneNavigationController.h"
#include "Views/Binder/BinderFocusController.h"
#include "Views/Binder/BinderView.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"

// Static because the constructor calls it for the base class, before this object's own members
// exist.
BinderPaneRoot::Config BinderPaneRoot::config()
{
    Config config;
    config.kind = PaneHostKind::binder;
    config.pane = QStringLiteral("binder");
    config.visibilityKey = SettingsKeyRegistry::binderVisible;
    config.lockKey = SettingsKeyRegistry::binderLocked;
    config.topRailPrefix = QStringLiteral("settings.appearance.binderTopRail.");
    config.railPrefix = QStringLiteral("settings.appearance.binderRail.");
    // The geometry mirrors the inspector's: this pane lies on the left, so its hidden offset is
    // negative, towards smaller x.
    config.trackBeforeCrease = true;
    config.hiddenXOffsetSign = -1;
    config.appliesOffscreenOffsetWhenHidden = false;
    config.dropLabel = QStringLiteral("Open PDF in Binder");
    config.openFileTitle = QStringLiteral("Open file in Binder pane");
    config.importPDFTitle = QStringLiteral("Import PDF in Binder pane");
    config.lockTitle = QStringLiteral("Lock Binder width");
    config.unlockTitle = QStringLiteral("Unlock Binder width");
    config.openNoteCommand = AppCommandEvents::openNoteInBinderPane;
    return config;
}

// The base class is built first, so baseContent() can be asked at once for the view created in its
// argument list. The static_cast relies on getting that same BinderView back; wrapping the view in
// another widget would break it.
BinderPaneRoot::BinderPaneRoot(AppState *appState, SplitPaneLayoutModel *paneLayout,
                               QuillsteadProjectSearchModel *projectSearch, QWidget *parent)
    : SidePaneHost(config(), appState, paneLayout, new BinderView(appState, projectSearch, true), parent),
      m_binder(static_cast<BinderView *>(baseContent()))
{
    setObjectName(QStringLiteral("BinderPaneRoot"));
    setAccessibleName(tr("Binder"));
    // Jump to Binder while the pane shows a note or PDF over the binder: the
    // keyboard goes to what the pane shows.
    connect(navigation(), &PaneNavigationController::currentIndexChanged, this,
            [this] { BinderFocusController::setStandIn(isShowingFile() ? readOnlyView() : nullptr); });
}
