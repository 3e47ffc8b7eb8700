/*
 * Answers editor commands posted on the default NotificationCenter: it flips view settings, links
 * the selection to a note and opens the colour and bullet rings. The posts name no pane, so these
 * handlers first check that their pane's window is the active one. Each ring pairs a controller,
 * which lives as long as the handlers, with an overlay made on demand in the current host; a
 * choice in a ring goes out again as a formatting post. A new selected note closes both rings, and
 * a new project also reloads the colour palette once the pane has been shown.
 */
#include "EditorPaneCommandHandlers.h"

#include "EditorPaneSettings.h"
#include "EditorTextBridge.h"
#include "LinkSelectionToNote.h"
#include "Rings/BulletRingOverlay.h"
#include "Rings/ColorRingOverlay.h"
#include "Rings/RingFormatPosts.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/AppCommandEvents.h"
#include "State/AppState.h"
#include "State/BulletRingController.h"
#include "State/ColorRingController.h"

#include <QApplication>
#include <QColor>
#include <QWidget>

EditorPaneCommandHandlers::EditorPaneCommandHandlers(QWidget *pane, AppState *appState,
                                                     std::function<QWidget *()> ringHost)
    : QObject(pane)
    , m_pane(pane)
    , m_appState(appState)
    , m_ringHost(std::move(ringHost))
    , m_colorRing(new ColorRingController(this))
    , m_bulletRing(new BulletRingController(this))
{
    // The callbacks hold no note: the active document text view takes the command.
    m_colorRing->onApplyColor = [](const QColor &color) { RingFormatPosts::postForegroundColor(color); };
    m_colorRing->onResetDefault = [] { RingFormatPosts::postForegroundColor(Qt::white); };
    m_bulletRing->onApplyBullet = [](const CustomBullet &bullet) { RingFormatPosts::postCustomBullet(bullet); };
    m_bulletRing->onRemoveBullet = [] { RingFormatPosts::postRemoveCustomBullet(); };

    // projectMayHaveChanged() uses m_appState unchecked, which holds because it is connected only
    // under this test.
    if (appState) {
        connect(appState, &AppState::selectedNoteIDChanged, this, &EditorPaneCommandHandlers::closeRings);
        connect(appState, &AppState::currentProjectChanged, this, &EditorPaneCommandHandlers::projectMayHaveChanged);
    }
    observeCommands();
}

ColorRingOverlay *EditorPaneCommandHandlers::colorRingOverlay() const
{
    return m_colorOverlay;
}

BulletRingOverlay *EditorPaneCommandHandlers::bulletRingOverlay() const
{
    return m_bulletOverlay;
}

// activeWindow() is null while no window of this application has the focus, so then no pane
// answers.
bool EditorPaneCommandHandlers::isInKeyWindow() const
{
    QWidget *window = m_pane->window();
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
    center.addObserver(AppCommandEvents::showColorRing, this, [this](const Notification &) { showColorRing(); });
    center.addObserver(AppCommandEvents::showBulletRing, this, [this](const Notification &) { showBulletRing(); });
    center.addObserver(ColorRingController::paletteDidChangeNotification, this,
                       [this](const Notification &) { m_colorRing->reloadPalette(std::nullopt); });
    for (const QString &name : {ColorRingController::openSettingsNotification, BulletRingController::openSettingsNotification}) {
        center.addObserver(name, this, [](const Notification &) {
            NotificationCenter::defaultCenter().post(AppCommandEvents::openSettingsWindow);
        });
    }
}

// The setting is shared through the standard UserDefaults, so just one pane may flip it: if two
// answered the same post, true would go to false and straight back to true.
void EditorPaneCommandHandlers::flipInKeyWindow(const QString &key)
{
    if (isInKeyWindow())
        UserDefaults::standard().setBool(key, !EditorPaneSettings::boolValue(key));
}

QWidget *EditorPaneCommandHandlers::currentRingHost() const
{
    return m_ringHost ? m_ringHost() : nullptr;
}

// Outside the active window the command closes this pane's ring instead of being ignored, so a
// ring left open in another window goes away. In the active one it needs a selected note and a
// host.
void EditorPaneCommandHandlers::showColorRing()
{
    if (!isInKeyWindow()) {
        m_colorRing->setPresented(false);
        return;
    }
    QWidget *host = currentRingHost();
    if (!m_appState || !m_appState->selectedNoteID() || !host)
        return;
    // The host is asked for afresh on each call and may have changed. The overlay is its child, so
    // a new host means a new overlay, while the controller stays.
    if (!m_colorOverlay || m_colorOverlay->parentWidget() != host) {
        delete m_colorOverlay;
        m_colorOverlay = new ColorRingOverlay(m_colorRing, host);
    }
    m_colorRing->toggle(EditorTextBridge::cursorRectInScrollView());
}

void EditorPaneCommandHandlers::showBulletRing()
{
    if (!isInKeyWindow()) {
        m_bulletRing->setPresented(false);
        return;
    }
    QWidget *host = currentRingHost();
    if (!m_appState || !m_appState->selectedNoteID() || !host)
        return;
    if (!m_bulletOverlay || m_bulletOverlay->parentWidget() != host) {
        delete m_bulletOverlay;
        m_bulletOverlay = new BulletRingOverlay(m_bulletRing, host);
    }
    m_bulletRing->toggle(EditorTextBridge::cursorRectInScrollView());
}

void EditorPaneCommandHandlers::closeRings()
{
    m_colorRing->setPresented(false);
    m_bulletRing->setPresented(false);
}

// Imports the palette on the first call only; later project changes are picked up by
// projectMayHaveChanged().
void EditorPaneCommandHandlers::paneShown()
{
    if (m_shown)
        return;
    m_shown = true;
    importPalette();
}

void EditorPaneCommandHandlers::importPalette()
{
    // The conditional yields a temporary copy of the record, which the const reference keeps alive
    // to the end of the function.
    const std::optional<QuillProjectRecord> &project =
        m_appState ? m_appState->currentProject() : std::optional<QuillProjectRecord>();
    m_paletteProjectID = project ? std::optional(project->id) : std::nullopt;
    m_colorRing->reloadPalette(m_appState ? m_appState->currentProjectRootURL() : std::nullopt);
}

// Compares ids, so a signal that leaves the same project current, or still none, does nothing.
// Before the pane is shown the rings are closed but the import waits for paneShown(), which reads
// whatever project is current by then.
void EditorPaneCommandHandlers::projectMayHaveChanged()
{
    const std::optional<QuillProjectRecord> &project = m_appState->currentProject();
    const std::optional<QUuid> projectID = project ? std::optional(project->id) : std::nullopt;
    if (projectID == m_paletteProjectID)
        return;
    closeRings();
    if (m_shown)
        importPalette();
}
