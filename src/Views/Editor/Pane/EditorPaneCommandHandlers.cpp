/*
 * Routes application-wide commands to one editor pane. Each command arrives as a notification, and
 * isInKeyWindow decides whether this pane answers it. The view toggles only write a preference,
 * which the pane picks up through its own settings listener, while the ring commands pass through
 * showRing. Apart from the commands, changes in AppState close the rings and reload the colour
 * palette, with m_shown and m_paletteProjectID deciding when a reload is due.
 */
#include "EditorPaneCommandHandlers.h"

#include "EditorPaneSettings.h"
#include "EditorPaneView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/TextView/Links/LinkSelectionToNote.h"
#include "Views/Editor/Rings/EditorRings.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Rings/BulletRingController.h"
#include "State/Rings/ColorRingController.h"

#include <QApplication>
#include <QWidget>

EditorPaneCommandHandlers::EditorPaneCommandHandlers(EditorPaneView *pane, AppState *appState,
                                                     std::function<QWidget *()> ringHost)
    : QObject(pane)
    , m_pane(pane)
    , m_appState(appState)
    , m_ringHost(std::move(ringHost))
    , m_rings(new EditorRings(this))
{
    if (appState) {
        connect(appState, &AppState::selectedNoteIDChanged, this, &EditorPaneCommandHandlers::closeRings);
        connect(appState, &AppState::currentProjectChanged, this, &EditorPaneCommandHandlers::projectMayHaveChanged);
    }
    observeCommands();
}

bool EditorPaneCommandHandlers::isInKeyWindow() const
{
    // With no window of the application active, activeWindow() is null, so no pane answers a
    // command.
    QWidget *window = m_pane->hostWindow();
    return window && window->isVisible() && window == QApplication::activeWindow();
}

void EditorPaneCommandHandlers::observeCommands()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(AppCommandEvents::toggleFormattingBar, this,
                       [this](const Notification &) { flipInKeyWindow(EditorPaneSettings::showFormattingToolbar); });
    center.addObserver(AppCommandEvents::toggleRuler, this,
                       [this](const Notification &) { flipInKeyWindow(EditorPaneSettings::rulerVisible); });
    center.addObserver(AppCommandEvents::togglePageView, this,
                       [this](const Notification &) { flipInKeyWindow(EditorPaneSettings::pageViewEnabled); });
    center.addObserver(AppCommandEvents::linkSelectionToNote, this, [this](const Notification &) {
        if (isInKeyWindow() && m_appState)
            LinkSelectionToNote::linkSelectionToNote(*m_appState);
    });
    EditorRings *rings = m_rings;
    center.addObserver(AppCommandEvents::showColorRing, this, [this, rings](const Notification &) {
        showRing([rings](QWidget *host) { rings->toggleColorRing(host); },
                 [rings] { rings->colorRing()->setPresented(false); });
    });
    center.addObserver(AppCommandEvents::showBulletRing, this, [this, rings](const Notification &) {
        showRing([rings](QWidget *host) { rings->toggleBulletRing(host); },
                 [rings] { rings->bulletRing()->setPresented(false); });
    });
}

// The window test also keeps panes from undoing each other: the preference is shared, so two panes
// both flipping it would take false to true and back to false.
void EditorPaneCommandHandlers::flipInKeyWindow(const QString &key)
{
    if (isInKeyWindow())
        UserDefaults::standard().setBool(key, !EditorPaneSettings::boolValue(key));
}

void EditorPaneCommandHandlers::showRing(const std::function<void(QWidget *host)> &toggle,
                                         const std::function<void()> &close)
{
    // A pane outside the key window closes its ring instead of ignoring the command, so asking for
    // a ring in one window clears one left open in another.
    if (!isInKeyWindow()) {
        close();
        return;
    }
    // An empty std::function would throw when called, hence the test. Without a selected note or a
    // host nothing is toggled, and the ring keeps its state.
    QWidget *host = m_ringHost ? m_ringHost() : nullptr;
    if (m_appState && m_appState->selectedNoteID() && host)
        toggle(host);
}

void EditorPaneCommandHandlers::closeRings()
{
    m_rings->closeRings();
}

void EditorPaneCommandHandlers::paneShown()
{
    if (m_shown)
        return;
    // From here on projectMayHaveChanged may reload the palette too.
    m_shown = true;
    importPalette();
}

void EditorPaneCommandHandlers::importPalette()
{
    if (!m_appState)
        return;
    const std::optional<QuillProjectRecord> &project = m_appState->currentProject();
    m_paletteProjectID = project ? std::optional(project->id) : std::nullopt;
    m_rings->colorRing()->reloadPalette(m_appState->currentProjectRootURL());
}

void EditorPaneCommandHandlers::projectMayHaveChanged()
{
    // The signal also comes when the same project's record is edited, so ids are compared;
    // otherwise each edit would close an open ring. Two absent projects count as equal.
    const std::optional<QuillProjectRecord> &project = m_appState->currentProject();
    const std::optional<QUuid> projectID = project ? std::optional(project->id) : std::nullopt;
    if (projectID == m_paletteProjectID)
        return;
    closeRings();
    // Before the first showing the palette is left alone, as paneShown will import it for
    // whichever project is open then.
    if (m_shown)
        importPalette();
}
