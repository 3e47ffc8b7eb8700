/*
 * Drives floating editor windows as a user would and checks what they show, what reaches their
 * stored records and what a later launch brings back. Text lives first in the
 * RogueEditorWindowView; it passes into a record kept by AppState after a short delay, or at once
 * on closing, quitting or a project switch, and from there to disk. A relaunch is played by making
 * a new AppState or QuillsteadApp over the same files. Termination and scene storage are
 * process-wide, so cleanup undoes them, and windows must go before the AppState they point to.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "State/AppStateOperationsFixture.h"
#include "State/Panes/PaneNavigationEntry.h"

#include "App/QuillsteadApp.h"
#include "App/SceneWindow.h"
#include "App/WindowRegistry.h"
#include "Platform/ApplicationTermination.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SceneStorage.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Rings/ColorRingController.h"
#include "State/Rings/ColorRingPalette.h"
#include "State/RogueEditor/RogueEditorSessionStore.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Views/Editor/Rings/ColorRingOverlay.h"
#include "support/PdfFixtures.h"
#include "support/RenderChecks.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "Utilities/Pdf/AnnotatedPDFDocument.h"
#include "Utilities/Pdf/PDFAssetPaths.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/OverlongNoteView.h"
#include "Views/Editor/Pdf/PdfPageView.h"
#include "Views/Editor/Pdf/QuillPDFEditorView.h"
#include <poppler-qt6.h>
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/Formatting/FormattingToolbarCommands.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/PaneFileLauncher/PaneFileChooserView.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyAttributedText.h"
#include "Views/QuickSettings/QuickSettingsToolbarConfigurator.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "Views/Window/RogueEditor/RogueEditorStatusBar.h"
#include "Views/Window/RogueEditor/RogueEditorWindowConfigurator.h"
#include "Views/Window/RogueEditor/RogueEditorWindowView.h"
#include "Views/Window/SceneIdentifiers.h"
#include "Views/QuickSettings/ToolbarQuickSettingsBubble.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QToolBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

using Values = WindowLocalEditorQuickSettingsOverlay::Values;

namespace {

// A floating window as the scene builds it: the view inside a main window.
struct FloatingWindow {
    // Owns the window, which in turn owns the view as its central widget. Destroying this struct
    // is how the tests close a floating window.
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    RogueEditorWindowView *view = nullptr;

    FloatingWindow(AppState *state, const QString &id)
    {
        // The unique_ptr deletes the window; if closing deleted it too, cleanup's close() on a
        // live one would lead to a second delete.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        view = new RogueEditorWindowView(state, id, window.get());
        window->setCentralWidget(view);
        window->show();
    }

    // Needs a window that is showing an editor. For a PDF note, a waiting notice or an overlong
    // text editor() is null, and the tests there check that instead of calling this.
    QuillsteadTextView *textView() const { return view->editor()->textView(); }

    void activate()
    {
        // Activation is answered by the window system later, so the helper waits for it. Commands
        // that act in the key window alone would otherwise reach the wrong window or none.
        window->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
    }

    void type(const QString &text)
    {
        textView()->setFocus();
        QTextCursor cursor = textView()->textCursor();
        // Moving to the end first makes the typed text an addition wherever the cursor was. The
        // keys go through the widget's event handling, so the view sees a real edit, as it would
        // from a user.
        cursor.movePosition(QTextCursor::End);
        textView()->setTextCursor(cursor);
        QTest::keyClicks(textView(), text);
    }
};

// Reads the record held by AppState, not the view, so comparing the two shows whether a pending
// save has gone through. The result is empty for an id without a record.
std::optional<RogueEditorWindowState> stored(const AppState &state, const QString &id)
{
    return state.rogueEditorWindowState(id);
}

// A window's record holding `text`, saved as a session before a launch; its
// id, or none when the record did not reach the disk.
QString savedWindowWithText(const QString &text)
{
    // This AppState ends with the function, so the text can reach the test only by way of the
    // disk. No window is made for the id, so nothing marks the record closed and the next launch
    // restores it.
    AppState first;
    const QString id = first.createRogueEditorWindowID();
    RogueEditorWindowState record = *first.rogueEditorWindowState(id);
    record.plainBody = text;
    first.saveRogueEditorWindowState(record);
    // Writes finish in the background. Waiting here keeps a test from starting its launch before
    // the file is there.
    return first.waitForRogueEditorSessionWrites() ? id : QString();
}

} // namespace

class RogueEditorWindowTest final : public QObject {
    Q_OBJECT
private:
    // Must stay above m_note, whose initialiser uses this folder's id; members are initialised in
    // the order they are declared.
    FolderRecord m_folder = AppStateTest::folder(QStringLiteral("Drafts"));
    NoteRecord m_note = AppStateTest::note(QStringLiteral("Letter"), m_folder.id);
    std::unique_ptr<AppStateTest::OpenedProject> m_opened;
    std::unique_ptr<UserDefaults> m_sceneDefaults;
    QTemporaryDir m_sceneFolder;

    // Looks the state up on each call because tests replace m_opened or its state to play a
    // relaunch. It must not be called between resetting the state and making the new one.
    AppState &state() { return *m_opened->state; }

private slots:
    void init()
    {
        AppStateTest::resetWorkspace();
        m_sceneDefaults = std::make_unique<UserDefaults>(m_sceneFolder.filePath(QStringLiteral("scenes.json")));
        // SceneStorage is given a raw pointer, so m_sceneDefaults has to outlive this setting;
        // cleanup takes the pointer back before freeing the object.
        SceneStorage::setDefaults(m_sceneDefaults.get());
        // One test object serves all the tests, so the body is set again here before the note is
        // written into a new project.
        m_note.body = QStringLiteral("Dear reader, the harbour.");
        m_opened = AppStateTest::openProjectWith({m_folder}, {m_note}, QStringLiteral("Letters"));
    }

    void cleanup()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        // Closing comes first because the windows hold a pointer to the AppState that m_opened
        // owns. This also catches windows left behind by a test that stopped at a failed check.
        for (QWidget *window : windows)
            window->close();
        // deleteLater normally waits for the event loop, which is not running here. Delivering the
        // deferred deletes by hand makes the closed windows go before the state does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_opened.reset();
        // Ends a termination that a test began; the shared object would otherwise make the next
        // test's closing windows look like part of a quit.
        ApplicationTermination::shared().abandon();
        SceneStorage::setDefaults(nullptr);
        m_sceneDefaults.reset();
        // Frames saved by one test must not give the next test's windows their size.
        QFile::remove(m_sceneFolder.filePath(QStringLiteral("scenes.json")));
    }

    void quitKeepsOpenWindowsAndTheirContent()
    {
        TestEnvironment::instance().resetDefaults();
        QStringList ids;
        QString closedID;
        {
            QuillsteadApp app;
            AppState *appState = app.environment().appState;
            // QPointer turns null when a window is deleted, which lets the test see that the quit
            // really removed it.
            QList<QPointer<SceneWindow>> windows;
            for (int i = 0; i < 2; ++i) {
                ids.append(appState->createRogueEditorWindowID());
                windows.append(app.windows().open(SceneIdentifiers::rogueEditor, ids.constLast()));
                auto *view = qobject_cast<RogueEditorWindowView *>(windows.constLast()->centralWidget());
                QVERIFY(view);
                QTest::keyClicks(view->editor()->textView(), QStringLiteral("draft %1").arg(i));
            }
            // A window the user closed before quitting stays closed.
            closedID = appState->createRogueEditorWindowID();
            // This window is closed by hand while no quit is under way, so its record turns to not
            // open. The two above are closed by the quit and keep theirs open.
            QPointer<SceneWindow> closed = app.windows().open(SceneIdentifiers::rogueEditor, closedID);
            closed->close();
            QTRY_VERIFY(closed.isNull());
            QCOMPARE(stored(*appState, closedID)->isOpen, false);

            // Quit within the save delay: the quit itself saves the last keystrokes.
            app.commands().command(QStringLiteral("quit"))->perform();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTRY_VERIFY(windows.at(0).isNull() && windows.at(1).isNull());
        }
        // The quit belongs to the app that has just gone. Without this the new AppState would
        // start in the middle of a termination.
        ApplicationTermination::shared().abandon();

        AppState relaunched;
        const QStringList restore = relaunched.consumeRogueEditorRestoreIDs();
        // Compared as sets because the order of restoring is not part of the promise. Equal sets
        // also show that the window closed by hand is not among them.
        QCOMPARE(QSet<QString>(restore.begin(), restore.end()), QSet<QString>(ids.begin(), ids.end()));
        QCOMPARE(stored(relaunched, closedID)->isOpen, false);
        for (int i = 0; i < 2; ++i) {
            FloatingWindow reopened(&relaunched, ids.at(i));
            // Checks both the view's own text and what the text widget displays, for "draft 0" and
            // "draft 1", so a mix-up between the two records would show.
            QCOMPARE(reopened.view->plainBody(), QStringLiteral("draft %1").arg(i));
            QCOMPARE(reopened.textView()->toPlainText(), QStringLiteral("draft %1").arg(i));
        }
    }

    // A launch that hangs on a window's record (a huge paragraph) and is
    // killed leaves the record marked: the next launch keeps the file aside
    // and does not reopen it. A window that draws its record clears the mark.
    void aRecordTheAppStoppedOnIsSetAside()
    {
        const QDir folder(RogueEditorSessionStore::defaultDirectory());
        QString stuck;
        {
            AppState first;
            stuck = first.createRogueEditorWindowID();
            QVERIFY(first.waitForRogueEditorSessionWrites());
            // Marks the record as being shown, and then the AppState goes away with no window
            // having drawn it. On disk that looks the same as a process killed during layout.
            first.beginShowingRogueEditorRecord(stuck);
        }
        AppState relaunched;
        // The record is neither offered for restoring nor readable under its id, and its content
        // remains as one file set aside. The mark is gone too, so a further launch does not
        // stumble on it again.
        QVERIFY(!relaunched.consumeRogueEditorRestoreIDs().contains(stuck));
        QVERIFY(!relaunched.rogueEditorWindowState(stuck));
        QCOMPARE(folder.entryList({u"*.unreadable-*"_qs}, QDir::Files).size(), 1);
        QVERIFY(folder.entryList({u"*.showing"_qs}, QDir::Files).isEmpty());

        const QString shown = relaunched.createRogueEditorWindowID();
        {
            FloatingWindow window(&relaunched, shown);
            // The mark is cleared once the window has drawn, which takes turns of the event loop.
            // The third AppState then finds an ordinary record it can read.
            QTRY_VERIFY(folder.entryList({u"*.showing"_qs}, QDir::Files).isEmpty());
            QVERIFY(relaunched.waitForRogueEditorSessionWrites());
            AppState third;
            QVERIFY(third.rogueEditorWindowState(shown));
        }
        // The long-text test expects no file set aside in this same folder, so the one made here
        // is taken away.
        for (const QString &name : folder.entryList({u"*.unreadable-*"_qs}, QDir::Files))
            QFile::remove(folder.filePath(name));
    }

    void aLongTextReopensWhileTheAppAnswers_data()
    {
        const QString lines = QStringLiteral("Ordinary words that wrap once or twice in a floating window.\n").repeated(30000);
        QTest::addColumn<QString>("text");
        QTest::newRow("short paragraphs") << lines;
        // Replacing each line break by a space keeps the length and the words but leaves a single
        // paragraph, which cannot be laid out piece by piece unless it is broken up.
        QTest::newRow("one paragraph of 1.9 million characters") << QString(lines).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    // At launch a floating window with a long text reopens after the main
    // window; the text is laid out over later turns of the event loop, which
    // keep coming, and the record is neither set aside nor rewritten. One
    // long paragraph is shown broken into paragraphs short enough to lay out
    // at once, every character kept.
    void aLongTextReopensWhileTheAppAnswers()
    {
        QFETCH(QString, text);
        const QString id = savedWindowWithText(text);
        QVERIFY(!id.isEmpty());
        QuillsteadApp app;
        QPointer<RogueEditorWindowView> floating;
        // True once the end of the text is on view. characterCount includes the closing paragraph
        // mark, so a complete text of n characters counts at least n + 1; the last block having
        // lines shows that layout reached the end, not just that the text was inserted.
        const auto endLaidOut = [&] {
            const QTextDocument *document = floating ? floating->editor()->textView()->document() : nullptr;
            return document && document->characterCount() > text.size()
                && document->lastBlock().layout()->lineCount() > 0;
        };
        bool mainShownFirst = false;
        int turnsWhileLayingOut = 0;
        // A timer with interval 0 fires once per pass of the event loop, so its count tells how
        // often the app could have answered the user. It is declared after the variables its slot
        // captures by reference and so is destroyed before them.
        QTimer turns;
        turns.setInterval(0);
        connect(&turns, &QTimer::timeout, this, [&] {
            if (!floating) {
                if (SceneWindow *window = app.windows().window(SceneIdentifiers::rogueEditor, id)) {
                    floating = qobject_cast<RogueEditorWindowView *>(window->centralWidget());
                    const SceneWindow *main = app.windows().window(SceneIdentifiers::mainDocument,
                                                                   AppCommandEvents::mainDocumentWindowDefaultInstanceID);
                    // Taken once, in the first turn that finds the floating window. A check after
                    // the wait would find the main window visible whichever came first.
                    mainShownFirst = main && main->isVisible();
                }
            } else if (!endLaidOut()) {
                ++turnsWhileLayingOut;
            }
        });
        turns.start();
        app.showInitialWindows();
        QTRY_VERIFY(endLaidOut());
        QVERIFY(mainShownFirst);
        // Laying the text out in one go would block the loop and leave the count near zero. Three
        // turns with the window up and the end not yet laid out show that the work was split.
        QVERIFY2(turnsWhileLayingOut >= 3, qPrintable(QString::number(turnsWhileLayingOut)));
        const QTextDocument *shown = floating->editor()->textView()->document();
        // A block's length includes its separator, hence the 1 taken off before comparing with the
        // limit.
        for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() - 1 <= ParagraphLength::maximumCharacters);
        // Breaks may have been added for display, so line breaks are removed from both sides and
        // all other characters must match in order.
        QCOMPARE(shown->toPlainText().remove(QLatin1Char('\n')), QString(text).remove(QLatin1Char('\n')));
        // The view's own body is still the text as saved, without the added breaks, and nothing
        // waits to be written. Showing the text did not count as an edit.
        QCOMPARE(floating->plainBody(), text);
        QVERIFY(!floating->hasPendingPersist());
        QTRY_VERIFY(QDir(RogueEditorSessionStore::defaultDirectory()).entryList({u"*.showing"_qs}, QDir::Files).isEmpty());
        QVERIFY(QDir(RogueEditorSessionStore::defaultDirectory()).entryList({u"*.unreadable-*"_qs}, QDir::Files).isEmpty());
    }

    // A window's own text longer than a note is edited with is shown
    // read-only, as such a note is, and kept whole through a quit.
    void anOverlongTextIsShownReadOnlyAndKeptWhole()
    {
        // Each line is 30 characters, so 300,000 of them make 9,000,000. The next check makes sure
        // that this really lies above the cap, should the cap be raised.
        const QString text = QStringLiteral("Words of a long scratch text.\n").repeated(300'000);
        QVERIFY(text.size() > PastedTextCap::maximumCharacters(false));
        const QString id = savedWindowWithText(text);
        QVERIFY(!id.isEmpty());
        {
            QuillsteadApp app;
            app.showInitialWindows();
            QPointer<SceneWindow> window;
            // The window appears in a later turn of the loop, so the lookup is repeated until it
            // gives one. The extra parentheses mark the assignment as intended.
            QTRY_VERIFY((window = app.windows().window(SceneIdentifiers::rogueEditor, id)));
            auto *view = qobject_cast<RogueEditorWindowView *>(window->centralWidget());
            QTRY_VERIFY(view->findChild<OverlongNoteView *>());
            auto *overlong = view->findChild<OverlongNoteView *>();
            QTRY_VERIFY(overlong->isVisible());
            QVERIFY(!view->editor());
            QVERIFY(view->statusBar()->isHidden());
            // Only the opening part of the text is put on screen, so the widget cannot be the
            // source when the window is saved; the last check of this test compares the whole
            // text.
            QCOMPARE(overlong->textView()->toPlainText(), text.left(OverlongNoteView::shownCharacters));
            app.commands().command(QStringLiteral("quit"))->perform();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTRY_VERIFY(window.isNull());
        }
        ApplicationTermination::shared().abandon();
        AppState relaunched;
        QVERIFY(stored(relaunched, id)->plainBody == text);
    }

    void abandonedQuitCountsClosingWindowsAsClosed()
    {
        const QString id = state().createRogueEditorWindowID();
        auto window = std::make_unique<FloatingWindow>(&state(), id);
        // While the app is terminating, closing a window leaves its record open so that it returns
        // at the next launch. Abandoning the quit has to end that rule, and the window closed
        // afterwards must count as closed.
        ApplicationTermination::shared().run();
        QVERIFY(state().isAppTerminating());
        ApplicationTermination::shared().abandon();
        QVERIFY(!state().isAppTerminating());
        window.reset();
        QCOMPARE(stored(state(), id)->isOpen, false);
    }

    void detachesFromItsNoteOnTheFirstEdit()
    {
        // Starting from a note id copies the note's text into the window and remembers the note as
        // its source.
        const QString id = state().createRogueEditorWindowID(m_note.id);
        FloatingWindow window(&state(), id);
        QCOMPARE(window.textView()->toPlainText(), m_note.body);
        QCOMPARE(window.view->sourceNoteID(), m_note.id);
        QCOMPARE(stored(state(), id)->sourceNoteID, m_note.id);

        window.type(QStringLiteral("!"));
        // The view lets go of the source at the keystroke itself, while the record catches up only
        // after the delay. That is why the first check is direct and the next one waits.
        QCOMPARE(window.view->sourceNoteID(), std::nullopt);
        QCOMPARE(window.view->plainBody(), m_note.body + QStringLiteral("!"));
        // The record follows within the save delay.
        QTRY_COMPARE(stored(state(), id)->plainBody, m_note.body + QStringLiteral("!"));
        QCOMPARE(stored(state(), id)->sourceNoteID, std::nullopt);
        // The edit belongs to the window alone: the note is unchanged both in memory and on disk.
        QCOMPARE(state().noteWithContent(m_note.id)->body, m_note.body);
        QCOMPARE(m_opened->noteOnDisk(m_note.id)->body, m_note.body);
    }

    void closingSavesPendingTextAndMarksClosed()
    {
        const QString id = state().createRogueEditorWindowID();
        auto window = std::make_unique<FloatingWindow>(&state(), id);
        window->type(QStringLiteral("late words"));
        QVERIFY(window->view->hasPendingPersist());
        // Destroying the window must save before the delay is over. The record is compared right
        // after, with no event loop in between, so a save left to the timer would fail here.
        window.reset();
        QCOMPARE(stored(state(), id)->plainBody, QStringLiteral("late words"));
        QCOMPARE(stored(state(), id)->isOpen, false);

        // A project switch writes the pending text first as well.
        const QString second = state().createRogueEditorWindowID();
        FloatingWindow other(&state(), second);
        other.type(QStringLiteral("before switch"));
        // Sends the signal alone, without opening another project, so the written record can only
        // be the view's answer to it.
        emit state().projectWillChange();
        QVERIFY(!other.view->hasPendingPersist());
        QCOMPARE(stored(state(), second)->plainBody, QStringLiteral("before switch"));
    }

    void editorCommandsActOnlyInTheKeyFloatingWindow()
    {
        FloatingWindow first(&state(), state().createRogueEditorWindowID());
        FloatingWindow second(&state(), state().createRogueEditorWindowID());
        NotificationCenter &center = NotificationCenter::defaultCenter();

        // Both windows hear each posted command and must decide for themselves whether they are
        // the key one, which makes the active window the input of this test.
        first.activate();
        // Each view learns the window the scene made for it.
        QTRY_COMPARE(first.view->hostWindow(), first.window.get());
        QTRY_COMPARE(second.view->hostWindow(), second.window.get());
        center.post(AppCommandEvents::showColorRing);
        QVERIFY(first.view->colorRingPresented());

        second.activate();
        center.post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(second.view->showFindStrip());
        QVERIFY(!first.view->showFindStrip());
        // The flag alone could be set with nothing to see, so the strip itself is checked as well.
        QVERIFY(second.view->findStrip()->isVisible());

        // The ring opens in the key window and closes in the other.
        center.post(AppCommandEvents::showColorRing);
        QVERIFY(second.view->colorRingPresented());
        QVERIFY(!first.view->colorRingPresented());
        // The real ring, placed by the key window's text, laid over that window.
        auto *ring = second.window->findChild<ColorRingOverlay *>();
        QVERIFY(ring);
        QCOMPARE(ring->host(), second.view->editor()->textView());
        QCOMPARE(ring->parentWidget(), second.window.get());
        QTRY_VERIFY(ring->isVisible());
        center.post(AppCommandEvents::showBulletRing);
        QVERIFY(second.view->bulletRingPresented());

        // The shared formatting-bar preference flips once, for every editor.
        center.post(AppCommandEvents::toggleFormattingBar);
        // If each window flipped the preference, two windows would bring it back to where it was.
        // A value of false shows a single flip, and both bars follow it.
        QCOMPARE(UserDefaults::standard().boolValue(QStringLiteral("settings.editor.showFormattingToolbar")),
                 std::optional<bool>(false));
        QVERIFY(!first.view->formattingToolbar()->isVisible());
        QVERIFY(!second.view->formattingToolbar()->isVisible());

        // No floating window key: nothing opens, every ring of the kind closes.
        QWidget elsewhere;
        // A plain widget takes the activation, so neither floating window is key while the app
        // still has an active window.
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        center.post(AppCommandEvents::showBulletRing);
        center.post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(!second.view->bulletRingPresented());
        // The two commands differ here: a ring closes wherever it is open, while the find strip
        // ignores the command unless its own window is key and so stays open.
        QVERIFY(second.view->showFindStrip());
    }

    void findStripKeepsItsTextsUntilDismissed()
    {
        FloatingWindow window(&state(), state().createRogueEditorWindowID());
        window.type(QStringLiteral("one two one"));
        window.activate();
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(AppCommandEvents::toggleDocumentFind);
        EditorFindStrip *strip = window.view->findStrip();
        strip->findField()->setText(QStringLiteral("one"));
        // Typing a query searches nothing; the buttons do.
        QVERIFY(!window.textView()->textCursor().hasSelection());
        strip->nextButton()->click();
        // Selecting the match is how the strip shows a hit, so the selection tells whether a
        // search took place.
        QCOMPARE(window.textView()->textCursor().selectedText(), QStringLiteral("one"));
        strip->replaceToggle()->setChecked(true);
        strip->replaceField()->setText(QStringLiteral("three"));
        QVERIFY(QFile::exists(renderToPng(window.window.get(), QStringLiteral("floating-window-find"))));

        // Toggling hides and shows the same strip object, which is why the pointer taken earlier
        // stays usable and the texts are still there.
        center.post(AppCommandEvents::toggleDocumentFind);
        QVERIFY(!window.view->showFindStrip());
        center.post(AppCommandEvents::toggleDocumentFind);
        QCOMPARE(strip->query(), QStringLiteral("one"));
        QCOMPARE(strip->replacement(), QStringLiteral("three"));

        // The strip's buttons act on this window's editor.
        strip->replaceAllButton()->click();
        QCOMPARE(window.textView()->toPlainText(), QStringLiteral("three two three"));

        // Done, unlike the toggle, ends the search: both texts are emptied and the replace
        // controls are folded away.
        strip->doneButton()->click();
        QVERIFY(!window.view->showFindStrip());
        QCOMPARE(window.view->findQuery(), QString());
        QCOMPARE(window.view->replaceQuery(), QString());
        QVERIFY(!window.view->showReplaceControls());

        // Escape in a field does what Done does, and the note has the keyboard again.
        window.textView()->setFocus();
        QTRY_VERIFY(window.textView()->hasFocus());
        center.post(AppCommandEvents::toggleDocumentFind);
        QTRY_VERIFY(strip->findField()->hasFocus());
        strip->findField()->setText(QStringLiteral("two"));
        QTest::keyClick(strip->findField(), Qt::Key_Escape);
        QVERIFY(!window.view->showFindStrip());
        QCOMPARE(window.view->findQuery(), QString());
        QVERIFY(window.textView()->hasFocus());
        // Escape must stop at the strip; the window itself stays open.
        QVERIFY(window.window->isVisible());
    }

    void newWindowShowsEmptyGlassAndCountsWords()
    {
        FloatingWindow window(&state(), state().createRogueEditorWindowID());
        QCOMPARE(window.view->statusBar()->text(), QStringLiteral("0 words"));
        QCOMPARE(window.view->typingColor(), QColor(Qt::white));
        QCOMPARE(window.view->editorCanvasBackground(), QColor(Qt::transparent));
        // The formatting bar serves this window's own editor identity.
        QCOMPARE(window.view->formattingToolbar()->commands()->targetNoteID(), window.view->rogueNoteID());
        // The bridge finds a text view by id. The window's own id has to lead to its own editor
        // for the formatting bar to act on the right text.
        QCOMPARE(EditorTextBridge::textView(window.view->rogueNoteID()), window.textView());
        window.type(QStringLiteral("word"));
        // Counted once typing pauses.
        QTRY_COMPARE(window.view->statusBar()->text(), QStringLiteral("1 words"));
        QTextCursor end = window.textView()->textCursor();
        end.movePosition(QTextCursor::End);
        // After "word" come a space with a no-break space, a line separator and a tab. Each of
        // them parts words and the two spaces in a row count as one gap, giving word, two, three,
        // four.
        end.insertText(QStringLiteral(" \u00A0two\u2028three\tfour"));
        QTRY_COMPARE(window.view->wordCount(), 4);

        // Toolbar: one bubble between two spaces, not customisable.
        QToolBar *toolbar = window.view->toolbarConfigurator()->toolbar();
        QVERIFY(toolbar);
        QCOMPARE(toolbar->objectName(), QStringLiteral("Quillstead.RogueEditorToolbar"));
        QVERIFY(!toolbar->isMovable());
        QCOMPARE(toolbar->actions().size(), 3);
        ToolbarQuickSettingsBubble *bubble = window.view->toolbarConfigurator()->bubble();
        QCOMPARE(bubble->objectName(), QStringLiteral("Quillstead.RogueEditorQuickSettings"));
        QCOMPARE(bubble->toolTip(), QStringLiteral("Editor Quick Settings"));
        // The bubble is a toggle: the first click opens the overlay, the second closes it.
        bubble->click();
        QVERIFY(window.view->showQuickSettings());
        QVERIFY(bubble->isOpen());
        QVERIFY(window.view->quickSettingsOverlay()->isVisible());
        bubble->click();
        QVERIFY(!window.view->quickSettingsOverlay()->isVisible());
    }

    // With fixed layout on, the column is 612 × the zoom, but never wider
    // than the window (or its page): the text is magnified as much as the
    // column holds, so it wraps inside the window instead of being cut off.
    void fixedLayoutColumnFitsTheWindow_data()
    {
        // The column is 612 times the zoom, with the zoom held between 0.75 and 2. A stored 3
        // gives 612 × 2 = 1224, 1 gives 612, and 0.5 is raised to 0.75, giving 459. In a 900 wide
        // window 1224 does not fit, so those rows expect the room there is.
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("pageView");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("column"); // 0: as wide as the room the window gives
        QTest::newRow("zoom 3 capped at 2 in a wide window") << 3.0 << false << 1400 << 1224;
        QTest::newRow("zoom 2 in a narrower window") << 2.0 << false << 900 << 0;
        QTest::newRow("zoom 2 on a narrower page") << 2.0 << true << 900 << 0;
        QTest::newRow("zoom 1 in a wider window") << 1.0 << false << 900 << 612;
        QTest::newRow("a stored zoom below the slider's") << 0.5 << false << 900 << 459;
    }

    void fixedLayoutColumnFitsTheWindow()
    {
        QFETCH(double, zoom);
        QFETCH(bool, pageView);
        QFETCH(int, windowWidth);
        QFETCH(int, column);
        UserDefaults &defaults = UserDefaults::standard();
        // The preferences are set before the app is made, so the window opens with them instead of
        // following a change.
        defaults.setBool(QStringLiteral("settings.appearance.rogueEditor.fixedLayoutEnabled"), true);
        defaults.setDouble(QStringLiteral("settings.appearance.rogueEditor.displayZoom"), zoom);
        defaults.setBool(QStringLiteral("settings.editor.pageViewEnabled"), pageView);
        QuillsteadApp app;
        const QString id = app.environment().appState->createRogueEditorWindowID();
        QPointer<SceneWindow> window = app.windows().open(SceneIdentifiers::rogueEditor, id);
        window->resize(windowWidth, 700);
        auto *view = qobject_cast<RogueEditorWindowView *>(window->centralWidget());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keyClicks(view->editor()->textView(),
                         QStringLiteral("A line long enough to wrap in a column narrowed to its floating window."));
        QWidget *area = view->editor()->parentWidget();
        // The page view keeps 48 of the width for itself, so a column that fills the room is
        // narrower by that much.
        const int room = area->width() - (pageView ? 48 : 0);
        const int expected = column > 0 ? column : room;
        QTRY_COMPARE(view->editor()->width(), expected);
        // QRect::right() is left + width - 1, so a column that fills the area exactly still passes
        // the strict comparison.
        QVERIFY(view->editor()->geometry().left() >= 0 && view->editor()->geometry().right() < area->width());
        QuillsteadTextView *text = view->editor()->textView();
        // The magnification follows the real column and not the stored zoom: a 612 wide column
        // gives 1 and a 1224 wide one gives 2. It is rounded because a column cut down to the
        // window gives a fraction, and it does not go below 459, or 0.75.
        QTRY_COMPARE(qRound(text->visualZoom() * 612), std::max(expected, 459));
        // The magnified page's wrap fits the column's viewport.
        QVERIFY2(text->document()->textWidth() * text->visualZoom() <= text->viewport()->width() + 1,
                 qPrintable(QStringLiteral("%1 × %2 > %3").arg(text->document()->textWidth()).arg(text->visualZoom())
                                .arg(text->viewport()->width())));
        QCOMPARE(view->statusBar()->width(), expected - 24);
        if (QTest::currentDataTag() == QLatin1String("zoom 2 in a narrower window")) {
            // Narrowed by resizing: the column follows.
            window->resize(1000, 700);
            // At 1000 the wanted 1224 still does not fit, so the column again takes the full
            // width, and the magnification and the status bar's centre move with it.
            QTRY_COMPARE(view->editor()->width(), area->width());
            QTRY_COMPARE(qRound(text->visualZoom() * 612), area->width());
            QTRY_COMPARE(view->statusBar()->geometry().center().x(), area->geometry().center().x());
            renderToPng(window, QStringLiteral("floating-fixed-layout-zoom-2"));
        }
    }

    void firstSizeAndStoredFrames_data()
    {
        QTest::addColumn<QSizeF>("preferred");
        QTest::addColumn<QString>("storedFrame"); // none, garbage, offscreen, valid
        QTest::addColumn<QSize>("expected");
        // The width is raised to at least 520 and the height to at least 560, each on its own: 400
        // × 300 becomes 520 × 560, and in the last row a width that is not a number becomes 520
        // while the height of 700 stays.
        QTest::newRow("small preference raised") << QSizeF(400, 300) << "none" << QSize(520, 560);
        QTest::newRow("default preference") << QSizeF(820, 760) << "none" << QSize(820, 760);
        QTest::newRow("garbage frame ignored") << QSizeF(820, 760) << "garbage" << QSize(820, 760);
        QTest::newRow("frame off every screen ignored") << QSizeF(820, 760) << "offscreen" << QSize(820, 760);
        QTest::newRow("stored frame restored") << QSizeF(820, 760) << "valid" << QSize(600, 640);
        QTest::newRow("not a number") << QSizeF(qQNaN(), 700) << "none" << QSize(520, 700);
    }

    void firstSizeAndStoredFrames()
    {
        QFETCH(QSizeF, preferred);
        QFETCH(QString, storedFrame);
        QFETCH(QSize, expected);
        const QString id = state().createRogueEditorWindowID();
        const QString key = QStringLiteral("frames/") + RogueEditorWindowConfigurator::frameAutosaveName(id);
        if (storedFrame != QLatin1String("none")) {
            QWidget probe;
            probe.setGeometry(storedFrame == QLatin1String("offscreen") ? QRect(-30000, -30000, 600, 640)
                                                                       : QRect(40, 40, 600, 640));
            // The probe writes a frame in Qt's own format, so the valid and offscreen cases differ
            // only in position. Both carry the size 600 × 640, which appears in the result only if
            // the frame was used.
            const QByteArray bytes = storedFrame == QLatin1String("garbage") ? QByteArray("\x01\xd9garbage") : probe.saveGeometry();
            m_sceneDefaults->setData(key, bytes);
        }
        // Both the stored frame and the preferred size have to be in place before the window is
        // made, because they decide its first size.
        state().setRogueEditorPreferredSize(preferred);
        FloatingWindow window(&state(), id);
        QCOMPARE(window.window->size(), expected);

        // Moves and resizes are kept under the window's own name.
        window.window->resize(700, 600);
        // Reads the saved frame back through a probe widget. A frame that is absent or cannot be
        // restored gives an invalid size, so the waiting comparison tries again instead of failing
        // at once.
        const auto savedSize = [&] {
            QWidget restored;
            const std::optional<QByteArray> bytes = m_sceneDefaults->dataValue(key);
            return bytes && restored.restoreGeometry(*bytes) ? restored.size() : QSize();
        };
        QTRY_COMPARE(savedSize(), QSize(700, 600));
    }

    void reopenRestoresAppearanceButNotTypingColourOrPresets()
    {
        const QString id = state().createRogueEditorWindowID();
        {
            FloatingWindow window(&state(), id);
            Values values = window.view->quickSettingsValues();
            values.quillEnabled = false;
            values.quillStrength = 0.4;
            values.backgroundColor = {0.1, 0.2, 0.3, 0.9};
            values.shieldEnabled = false;
            values.shieldStrength = 0.35;
            values.paneLocked = true;
            values.cursorColor = Qt::red;
            // Applied after the values set by hand, the preset replaces the background with black
            // at alpha 0.4 but leaves the red cursor colour, as the two checks on the view show.
            values = WindowLocalEditorQuickSettingsOverlay::applyingPreset(values, 3);
            window.view->setQuickSettingsValues(values);
            QCOMPARE(window.view->typingColor(), QColor(Qt::red));
            QCOMPARE(window.view->editorCanvasBackground(), QColor::fromRgbF(0, 0, 0, 0.4f));
            // Unlike typed text, a settings change is in the record at once, so no waiting is
            // needed.
            QCOMPARE(stored(state(), id)->quillEnabled, std::optional<bool>(false));
        }
        FloatingWindow reopened(&state(), id);
        const Values values = reopened.view->quickSettingsValues();
        QCOMPARE(values.quillEnabled, false);
        // The reopened window has full strength instead of the 0.4 set by hand, and the preset's
        // background, not the first one.
        QCOMPARE(values.quillStrength, 1.0);
        QCOMPARE(values.backgroundColor, (CodableRGBAColor{0, 0, 0, 0.4}));
        QCOMPARE(values.shieldEnabled, false);
        QCOMPARE(values.shieldStrength, 0.35);
        QCOMPARE(values.paneLocked, true);
        // The typing colour goes back to white and the active preset to index 1, though red and
        // preset 3 were in use when the window closed.
        QCOMPARE(values.cursorColor, QColor(Qt::white));
        QCOMPARE(values.presetCollection.activeIndex, std::optional<qint64>(1));
    }

    // A note chosen in the quick settings' choosers becomes the window's document.
    void chosenNoteLoadsIntoTheWindow()
    {
        const QString id = state().createRogueEditorWindowID();
        FloatingWindow window(&state(), id);
        window.view->setShowQuickSettings(true);
        NoteRecord chosen = m_note;
        // Only this copy has the new words; the note in the project still has its old body. The
        // text in the window therefore shows that the entry's own content was used.
        chosen.body = QStringLiteral("Chosen words");
        window.view->quickSettingsOverlay()->openEditorEntry(PaneNavigationEntry::file(chosen, QStringLiteral("Current Project")));
        QVERIFY(!window.view->showQuickSettings());
        QVERIFY(!window.view->quickSettingsOverlay()->isVisible());
        QCOMPARE(window.view->plainBody(), QStringLiteral("Chosen words"));
        QCOMPARE(window.view->sourceNoteID(), std::optional(m_note.id));
        QCOMPARE(stored(state(), id)->plainBody, QStringLiteral("Chosen words"));
        // The base entry carries no note, so opening it leaves the window's text as it was.
        window.view->openImportedEntry(PaneNavigationEntry::base());
        QCOMPARE(window.view->plainBody(), QStringLiteral("Chosen words"));
    }

    // After a relaunch the chooser lists notes without their content; the one
    // picked is read first, so the window shows and keeps its words.
    void aNoteNotYetReadIsLoadedBeforeItIsShown()
    {
        // Opening the project again drops the note contents already in memory, giving the state a
        // list has just after a launch. The next check makes sure of that before the chooser is
        // used.
        state().openProject(m_opened->project.id, false);
        const auto record = [this] {
            for (const NoteRecord &note : state().notes()) {
                if (note.id == m_note.id)
                    return note;
            }
            return NoteRecord();
        };
        QVERIFY(!record().contentLoaded);
        const QString id = state().createRogueEditorWindowID();
        FloatingWindow window(&state(), id);
        window.activate();
        // Gives the window words of its own, so a load that silently did nothing could not pass
        // for an empty result.
        window.type(QStringLiteral("scratch"));
        window.view->setShowQuickSettings(true);
        window.view->quickSettingsOverlay()->launchEditorChooser(EditorQuickImportKind::file);
        auto *chooser = qobject_cast<PaneFileChooserView *>(window.view->quickSettingsOverlay()->chooser());
        QVERIFY(chooser);
        const QList<PaneFileChooserView::Entry> entries = chooser->filteredEntries();
        const auto letter = std::find_if(entries.cbegin(), entries.cend(),
                                         [this](const PaneFileChooserView::Entry &entry) { return entry.note.id == m_note.id; });
        QVERIFY(letter != entries.cend());
        chooser->open(*letter);
        // The body must have been read from disk by now. The view, the widget and the record are
        // all compared, since an unread note would bring in an empty text and then save it.
        QCOMPARE(window.view->plainBody(), m_note.body);
        QCOMPARE(window.textView()->toPlainText(), m_note.body);
        QCOMPARE(stored(state(), id)->plainBody, m_note.body);
    }

    // A PDF note whose file is missing: the viewer says so in place of the
    // page, and after a switch to a project without the note it still shows
    // that note.
    void pdfNoteStaysShownAcrossAProjectSwitch()
    {
        NoteRecord pdf = AppStateTest::note(QStringLiteral("Scan"), m_folder.id);
        pdf.embeddedFileType = QStringLiteral("com.adobe.pdf");
        // The id refers to a file that is not created, which is what makes the viewer report a
        // failure.
        pdf.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        m_opened = AppStateTest::openProjectWith({m_folder}, {m_note, pdf}, QStringLiteral("Scans"));
        const QuillProjectRecord other = AppStateTest::makeProject(QStringLiteral("Other"));
        state().refreshProjects();
        FloatingWindow window(&state(), state().createRogueEditorWindowID(pdf.id));
        // Asks the window again on each call, as a project switch could replace the viewer and
        // leave an old pointer behind.
        const auto shownPdf = [&window] { return qobject_cast<QuillPDFEditorView *>(window.view->pdfView()); };
        QVERIFY(shownPdf());
        QVERIFY(shownPdf()->isShowingFailure());
        // Gathers the text of the labels that would be visible if the window were, so a message
        // that exists but is hidden does not count.
        const QStringList reasons = [&] {
            QStringList texts;
            for (QLabel *label : shownPdf()->findChildren<QLabel *>())
                if (label->isVisibleTo(window.view))
                    texts.append(label->text());
            return texts;
        }();
        QVERIFY2(reasons.contains(QStringLiteral("Unable to render PDF\nIts file is missing from the project.")),
                 qPrintable(reasons.join(u'|')));
        QVERIFY(!window.view->editor());

        state().openProject(other.id, false);
        QVERIFY(shownPdf());
        QCOMPARE(window.view->loadedImportedNote()->id, pdf.id);
        // Changing a preference the window listens to must not make it look the note up again and
        // drop the viewer, now that the open project has no such note.
        UserDefaults::standard().setBool(QStringLiteral("settings.editor.showFormattingToolbar"), false);
        QVERIFY(shownPdf()->isShowingFailure());
    }

    // A window left on a PDF note at quit reopens on that PDF however the
    // project comes to be opened. Reopened before any project is open (the
    // Projects browser), it offers no text to edit in the meantime: a
    // keystroke would part it from the PDF for good.
    void pdfWindowReopensOnItsPdfByEveryLaunchDestination_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::newRow("projects browser") << QStringLiteral("projects");
        QTest::newRow("last project") << QStringLiteral("lastProject");
        QTest::newRow("last note") << QStringLiteral("lastNote");
    }
    void pdfWindowReopensOnItsPdfByEveryLaunchDestination()
    {
        QFETCH(QString, destination);
        NoteRecord pdf = AppStateTest::note(QStringLiteral("Scan"), m_folder.id);
        pdf.embeddedFileType = QStringLiteral("com.adobe.pdf");
        pdf.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        pdf.body = QStringLiteral("PDF import");
        m_opened = AppStateTest::openProjectWith({m_folder}, {m_note, pdf}, QStringLiteral("Scans"));
        const QUuid projectID = m_opened->project.id;
        QString id;
        {
            // Opened from the chooser, as a user picks a note in the window.
            FloatingWindow window(&state(), state().createRogueEditorWindowID());
            id = window.view->windowID();
            window.view->openImportedEntry(PaneNavigationEntry::file(pdf, QString()));
            QVERIFY(window.view->pdfView());
            // The termination starts while the window is still there, so when the block ends the
            // window closes as part of a quit and its record stays open.
            ApplicationTermination::shared().run();
        }
        QVERIFY(state().waitForRogueEditorSessionWrites());
        // The first session has to be gone before the quit is abandoned and the next AppState is
        // made over the same files.
        m_opened->state.reset();
        ApplicationTermination::shared().abandon();

        UserDefaults::standard().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        UserDefaults::standard().setString(QStringLiteral("settings.general.launchDestination"), destination);
        m_opened->state = std::make_unique<AppState>();
        AppState &relaunched = state();
        QVERIFY(relaunched.consumeRogueEditorRestoreIDs().contains(id));
        // Only the Projects browser starts without a project. The other two destinations open the
        // last one, so the PDF note can be found straight away.
        const bool browser = destination == QStringLiteral("projects");
        QCOMPARE(relaunched.currentProject().has_value(), !browser);
        FloatingWindow window(&relaunched, id);
        const auto shownPdf = [&window] { return qobject_cast<QuillPDFEditorView *>(window.view->pdfView()); };
        if (browser) {
            QVERIFY(!window.view->editor());
            QVERIFY(!shownPdf());
            auto *waiting = window.view->findChild<QLabel *>(QStringLiteral("RogueEditorPdfWaiting"));
            QVERIFY(waiting && waiting->isVisibleTo(window.view));
            QVERIFY(waiting->text().contains(QStringLiteral("PDF note")));
            QVERIFY(QAccessible::queryAccessibleInterface(waiting)->text(QAccessible::Name).contains(u"PDF note"));
            // Opening the project supplies the note that the waiting window could not find. The
            // window has to notice by itself, as the test makes no call on it.
            relaunched.openProject(projectID, false);
        }
        QTRY_VERIFY(shownPdf());
        QVERIFY(!window.view->editor());
        QCOMPARE(window.view->loadedImportedNote()->id, pdf.id);
        // The link to the note came through the wait, so the window would find its PDF again at
        // another launch.
        QCOMPARE(stored(relaunched, id)->sourceNoteID, std::optional<QUuid>(pdf.id));
    }

    // Until the project holding its PDF opens, a window waits with a notice
    // that follows what is open: first no project, then one without the PDF.
    // The formatting bar, which has no text to format here, does not cover it.
    void pdfWaitingNoticeFollowsTheOpenProject()
    {
        NoteRecord pdf = AppStateTest::note(QStringLiteral("Scan"), m_folder.id);
        pdf.embeddedFileType = QStringLiteral("com.adobe.pdf");
        pdf.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        m_opened = AppStateTest::openProjectWith({m_folder}, {m_note, pdf}, QStringLiteral("Scans"));
        const QUuid projectID = m_opened->project.id;
        const QString id = state().createRogueEditorWindowID(pdf.id);
        QVERIFY(state().waitForRogueEditorSessionWrites());
        const QuillProjectRecord other = AppStateTest::makeProject(QStringLiteral("Other"));
        m_opened->state.reset();
        UserDefaults::standard().setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
        UserDefaults::standard().setString(QStringLiteral("settings.general.launchDestination"), QStringLiteral("projects"));
        // The formatting bar is switched on, so when it is hidden below the waiting notice is the
        // reason and not the preference.
        UserDefaults::standard().setBool(QStringLiteral("settings.editor.showFormattingToolbar"), true);
        m_opened->state = std::make_unique<AppState>();
        QVERIFY(!state().currentProject());

        FloatingWindow window(&state(), id);
        window.window->resize(520, 420);
        // The same label is followed through the first switch: its text changes while the pointer
        // stays valid.
        auto *waiting = window.view->findChild<QLabel *>(QStringLiteral("RogueEditorPdfWaiting"));
        QVERIFY(waiting && waiting->isVisibleTo(window.view));
        const QString beforeAnyProject = waiting->text();
        QVERIFY(!window.view->formattingToolbar()->isVisibleTo(window.view));

        state().openProject(other.id, false);
        QCOMPARE(state().currentProject()->id, other.id);
        QVERIFY(waiting->isVisibleTo(window.view));
        QVERIFY2(waiting->text() != beforeAnyProject && waiting->text().contains(QStringLiteral("not in this project")),
                 qPrintable(waiting->text()));
        // The accessible name has to change together with the visible text, or a screen reader
        // would still read out the first notice.
        QCOMPARE(QAccessible::queryAccessibleInterface(waiting)->text(QAccessible::Name), waiting->text());
        renderToPng(window.view, QStringLiteral("rogue_pdf_waiting_other_project"));
        QVERIFY(!window.view->formattingToolbar()->isVisibleTo(window.view));

        // The PDF's own project: the viewer, under the formatting bar again.
        state().openProject(projectID, false);
        QTRY_VERIFY(window.view->pdfView());
        QVERIFY(window.view->formattingToolbar()->isVisibleTo(window.view));
    }

    // A floating window opened on a PDF note shows its pages in the viewer
    // the pane uses and takes a highlight into the note's file; the pane
    // opened afterwards shows it. With both open on the PDF, each takes the
    // other's writes, so every highlight made in either is kept.
    void pdfNoteIsViewedAndAnnotatedBesideThePane()
    {
        NoteRecord pdf = AppStateTest::note(QStringLiteral("Paper"), m_folder.id);
        pdf.embeddedFileType = QStringLiteral("com.adobe.pdf");
        pdf.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
        m_opened = AppStateTest::openProjectWith({m_folder}, {m_note, pdf}, QStringLiteral("Papers"));
        const QString root = m_opened->project.rootURL;
        QVERIFY(QDir().mkpath(PDFAssetPaths::folder(root)));
        const QString asset = *PDFAssetPaths::file(root, *pdf.embeddedFileAssetID, PDFAssetPaths::pdfExtension);
        QVERIFY(PdfFixtures::writePdf(asset, 2));
        // -1 while the view reads the other's write beside the main thread.
        const auto highlightsIn = [](const QuillPDFEditorView *view) {
            if (!view->document())
                return -1;
            int count = 0;
            for (int page = 0; page < view->document()->pageCount(); ++page) {
                const std::unique_ptr<Poppler::Page> shown(view->document()->poppler().page(page));
                count += int(shown->annotations().size());
            }
            return count;
        };
        // Parses the file afresh from disk, so it shows what was really written and not what a
        // viewer has in memory. It looks at the first page only, where the highlights are made.
        const auto onFile = [&asset] {
            QFile file(asset);
            if (!file.open(QIODevice::ReadOnly))
                return -1;
            const std::unique_ptr<AnnotatedPDFDocument> document = AnnotatedPDFDocument::fromData(file.readAll());
            const std::unique_ptr<Poppler::Page> page(document->poppler().page(0));
            return int(page->annotations().size());
        };
        // Drags across lines of the first page, then the Highlight button.
        const auto highlight = [](QuillPDFEditorView *view, int top) {
            PdfPageView *pages = view->pageView();
            const QPoint origin = pages->pageRectInView(0).topLeft().toPoint();
            QTest::mousePress(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(20, top));
            QTest::mouseMove(pages->viewport(), origin + QPoint(300, top + 40));
            QTest::mouseRelease(pages->viewport(), Qt::LeftButton, {}, origin + QPoint(300, top + 40));
            for (QAbstractButton *button : view->toolbar()->findChildren<QAbstractButton *>()) {
                if (button->text() == QStringLiteral("Highlight"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        };

        FloatingWindow window(&state(), state().createRogueEditorWindowID(pdf.id));
        window.window->resize(820, 760);
        QuillPDFEditorView *floating = qobject_cast<QuillPDFEditorView *>(window.view->pdfView());
        QVERIFY(floating);
        QVERIFY(!floating->isShowingFailure());
        QVERIFY(!window.view->editor());
        // The viewer restores its document over later turns; dragging before that is done would
        // have no finished page to select on.
        QTRY_VERIFY(!floating->isRestoringPDF());
        // The page shows, with its words in ink on the paper.
        floating->grab();
        QTRY_VERIFY(!floating->pageView()->isRendering());
        const QImage shot(renderToPng(window.window.get(), QStringLiteral("rogue-editor-pdf")));
        QWidget *viewport = floating->pageView()->viewport();
        // The page rectangle is in viewport coordinates and may reach past the visible part. It is
        // clipped first and then moved into the window's coordinates, because the picture is of
        // the whole window.
        const QRect page = floating->pageView()
                               ->pageRectInView(0)
                               .toAlignedRect()
                               .intersected(viewport->rect())
                               .translated(viewport->mapTo(window.window.get(), QPoint()));
        QVERIFY(!page.isEmpty());
        QCOMPARE(RenderChecks::dominantColor(shot, page), QColor(Qt::white));
        QVERIFY(RenderChecks::inkPixels(shot, page, Qt::white) > 8);

        highlight(floating, 20);
        QCOMPARE(highlightsIn(floating), 1);
        QCOMPARE(onFile(), 1);

        // The pane, opened afterwards, shows the window's highlight; both stay open.
        EditorPaneView pane(&state());
        pane.resize(900, 700);
        pane.show();
        // The pane follows the selected note, so choosing the PDF makes it open the same file
        // while the floating window still has it.
        state().selectNote(pdf.id);
        QuillPDFEditorView *inPane = qobject_cast<QuillPDFEditorView *>(pane.pdfView());
        QVERIFY(inPane);
        QTRY_VERIFY(!inPane->isRestoringPDF());
        QTRY_COMPARE(highlightsIn(inPane), 1);

        highlight(inPane, 120);
        QCOMPARE(onFile(), 2);
        // The floating window must have taken in the pane's highlight before it writes again.
        // Writing from its older copy would save two highlights in place of three.
        QTRY_COMPARE(highlightsIn(floating), 2);
        QTRY_VERIFY(!floating->isRestoringPDF());
        highlight(floating, 220);
        QCOMPARE(onFile(), 3);
        QTRY_COMPARE(highlightsIn(inPane), 3);
        // The window that made the last highlight still has the other two, so taking over the
        // pane's write lost nothing of its own.
        QCOMPARE(highlightsIn(floating), 3);
    }

    // Only the editor pane seeds the palette from a project's file: a
    // floating window opened first leaves the preference empty.
    void neverReadsTheProjectsPaletteFile()
    {
        // Seven greys from 0 to 0.6 in steps of 0.1 make a valid palette file, so the window
        // leaves it alone by rule and not because the file could not be read.
        ColorRingPalette greys;
        for (int index = 0; index < 7; ++index)
            greys.swatches.append({0.1 * index, 0.1 * index, 0.1 * index, 1});
        QFile file(AppStateTest::dataDirectory(m_opened->project) + QStringLiteral("/color-ring-palette.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(greys.toJson());
        file.close();

        FloatingWindow floating(&state(), QStringLiteral("palette-window"));
        QVERIFY(QTest::qWaitForWindowExposed(floating.window.get()));
        QVERIFY(!UserDefaults::standard().contains(ColorRingPalette::preferenceKey));
        // A palette notification makes listeners look at the palette again, which is a second
        // occasion on which the project's file might be read. The preference must still be absent
        // afterwards.
        NotificationCenter::defaultCenter().post(ColorRingController::paletteDidChangeNotification);
        QVERIFY(!UserDefaults::standard().contains(ColorRingPalette::preferenceKey));
    }

    void survivesHostilePreferences()
    {
        // Values of the kind that once froze or overflowed a reader.
        UserDefaults &defaults = UserDefaults::standard();
        // 1e308 is close to the largest double: multiplying it by ten gives infinity, and it fits
        // no integer type. A reader has to bound such a value before using it as a size or a
        // margin.
        for (const char *key : {"settings.editor.fontSize", "settings.editor.bottomDocumentPadding",
                                "settings.editor.pageMarginLeft", "settings.editor.pageMarginTop",
                                "settings.editor.focusMode.dimOpacity", "settings.appearance.rogueEditor.displayZoom",
                                "settings.appearance.pagePaper.background.alpha"})
            defaults.setDouble(QString::fromLatin1(key), 1e308);
        // Too large for a 32-bit integer, so a reader that narrows it before checking would get
        // some other number.
        defaults.setInteger(QStringLiteral("settings.editor.mode"), 99999999999);
        defaults.setString(QStringLiteral("settings.editor.fontFamily"), QString(20000, QLatin1Char('x')));
        defaults.setBool(QStringLiteral("settings.appearance.rogueEditor.fixedLayoutEnabled"), true);
        defaults.setBool(QStringLiteral("settings.editor.pageViewEnabled"), true);

        // The window is made after all the values are stored, so it meets them together in its
        // first layout.
        FloatingWindow window(&state(), state().createRogueEditorWindowID(m_note.id));
        window.type(QStringLiteral(" still here"));
        QVERIFY(window.textView()->toPlainText().endsWith(QStringLiteral("still here")));
        // The column stays within the window despite the huge zoom, and grabbing it shows that
        // painting still finishes with a picture.
        QVERIFY(window.view->editor()->width() <= window.window->width());
        QVERIFY(!window.window->grab().isNull());
    }
};

// As the test class is declared in this .cpp file, its moc output is included right after the main
// function.
QUILLSTEAD_TEST_MAIN(RogueEditorWindowTest)
#include "tst_RogueEditorWindow.moc"
