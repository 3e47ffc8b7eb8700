/*
 * Tests the teleprompter's library of files and its off, paused and playing modes. Each test
 * starts from a fresh project with two notes, an AppState and a controller whose clock is under
 * the test's control. Library changes go through the controller and are checked in memory and in
 * the store, which is the project's file or, without a project, the preferences. Opening a file
 * selects its note and enters the paused mode, and the toolbar click picks its action from the
 * mode and whether any files exist. Prompts and alerts are caught by a RecordingUserInteraction.
 */
#include "AppStateTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Teleprompter/TeleprompterController.h"

#include "support/RecordingUserInteraction.h"

#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>

using namespace AppStateTest;

namespace {

// Folds the controller's flags into one word. An inactive controller that still plays or names an
// active file gives "broken", so every comparison with "off" also checks that leaving the mode
// cleared both.
QString mode(const TeleprompterController &controller)
{
    if (!controller.isActive())
        return controller.isPlaying() || controller.activeFileID() ? QStringLiteral("broken") : QStringLiteral("off");
    return controller.isPlaying() ? QStringLiteral("playing") : QStringLiteral("paused");
}

} // namespace

// Hears one command-bus name and reports each post as a signal a spy can wait on.
class PostSink : public QObject {
    Q_OBJECT
public:
    explicit PostSink(const QString &name)
    {
        // The observer is registered under this object, and its lambda captures this, so the
        // destructor must remove it or a later post would reach a dead sink.
        NotificationCenter::defaultCenter().addObserver(name, this, [this](const Notification &) { emit posted(); });
    }
    ~PostSink() override { NotificationCenter::defaultCenter().removeObservers(this); }
signals:
    void posted();
};

class TeleprompterControllerTest : public QObject {
    Q_OBJECT
private slots:
    // The project has to be open before folders and notes are set, as they go into the opened
    // workspace.
    void init()
    {
        resetWorkspace();
        m_project = makeProject(QStringLiteral("Scripts"));
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        const FolderRecord folder = AppStateTest::folder(QStringLiteral("Talks"));
        m_first = note(QStringLiteral("Keynote"), folder.id);
        m_second = note(QStringLiteral("Toast"), folder.id);
        // The new folder goes in front of the folders the project already has, which setFolders()
        // would otherwise replace.
        QList<FolderRecord> folders{folder};
        folders.append(m_state->folders());
        m_state->setFolders(folders);
        m_state->setNotes({m_first, m_second});
        m_minute = 0;
        m_controller = std::make_unique<TeleprompterController>();
        // Each reading moves the time on by one minute, starting at at(1). No two timestamps are
        // equal, so which file is the most recent is never a matter of chance.
        m_controller->setClock([this] { return at(++m_minute); });
    }
    void cleanup()
    {
        // The controller goes first, in the reverse order of creation.
        m_controller.reset();
        m_state.reset();
    }

    // Each step's write shows as the library file coming back after it was removed.
    void libraryChangesSaveAsTheRulesSay()
    {
        TeleprompterController &controller = *m_controller;
        controller.loadLibrary(m_project.rootURL);
        const QString path = TeleprompterLibraryStore::libraryFilePath(m_project.rootURL);
        // Reports whether the file is there and removes it, so each call answers for the changes
        // since the call before.
        const auto wrote = [&path] {
            const bool written = QFile::exists(path);
            QFile::remove(path);
            return written;
        };

        controller.addFile(m_first.id, 97);
        QVERIFY(wrote());
        QCOMPARE(controller.library().files.size(), 1);
        const TeleprompterFile added = controller.library().files.first();
        // Speeds go to the nearest step of 5: 97 becomes 95, and 123 further down becomes 125.
        QCOMPARE(added.speedPercent, 95);
        // Adding reads the clock twice, first for the creation time and then for the last opening,
        // hence minutes 1 and 2.
        QCOMPARE(added.createdAt, at(1));
        QCOMPARE(added.lastOpenedAt, at(2));
        QVERIFY(!added.environment);

        // A second file for the same note: nothing at all.
        controller.addFile(m_first.id, 400);
        QVERIFY(!wrote());
        QCOMPARE(controller.library().files.size(), 1);

        controller.addFile(m_second.id, 12);
        // 12 is below the lowest speed that addFile() accepts and is raised to 50.
        QCOMPARE(controller.library().files.last().speedPercent, 50);
        QVERIFY(wrote());

        // An unknown id: no update and no write, but a remove still writes.
        controller.updateSpeedPercent(QUuid::createUuid(), 150);
        QVERIFY(!wrote());
        controller.removeFile(QUuid::createUuid());
        QVERIFY(wrote());
        QCOMPARE(controller.library().files.size(), 2);

        controller.updateSpeedPercent(added.id, 123);
        QVERIFY(wrote());
        QCOMPARE(controller.fileWithID(added.id)->speedPercent, 125);
        // Changing the speed doesn't count as opening, so the order by recency stays as it was.
        QCOMPARE(controller.fileWithID(added.id)->lastOpenedAt, added.lastOpenedAt);
        // Not the active file: the live speed stays.
        QCOMPARE(controller.currentSpeedPercent(), 100);

        // The last wrote() removed the file. Removing an unknown id changes nothing in the library
        // but still saves it, which brings the file back for the comparison with load().
        controller.removeFile(QUuid::createUuid());
        QCOMPARE(TeleprompterLibraryStore::load(m_project.rootURL), controller.library());
        QCOMPARE(controller.fileForNoteID(m_second.id)->speedPercent, 50);
        QVERIFY(!controller.fileForNoteID(QUuid::createUuid()));

        // Without a project the same library goes to the preferences, not the file.
        wrote();
        // The wrote() above ignores its result and just clears the file away, so a file found
        // after the next change could come only from that change.
        controller.loadLibrary(std::nullopt);
        controller.addFile(m_first.id, 100);
        QVERIFY(!wrote());
        // One file, not three: the preferences hold a library of their own, and the project's
        // files don't carry over.
        QCOMPARE(TeleprompterLibraryStore::load(std::nullopt).files.size(), 1);
    }

    // A library file that is a link out of the project is not written
    // through; the user is told once, and what was added stays, even when
    // a second window loads the project's library again.
    void aLibraryRefusedForALinkIsToldAndKept()
    {
        RecordingUserInteraction interaction;
        const QString path = TeleprompterLibraryStore::libraryFilePath(m_project.rootURL);
        QTemporaryDir elsewhere;
        // The target is never created, so the link dangles. It would come into being if a save
        // followed the link, which is what the check on target looks for.
        const QString target = elsewhere.filePath(QStringLiteral("library.json"));
        // The link can't be made until the library's folder exists.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(QFile::link(target, path));
        m_controller->loadLibrary(m_project.rootURL);
        // Both additions fail to save, yet a single alert is expected.
        m_controller->addFile(m_first.id, 100);
        m_controller->addFile(m_second.id, 100);
        QVERIFY(!QFileInfo::exists(target));
        // Retries while running the event loop, so an alert that is shown later still counts.
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Not Saved"));
        QVERIFY(interaction.alerts.first().message.contains(QStringLiteral("teleprompter library")));

        // The disk has nothing to load here. Both files remaining shows that the unsaved library
        // in memory isn't replaced by an empty one.
        m_controller->loadLibrary(m_project.rootURL);
        QCOMPARE(m_controller->library().files.size(), 2);
        // Gives a second alert the chance to appear before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(interaction.alerts.size(), 1);

        // Once the link is gone, the next change writes everything kept.
        QVERIFY(QFile::remove(path));
        m_controller->removeFile(QUuid::createUuid());
        QCOMPARE(TeleprompterLibraryStore::load(m_project.rootURL).files.size(), 2);
    }

    void removingTheMissingFileCreatesTheProjectFile()
    {
        m_controller->loadLibrary(m_project.rootURL);
        const QString path = TeleprompterLibraryStore::libraryFilePath(m_project.rootURL);
        QVERIFY(!QFileInfo::exists(path));
        m_controller->removeFile(QUuid::createUuid());
        QVERIFY(QFileInfo::exists(path));
        // The file holds an empty library, which loads equal to a newly made one.
        QCOMPARE(TeleprompterLibraryStore::load(m_project.rootURL), TeleprompterLibrary());
    }

    void openingSelectsTheNoteAndPausesAtTheStoredSpeed()
    {
        TeleprompterController &controller = *m_controller;
        controller.loadLibrary(m_project.rootURL);
        controller.addFile(m_first.id, 100);
        controller.addFile(m_second.id, 200);
        const QUuid first = controller.library().files.at(0).id;
        const QUuid second = controller.library().files.at(1).id;
        // The second file was added later by the test clock, so it is the most recent until the
        // first is opened.
        QCOMPARE(controller.mostRecentFile()->id, second);

        controller.openFile(first, *m_state);
        QCOMPARE(m_state->selectedNoteID(), std::optional<QUuid>(m_first.id));
        QCOMPARE(mode(controller), QStringLiteral("paused"));
        QCOMPARE(controller.activeFileID(), std::optional<QUuid>(first));
        QCOMPARE(controller.mostRecentFile()->id, first);
        // Opening is saved at once: the new order is read back from the store, not from the
        // controller.
        QCOMPARE(TeleprompterLibraryStore::load(m_project.rootURL).orderedByRecency().first().id, first);

        // Live changes stay live; opening again starts at the stored speed.
        controller.setPlaying(true);
        // Sets the live speed of the active file alone. Its stored speed is still 100 once the
        // second file has been opened.
        controller.setCurrentSpeedPercent(250);
        controller.openFile(second, *m_state);
        QCOMPARE(mode(controller), QStringLiteral("paused"));
        QCOMPARE(controller.currentSpeedPercent(), 200);
        QCOMPARE(controller.fileWithID(first)->speedPercent, 100);

        // The active file's speed follows at once.
        controller.updateSpeedPercent(second, 123);
        QCOMPARE(controller.currentSpeedPercent(), 125);

        // Removing another file keeps the mode; removing the active one leaves it.
        controller.removeFile(first);
        QCOMPARE(mode(controller), QStringLiteral("paused"));
        controller.removeFile(second);
        QCOMPARE(mode(controller), QStringLiteral("off"));
        // Leaving the mode doesn't reset the live speed; it stays at the 125 of the removed file.
        QCOMPARE(controller.currentSpeedPercent(), 125);
    }

    void aFileOfAnotherProjectStillOpens()
    {
        TeleprompterLibrary library;
        TeleprompterFile file;
        file.id = QUuid::createUuid();
        // A fresh id that matches no note in the project, so opening the file has no note to
        // select.
        file.noteID = QUuid::createUuid();
        file.speedPercent = 20;
        file.createdAt = file.lastOpenedAt = at(0);
        library.files = {file};
        // Saved straight to the store, because addFile() would raise a speed of 20 to 50. It must
        // happen before loadLibrary() reads the file.
        QVERIFY(TeleprompterLibraryStore::save(library, m_project.rootURL).ok());
        m_controller->loadLibrary(m_project.rootURL);
        m_state->setSelectedNoteID(m_second.id);

        // An unknown file id is ignored and the mode stays off.
        m_controller->openFile(QUuid::createUuid(), *m_state);
        QCOMPARE(mode(*m_controller), QStringLiteral("off"));
        m_controller->openFile(file.id, *m_state);
        QCOMPARE(mode(*m_controller), QStringLiteral("paused"));
        // With no matching note, the selection is left where it was.
        QCOMPARE(m_state->selectedNoteID(), std::optional<QUuid>(m_second.id));
        // Hand-edited speeds play as stored.
        QCOMPARE(m_controller->currentSpeedPercent(), 20);
    }

    void projectSwitchWhilePlayingLeavesTheMode()
    {
        TeleprompterController &controller = *m_controller;
        // Records any prompt. Leaving through a project switch must not ask, unlike a toolbar
        // click while playing.
        RecordingUserInteraction prompts;
        controller.loadLibrary(m_project.rootURL);
        controller.addFile(m_first.id, 100);
        controller.openFile(controller.library().files.first().id, *m_state);
        controller.setPlaying(true);
        controller.setCurrentSpeedPercent(150);
        // Created after the file was opened, so it counts just the change from active to inactive.
        QSignalSpy active(&controller, &TeleprompterController::isActiveChanged);

        controller.loadLibrary(std::nullopt);
        QCOMPARE(mode(controller), QStringLiteral("off"));
        QCOMPARE(active.size(), 1);
        QVERIFY(prompts.confirmations.isEmpty());
        QVERIFY(controller.library().files.isEmpty());
        QCOMPARE(controller.currentSpeedPercent(), 150);
    }

    void toolbarClick_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<bool>("withWindow");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("after");
        // One click per row: the state before it, whether files and a window exist, the answer to
        // a prompt, the prompt's title (empty for none) and the mode afterwards. The answer has no
        // effect in rows without a prompt.
        const auto row = [](const char *name, const char *before, bool files, bool window, bool answer,
                            const char *prompt, const char *after) {
            QTest::newRow(name) << QString::fromLatin1(before) << files << window << answer
                                << QString::fromLatin1(prompt) << QString::fromLatin1(after);
        };
        row("off with files", "off", true, true, true, "", "paused");
        row("off, empty, window, Open Settings", "off", false, true, true, "No Teleprompter Files", "off");
        row("off, empty, no window, Cancel", "off", false, false, false, "No Teleprompter Files", "off");
        row("paused", "paused", true, true, true, "", "off");
        row("playing, Exit", "playing", true, true, true, "Exit Teleprompter Mode?", "off");
        row("playing, Cancel", "playing", true, true, false, "Exit Teleprompter Mode?", "playing");
        row("playing, no window, Exit", "playing", true, false, true, "Exit Teleprompter Mode?", "off");
    }
    void toolbarClick()
    {
        QFETCH(QString, before);
        QFETCH(bool, withFiles);
        QFETCH(bool, withWindow);
        QFETCH(bool, answer);
        QFETCH(QString, prompt);
        QFETCH(QString, after);

        TeleprompterController &controller = *m_controller;
        int settingsOpened = 0;
        controller.setOpenSettingsWindowAction([&settingsOpened] { ++settingsOpened; });
        controller.loadLibrary(m_project.rootURL);
        if (withFiles) {
            controller.addFile(m_first.id, 100);
            controller.addFile(m_second.id, 100);
        }
        // Opens the first file, which gives the paused mode. Playing is set afterwards, since
        // opening a file pauses.
        if (before != QLatin1String("off"))
            controller.openFile(controller.library().files.first().id, *m_state);
        controller.setPlaying(before == QLatin1String("playing"));

        // Created after the set-up, so it records just what the click asks.
        RecordingUserInteraction prompts;
        prompts.confirmAnswer = answer;
        QObject window;
        PostSink sink(AppCommandEvents::openTeleprompterSettings);
        QSignalSpy settingsPosts(&sink, &PostSink::posted);
        // A null window must work too; the prompt then has no parent, which the check on
        // shown.window confirms.
        controller.handleToolbarLeftClick(withWindow ? &window : nullptr, *m_state);

        QCOMPARE(mode(controller), after);
        QCOMPARE(prompts.confirmations.size(), prompt.isEmpty() ? 0 : 1);
        if (!prompt.isEmpty()) {
            const UserInteraction::Confirmation &shown = prompts.confirmations.first();
            QCOMPARE(shown.title, prompt);
            QCOMPARE(shown.window, withWindow ? &window : nullptr);
            QVERIFY(!shown.destructive);
            // Leaving while playing interrupts something and is shown as a warning; the hint about
            // missing files is informational. Neither is marked destructive.
            QCOMPARE(shown.style, prompt.startsWith(QLatin1String("Exit")) ? UserInteraction::AlertStyle::Warning
                                                                           : UserInteraction::AlertStyle::Informational);
        }
        if (after == QLatin1String("paused")) {
            // The most recently added file is the most recent one.
            QCOMPARE(controller.activeFileID(), std::optional<QUuid>(controller.library().files.last().id));
        }
        // Settings open just when the prompt about missing files is accepted. Cancelling it, or
        // any other row, must leave the action uncalled.
        const bool opensSettings = prompt == QLatin1String("No Teleprompter Files") && answer;
        QCOMPARE(settingsOpened, opensSettings ? 1 : 0);
        if (opensSettings) {
            // Posted later, so a settings window that is just opening hears it.
            QCOMPARE(settingsPosts.size(), 0);
            QVERIFY(settingsPosts.wait(2000));
            QCOMPARE(settingsPosts.size(), 1);
        }
    }

private:
    QuillProjectRecord m_project;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TeleprompterController> m_controller;
    NoteRecord m_first;
    NoteRecord m_second;
    // Counts the clock's readings. The clock lambda changes it through this, and init() sets it
    // back to 0, so expected times such as at(1) hold in each test.
    int m_minute = 0;
};

QUILLSTEAD_TEST_MAIN(TeleprompterControllerTest)
#include "tst_TeleprompterController.moc"
