#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Models/PersistenceController.h"
#include "Models/ProjectLibraryController.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/AppCommandEvents.h"
#include "State/AppState.h"
#include "Views/ContentView.h"
#include "Views/Editor/EditorDraftController.h"
#include "Views/Editor/EditorPaneView.h"
#include "Views/Editor/QuillsteadTextView.h"
#include "Views/Editor/RichTextViewRepresentable.h"
#include "Views/Projects/RootContentView.h"

#include <QPointer>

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

} // namespace

Q_DECLARE_METATYPE(Ending)

class WorkspaceCloseTest : public QObject {
    Q_OBJECT
private slots:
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
};

QUILLSTEAD_TEST_MAIN(WorkspaceCloseTest)
#include "tst_WorkspaceClose.moc"
