/*
 * Builds the inspector, under its title row, as the base content of a side pane host. A helper
 * makes the stacked widget while the base class is being constructed, and the configuration
 * supplies the host's keys, labels and geometry flags. The constructor body then looks up the
 * inspector view inside that content.
 */
#include "InspectorPaneRoot.h"

#include "Views/Window/Inspector/InspectorTabPicker.h"
#include "Views/Window/Inspector/InspectorView.h"

#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppCommandEvents.h"

#include <QVBoxLayout>

namespace {

// The title row over the inspector, which fills the rest.
QWidget *makeInspectorContent(AppState *appState)
{
    // Made without a parent, since it is an argument to the host's constructor and the host is not
    // built yet. The title and the inspector are owned by this widget and go with it.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new InspectorChromeTitle(content));
    layout->addWidget(new InspectorView(appState, content), 1);
    return content;
}

} // namespace

InspectorPaneRoot::Config InspectorPaneRoot::config()
{
    Config config;
    config.kind = PaneHostKind::inspector;
    config.pane = QStringLiteral("inspector");
    config.visibilityKey = SettingsKeyRegistry::inspectorVisible;
    config.lockKey = SettingsKeyRegistry::inspectorLocked;
    config.topRailPrefix = QStringLiteral("settings.appearance.inspectorTopRail.");
    config.railPrefix = QStringLiteral("settings.appearance.inspectorRail.");
    // The opposite of the binder's values: this pane lies on the right, so a positive sign moves
    // it towards larger x when hidden.
    config.trackBeforeCrease = false;
    config.hiddenXOffsetSign = 1;
    config.appliesOffscreenOffsetWhenHidden = true;
    config.dropLabel = QStringLiteral("Open PDF in Inspector");
    config.openFileTitle = QStringLiteral("Open file in Inspector pane");
    config.importPDFTitle = QStringLiteral("Import PDF in Inspector pane");
    config.lockTitle = QStringLiteral("Lock Inspector width");
    config.unlockTitle = QStringLiteral("Unlock Inspector width");
    config.openNoteCommand = AppCommandEvents::openNoteInInspectorPane;
    return config;
}

InspectorPaneRoot::InspectorPaneRoot(AppState *appState, SplitPaneLayoutModel *paneLayout, QWidget *parent)
    : SidePaneHost(config(), appState, paneLayout, makeInspectorContent(appState), parent)
{
    setObjectName(QStringLiteral("InspectorPaneRoot"));
    setAccessibleName(tr("Inspector"));
    // The base content is the wrapper, not the inspector, so the view is searched for by type
    // among its descendants. The pointer would stay null if the helper no longer placed an
    // InspectorView there.
    m_inspector = baseContent()->findChild<InspectorView *>();
}
