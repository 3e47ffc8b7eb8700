/*
 * Drives a clipboard pad widget through its buttons, its editor and its stored settings, then
 * checks the editor, the preferences, the system clipboard, the notes and the recorded beeps and
 * dialogs. The pad's text lives both in the editor and in UserDefaults::standard(): most tests
 * seed it through the store, act on the widget and compare either side. The look of the pad's
 * quick settings goes to a separate scene store that the fixture supplies. QTest runs init() and
 * cleanup() around every data row, so a row starts with a new project, dialog recorder and window,
 * and beep counts hold for that row alone.
 */
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "State/AppStateOperationsFixture.h"

#include "Platform/ApplicationTermination.h"
#include "Platform/SceneStorage.h"
#include "Utilities/RichText/HtmlStructureGuard.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/QuickSettings/QuickSettingsToolbarConfigurator.h"
#include "Views/Window/QuillClipboard/QuillClipboardView.h"
#include "Views/Window/ApplicationThemePalette.h"
#include "Views/QuickSettings/ToolbarQuickSettingsBubble.h"
#include "Views/QuickSettings/WindowLocalEditorQuickSettingsOverlay.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QToolBar>

using Mode = QuillClipboardView::ClipboardAppearanceMode;
using Formats = QMap<QString, QByteArray>;

namespace {

QByteArray pngBytes()
{
    return TestImages::encoded(QSize(2, 2), Qt::red);
}

// The PNG sits as hex digits inside the \pict group, the way RTF carries binary data, with text on
// both sides so that a reader shows what it puts in the picture's place.
QByteArray rtfWithPicture()
{
    return "{\\rtf1\\ansi before{\\pict\\pngblip\\picw2\\pich2 " + pngBytes().toHex() + "}after}";
}

// The caller owns the result. Setting raw bytes per format, rather than using setText() or
// setHtml(), lets a row offer exactly the formats it names, malformed ones included.
QMimeData *mime(const QMap<QString, QByteArray> &formats)
{
    auto *data = new QMimeData;
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        data->setData(it.key(), it.value());
    return data;
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name without the suffix, and
// QFETCH reads the columns by name, so column names and types must match in both.
class QuillClipboardViewTest final : public QObject {
    Q_OBJECT
private:
    FolderRecord m_folder = AppStateTest::folder(QStringLiteral("Drafts"));
    // Owns the AppState that the pad points to, so it has to outlive m_window; cleanup() resets
    // them in that order.
    std::unique_ptr<AppStateTest::OpenedProject> m_opened;
    std::unique_ptr<RecordingUserInteraction> m_dialogs;
    // Backs SceneStorage while a test runs. SceneStorage is handed a raw pointer to it, which
    // cleanup() takes back before this object is destroyed.
    std::unique_ptr<UserDefaults> m_sceneDefaults;
    // Lives as long as the test object, not one row, which is why cleanup() removes the scene file
    // itself.
    QTemporaryDir m_sceneFolder;
    std::unique_ptr<QMainWindow> m_window;
    // Owned by m_window as its central widget. It dangles once the window is reset, so nothing may
    // use it after that until openPad() runs again.
    QuillClipboardView *m_view = nullptr;

    AppState &state() { return *m_opened->state; }

    // May be called again within a test to reopen the pad. Assigning m_window destroys the
    // previous window and its pad before the new pad is constructed, so the new one starts from
    // what the old one left in the stores. Pointers taken from the old pad are then invalid.
    void openPad()
    {
        m_window = std::make_unique<QMainWindow>();
        m_view = new QuillClipboardView(&state(), m_window.get());
        m_window->setCentralWidget(m_view);
        m_window->resize(620, 420);
        m_window->show();
    }

    // Writes to the store and not to the editor, so the pad has to pick the text up from there, as
    // it would a change by another writer.
    void setPad(const QString &text)
    {
        UserDefaults::standard().setString(QuillClipboardView::textKey, text);
    }

    // Reads past the view, straight from the store. A missing value and an empty one both come
    // back as an empty string.
    QString storedPad() { return UserDefaults::standard().stringValue(QuillClipboardView::textKey, QString()); }

private slots:
    // The pad is opened last because it takes the state in its constructor and may read the scene
    // store, so both must be in place by then.
    void init()
    {
        AppStateTest::resetWorkspace();
        m_sceneDefaults = std::make_unique<UserDefaults>(m_sceneFolder.filePath(QStringLiteral("scenes.json")));
        SceneStorage::setDefaults(m_sceneDefaults.get());
        m_opened = AppStateTest::openProjectWith({m_folder}, {}, QStringLiteral("Pad"));
        m_dialogs = std::make_unique<RecordingUserInteraction>();
        openPad();
    }

    // Undoes init() from the end. The window goes first because closing the pad writes text still
    // waiting, which needs the stores alive, and because the pad holds a pointer to the state.
    void cleanup()
    {
        m_window.reset();
        m_dialogs.reset();
        m_opened.reset();
        SceneStorage::setDefaults(nullptr);
        m_sceneDefaults.reset();
        // Without this, quick settings stored by one row would be read by the next, as the folder
        // is shared by the whole run.
        QFile::remove(m_sceneFolder.filePath(QStringLiteral("scenes.json")));
        QGuiApplication::clipboard()->clear();
    }

    // The rows fix the order of preference: plain text, then RTF, then HTML. A format that can't
    // be read passes the turn to the next, and with none left the result is an empty string.
    void readsThePasteboardAsPlainText_data()
    {
        QTest::addColumn<Formats>("formats");
        QTest::addColumn<QString>("expected");
        // The temporary document lives to the end of the full expression, long enough for the
        // bytes to be copied into rtf.
        const QByteArray rtf = *QuillsteadRTF::data(*std::make_unique<QTextDocument>(QStringLiteral("from rtf")));
        // Leading spaces and the final newline come through: reading does not trim.
        QTest::newRow("string") << Formats{{"text/plain", "  plain\n"}} << "  plain\n";
        QTest::newRow("string wins over rtf")
            << Formats{{"text/plain", "plain"}, {"text/rtf", rtf}} << "plain";
        QTest::newRow("rtf") << Formats{{"text/rtf", rtf}} << "from rtf";
        QTest::newRow("rtf picture becomes a space")
            << Formats{{"text/rtf", rtfWithPicture()}} << "before after";
        QTest::newRow("html") << Formats{{"text/html", "<p>from <b>html</b></p>"}} << "from html";
        QTest::newRow("malformed rtf falls to html")
            << Formats{{"text/rtf", "not rtf at all"}, {"text/html", "<p>html</p>"}} << "html";
        QTest::newRow("html picture becomes a space")
            << Formats{{"text/html", "<p>x<img src=\"data:image/png;base64," + pngBytes().toBase64() + "\">y</p>"}}
            << "x y";
        // A picture that refers to a local file gives the same single space as one embedded in the
        // HTML.
        QTest::newRow("html file picture never read")
            << Formats{{"text/html", "<p>x<img src=\"file:///etc/passwd\">y</p>"}} << "x y";
        QTest::newRow("malformed rtf alone") << Formats{{"text/rtf", "{\\rtf1 {{{"}} << "";
        QTest::newRow("image only") << Formats{{"image/png", "\x89PNG"}} << "";
    }

    void readsThePasteboardAsPlainText()
    {
        QFETCH(Formats, formats);
        QFETCH(QString, expected);
        // The data never goes onto the system clipboard here, so the test keeps ownership and
        // frees it.
        std::unique_ptr<QMimeData> data(mime(formats));
        QCOMPARE(QuillClipboardView::clipboardPlainText(data.get()), expected);
    }

    // Existing text and incoming text are joined by two newlines whatever either ends or starts
    // with: "abc\n" and "def" give "abc", three newlines, "def". A pad of white space counts as
    // empty and is replaced, while blank incoming text leaves the pad alone and beeps.
    void pasteJoinsWithABlankLine_data()
    {
        QTest::addColumn<QString>("pad");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("beeps");
        QTest::newRow("appends") << "abc" << "def" << "abc\n\ndef" << 0;
        QTest::newRow("empty pad replaced") << "" << "def" << "def" << 0;
        QTest::newRow("white space pad replaced") << " \n\t" << "def" << "def" << 0;
        QTest::newRow("trailing newline kept") << "abc\n" << "def" << "abc\n\n\ndef" << 0;
        QTest::newRow("incoming kept untrimmed") << "abc" << " def\n" << "abc\n\n def\n" << 0;
        QTest::newRow("blank incoming beeps") << "abc" << " \n " << "abc" << 1;
    }

    void pasteJoinsWithABlankLine()
    {
        QFETCH(QString, pad);
        QFETCH(QString, incoming);
        QFETCH(QString, expected);
        QFETCH(int, beeps);
        setPad(pad);
        // The pad shows the stored text with no event loop in between, so a change of the store
        // must reach it synchronously.
        QCOMPARE(m_view->clipboardText(), pad);
        QGuiApplication::clipboard()->setText(incoming);
        m_view->button(QStringLiteral("Paste"))->click();
        QCOMPARE(m_view->clipboardText(), expected);
        // A paste by the button is stored right away, unlike typing, which waits for a pause.
        QCOMPARE(storedPad(), expected);
        QCOMPARE(m_dialogs->beeps, beeps);
    }

    // HTML the pad must take at once: 50,000 nested elements and 40 nested
    // tables keep their text; HTML past the length bound is not imported.
    void hostileHtmlPastesItsText_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("50,000 nested elements")
            << "<p>" + QByteArray("<span>").repeated(50000) + "deep" + QByteArray("</span>").repeated(50000) + "</p>"
            << "deep";
        QTest::newRow("40 nested tables")
            << QByteArray("<table><tr><td>").repeated(40) + "inner" + QByteArray("</td></tr></table>").repeated(40)
            << "inner";
        // The tags add 7 characters to a text of exactly the maximum length, so the whole is 7
        // over the bound. The pad then gets nothing and beeps as for a blank clipboard.
        QTest::newRow("past the length bound")
            << "<p>" + QByteArray(HtmlStructureGuard::maximumLength, 'x') + "</p>" << "";
    }

    void hostileHtmlPastesItsText()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, expected);
        setPad(QString());
        auto *data = new QMimeData;
        data->setHtml(QString::fromUtf8(html));
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        m_view->button(QStringLiteral("Paste"))->click();
        // Trimmed, since the import of tables may leave line breaks around the text and the rows
        // care about the text alone.
        QCOMPARE(m_view->clipboardText().trimmed(), expected);
        QCOMPARE(m_dialogs->beeps, expected.isEmpty() ? 1 : 0);
    }

    // RTF alone on the clipboard that the pad cannot take says why, once.
    void refusedRtfSaysWhy()
    {
        setPad(QStringLiteral("start"));
        auto *data = new QMimeData;
        // The RTF wrapper adds 8 bytes to a filler of the maximum size, which puts the data just
        // over the limit. No other format is offered, so there is nothing to fall back on.
        data->setData(QStringLiteral("text/rtf"), "{\\rtf1 " + QByteArray(PasteboardRichText::maxRtfBytes, 'r') + "}");
        QGuiApplication::clipboard()->setMimeData(data);
        m_view->button(QStringLiteral("Paste"))->click();
        QCOMPARE(m_view->clipboardText(), QStringLiteral("start"));
        QCOMPARE(m_dialogs->beeps, 1);
        QCOMPARE(m_dialogs->alerts.size(), 1);
        QCOMPARE(m_dialogs->alerts.first().message,
                 QStringLiteral("The clipboard holds rich text of more than 4 MB, more than a note takes at once. "
                                "Nothing was pasted."));
    }

    void copyAllPutsTheTrimmedText()
    {
        setPad(QStringLiteral("  abc \n"));
        m_view->button(QStringLiteral("Copy All"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
        // A pad of white space has nothing to copy: the clipboard must still hold "abc" from the
        // first copy, and the one beep in total belongs to this second click.
        setPad(QStringLiteral(" \n"));
        m_view->button(QStringLiteral("Copy All"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
        QCOMPARE(m_dialogs->beeps, 1);
    }

    // A title that is blank after trimming gives way to the first line of the pad's text that has
    // words in it; otherwise the trimmed title is used.
    void saveAsNoteTitlesTheNote_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pad title") << "Quillstead Clipboard" << "Quillstead Clipboard";
        QTest::newRow("empty title") << "" << "First line";
        QTest::newRow("title of spaces") << "   " << "First line";
        QTest::newRow("title trimmed") << "  Notes  " << "Notes";
    }

    void saveAsNoteTitlesTheNote()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        // The blank lines and the indent in front are there to be trimmed: the note's body starts
        // at "First line" and loses the final newline, while the pad keeps all of it.
        setPad(QStringLiteral("\n\n  First line\nsecond line\n"));
        UserDefaults::standard().setString(QuillClipboardView::titleKey, title);
        const qsizetype before = state().notes().size();
        m_view->button(QStringLiteral("Save as Note"))->click();
        QCOMPARE(state().notes().size(), before + 1);
        // Saving also selects the new note, which is how the test gets hold of it; the dereference
        // depends on that.
        const NoteRecord note = *state().selectedNote();
        QCOMPARE(note.title, expected);
        QCOMPARE(note.body, QStringLiteral("First line\nsecond line"));
        // The note is filed directly under the project, not in the "Drafts" folder the fixture
        // creates.
        QCOMPARE(note.folderID, state().currentProject()->id);
        QVERIFY(m_opened->noteOnDisk(note.id).has_value());
        // The pad keeps its text and title.
        QCOMPARE(m_view->clipboardText(), QStringLiteral("\n\n  First line\nsecond line\n"));
    }

    void saveAsNoteBeepsWithoutTextOrProject()
    {
        setPad(QStringLiteral("   "));
        m_view->saveAsNewNote();
        QCOMPARE(m_dialogs->beeps, 1);
        // No open project: nothing is created, the pad stays.
        setPad(QStringLiteral("words"));
        AppState browsing;
        QVERIFY(!browsing.currentProject());
        // A second pad beside the fixture's, on a state with no project. Both read the same stored
        // text, and the beeps go to the same recorder, so the count goes on from 1 to 2. Declared
        // after the state, it is destroyed before it.
        QuillClipboardView pad(&browsing);
        pad.saveAsNewNote();
        QCOMPARE(m_dialogs->beeps, 2);
        QCOMPARE(pad.clipboardText(), QStringLiteral("words"));
    }

    void clearAsksFirst()
    {
        setPad(QStringLiteral("keep me"));
        UserDefaults::standard().setString(QuillClipboardView::titleKey, QStringLiteral("Mine"));
        // The recorder answers the question itself, so no real dialog blocks the test. A refusal
        // has to leave the text as it was.
        m_dialogs->confirmAnswer = false;
        m_view->button(QStringLiteral("Clear"))->click();
        QCOMPARE(m_dialogs->confirmations.size(), 1);
        QCOMPARE(m_dialogs->confirmations.constFirst().title, QStringLiteral("Clear Clipboard?"));
        QCOMPARE(m_dialogs->confirmations.constFirst().message, QStringLiteral("Are you sure you want to clear this clipboard?"));
        QVERIFY(m_dialogs->confirmations.constFirst().destructive);
        QCOMPARE(m_view->clipboardText(), QStringLiteral("keep me"));

        m_dialogs->confirmAnswer = true;
        m_view->button(QStringLiteral("Clear"))->click();
        QCOMPARE(m_view->clipboardText(), QString());
        QCOMPARE(storedPad(), QString());
        // Clearing empties the text alone; the title stays.
        QCOMPARE(m_view->titleField()->text(), QStringLiteral("Mine"));
    }

    void textFollowsTheStoreBothWays()
    {
        // Another writer shows at once.
        setPad(QStringLiteral("excerpt from a PDF"));
        QCOMPARE(m_view->textEditor()->toPlainText(), QStringLiteral("excerpt from a PDF"));

        // Typing is stored once it pauses, and on the quit's will-terminate step.
        m_view->textEditor()->setFocus();
        m_view->textEditor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_view->textEditor(), QStringLiteral("!"));
        // Compared straight after the key press: the store must still hold the old text, as the
        // write waits for a pause in typing.
        QCOMPARE(storedPad(), QStringLiteral("excerpt from a PDF"));
        QTRY_COMPARE(storedPad(), QStringLiteral("excerpt from a PDF!"));
        QTest::keyClicks(m_view->textEditor(), QStringLiteral("?"));
        // The "?" was typed a moment ago and the comparison below does not wait, so the
        // termination step has to write it itself instead of leaving it to the pause.
        ApplicationTermination::shared().run();
        ApplicationTermination::shared().abandon();
        QCOMPARE(storedPad(), QStringLiteral("excerpt from a PDF!?"));

        // No-break spaces survive the round trip.
        setPad(QStringLiteral("a\u00A0b"));
        QCOMPARE(m_view->clipboardText(), QStringLiteral("a\u00A0b"));

        // Closing writes what is still waiting.
        m_view->textEditor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_view->textEditor(), QStringLiteral("c"));
        // Destroys the pad before the pause has passed, so the "c" can reach the store only
        // through the pad's closing. m_view dangles from here on, and the reset in cleanup() finds
        // the window already gone.
        m_window.reset();
        QCOMPARE(storedPad(), QStringLiteral("a\u00A0bc"));
    }

    void longPasteIsNotStoredOnEveryKeystroke()
    {
        // 27 characters times 300,000 makes 8,100,000, large enough that storing it on every key
        // would be felt, yet still accepted as a paste.
        const QString big = QString(QStringLiteral("lorem ipsum dolor sit amet\n")).repeated(300000);
        setPad(QStringLiteral("start"));
        QGuiApplication::clipboard()->setText(big);
        m_view->pasteFromSystemClipboard();
        QCOMPARE(storedPad().size(), QStringLiteral("start\n\n").size() + big.size());

        // Created after the paste, so the paste's own write is not counted.
        QSignalSpy writes(&UserDefaults::standard(), &UserDefaults::valueChanged);
        m_view->textEditor()->setFocus();
        m_view->textEditor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(m_view->textEditor(), QStringLiteral("xyz"));
        QCOMPARE(writes.count(), 0);
        // The three keys end in a single write once typing pauses, and that write holds all of
        // them.
        QTRY_COMPARE(writes.count(), 1);
        QVERIFY(storedPad().endsWith(QStringLiteral("xyz")));
    }

    void aLongPastedParagraphIsBroken_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("Paste button") << false;
        QTest::newRow("keyboard paste into the text") << true;
    }

    // 250,000 characters in one line come into the pad as paragraphs short
    // enough to lay out at once, every character kept in order.
    void aLongPastedParagraphIsBroken()
    {
        QFETCH(bool, keyboard);
        // 5 characters times 50,000, with spaces as places to break but no newline.
        const QString words = QStringLiteral("word ").repeated(50000);
        setPad(QStringLiteral("start"));
        QGuiApplication::clipboard()->setText(words);
        QPlainTextEdit *editor = m_view->textEditor();
        if (keyboard) {
            editor->setFocus();
            editor->moveCursor(QTextCursor::End);
            QTest::keySequence(editor, QKeySequence::Paste);
        } else {
            m_view->button(QStringLiteral("Paste"))->click();
        }
        const QTextDocument *document = editor->document();
        QVERIFY(document->blockCount() >= 3);
        // A block's length includes its separator, hence the minus one.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() - 1 <= ParagraphLength::maximumCharacters);
        // The button joins with a blank line, while a keyboard paste goes in at the cursor with
        // nothing between.
        const QString expected = QLatin1String(keyboard ? "start" : "start\n\n") + words;
        // Newlines are taken out of both sides because the places of the added breaks are not
        // fixed. What remains shows that no character was lost or moved.
        QCOMPARE(m_view->clipboardText().remove(QLatin1Char('\n')), QString(expected).remove(QLatin1Char('\n')));
        if (keyboard) {
            // One undo takes back the whole keyboard paste, its added breaks included.
            editor->undo();
            QCOMPARE(m_view->clipboardText(), QStringLiteral("start"));
        } else {
            QCOMPARE(storedPad(), m_view->clipboardText());
        }
    }
    // Hex digits with no place to break pasted into the pad wrap it at any
    // character, the text kept as it came; a new text without them wraps by words.
    void aStretchWithNoPlaceToBreakWrapsThePadAnywhere()
    {
        // 1,600 characters without a space.
        const QString digits = QStringLiteral("0123456789abcdef").repeated(100);
        setPad(QStringLiteral("start "));
        QPlainTextEdit *editor = m_view->textEditor();
        QCOMPARE(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QGuiApplication::clipboard()->setText(digits);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keySequence(editor, QKeySequence::Paste);
        QCOMPARE(editor->wordWrapMode(), QTextOption::WrapAnywhere);
        QCOMPARE(m_view->clipboardText(), QStringLiteral("start ") + digits);
        setPad(QStringLiteral("words again"));
        // The wrap mode is decided anew when the text is replaced, so one long stretch does not
        // leave its mark on later text.
        QCOMPARE(editor->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }


    // A paste into the pad is held to the plain text limit even when notes open as rich text, as
    // the first row shows. Saving is held to the limit of the note it creates, so text the pad may
    // hold can still be too long to save as rich text.
    void tooMuchForTheNoteIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("editorMode");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<int>("megabytes");
        const QString rich = EditorPaneSettings::richTextMode;
        const QString plain = EditorPaneSettings::plainTextMode;
        const qsizetype overPlain = PastedTextCap::plainNoteCharacters + 1;
        const qsizetype overRich = PastedTextCap::richNoteCharacters + 1;
        QTest::newRow("Paste button") << "button" << rich << overPlain << 8;
        QTest::newRow("keyboard paste into the text") << "keyboard" << plain << overPlain << 8;
        QTest::newRow("Save as Note, notes open as rich text") << "save" << rich << overRich << 4;
    }

    // The pad and the note it saves take as much text as a paste into that
    // kind of note: above it, the beep and the same message, nothing changed.
    void tooMuchForTheNoteIsRefused()
    {
        QFETCH(QString, how);
        QFETCH(QString, editorMode);
        QFETCH(qsizetype, length);
        QFETCH(int, megabytes);
        UserDefaults::standard().setString(EditorPaneSettings::editorMode, editorMode);
        // It ends in a word: the pad saves its text trimmed.
        const QString text = QString(QStringLiteral("word\n")).repeated(length / 5 + 1).left(length - 1) + QLatin1Char('x');
        // For saving, the long text is put into the pad through the store, so that the save is
        // what gets refused and not a paste.
        setPad(how == QStringLiteral("save") ? text : QStringLiteral("start"));
        QGuiApplication::clipboard()->setText(text);
        const qsizetype notesBefore = state().notes().size();
        m_window->activateWindow();
        // The key sequence needs keyboard focus, which a widget gets only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QPlainTextEdit *editor = m_view->textEditor();
        if (how == QStringLiteral("keyboard")) {
            editor->setFocus();
            QTRY_VERIFY(editor->hasFocus());
            QTest::keySequence(editor, QKeySequence::Paste);
        } else {
            m_view->button(how == QStringLiteral("save") ? QStringLiteral("Save as Note") : QStringLiteral("Paste"))
                ->click();
        }
        QCOMPARE(m_dialogs->beeps, 1);
        QCOMPARE(m_dialogs->alerts.size(), 1);
        QCOMPARE(m_dialogs->alerts.first().title, QStringLiteral("Unable to Paste"));
        QCOMPARE(m_dialogs->alerts.first().message,
                 QStringLiteral("The clipboard holds more than %1 MB of text, more than a note takes at once. "
                                "Nothing was pasted.")
                     .arg(megabytes));
        QCOMPARE(state().notes().size(), notesBefore);
        if (how != QStringLiteral("save")) {
            QCOMPARE(m_view->clipboardText(), QStringLiteral("start"));
            // The refusal left no edit behind to undo, and neither did loading "start" from the
            // store.
            QVERIFY(!editor->document()->isUndoAvailable());
        }
    }

    // Text and border colours depend on the mode alone. Glass changes the paper from opaque to an
    // alpha of 0.92, in dark also from grey to black.
    void appearanceFollowsTheMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("glass");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("paper");
        QTest::addColumn<QColor>("border");
        QTest::newRow("dark, glass off") << "Dark" << false << QColor(Qt::white) << QColor::fromRgbF(0.12f, 0.12f, 0.12f)
                                         << QColor::fromRgbF(1, 1, 1, 0.15f);
        QTest::newRow("light, glass off") << "Light" << false << QColor(Qt::black) << QColor(Qt::white)
                                          << QColor::fromRgbF(0, 0, 0, 0.12f);
        QTest::newRow("dark, glass on") << "Dark" << true << QColor(Qt::white) << QColor::fromRgbF(0, 0, 0, 0.92f)
                                        << QColor::fromRgbF(1, 1, 1, 0.15f);
        QTest::newRow("light, glass on") << "Light" << true << QColor(Qt::black) << QColor::fromRgbF(1, 1, 1, 0.92f)
                                         << QColor::fromRgbF(0, 0, 0, 0.12f);
    }

    void appearanceFollowsTheMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, glass);
        QFETCH(QColor, text);
        QFETCH(QColor, paper);
        QFETCH(QColor, border);
        // Written after the pad has opened, through a separate SceneStorage object for the same
        // scene, so the open pad has to take the change up.
        SceneStorage(QStringLiteral("quillClipboard")).setBool(QStringLiteral("clipboard.quicksettings.quillEnabled"), glass);
        m_view->appearanceSegment(mode == QLatin1String("Dark") ? Mode::dark : Mode::light)->click();
        QCOMPARE(UserDefaults::standard().stringValue(QuillClipboardView::appearanceModeKey), mode);
        QCOMPARE(m_view->textColor(), text);
        QCOMPARE(m_view->paperColor(), paper);
        QCOMPARE(m_view->sheetBorderColor(), border);
        // The backdrop behind the sheet depends on glass alone: without it, it is white in dark
        // mode too.
        QCOMPARE(m_view->clipboardBackgroundColor(), glass ? QColor(Qt::transparent) : QColor(Qt::white));
        setPad(QStringLiteral("The quick brown fox\njumps over the lazy dog."));
        // Checks that a picture was produced, not what is in it; the file is named after mode and
        // glass so that rows don't overwrite each other.
        QVERIFY(QFile::exists(renderToPng(m_window.get(), QStringLiteral("clipboard-pad-%1-%2")
                                                               .arg(mode.toLower(), glass ? "glass" : "solid"))));
    }

    void eachModeKeepsItsLookWhenTheApplicationsChanges_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("system") << Mode::system;
        QTest::newRow("light") << Mode::light;
        QTest::newRow("dark") << Mode::dark;
    }

    // The application turns dark and back while the pad is open: System
    // follows it both ways, and so does the toolbar above the pad; Light and
    // Dark stay as they are.
    void eachModeKeepsItsLookWhenTheApplicationsChanges()
    {
        QFETCH(Mode, mode);
        const QPalette before = QApplication::palette();
        // The palette belongs to the whole application, and a failed comparison returns from the
        // slot early. The guard puts the palette back either way.
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        // Built as a theme's palette is, every role set.
        const auto look = [](bool dark) {
            return ApplicationThemePalette::palette(dark ? WindowColorScheme::Scheme::dark : WindowColorScheme::Scheme::light, {});
        };
        // Starts from light so that the first turn of the loop, to dark, is a real change.
        QApplication::setPalette(look(false));
        m_view->appearanceSegment(mode)->click();
        const auto darkLook = [](const QWidget *widget) {
            return RenderChecks::luminance(widget->palette().color(QPalette::Window)) < 0.2;
        };
        for (const bool dark : {true, false}) {
            QApplication::setPalette(look(dark));
            const bool expected = mode == Mode::dark || (mode == Mode::system && dark);
            // Retried, as the palette change may reach the pad through the event loop; the checks
            // after it can then compare at once.
            QTRY_COMPARE(darkLook(m_view), expected);
            QCOMPARE(darkLook(m_window.get()), expected);
            QCOMPARE(m_view->textColor(), expected ? QColor(Qt::white) : QColor(Qt::black));
        }
    }

    void unknownModeActsAsSystem()
    {
        // A stored name that matches no mode is tolerated: the pad follows the application, but no
        // segment is shown as chosen.
        UserDefaults::standard().setString(QuillClipboardView::appearanceModeKey, QStringLiteral("Sepia"));
        QCOMPARE(m_view->effectiveColorScheme(), WindowColorScheme::applicationScheme());
        for (Mode mode : {Mode::system, Mode::light, Mode::dark})
            QVERIFY(!m_view->appearanceSegment(mode)->isChecked());
        // Names are matched by case: "Dark" is what the segment stores, and "dark" is no mode.
        QCOMPARE(QuillClipboardView::appearanceMode(QStringLiteral("dark")), std::nullopt);
        QCOMPARE(m_view->appearanceSegment(Mode::system)->toolTip(),
                 QStringLiteral("Clipboard appearance: System, Light, or Dark mode"));
    }

    void quickSettingsLiveWithTheScene()
    {
        QToolBar *toolbar = m_view->toolbarConfigurator()->toolbar();
        QVERIFY(toolbar);
        QCOMPARE(toolbar->objectName(), QStringLiteral("Quillstead.ClipboardToolbar"));
        QVERIFY(toolbar->isVisible());
        QCOMPARE(m_view->toolbarConfigurator()->bubble()->objectName(), QStringLiteral("Quillstead.ClipboardQuickSettings"));
        m_view->toolbarConfigurator()->bubble()->click();
        QVERIFY(m_view->showQuickSettings());
        WindowLocalEditorQuickSettingsOverlay *overlay = m_view->quickSettingsOverlay();
        QVERIFY(overlay->isVisible());
        overlay->applyPreset(3);

        const SceneStorage scene(QStringLiteral("quillClipboard"));
        // The fallbacks here and on the next value differ from what is expected, so a value that
        // was never stored fails the test instead of passing as the default.
        QCOMPARE(scene.boolValue(QStringLiteral("clipboard.quicksettings.quillEnabled"), true), false);
        QCOMPARE(scene.doubleValue(QStringLiteral("clipboard.quicksettings.backgroundAlpha"), 1), 0.4);
        QVERIFY(scene.dataValue(QStringLiteral("clipboard.quicksettings.presets")).has_value());
        // Nothing of it among the preferences.
        for (const QString &key : UserDefaults::standard().keys())
            QVERIFY2(!key.startsWith(QLatin1String("clipboard.quicksettings")), qPrintable(key));

        // A click beside the card closes the overlay.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!m_view->showQuickSettings());

        // A new pad of the same scene starts from what was stored.
        openPad();
        QCOMPARE(m_view->presetCollection().activeIndex, std::optional<qint64>(3));
        QCOMPARE(m_view->clipboardBackgroundColor(), QColor::fromRgbF(0, 0, 0, 0.4f));
    }

    // Writes past SceneStorage, with the scene's name and a slash before the key, to put in values
    // of the wrong kind: words where a number belongs and data that is not JSON.
    void garbageSceneValuesReadAsDefaults()
    {
        m_sceneDefaults->setString(QStringLiteral("quillClipboard/clipboard.quicksettings.quillStrength"),
                                   QStringLiteral("lots"));
        m_sceneDefaults->setData(QStringLiteral("quillClipboard/clipboard.quicksettings.presets"), "{not json");
        // The pad must be opened again to start from the damaged values.
        openPad();
        // 0.92 is the paper's alpha with glass on, so the unreadable strength fell back to its
        // default; likewise the unreadable presets give the five built-in ones.
        QCOMPARE(m_view->paperColor().alphaF(), 0.92f);
        QCOMPARE(m_view->presetCollection().presets.size(), 5);
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file. It
// has to come after the class, whose slots QTest finds through the generated meta-object.
QUILLSTEAD_TEST_MAIN(QuillClipboardViewTest)
#include "tst_QuillClipboardView.moc"
