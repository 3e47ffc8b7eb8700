/*
 * Checks how a workspace's command dispatcher turns posted notifications into changes of the app
 * state, the pane settings, the opened scenes and the saved toast. Tests reach the dispatcher by
 * posting to the default notification center, not by calling its methods. Most results are read
 * directly after the post, so they rely on the handlers having run by the time it returns. A
 * fixture supplies an open project and records the scenes that the dispatcher asks for.
 */
#include "State/AppStateTestSupport.h"

#include "support/RecordingUserInteraction.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/BrainMap/BrainMapEvents.h"
#include "Views/Window/MainWindowCommandDispatcher.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QElapsedTimer>

using namespace AppStateTest;

namespace {

// The pane tests write and read these keys straight in the user defaults, so the dispatcher has to
// use exactly the same strings. An absent value counts as visible.
const QString binderVisibleKey = QStringLiteral("settings.layout.binderVisible");
const QString inspectorVisibleKey = QStringLiteral("settings.layout.inspectorVisible");

// Posts with a null sender, so a handler has just the name and the user info to work with.
void post(const QString &name, const QVariantMap &userInfo = {})
{
    NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
}

} // namespace

// An open project with two notes in one folder, the workspace store, and the
// dispatcher of a workspace scene that records the windows it opens.
struct DispatcherFixture {
    // Members are initialised in the order of their declaration: the notes need the folder's id,
    // and the project needs the folder and both notes. Reordering them would read values that
    // don't exist yet.
    FolderRecord inbox = folder(QStringLiteral("Inbox"));
    NoteRecord first = note(QStringLiteral("First"), inbox.id, 1);
    NoteRecord second = note(QStringLiteral("Second"), inbox.id, 2);
    QuillProjectRecord project =
        makeProject(QStringLiteral("Dispatch"), NotebookSnapshot{{inbox}, {first, second}, std::nullopt});
    AppState appState;
    QStringList openedScenes;
    // Declared last and so destroyed first, while the app state it points to and the scene list
    // its callback fills are still alive.
    std::unique_ptr<MainWindowCommandDispatcher> dispatcher;

    DispatcherFixture()
    {
        appState.openProject(project.id, false);
        // The callback captures this, so the fixture must stay at one address for as long as the
        // dispatcher lives.
        dispatcher = std::make_unique<MainWindowCommandDispatcher>(
            &appState, [this](const QString &sceneID, const std::optional<QString> &) { openedScenes.append(sceneID); });
    }
};

class MainWindowCommandDispatcherTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each row of pane toggles, so settings and notes from one
    // case don't carry over.
    void init() { resetWorkspace(); }

    void creationCommands()
    {
        DispatcherFixture fixture;
        const qsizetype notes = fixture.appState.notes().size();
        post(AppCommandEvents::newNote);
        QCOMPARE(fixture.appState.notes().size(), notes + 1);
        QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.appState.notes().last().id));

        post(AppCommandEvents::newFolder);
        QVERIFY(std::any_of(fixture.appState.folders().begin(), fixture.appState.folders().end(),
                            [](const FolderRecord &record) { return record.name == QLatin1String("New Folder"); }));

        // Without user info the selection note is empty and has no RTF.
        post(AppCommandEvents::saveSelectionToNewNote);
        QVERIFY(fixture.appState.selectedNote()->body.isEmpty());
        QVERIFY(!fixture.appState.selectedNote()->bodyRTF);
        // The RTF entry is a string instead of a byte array, so it is ignored, while the plain
        // text beside it is still used.
        post(AppCommandEvents::saveSelectionToNewNote,
             {{AppCommandEvents::UserInfoKey::selectionText, QStringLiteral("Chosen words")},
              {AppCommandEvents::UserInfoKey::selectionRTF, QStringLiteral("not data")}});
        QCOMPARE(fixture.appState.selectedNote()->body, QStringLiteral("Chosen words"));
        QVERIFY(!fixture.appState.selectedNote()->bodyRTF);
    }

    // The lock stops a pane from being hidden, not from being shown. Locked and visible beeps and
    // stays visible, but locked and hidden opens without a beep. An absent setting is treated as
    // visible, so an unlocked toggle turns it to false.
    void paneToggles_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QVariant>("visible"); // invalid: absent
        QTest::addColumn<bool>("beeps");
        QTest::addColumn<bool>("visibleAfter");
        QTest::newRow("unlocked, visible") << false << QVariant(true) << false << false;
        QTest::newRow("unlocked, absent") << false << QVariant() << false << false;
        QTest::newRow("unlocked, hidden") << false << QVariant(false) << false << true;
        QTest::newRow("locked, visible") << true << QVariant(true) << true << true;
        QTest::newRow("locked, hidden") << true << QVariant(false) << false << true;
    }

    void paneToggles()
    {
        QFETCH(bool, locked);
        QFETCH(QVariant, visible);
        QFETCH(bool, beeps);
        QFETCH(bool, visibleAfter);
        RecordingUserInteraction interaction;
        DispatcherFixture fixture;
        const struct {
            QString command, visibility, lock;
        } panes[] = {{AppCommandEvents::toggleBinder, binderVisibleKey, QStringLiteral("settings.layout.lock.binder")},
                     {AppCommandEvents::toggleInspector, inspectorVisibleKey,
                      QStringLiteral("settings.layout.lock.inspector")}};
        for (const auto &pane : panes) {
            UserDefaults &defaults = UserDefaults::standard();
            defaults.setBool(pane.lock, locked);
            if (visible.isValid())
                defaults.setBool(pane.visibility, visible.toBool());
            else
                defaults.removeObject(pane.visibility);
            // The recorder keeps counting across both panes, so the test compares the difference
            // for one command and not the total.
            const int beepsBefore = interaction.beeps;
            post(pane.command);
            QCOMPARE(interaction.beeps - beepsBefore, beeps ? 1 : 0);
            QCOMPARE(defaults.boolValue(pane.visibility).value_or(true), visibleAfter);
        }
    }

    void layoutAndBinderCommands()
    {
        DispatcherFixture fixture;
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setBool(binderVisibleKey, false);
        defaults.setBool(inspectorVisibleKey, false);
        // The inspector is locked while hidden, and restoring the layout must show it all the
        // same.
        defaults.setBool(QStringLiteral("settings.layout.lock.inspector"), true);
        post(AppCommandEvents::restoreThreePaneLayout);
        QCOMPARE(defaults.boolValue(binderVisibleKey), true);
        QCOMPARE(defaults.boolValue(inspectorVisibleKey), true);

        for (const QString &command : {AppCommandEvents::projectSearch, AppCommandEvents::focusBinder}) {
            // Hidden again before each command, so the second can't pass on the strength of the
            // first.
            defaults.setBool(binderVisibleKey, false);
            post(command);
            QCOMPARE(defaults.boolValue(binderVisibleKey), true);
        }

        // Collapse and expand act on the selected folder. It is expanded again before the next
        // step, because the notes can be reached from the folder only while it is open.
        fixture.appState.selectFolder(fixture.inbox.id);
        post(AppCommandEvents::binderCollapseFolder);
        QVERIFY(!fixture.appState.expandedFolderIDs().contains(fixture.inbox.id));
        post(AppCommandEvents::binderExpandFolder);
        QVERIFY(fixture.appState.expandedFolderIDs().contains(fixture.inbox.id));
        // Below the open folder come its notes.
        post(AppCommandEvents::binderNextItem);
        QVERIFY(fixture.appState.selectedNoteID());
        // Stepping back from the note selects the folder and clears the note selection. Activating
        // the open folder then selects a note again.
        post(AppCommandEvents::binderPreviousItem);
        QCOMPARE(fixture.appState.selectedFolderID(), std::optional<QUuid>(fixture.inbox.id));
        QCOMPARE(fixture.appState.selectedNoteID(), std::nullopt);
        post(AppCommandEvents::binderActivateSelection);
        QVERIFY(fixture.appState.selectedNoteID());

        // Opening two notes in a row builds the history: Back goes from the second to the first,
        // and Forward returns to the second.
        fixture.appState.openNote(fixture.first.id);
        fixture.appState.openNote(fixture.second.id);
        post(AppCommandEvents::mainEditorBack);
        QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.first.id));
        post(AppCommandEvents::mainEditorForward);
        QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.second.id));
    }

    void windowsAndBrainMapNotes()
    {
        DispatcherFixture fixture;
        post(AppCommandEvents::openIconsAndTitles);
        post(AppCommandEvents::openQuillClipboard);
        post(AppCommandEvents::openBrainMap);
        QCOMPARE(fixture.openedScenes,
                 (QStringList{SceneIdentifiers::iconsAndTitles, SceneIdentifiers::quillClipboard,
                              SceneIdentifiers::brainMap}));

        // Clears the selection first, so that an ignored request shows as no selected note.
        fixture.appState.selectFolder(std::nullopt);
        // The id must arrive as a QUuid. Its text form is ignored, even though it names an
        // existing note.
        post(BrainMapEvents::openNote,
             {{AppCommandEvents::UserInfoKey::noteID, JsonCodec::uuidString(fixture.second.id)}});
        QCOMPARE(fixture.appState.selectedNoteID(), std::nullopt);
        post(BrainMapEvents::openNote, {{AppCommandEvents::UserInfoKey::noteID, fixture.second.id}});
        QCOMPARE(fixture.appState.selectedNoteID(), std::optional<QUuid>(fixture.second.id));
    }

    void driveSettingsPostsBeforeOpening()
    {
        DispatcherFixture fixture;
        QStringList order;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::openSettingsWindow, &observer,
                                                        [&](const Notification &) { order.append(QStringLiteral("post")); });
        // The new dispatcher is built before the assignment destroys the old one. From then on a
        // single dispatcher answers, and its callback writes to the same list as the observer,
        // which makes the order of post and opening visible.
        fixture.dispatcher = std::make_unique<MainWindowCommandDispatcher>(
            &fixture.appState, [&](const QString &sceneID, const std::optional<QString> &) { order.append(sceneID); });
        post(AppCommandEvents::googleDriveSettings);
        QCOMPARE(order, (QStringList{QStringLiteral("post"), SceneIdentifiers::settings}));
    }

    void savedToastStaysUntilTheLatestSave()
    {
        DispatcherFixture fixture;
        QSignalSpy toast(fixture.dispatcher.get(), &MainWindowCommandDispatcher::savedToastChanged);
        post(AppCommandEvents::manualSaveCompleted);
        QVERIFY(fixture.dispatcher->showSavedToast());
        // Has to be shorter than the toast's duration, so that the second save arrives while the
        // toast still shows. If it had already gone, it would show and hide twice and the signal
        // count would be 4.
        QTest::qWait(800);
        QElapsedTimer clock;
        clock.start();
        post(AppCommandEvents::manualSaveCompleted);
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.dispatcher->showSavedToast(), 5000);
        // Measured from the second save. If that save didn't restart the timer, the toast would
        // vanish about 800 ms too early and this would fail.
        QVERIFY(clock.elapsed() >= MainWindowCommandDispatcher::savedToastDurationMs);
        // Shown once and hidden once: no break between the two saves.
        QCOMPARE(toast.count(), 2);
    }

    void nothingHappensWithoutAWorkspace()
    {
        DispatcherFixture fixture;
        // Destroying the dispatcher has to end its subscriptions. The app state lives on, so its
        // note count can still be compared after the post.
        fixture.dispatcher.reset();
        const qsizetype notes = fixture.appState.notes().size();
        post(AppCommandEvents::newNote);
        QCOMPARE(fixture.appState.notes().size(), notes);
    }
};

QUILLSTEAD_TEST_MAIN(MainWindowCommandDispatcherTest)
#include "tst_MainWindowCommandDispatcher.moc"
