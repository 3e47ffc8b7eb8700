/*
 * Checks when a project's workspace state reaches its JSON file and when it is held back. Each
 * test builds a fixture of two projects and live stores, opens a project, shows the scene, and
 * then changes selection, widths, panes or preferences. Opening a project suspends saving until
 * the restored-layout notice or a delay ends it, so tests about ordinary saves post that notice
 * first. The results are read from disk: whether the file exists and what it holds.
 */
#include "State/AppStateTestSupport.h"

#include "Platform/ApplicationTermination.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/Panes/ProjectWorkspaceStateStore.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Window/Layout/WorkspaceStatePersistence.h"

#include <QElapsedTimer>
#include <QFile>

using namespace AppStateTest;

namespace {

QString stateFile(const QuillProjectRecord &project)
{
    // This has to be the path the saving code writes to. With any other path, the checks that no
    // file was written would pass without proving anything.
    return dataDirectory(project) + QStringLiteral("/workspace-state.json");
}

} // namespace

// The long-lived stores and the scene's persistence observers over two projects.
struct PersistenceFixture {
    // Members initialise in declaration order: both notes take the folder's id, and the project
    // takes all three, so the folder has to come first.
    FolderRecord inbox = folder(QStringLiteral("Inbox"));
    NoteRecord first = note(QStringLiteral("First"), inbox.id);
    NoteRecord second = note(QStringLiteral("Second"), inbox.id);
    QuillProjectRecord alpha = makeProject(QStringLiteral("Alpha"), NotebookSnapshot{{inbox}, {first, second}, std::nullopt});
    QuillProjectRecord beta = makeProject(QStringLiteral("Beta"));
    AppState appState;
    SplitPaneLayoutModel layout;
    QuickSettingsController quickSettings;
    // Declared last because it is handed pointers to the three stores above. It is built after
    // them and destroyed before them.
    WorkspaceStatePersistence persistence{&appState, &layout, &quickSettings};

    // Handled before the post returns: tests check the unlocked state on the very next line.
    void restoreLayout() { NotificationCenter::defaultCenter().post(AppCommandEvents::splitLayoutRestored); }
    bool saved(const QuillProjectRecord &project) const { return QFile::exists(stateFile(project)); }
    // Clears earlier output, so that a file found later must come from the change under test.
    void forget(const QuillProjectRecord &project) const { QFile::remove(stateFile(project)); }
};

class WorkspaceStatePersistenceTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so no test starts from the workspace another
    // one left.
    void init() { resetWorkspace(); }

    void savingWaitsForTheRestoredLayout()
    {
        PersistenceFixture fixture;
        fixture.appState.openProject(fixture.alpha.id, false);
        fixture.persistence.sceneShown();
        QVERIFY(!fixture.persistence.canPersistWorkspaceState());
        fixture.appState.selectNote(fixture.first.id);
        fixture.layout.setBinderWidth(300);
        QVERIFY(!fixture.saved(fixture.alpha));

        // The selection made meanwhile is written as saving resumes.
        fixture.restoreLayout();
        QVERIFY(fixture.persistence.canPersistWorkspaceState());
        QCOMPARE(ProjectWorkspaceState::read(dataDirectory(fixture.alpha)).value().selectedNoteID,
                 std::optional<QUuid>(fixture.first.id));
        fixture.appState.selectNote(fixture.second.id);
        const ProjectWorkspaceState state = ProjectWorkspaceState::read(dataDirectory(fixture.alpha)).value();
        QCOMPARE(state.selectedNoteID, std::optional<QUuid>(fixture.second.id));
        // The width set during the wait is not lost: it comes out in this later save, which the
        // new selection triggered.
        QCOMPARE(state.binderWidth, std::optional<double>(300));
    }

    // Quit before saving resumes: a selection made meanwhile is written, a
    // width settling alone is not.
    void aQuitWhileSavingWaitsWritesOnlyASelection()
    {
        PersistenceFixture fixture;
        fixture.appState.openProject(fixture.alpha.id, false);
        fixture.persistence.sceneShown();
        fixture.layout.setBinderWidth(300);
        // Running and then abandoning the termination plays out a quit that the test itself
        // outlives, so the same fixture can go through a second one below.
        ApplicationTermination::shared().run();
        ApplicationTermination::shared().abandon();
        QVERIFY(!fixture.saved(fixture.alpha));

        fixture.appState.selectNote(fixture.first.id);
        // Selecting does not write by itself while saving is suspended; it is the quit that
        // follows which puts the note in the file.
        QVERIFY(!fixture.saved(fixture.alpha));
        ApplicationTermination::shared().run();
        ApplicationTermination::shared().abandon();
        QCOMPARE(ProjectWorkspaceState::read(dataDirectory(fixture.alpha)).value().selectedNoteID,
                 std::optional<QUuid>(fixture.first.id));
    }

    void onlyRealChangesSave()
    {
        PersistenceFixture fixture;
        fixture.appState.openProject(fixture.alpha.id, false);
        fixture.persistence.sceneShown();
        fixture.restoreLayout();
        // Ending the suspension may already have written a file, which would spoil the check that
        // nothing is saved below.
        fixture.forget(fixture.alpha);
        // The split view republishes the same widths after every layout pass.
        fixture.layout.setEditorWidth(fixture.layout.editorWidth());
        fixture.layout.setBinderLocked(true);
        QVERIFY(!fixture.saved(fixture.alpha));
        fixture.layout.setEditorWidth(700);
        QVERIFY(fixture.saved(fixture.alpha));
        fixture.forget(fixture.alpha);
        // Opening a pane triggers a save, yet the file reads back with no open pane.
        fixture.quickSettings.setOpenPane(QuickSettingsPane::editor);
        QVERIFY(fixture.saved(fixture.alpha));
        QCOMPARE(ProjectWorkspaceState::read(dataDirectory(fixture.alpha))->openQuickSettingsPane, std::nullopt);
    }

    void unlockAfterOneSecondFromTheLatestSwitch()
    {
        PersistenceFixture fixture;
        fixture.appState.openProject(fixture.alpha.id, false);
        fixture.persistence.sceneShown();
        // Lets part of the first opening's delay pass before the switch. If that earlier countdown
        // still counted, saving would unlock about 400 ms early and the elapsed check below would
        // fail.
        QTest::qWait(400);
        QElapsedTimer clock;
        // Started before the switch, so the measured time cannot come out shorter than the real
        // wait.
        clock.start();
        fixture.appState.openProject(fixture.beta.id, false);
        QVERIFY(!fixture.persistence.canPersistWorkspaceState());
        QTRY_VERIFY_WITH_TIMEOUT(fixture.persistence.canPersistWorkspaceState(), 3000);
        QVERIFY(clock.elapsed() >= WorkspaceStatePersistence::persistenceUnlockDelayMs);

        // The restored-layout notice ends a suspension at once.
        fixture.appState.openProject(fixture.alpha.id, false);
        QVERIFY(!fixture.persistence.canPersistWorkspaceState());
        fixture.restoreLayout();
        QVERIFY(fixture.persistence.canPersistWorkspaceState());
    }

    void visibilityAndLockPreferences()
    {
        PersistenceFixture fixture;
        fixture.appState.openProject(fixture.alpha.id, false);
        fixture.persistence.sceneShown();
        fixture.restoreLayout();
        fixture.forget(fixture.alpha);
        UserDefaults &defaults = UserDefaults::standard();

        // The lock reaches the layout at once but writes no file; it is stored with the next save,
        // as the last check of this test shows.
        defaults.setBool(QStringLiteral("settings.layout.lock.editor"), true);
        QVERIFY(fixture.layout.editorLocked());
        QVERIFY(!fixture.saved(fixture.alpha));

        // Anything but a Boolean reads as visible.
        defaults.setString(QStringLiteral("settings.layout.binderVisible"), QStringLiteral("hidden"));
        defaults.setBool(QStringLiteral("settings.layout.inspectorVisible"), false);
        QVERIFY(fixture.saved(fixture.alpha));
        const ProjectWorkspaceState state = ProjectWorkspaceState::read(dataDirectory(fixture.alpha)).value();
        QVERIFY(state.binderVisible);
        QVERIFY(!state.inspectorVisible);
        // A hidden inspector is stored with width 0.
        QCOMPARE(state.inspectorWidth, std::optional<double>(0));
        QVERIFY(state.editorLocked);
    }

    void projectSwitchLoadsTheOtherProjectsState()
    {
        PersistenceFixture fixture;
        // Beta's file is prepared before any project opens and differs from the captured state
        // only in its binder width. Alpha has no file and shows 288, so the 310 seen after the
        // switch must come from beta's file.
        ProjectWorkspaceState betaState = fixture.quickSettings.captureCurrentState(fixture.appState, true, true,
                                                                                    fixture.layout);
        betaState.binderWidth = 310;
        QVERIFY(ProjectWorkspaceStateStore::save(betaState, fixture.beta.rootURL).ok());

        fixture.appState.openProject(fixture.alpha.id, false);
        fixture.persistence.sceneShown();
        QCOMPARE(fixture.layout.binderWidth(), 288.0);
        fixture.appState.openProject(fixture.beta.id, false);
        QCOMPARE(fixture.quickSettings.currentProjectRootURL(), std::optional<QString>(fixture.beta.rootURL));
        QCOMPARE(fixture.layout.binderWidth(), 310.0);
        // Saving is suspended across the switch: alpha's file is not written with beta's state.
        QVERIFY(!fixture.saved(fixture.alpha));
    }

    void noProjectSavesNothing()
    {
        PersistenceFixture fixture;
        fixture.persistence.sceneShown();
        // Posted although no project is open, so that a suspension still running cannot be the
        // reason both files stay absent.
        fixture.restoreLayout();
        fixture.layout.setBinderWidth(250);
        QCOMPARE(fixture.quickSettings.currentProjectRootURL(), std::nullopt);
        QVERIFY(!fixture.saved(fixture.alpha));
        QVERIFY(!fixture.saved(fixture.beta));
    }
};

QUILLSTEAD_TEST_MAIN(WorkspaceStatePersistenceTest)
#include "tst_WorkspaceStatePersistence.moc"
