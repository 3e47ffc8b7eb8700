#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/Store/NotebookDatabase.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/FileLocations.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/DialogUserInteraction.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "Platform/Widgets/QuestionDialog.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Views/Window/ContentView.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/RootContentView.h"

#include <QAccessible>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <sqlite3.h>

namespace {

// How the workspace that holds the typing goes away.
enum class Ending { closeWindow, showProjects, switchProject, quit };

void closeAllWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The note's body as the project's store holds it, read from disk.
std::optional<QString> storedBody(const QuillProjectRecord &project, const QUuid &noteID)
{
    const NotebookSnapshot snapshot =
        PersistenceController::loadReadOnly(ProjectLibraryController::projectDataDirectoryURL(project.rootURL));
    for (const NoteRecord &note : snapshot.notes) {
        if (note.id == noteID)
            return note.body;
    }
    return std::nullopt;
}

// Another program holding the store's write lock, as long as it lives.
class StoreWriteLock {
public:
    explicit StoreWriteLock(const QuillProjectRecord &project)
    {
        const QString store = ProjectLibraryController::projectDataDirectoryURL(project.rootURL)
            + QStringLiteral("/Quillstead.store");
        if (sqlite3_open(QFile::encodeName(store).constData(), &m_db) == SQLITE_OK)
            m_held = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreWriteLock()
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    bool isHeld() const { return m_held; }

private:
    sqlite3 *m_db = nullptr;
    bool m_held = false;
};

} // namespace

Q_DECLARE_METATYPE(Ending)

class WorkspaceCloseTest : public QObject {
    Q_OBJECT
private slots:
    // As the app's main() does: what the app's own widgets are to a screen reader.
    void initTestCase() { PopupAccessibility::install(); }

    // Typing not yet autosaved is on disk once the workspace has gone, however it goes.
    void typingWithinTheAutosaveDelayIsSaved_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("mode");
        const std::pair<const char *, Ending> endings[] = {{"close window", Ending::closeWindow},
                                                           {"show projects", Ending::showProjects},
                                                           {"switch project", Ending::switchProject},
                                                           {"quit", Ending::quit}};
        for (const auto &ending : endings) {
            for (const char *mode : {"Plain Text", "Rich Text"})
                QTest::addRow("%s, %s", ending.first, mode) << ending.second << QString::fromLatin1(mode);
        }
    }

    void typingWithinTheAutosaveDelayIsSaved()
    {
        QFETCH(Ending, ending);
        QFETCH(QString, mode);
        TestEnvironment::instance().resetDefaults();
        // Long enough that only the ending can write the typing.
        UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 10);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), mode);
        RecordingUserInteraction interaction;
        const QString typed = QStringLiteral("Written just before the end.");

        QuillsteadApp app;
        AppState *appState = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        auto *root = window->findChild<RootContentView *>();
        const QString name = QStringLiteral("Close ") + QString::fromLatin1(QTest::currentDataTag());
        const Result<QuillProjectRecord> project = appState->createProject(name, std::nullopt);
        QVERIFY(project);
        QTRY_VERIFY(root->workspace());

        NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QTRY_VERIFY(pane->editor());
        QCOMPARE(pane->editor()->textView()->editorMode(), mode);
        const QUuid noteID = appState->selectedNote()->id;
        QuillsteadTextView *text = pane->editor()->textView();
        text->setFocus();
        QTest::keyClicks(text, typed);
        QVERIFY(pane->draftController()->isAutosavePending());
        QCOMPARE(storedBody(*project, noteID), std::optional<QString>(QString()));

        switch (ending) {
        case Ending::closeWindow:
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!window);
            break;
        case Ending::showProjects:
            NotificationCenter::defaultCenter().post(AppCommandEvents::showProjects);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(root->projectsBrowser());
            break;
        case Ending::switchProject: {
            const Result<QuillProjectRecord> other = appState->createProject(name + QStringLiteral(" next"), std::nullopt);
            QVERIFY(other);
            QCOMPARE(appState->currentProject()->id, other->id);
            break;
        }
        case Ending::quit:
            // What Quit does: the will-terminate step, then every window closes.
            ApplicationTermination::shared().run();
            closeAllWindows();
            QVERIFY(!window);
            break;
        }

        QCOMPARE(storedBody(*project, noteID), std::optional<QString>(typed));
        QVERIFY(interaction.alerts.isEmpty());
        closeAllWindows();
        ApplicationTermination::shared().abandon();
    }

    // Quit while the store cannot be written once dropped the typing without
    // a word. The user chooses: Cancel keeps the window, and the typing saves
    // by itself once the store is free; Quit and Lose Changes ends the run.
    // The alert of the save refused first advises as its cause, the lock
    // another program holds, says, not as a full disk would.
    void quitWithChangesThatCannotBeSavedAsks()
    {
        // A save waits a fifth of a second for the held store, not five.
        const int busyTimeout = NotebookDatabase::busyTimeout();
        NotebookDatabase::setBusyTimeout(200);
        const auto restoreBusyTimeout = qScopeGuard([busyTimeout] { NotebookDatabase::setBusyTimeout(busyTimeout); });
        TestEnvironment::instance().resetDefaults();
        UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 10);
        RecordingUserInteraction interaction;
        QuillsteadApp app;
        AppState *appState = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        auto *root = window->findChild<RootContentView *>();
        const Result<QuillProjectRecord> project = appState->createProject(QStringLiteral("Held store"), std::nullopt);
        QVERIFY(project);
        QTRY_VERIFY(root->workspace());
        NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QTRY_VERIFY(pane->editor());
        const QUuid noteID = appState->selectedNote()->id;
        QuillsteadTextView *text = pane->editor()->textView();
        text->setFocus();
        const AppCommand *quit = app.commands().command(QStringLiteral("quit"));
        QVERIFY(quit);

        {
            StoreWriteLock held(*project);
            QVERIFY(held.isHeld());
            QTest::keyClicks(text, QStringLiteral("Typed while held."));
            NotificationCenter::defaultCenter().post(AppCommandEvents::saveDocument);
            QTRY_COMPARE(interaction.alerts.size(), 1);
            const UserInteraction::Alert alert = interaction.alerts.first();
            QCOMPARE(alert.title, QStringLiteral("Changes Not Saved"));
            QVERIFY2(alert.message.contains(QStringLiteral("Another program holds the project's notebook store locked")),
                     qPrintable(alert.message));
            QVERIFY2(alert.message.contains(QStringLiteral("database is locked")), qPrintable(alert.message));
            QVERIFY2(!alert.message.contains(QStringLiteral("disk space")), qPrintable(alert.message));
            interaction.answers = {UserInteraction::Answer{2}}; // Cancel
            quit->perform();
            QCOMPARE(interaction.questions.size(), 1);
            const UserInteraction::Question question = interaction.questions.first();
            QCOMPARE(question.title, QStringLiteral("Changes Not Saved"));
            QCOMPARE(question.buttons, (QStringList{QStringLiteral("Save Again"), QStringLiteral("Quit and Lose Changes"),
                                                    QStringLiteral("Cancel")}));
            QVERIFY(question.message.contains(QStringLiteral("Held store")));
            QVERIFY(window && window->isVisible());
            QVERIFY(!ApplicationTermination::shared().isTerminating());
            QVERIFY(appState->unsavedChangesError());
            QCOMPARE(storedBody(*project, noteID), std::optional<QString>(QString()));
        }
        // Nothing else saves, yet the typing reaches the store once it is free.
        QTRY_COMPARE_WITH_TIMEOUT(storedBody(*project, noteID), std::optional<QString>(QStringLiteral("Typed while held.")),
                                  10000);
        QVERIFY(!appState->unsavedChangesError());

        // Save Again while it is still held asks again; then the user gives up.
        StoreWriteLock held(*project);
        QTest::keyClicks(text, QStringLiteral(" More."));
        interaction.questions.clear();
        interaction.answers = {UserInteraction::Answer{0}, UserInteraction::Answer{1}};
        quit->perform();
        QCOMPARE(interaction.questions.size(), 2);
        QVERIFY(!window || !window->isVisible());
        QCOMPARE(storedBody(*project, noteID), std::optional<QString>(QStringLiteral("Typed while held.")));
        QCOMPARE(interaction.alerts.size(), 1);
        closeAllWindows();
        ApplicationTermination::shared().abandon();
    }

    // The Documents folder removed while a note is open: the typing cannot
    // be saved, and the alert says so. Quit, from that alert, waits on the
    // question of what to do with the changes, on screen on top of the rest
    // with its name and buttons, not on anything hidden; Quit and Lose
    // Changes then ends the run at once. With the real dialogs.
    void quitWithTheDocumentsFolderGoneWaitsOnAQuestionOnScreen()
    {
        TestEnvironment::instance().resetDefaults();
        UserDefaults::standard().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        DialogUserInteraction dialogs;
        UserInteraction::setCurrent(&dialogs);
        const auto restoreInteraction = qScopeGuard([] { UserInteraction::setCurrent(nullptr); });
        QuillsteadApp app;
        AppState *appState = app.environment().appState;
        QPointer<SceneWindow> window = app.showInitialWindows();
        dialogs.setFallbackParent(window);
        auto *root = window->findChild<RootContentView *>();
        const Result<QuillProjectRecord> project = appState->createProject(QStringLiteral("Gone"), std::nullopt);
        QVERIFY(project);
        QTRY_VERIFY(root->workspace());
        NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QTRY_VERIFY(pane->editor());
        const QUuid noteID = appState->selectedNote()->id;
        QuillsteadTextView *text = pane->editor()->textView();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("a"));
        QTRY_COMPARE(storedBody(*project, noteID), std::optional<QString>(QStringLiteral("a")));
        const AppCommand *quit = app.commands().command(QStringLiteral("quit"));
        QVERIFY(quit);
        QVERIFY(QDir(FileLocations::documentsDirectory()).removeRecursively());

        // What is modal on top, as it comes: the alert, then the question.
        QStringList seen;
        QString questionName;
        QAccessible::Role questionRole = QAccessible::NoRole;
        QStringList questionButtons;
        QTimer driver;
        driver.setInterval(20);
        connect(&driver, &QTimer::timeout, &driver, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto *alert = qobject_cast<QMessageBox *>(modal); alert && seen.isEmpty()) {
                seen.append(QStringLiteral("alert ") + alert->text());
                // Quit while the alert is up, as its Quit key does; a turn
                // later, as the quit runs until the question is answered.
                QMetaObject::invokeMethod(&driver, [quit] { quit->perform(); }, Qt::QueuedConnection);
            } else if (auto *question = qobject_cast<QuestionDialog *>(modal); question && questionName.isEmpty()) {
                seen.append(QStringLiteral("question ") + question->windowTitle());
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(question);
                questionName = accessible ? accessible->text(QAccessible::Name) : QString();
                questionRole = accessible ? accessible->role() : QAccessible::NoRole;
                QPushButton *give = nullptr;
                for (QPushButton *button : question->findChildren<QPushButton *>()) {
                    questionButtons.append(button->text());
                    if (button->text() == QLatin1String("Quit and Lose Changes") && button->isVisible())
                        give = button;
                }
                if (give)
                    QTest::mouseClick(give, Qt::LeftButton);
            }
        });
        driver.start();
        QTest::keyClicks(text, QStringLiteral("b"));
        QTRY_VERIFY_WITH_TIMEOUT(!window || !window->isVisible(), 20000);
        driver.stop();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.first(), QStringLiteral("alert Changes Not Saved"));
        QCOMPARE(seen.last(), QStringLiteral("question Changes Not Saved"));
        QCOMPARE(questionName, QStringLiteral("Changes Not Saved"));
        // An alert to a screen reader, as the one before it.
        QCOMPARE(questionRole, QAccessible::AlertMessage);
        questionButtons.sort();
        QCOMPARE(questionButtons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Quit and Lose Changes"),
                                               QStringLiteral("Save Again")}));
        closeAllWindows();
        ApplicationTermination::shared().abandon();
    }
};

QUILLSTEAD_TEST_MAIN(WorkspaceCloseTest)
#include "tst_WorkspaceClose.moc"
