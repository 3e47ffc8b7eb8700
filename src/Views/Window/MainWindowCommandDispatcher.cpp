/*
 * Binds named notifications of the default notification centre to calls on the app state, the pane
 * settings, the window opener and the note output actions. The constructor does the wiring, and
 * after it the work is started by a notification or by the toast timer. Targets are tested when a
 * command arrives, so one that is not set or already gone turns the command into a no-op. Pane
 * visibility is not kept here: it is read from and written to the stored settings, while the toast
 * flag and its timer are this object's own.
 */
#include "MainWindowCommandDispatcher.h"

#include "NoteOutputActions.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/WindowOrdering.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/BrainMap/BrainMapEvents.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Views/Binder/BinderFocusController.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QApplication>
#include <QTimer>

namespace {

} // namespace

MainWindowCommandDispatcher::MainWindowCommandDispatcher(AppState *appState, OpenWindowAction openWindow,
                                                         QObject *parent)
    : QObject(parent), m_appState(appState), m_openWindow(std::move(openWindow))
{
    m_savedToastTimer = new QTimer(this);
    m_savedToastTimer->setSingleShot(true);
    // A coarse timer may fire early; the toast must stay its full time.
    m_savedToastTimer->setTimerType(Qt::PreciseTimer);
    m_savedToastTimer->setInterval(savedToastDurationMs);
    // Timing out takes the same route as showing, so listeners hear of both through
    // savedToastChanged.
    connect(m_savedToastTimer, &QTimer::timeout, this, [this] { setShowSavedToast(false); });

    // Builds the handler for one scene. The inner lambda copies sceneID, since the reference is
    // gone by the time a command arrives.
    const auto openScene = [this](const QString &sceneID) {
        return [this, sceneID] {
            if (m_openWindow)
                m_openWindow(sceneID, std::nullopt);
        };
    };
    // For commands that map to one AppState method without arguments. The member pointer is fixed
    // now, but m_appState is a QPointer tested at each command, so a destroyed state is skipped.
    const auto withState = [this](void (AppState::*action)()) {
        return [this, action] {
            if (m_appState)
                (m_appState->*action)();
        };
    };
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Registers with this object as the observer's context and checks the thread before the
    // handler runs: the handlers touch widgets, the timer and the state without locks. The
    // reference to the centre is used during construction only.
    const auto on = [this, &center](const QString &name, std::function<void(const Notification &)> handler) {
        center.addObserver(name, this, [handler = std::move(handler)](const Notification &notification) {
            assertMainThread();
            handler(notification);
        });
    };
    // Adapts an action that needs no payload to the observer's signature. Commands that read
    // userInfo are passed to `on` directly instead.
    const auto run = [](std::function<void()> action) {
        return [action = std::move(action)](const Notification &) { action(); };
    };

    on(AppCommandEvents::newNote, run([this] {
           if (m_appState)
               m_appState->createNote();
       }));
    on(AppCommandEvents::newFolder, run([this] {
           if (m_appState)
               m_appState->createFolder(QStringLiteral("New Folder"));
       }));
    on(AppCommandEvents::focusBinder, run([this] { focusBinder(); }));
    on(AppCommandEvents::projectSearch, run([this] { showBinder(); }));
    on(AppCommandEvents::toggleBinder, run([this] { toggleBinder(); }));
    on(AppCommandEvents::toggleInspector, run([this] { toggleInspector(); }));
    // The argument is a signed step through the history: -1 goes back, 1 in the next handler goes
    // forward.
    on(AppCommandEvents::mainEditorBack, run([this] {
           if (m_appState)
               m_appState->navigateMainEditorHistory(-1);
       }));
    on(AppCommandEvents::mainEditorForward, run([this] {
           if (m_appState)
               m_appState->navigateMainEditorHistory(1);
       }));
    on(AppCommandEvents::restoreThreePaneLayout, run([this] { restoreThreePaneLayout(); }));
    on(AppCommandEvents::openIconsAndTitles, run(openScene(SceneIdentifiers::iconsAndTitles)));
    on(AppCommandEvents::openQuillClipboard, run(openScene(SceneIdentifiers::quillClipboard)));
    on(AppCommandEvents::openBrainMap, run(openScene(SceneIdentifiers::brainMap)));
    on(BrainMapEvents::openNote, [this](const Notification &notification) { openBrainMapNote(notification.userInfo); });
    on(AppCommandEvents::manualSaveCompleted, run([this] { presentSavedToast(); }));
    on(AppCommandEvents::binderPreviousItem, run(withState(&AppState::selectPreviousBinderItem)));
    on(AppCommandEvents::binderNextItem, run(withState(&AppState::selectNextBinderItem)));
    // Expanding and collapsing share one call; the flag is true to expand and false to collapse.
    on(AppCommandEvents::binderExpandFolder, run([this] {
           if (m_appState)
               m_appState->binderToggleKeyboardFolder(true);
       }));
    on(AppCommandEvents::binderCollapseFolder, run([this] {
           if (m_appState)
               m_appState->binderToggleKeyboardFolder(false);
       }));
    on(AppCommandEvents::binderActivateSelection, run(withState(&AppState::binderActivateEditorSelection)));
    on(AppCommandEvents::saveSelectionToNewNote,
       [this](const Notification &notification) { saveSelectionToNewNote(notification.userInfo); });
    on(AppCommandEvents::googleDriveSettings, run([this] { openSettingsFromDriveCommand(); }));

    // Reads m_outputActions when the command arrives, not here. It is still null during
    // construction, and actions set or replaced later get the commands without new observers.
    const auto output = [this](void (NoteOutputActions::*action)()) {
        return [this, action](const Notification &) {
            if (m_outputActions)
                (m_outputActions->*action)();
        };
    };
    on(AppCommandEvents::newNoteFromTemplate, output(&NoteOutputActions::presentTemplatesSheet));
    on(AppCommandEvents::shareCurrentNote, output(&NoteOutputActions::presentShareSheetForCurrentNote));
    on(AppCommandEvents::exportCurrentNoteAsPDF, output(&NoteOutputActions::exportCurrentNoteAsPDF));
    on(AppCommandEvents::exportCurrentNoteAsPlainText, output(&NoteOutputActions::exportCurrentNoteAsPlainText));
    on(AppCommandEvents::exportCurrentNoteAsMarkdown, output(&NoteOutputActions::exportCurrentNoteAsMarkdown));
    on(AppCommandEvents::printCurrentNote, output(&NoteOutputActions::printCurrentNote));
    on(AppCommandEvents::openNotesLibrary, output(&NoteOutputActions::showCurrentProjectInFinder));
    on(AppCommandEvents::openVersionHistoryFolder, output(&NoteOutputActions::openVersionHistoryFolder));
    on(AppCommandEvents::saveCurrentNoteAsTemplate, output(&NoteOutputActions::saveCurrentNoteAsTemplate));
}

void MainWindowCommandDispatcher::setNoteOutputActions(NoteOutputActions *actions)
{
    // Held as a QPointer and not owned: it clears itself when the actions are destroyed with their
    // host.
    m_outputActions = actions;
}

void MainWindowCommandDispatcher::togglePane(const QString &visibilityKey, const QString &lockKey)
{
    // Read once, so the lock test and the flipped value rest on the same state. Locked and hidden
    // gives visible = false, passes the test and stores true; locked and visible returns before
    // the write, so the setting stays as it was.
    const bool visible = SettingsKeyRegistry::boolValue(visibilityKey);
    if (SettingsKeyRegistry::boolValue(lockKey) && visible) {
        UserInteraction::current().beep();
        return;
    }
    UserDefaults::standard().setBool(visibilityKey, !visible);
}

void MainWindowCommandDispatcher::showBinder()
{
    // The lock is not asked, because it holds back hiding and not showing.
    UserDefaults::standard().setBool(SettingsKeyRegistry::binderVisible, true);
}

void MainWindowCommandDispatcher::focusBinder()
{
    // The order matters: the binder is set visible first, then its selection is prepared, and the
    // keyboard focus comes last. Without an app state the binder is still shown and given focus.
    showBinder();
    if (m_appState)
        m_appState->focusBinderSelection();
    BinderFocusController::giveFocus();
}

void MainWindowCommandDispatcher::toggleBinder()
{
    togglePane(SettingsKeyRegistry::binderVisible, SettingsKeyRegistry::binderLocked);
}

void MainWindowCommandDispatcher::toggleInspector()
{
    togglePane(SettingsKeyRegistry::inspectorVisible, SettingsKeyRegistry::inspectorLocked);
}

void MainWindowCommandDispatcher::restoreThreePaneLayout()
{
    // Writes true rather than toggling, so repeating the command changes nothing and a lock cannot
    // stand in its way.
    UserDefaults::standard().setBool(SettingsKeyRegistry::binderVisible, true);
    UserDefaults::standard().setBool(SettingsKeyRegistry::inspectorVisible, true);
}

void MainWindowCommandDispatcher::presentSavedToast()
{
    // With the toast already up this emits nothing, and only the timer starts over. Saves at 0 and
    // 1000 ms give one toast that ends at 2600 ms.
    setShowSavedToast(true);
    // A later save restarts the wait, so the toast stays up without a break.
    m_savedToastTimer->start();
}

void MainWindowCommandDispatcher::setShowSavedToast(bool shown)
{
    if (m_showSavedToast == shown)
        return;
    // Stored before the signal, so a slot that calls showSavedToast() reads the new value.
    m_showSavedToast = shown;
    emit savedToastChanged(shown);
}

void MainWindowCommandDispatcher::openBrainMapNote(const QVariantMap &userInfo)
{
    // A missing key gives an invalid QVariant, whose type is not QUuid either, so the test below
    // turns it away too.
    const QVariant noteID = userInfo.value(AppCommandEvents::UserInfoKey::noteID);
    // Only a UUID value counts; its string form does not.
    if (noteID.metaType() != QMetaType::fromType<QUuid>() || !m_appState)
        return;
    m_appState->openNote(noteID.toUuid());
    // The note is opened even when there is no main window to bring forward.
    if (QWidget *window = WindowOrdering::mainWindow())
        window->activateWindow();
}

void MainWindowCommandDispatcher::saveSelectionToNewNote(const QVariantMap &userInfo)
{
    if (!m_appState)
        return;
    // Neither value is required, unlike the note ID above: a missing or wrongly typed text becomes
    // an empty body, and such an RTF becomes nullopt. An empty QByteArray still counts as RTF that
    // was given.
    const QVariant text = userInfo.value(AppCommandEvents::UserInfoKey::selectionText);
    const QVariant rtf = userInfo.value(AppCommandEvents::UserInfoKey::selectionRTF);
    const QString body = text.metaType() == QMetaType::fromType<QString>() ? text.toString() : QString();
    const std::optional<QByteArray> bodyRTF =
        rtf.metaType() == QMetaType::fromType<QByteArray>() ? std::optional<QByteArray>(rtf.toByteArray()) : std::nullopt;
    m_appState->createNote(body, bodyRTF);
}

void MainWindowCommandDispatcher::openSettingsFromDriveCommand()
{
    // Posted whether or not a window opener is set. This class does not observe that name, so the
    // post does not lead back here.
    NotificationCenter::defaultCenter().post(AppCommandEvents::openSettingsWindow);
    if (m_openWindow)
        m_openWindow(SceneIdentifiers::settings, std::nullopt);
}
