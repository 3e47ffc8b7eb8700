#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Platform/NotificationCenter.h"
#include "State/AppCommandEvents.h"
#include "State/AppState.h"
#include "Views/ContentView.h"
#include "Views/Editor/QuillsteadTextView.h"
#include "Views/Editor/RichTextViewRepresentable.h"
#include "Views/Editor/EditorPaneView.h"
#include "Views/Projects/NewProjectSheet.h"
#include "Views/Projects/ProjectTileModel.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Closes every window and lets them go, as quitting does.
void closeAllWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class MainWindowEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void novelSurvivesARelaunch()
    {
        TestEnvironment::instance().resetDefaults();
        RecordingUserInteraction interaction;
        const QString typed = QStringLiteral("Call me Ishmael.");

        {
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            auto *root = window->findChild<RootContentView *>();
            QVERIFY(root);
            ProjectsBrowserView *browser = root->projectsBrowser();
            QVERIFY(browser);

            // A fresh library greets the user; skip the welcome.
            QTRY_VERIFY(browser->welcomeSheet());
            QTest::mouseClick(browser->welcomeSheet()->lastButton(), Qt::LeftButton);
            QTRY_VERIFY(!browser->welcomeSheet());
            QTRY_COMPARE(window->windowTitle(), QStringLiteral("Projects"));

            // Next launch goes straight back to the last note.
            QMenu *launch = browser->optionsButton()->menu()->actions().first()->menu();
            launch->actions().at(2)->trigger();

            // The new-project tile, then the sheet.
            QListView *grid = browser->projectGrid();
            const QPoint newTile = grid->visualRect(browser->tileModel()->index(0)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, newTile);
            QTRY_VERIFY(browser->createSheet());
            NewProjectSheet *sheet = browser->createSheet();
            QTest::keyClicks(sheet->nameField(), QStringLiteral("Novel"));
            QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
            QTRY_VERIFY(root->workspace());
            QCOMPARE(app.environment().appState->currentProject()->name, QStringLiteral("Novel"));

            NotificationCenter::defaultCenter().post(AppCommandEvents::newNote);
            auto *pane = root->workspace()->findChild<EditorPaneView *>();
            QVERIFY(pane);
            QTRY_VERIFY(pane->editor());
            QuillsteadTextView *text = pane->editor()->textView();
            text->setFocus();
            QTest::keyClicks(text, typed);
            QTRY_COMPARE_WITH_TIMEOUT(app.environment().appState->selectedNote()->body, typed, 5000);
            QVERIFY(interaction.alerts.isEmpty());
            closeAllWindows();
        }

        {
            QuillsteadApp app;
            SceneWindow *window = app.showInitialWindows();
            auto *root = window->findChild<RootContentView *>();
            QVERIFY(root->workspace());
            AppState *appState = app.environment().appState;
            QCOMPARE(appState->currentProject()->name, QStringLiteral("Novel"));
            QCOMPARE(appState->selectedNote()->body, typed);
            auto *pane = root->workspace()->findChild<EditorPaneView *>();
            QTRY_VERIFY(pane->editor());
            QCOMPARE(pane->editor()->textView()->toPlainText(), typed);
            closeAllWindows();
        }
    }
};

QUILLSTEAD_TEST_MAIN(MainWindowEndToEndTest)
#include "tst_MainWindowEndToEnd.moc"
