/*
 * Exercises the root view of main windows that share one set of stores, and checks how several of
 * them react to the same event. The tests build a fixture, add windows, then change the app state
 * or post to the default notification center. They read the outcome from the child view a window
 * shows, the alerts a recording interaction collected and the scenes the windows asked to open.
 * The recurring rule is that each window follows the shared state, while an app-wide effect such
 * as an alert or a new floating editor happens once.
 */
#include "State/AppStateTestSupport.h"

#include "support/RecordingUserInteraction.h"

#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Window/ContentView.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WindowCommandDeduplicator.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QMainWindow>
#include <QRandomGenerator>

using namespace AppStateTest;

// The shared stores and any number of main windows over them.
struct RootFixture {
    AppState appState;
    QuillsteadProjectSearchModel projectSearch;
    SplitPaneLayoutModel layout;
    QuickSettingsController quickSettings;
    // Scene ID and value of each open request, in order of arrival. A request without a value is
    // kept with an empty string.
    QList<std::pair<QString, QString>> opened;
    // Declared last so that the windows are destroyed first, while the stores their root views
    // point to still exist.
    std::vector<std::unique_ptr<QMainWindow>> windows;

    // The callback captures this, so the fixture has to stay at one address while its windows
    // live. The returned pointer is borrowed and is valid until the fixture goes.
    RootContentView *addWindow()
    {
        auto window = std::make_unique<QMainWindow>();
        MainWindowStores stores{&appState, &projectSearch, &layout, &quickSettings,
                                [this](const QString &sceneID, const std::optional<QString> &value) {
                                    opened.append({sceneID, value.value_or(QString())});
                                },
                                nullptr, nullptr};
        auto *root = new RootContentView(stores);
        // The window takes ownership of its central widget, so the root view is not deleted
        // separately.
        window->setCentralWidget(root);
        window->resize(1320, 820);
        window->show();
        windows.push_back(std::move(window));
        return root;
    }

    // Counts by scene ID alone: two requests for the same scene count twice whatever values they
    // carry.
    int openedCount(const QString &sceneID) const
    {
        return static_cast<int>(std::count_if(opened.begin(), opened.end(),
                                              [&](const auto &entry) { return entry.first == sceneID; }));
    }
};

class RootContentViewTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        resetWorkspace();
        // Written after the reset and before a window exists, so each test starts with the welcome
        // already marked as dismissed.
        UserDefaults::standard().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    }

    void switchFollowsThePresentationMode()
    {
        const QuillProjectRecord project = makeProject(QStringLiteral("Switch"));
        RootFixture fixture;
        RootContentView *first = fixture.addWindow();
        RootContentView *second = fixture.addWindow();
        QVERIFY(first->projectsBrowser());
        QVERIFY(second->projectsBrowser());

        fixture.appState.openProject(project.id, false);
        QVERIFY(first->workspace());
        QVERIFY(second->workspace());
        // A QPointer becomes null when its object is destroyed, which lets the test see the
        // deletion without reading a dangling pointer.
        QPointer<ContentView> workspace = first->workspace();

        NotificationCenter::defaultCenter().post(AppCommandEvents::showProjects);
        QVERIFY(first->projectsBrowser());
        QVERIFY(second->projectsBrowser());
        // The workspace goes away with its state; the project stays open.
        QTRY_VERIFY(!workspace);
        QCOMPARE(fixture.appState.currentProject()->id, project.id);
        fixture.appState.openProject(project.id, false);
        QVERIFY(first->workspace() && first->workspace() != workspace);
    }

    void loadProtectionAlertIsShownOnceAndCleared()
    {
        // Constructed before the fixture, so it is destroyed after the windows that may raise
        // alerts.
        RecordingUserInteraction interaction;
        RootFixture fixture;
        fixture.addWindow();
        fixture.addWindow();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.windows.front().get()));
        fixture.appState.setProjectLoadProtectionAlert(
            ProjectLoadProtectionAlert{QUuid::createUuid(), QStringLiteral("Kept"), QStringLiteral("/backup"),
                                       QStringLiteral("broken"), std::nullopt});
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Project Data Protected"));
        QVERIFY(interaction.alerts.first().message.contains(QStringLiteral("\"Kept\"")));
        QCOMPARE(fixture.appState.projectLoadProtectionAlert(), std::nullopt);
        // Gives the second window time to raise a duplicate; without the pause the count could be
        // checked before it had its turn.
        QTest::qWait(50);
        QCOMPARE(interaction.alerts.size(), 1);
    }

    // Saves keep failing while the alert is up, and every main window looks
    // for it: one "Changes Not Saved" shows, never a second over it.
    void saveFailureAlertsNeverStack()
    {
        RecordingUserInteraction interaction;
        RootFixture fixture;
        fixture.addWindow();
        fixture.addWindow();
        QVERIFY(QTest::qWaitForWindowExposed(fixture.windows.front().get()));
        const auto failure = [](const QString &error) {
            return StoreSaveFailureAlert{QUuid::createUuid(), QStringLiteral("Full"), error};
        };
        bool raisedAgain = false;
        // Runs while the first alert is up: it puts a second failure into the state and pumps
        // events, so both windows get the chance to react in the middle of the alert.
        interaction.whileAlertShows = [&] {
            // std::exchange returns the old value, false on the first call and true afterwards, so
            // one further failure is raised however often the callback runs.
            if (std::exchange(raisedAgain, true))
                return;
            fixture.appState.setStoreSaveFailureAlert(failure(QStringLiteral("manifest")));
            QCoreApplication::processEvents();
        };
        fixture.appState.setStoreSaveFailureAlert(failure(QStringLiteral("store")));
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QTest::qWait(50);
        QCOMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Changes Not Saved"));
        // The second failure has left the state too, although one alert was recorded in all.
        QCOMPARE(fixture.appState.storeSaveFailureAlert(), std::nullopt);
    }

    void claims_data()
    {
        // Times are millisecond offsets from a common base; granted holds the expected answer at
        // the same index.
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QList<bool>>("granted");
        QTest::newRow("a run acts once") << QList<qint64>{0, 300, 600} << QList<bool>{true, false, false};
        // The claim at 600 is refused although 600 ms have passed since the grant at 0, because
        // the refused claim at 300 counts as the latest one. At 1200 the gap to the latest claim
        // is 600 ms, so it is granted.
        QTest::newRow("after a pause it acts again") << QList<qint64>{0, 300, 600, 1200}
                                                     << QList<bool>{true, false, false, true};
        // 450 ms after the claim at 0 is still refused; 901 is 451 ms after the claim at 450 and
        // passes.
        QTest::newRow("exactly 0.45 s later is refused") << QList<qint64>{0, 450, 901} << QList<bool>{true, false, true};
    }

    void claims()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(QList<bool>, granted);
        // Claims are remembered per key beyond a single call, so a fresh key keeps one row from
        // affecting the next.
        const QString key = QUuid::createUuid().toString();
        const qint64 base = 1'000'000'000 + QRandomGenerator::global()->bounded(1000);
        for (qsizetype i = 0; i < times.size(); ++i)
            QCOMPARE(WindowCommandDeduplicator::claim(key, base + times.at(i)), granted.at(i));
    }

    void floatingEditorCommandsActOnce()
    {
        const FolderRecord inbox = folder(QStringLiteral("Inbox"));
        const NoteRecord a = note(QStringLiteral("A"), inbox.id);
        const NoteRecord b = note(QStringLiteral("B"), inbox.id);
        const QuillProjectRecord project = makeProject(QStringLiteral("Floating"), NotebookSnapshot{{inbox}, {a, b}, std::nullopt});
        RootFixture fixture;
        fixture.appState.openProject(project.id, false);
        fixture.addWindow();
        fixture.addWindow();
        // Longer than the 450 ms within which a repeated claim is refused, so nothing claimed
        // earlier can swallow the posts below.
        QTest::qWait(500);
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(AppCommandEvents::openRogueEditor);
        QCOMPARE(fixture.openedCount(SceneIdentifiers::rogueEditor), 1);

        // Notes travel as UUID values; the string form opens nothing.
        center.post(AppCommandEvents::openRogueEditorWithNote, nullptr,
                    {{AppCommandEvents::UserInfoKey::noteID, JsonCodec::uuidString(a.id)}});
        center.post(AppCommandEvents::openRogueEditorWithNote);
        QCOMPARE(fixture.openedCount(SceneIdentifiers::rogueEditor), 1);
        center.post(AppCommandEvents::openRogueEditorWithNote, nullptr, {{AppCommandEvents::UserInfoKey::noteID, a.id}});
        center.post(AppCommandEvents::openRogueEditorWithNote, nullptr, {{AppCommandEvents::UserInfoKey::noteID, b.id}});
        // The second post for A comes straight after the first and is refused, while B in between
        // is granted: notes are told apart. The count goes from 1 to 3, not to 4.
        center.post(AppCommandEvents::openRogueEditorWithNote, nullptr, {{AppCommandEvents::UserInfoKey::noteID, a.id}});
        QCOMPARE(fixture.openedCount(SceneIdentifiers::rogueEditor), 3);
    }

    // The seed fixture creates a floating editor ID and runs the termination handler; a second
    // fixture then has to find that ID again through what was saved.
    void savedFloatingEditorsReopenWithTheFirstWindowOnly()
    {
        RootFixture seed;
        const QString windowID = seed.appState.createRogueEditorWindowID();
        seed.appState.handleApplicationWillTerminate();

        RootFixture fixture;
        fixture.addWindow();
        QTRY_COMPARE(fixture.openedCount(SceneIdentifiers::rogueEditor), 1);
        QCOMPARE(fixture.opened.first().second, windowID);
        fixture.addWindow();
        // Leaves the second window time to repeat the request before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(fixture.openedCount(SceneIdentifiers::rogueEditor), 1);
    }
};

QUILLSTEAD_TEST_MAIN(RootContentViewTest)
#include "tst_RootContentView.moc"
