#include "support/RecordingUserInteraction.h"
#include "support/StarterProject.h"
#include "support/TestEnvironment.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Views/Binder/BinderChromeHeader.h"
#include "Views/Binder/BinderFocusController.h"
#include "Views/ContentView.h"
#include "Views/Binder/BinderTitleEditorTextView.h"
#include "Views/Binder/BinderTitleRichTextEditor.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Projects/ProjectsBrowserView.h"
#include "Views/Projects/RootContentView.h"
#include "Views/Projects/WelcomeToQuillsteadSheet.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QToolButton>

namespace {

enum class Trigger { shortcut, binderButton };

} // namespace

class WritingFocusTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }
    void cleanup() { closeAllWindows(); }

    void newNoteTakesTheKeyboard_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("mode");
        QTest::newRow("Ctrl+N, rich text") << Trigger::shortcut << u"Rich Text"_qs;
        QTest::newRow("binder's button, plain text") << Trigger::binderButton << u"Plain Text"_qs;
    }

    // A new user opens the starter project, clicks into the binder, makes a
    // note and types: the words land in the new note, never in the binder's
    // search, and reach the store with no colour of their own.
    void newNoteTakesTheKeyboard()
    {
        QFETCH(Trigger, trigger);
        QFETCH(QString, mode);
        RecordingUserInteraction interaction;
        UserDefaults::standard().setString(u"settings.editor.mode"_qs, mode);
        QuillsteadApp app;
        SceneWindow *window = app.showInitialWindows();
        const auto closeFirst = qScopeGuard(closeAllWindows);
        QVERIFY(openStarterProjectNote(app, window));
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *root = window->findChild<RootContentView *>();
        AppState *appState = app.environment().appState;
        const QUuid starterNote = appState->selectedNote()->id;
        // The user last clicked into the binder's list.
        QWidget *binderList = BinderFocusController::focusView();
        QVERIFY(binderList);
        binderList->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), binderList);

        if (trigger == Trigger::shortcut)
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        else
            QTest::mouseClick(root->workspace()->findChild<BinderChromeHeader *>()->newNoteButton(), Qt::LeftButton);
        QTRY_VERIFY(appState->selectedNote() && appState->selectedNote()->id != starterNote);
        const QUuid created = appState->selectedNote()->id;
        auto *pane = root->workspace()->findChild<EditorPaneView *>();
        QTRY_VERIFY(pane->editor());
        QuillsteadTextView *text = pane->editor()->textView();
        QTRY_COMPARE(QApplication::focusWidget(), text);

        const QString typed = u"Fresh words"_qs;
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTRY_COMPARE_WITH_TIMEOUT(appState->selectedNote()->body, typed, 5000);
        QCOMPARE(appState->selectedNote()->id, created);
        if (mode == u"Rich Text"_qs) {
            QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->richContentPayload, 5000);
            const std::unique_ptr<QTextDocument> stored =
                AttachmentManager::attributedString(appState->selectedNote()->richContentPayload);
            QVERIFY(stored);
            QCOMPARE(stored->toPlainText(), typed);
            for (auto it = stored->begin().begin(); !it.atEnd(); ++it)
                QVERIFY2(!it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush), "typed text has no colour");
        }

        // Then into the title line: the keyboard stays there while the note
        // (and so the project's record) changes under it.
        QWidget *titleField = pane->findChild<EditorTitleLine *>()->editor()->textView();
        QTest::mouseClick(titleField, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), titleField);
        // A key, a stored title, a second's pause (the project's update time
        // moves on), then the rest.
        QTest::keyClicks(titleField, u"R"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->title.startsWith(u"R"_qs), 5000);
        QTest::qWait(1100);
        QTest::keyClicks(QApplication::focusWidget(), u"enamed"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(appState->selectedNote()->title.contains(u"Renamed"_qs), 5000);
        QCOMPARE(QApplication::focusWidget(), titleField);
        QCOMPARE(appState->selectedNote()->body, typed);
        QVERIFY(interaction.alerts.isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(WritingFocusTest)
#include "tst_WritingFocus.moc"
