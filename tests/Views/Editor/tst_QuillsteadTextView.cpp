/*
 * Drives a live QuillsteadTextView through keys, clipboard data, drops and direct calls, then
 * reads back its text, formats, undo stack, saved settings, notifications and recorded beeps and
 * alerts. Each test row starts with a new view and a new recorder, so steps and alerts count from
 * zero. Notes are written as marked strings, where | is the caret and «» encloses the selection.
 * Long pastes and pictures finish over later turns of the event loop, so those tests poll for the
 * result before they compare. The rows of the large web page test depend on order, since later
 * rows are timed against earlier ones.
 */
#include "support/MarkedText.h"
#include "support/PeakMemory.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"
#include "support/TurnGaps.h"

#include "Models/Records/QXChartAttachment.h"
#include "Models/Tables/TableEngine.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Text/ParagraphLength.h"
#include "Utilities/Text/PastedTextCap.h"
#include "Utilities/RichText/HtmlStructureGuard.h"
#include "Utilities/RichText/PasteboardRichText.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/TextViewMagnification.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// The colour has no meaning to the tests; they tell pictures apart by size. A test that needs
// another file format calls TestImages::encoded itself with the format's name.
QByteArray pngBytes(int width, int height)
{
    return TestImages::encoded(QSize(width, height), Qt::darkCyan);
}

// Reads the format of the single character at index. QTextCursor::charFormat reports the character
// before the cursor's position, so the cursor has to end at index + 1: for index 1 in "abc" it
// stands at 2 and reports "b". There must be a character at index, or the cursor cannot move past
// it.
QTextCharFormat formatAt(const QTextEdit *view, int index)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(index);
    cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

// A crafted picture the fuzz regressions keep.
QByteArray hostilePicture(const char *name)
{
    // The path is looked up from the test's own source folder, so it does not depend on the
    // working directory. A file that cannot be opened gives an empty array instead of a failure,
    // which picturesThatHideTheirCostPasteAsTheirTextAlone checks for before it pastes.
    QFile file(QFINDTESTDATA(QStringLiteral("../../Utilities/fuzz-regressions/image/") + QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The clipboard takes ownership of the data and deletes it when it is replaced. Callers must pass
// an object made with new, not one on the stack, and must not delete it or put the same one on
// twice.
void putOnClipboard(QMimeData *mime)
{
    QGuiApplication::clipboard()->setMimeData(mime);
}

// The cast gives null when the attachment at index is of another kind. Tests use that to poll with
// QTRY_VERIFY until a picture that is read in the background has landed at the place they expect.
std::shared_ptr<QuillNoteImageAttachment> imageAt(const QTextEdit *view, int index)
{
    return std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(formatAt(view, index)));
}

// Where every paragraph and line lies, the whole document laid out.
QList<QRectF> blockRects(QTextDocument *document)
{
    QList<QRectF> rects;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // Qt lays a long document out in parts. Asking for its size makes it finish, which is why the
    // result is dropped here: without the call the rectangles below could come from a half laid
    // out document.
    layout->documentSize();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        rects.append(layout->blockBoundingRect(block));
        // The block's rectangle shows a paragraph that moved or changed height; the line
        // rectangles also show text that wraps elsewhere while the paragraph keeps its size.
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            rects.append(block.layout()->lineAt(i).naturalTextRect());
    }
    return rects;
}

// Calls `seen` as each event of `types` reaches `target`, before it is handled.
class EventWatch : public QObject {
public:
    // The filter is installed on the target and removed by QObject when the watch is destroyed.
    // The callback runs inside event delivery, so what it captures by reference must live at least
    // as long as the watch.
    EventWatch(QObject *target, QList<QEvent::Type> types, std::function<void()> seen)
        : m_types(std::move(types))
        , m_seen(std::move(seen))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (m_types.contains(event->type()))
            m_seen();
        // False hands the event on to the target, so watching changes nothing for it. With true
        // the view would never receive its focus events, and the test that watches them would
        // measure something else.
        return false;
    }

private:
    QList<QEvent::Type> m_types;
    std::function<void()> m_seen;
};

// Gathers what a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    // Installed on a viewport, since that is the widget a text view paints its text on. Paint
    // events sent before this point are not gathered, so a test lets earlier repaints pass before
    // it makes one.
    explicit PaintRecorder(QWidget *target) { target->installEventFilter(this); }
    // The union of the regions of all paint events so far, in the target's coordinates. Several
    // partial repaints can therefore add up to the whole viewport.
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // Passed on, so that the widget still paints itself.
        return false;
    }
};

} // namespace

// Holds the tests as private slots, which Qt Test finds and runs in the order they are declared. A
// slot ending in _data fills the rows for the slot of the same name, and init and cleanup run
// around each row. State that must last from one row to the next therefore cannot live in the
// members and has to be static.
class QuillsteadTextViewTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QuillsteadTextView> m_view;
    // Records the beeps and alerts that tests compare. The view is never handed this object, but
    // the counts still follow what the view does, so it has to exist while the view is in use.
    std::unique_ptr<RecordingUserInteraction> m_interaction;

    // Asked of the view each time and not kept, because setUndoStack can give the view another
    // stack. The view's stack is a QUndoStack apart from the QTextDocument's own undo history, and
    // the counts and step names in these tests come from it.
    QUndoStack *stack() const { return m_view->undoStack(); }

private slots:
    void init()
    {
        // Saved settings outlive a view: the font panel test writes a default font size and the
        // focus mode test writes its switches. They are put back before the new view is made, so
        // that no test starts with what another one stored.
        TestEnvironment::instance().resetDefaults();
        m_interaction = std::make_unique<RecordingUserInteraction>();
        m_view = std::make_unique<QuillsteadTextView>();
        // A fixed size keeps wrapping predictable. The long paragraph in
        // layoutMatchesTheViewportsOwn, for one, is written to wrap at this width.
        m_view->resize(600, 400);
        m_view->show();
        // Exposed is enough for layout and painting, but it does not promise the keyboard. Tests
        // that depend on focus activate the window and wait for that themselves.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup()
    {
        // The reverse of the order in init: the view goes while the recorder still exists, so a
        // beep or message during its teardown would still have somewhere to go.
        m_view.reset();
        m_interaction.reset();
    }

    // --- Keys ---

    // Tab is a tab character in the text; Ctrl+Tab and Ctrl+Shift+Tab take
    // the keyboard to the next and previous controls.
    void controlTabLeavesTheText()
    {
        QWidget window;
        // Qt's focus chain follows the order in which the children are made, so making them as
        // before, text, after is what makes "After" the next control and "Before" the previous
        // one. The window owns all three and deletes them at the end of the test.
        auto *before = new QPushButton(QStringLiteral("Before"), &window);
        auto *text = new QuillsteadTextView(&window);
        auto *after = new QPushButton(QStringLiteral("After"), &window);
        auto *layout = new QVBoxLayout(&window);
        // The element type is spelled out because the three pointers are of different classes, and
        // the compiler would not settle on QWidget * by itself.
        for (QWidget *widget : std::initializer_list<QWidget *>{before, text, after})
            layout->addWidget(widget);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        text->setFocus();
        // A plain Tab must leave a tab character and keep the focus. Both are checked before the
        // Ctrl variants, so that the same single tab at the end proves those typed nothing.
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(text->toPlainText(), QStringLiteral("\t"));
        QVERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(after->hasFocus());
        text->setFocus();
        // Shift+Tab reaches widgets as Key_Backtab, not as Key_Tab with Shift, so the test has to
        // send it in that form.
        QTest::keyClick(text, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(before->hasFocus());
        QCOMPARE(text->toPlainText(), QStringLiteral("\t"));
    }

    // --- Undo ---

    void typingCoalescesIntoOneStep()
    {
        // Eleven characters, one of them a space, must end up as one step: a word break does not
        // start another. A single undo then empties the view, and redo brings back the text with
        // the caret after it.
        MarkedText::type(m_view.get(), QStringLiteral("hello world"));
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->undoText(), QStringLiteral("Typing"));
        m_view->undo();
        QCOMPARE(m_view->toPlainText(), QString());
        m_view->redo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("hello world|"));
    }

    void namedStepsBreakTypingAndRestoreEverything()
    {
        MarkedText::type(m_view.get(), QStringLiteral("abc"));
        // Selects from 1 to 3, the "bc" of "abc", with the caret at 3.
        QTextCursor cursor = m_view->textCursor();
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        m_view->setTextCursor(cursor);
        m_view->changeColor(Qt::red);
        QCOMPARE(stack()->undoText(), QStringLiteral("Text Color"));
        QCOMPARE(formatAt(m_view.get(), 1).foreground().color(), QColor(Qt::red));

        // clearSelection leaves the cursor at its position, 3, so "d" is typed after "c". The
        // stack then holds three steps: typing "abc", the colour, and typing "d", which must not
        // join the first typing step across the named one.
        cursor.clearSelection();
        m_view->setTextCursor(cursor);
        MarkedText::type(m_view.get(), QStringLiteral("d"));
        QCOMPARE(stack()->count(), 3);
        QCOMPARE(stack()->undoText(), QStringLiteral("Typing"));

        // The first undo takes back "d" alone. The second takes back the colour and also restores
        // the selection "bc" as it was when the colour was applied, although the selection had
        // been dropped in between.
        m_view->undo();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("abc"));
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("a«bc»"));
        QVERIFY(formatAt(m_view.get(), 1).foreground().color() != QColor(Qt::red));
        QCOMPARE(stack()->redoText(), QStringLiteral("Text Color"));
        // Redo brings back the selection along with the colour, so the user sees what the step
        // changed.
        m_view->redo();
        QCOMPARE(formatAt(m_view.get(), 1).foreground().color(), QColor(Qt::red));
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("a«bc»"));
    }

    void editThatChangesNothingRecordsNothing()
    {
        MarkedText::set(m_view.get(), QStringLiteral("ab|c"));
        // Clears whatever setting up the text may have recorded, so that the count below speaks
        // for the edit alone.
        stack()->clear();
        // performUndoableDocumentEdit takes the step's name, the view and a function that makes
        // the change. With a function that does nothing no step may be left, or the user would
        // have an undo that visibly does nothing.
        QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Paste"), m_view.get(), [] {});
        QCOMPARE(stack()->count(), 0);
    }

    void selectionOnlyEditIsAStep()
    {
        MarkedText::set(m_view.get(), QStringLiteral("ab|c"));
        stack()->clear();
        // The text stays the same and the caret goes from 2 to 0. That difference is enough to
        // count as a change, unlike the empty edit above, and undo puts the caret back at 2.
        QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Move Image"), m_view.get(), [&] {
            QTextCursor cursor = m_view->textCursor();
            cursor.setPosition(0);
            m_view->setTextCursor(cursor);
        });
        QCOMPARE(stack()->count(), 1);
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("ab|c"));
    }

    void keyboardUndoUsesTheEditorStack()
    {
        MarkedText::type(m_view.get(), QStringLiteral("one"));
        MarkedText::set(m_view.get(), QStringLiteral("«one»"));
        m_view->changeColor(Qt::blue);
        // QTextEdit has an undo of its own on the same key. Finding "Text Color" as the step to
        // redo shows that the key went to the editor's stack, where the named steps are.
        QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stack()->redoText(), QStringLiteral("Text Color"));
        QTest::keyClick(m_view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(stack()->undoText(), QStringLiteral("Text Color"));
    }

    void sharedStackKeepsTextAndOtherSteps()
    {
        QUndoStack windowStack;
        // From here the view pushes its steps on a stack it shares with other parts of a window.
        m_view->setUndoStack(&windowStack);
        MarkedText::type(m_view.get(), QStringLiteral("ab"));
        // A bare QUndoCommand does nothing when undone and stands for a step of some other part.
        // The stack owns it. It also lies between the two typing steps, so "ab" and "c" cannot
        // merge and the count is 3.
        windowStack.push(new QUndoCommand(QStringLiteral("Edit Shape")));
        MarkedText::type(m_view.get(), QStringLiteral("c"));
        QCOMPARE(windowStack.count(), 3);
        // Undone in order: "c" goes and "ab" is left, then the shape step goes with the text
        // unchanged, then "ab" goes. The view must neither skip the foreign step nor take text
        // back for it.
        windowStack.undo();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("ab"));
        windowStack.undo();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("ab"));
        windowStack.undo();
        QCOMPARE(m_view->toPlainText(), QString());
    }

    void undoReportsAChange()
    {
        MarkedText::set(m_view.get(), QStringLiteral("ab|c"));
        // The step moves the caret and changes no text. Undoing it must still emit contentEdited,
        // exactly once.
        QuillsteadTextView::performUndoableDocumentEdit(QStringLiteral("Move Image"), m_view.get(), [&] {
            m_view->moveCursor(QTextCursor::Start);
        });
        // Attached after the edit, so the edit's own signal is not counted.
        QSignalSpy edited(m_view.get(), &QuillsteadTextView::contentEdited);
        m_view->undo();
        QCOMPARE(edited.count(), 1);
    }

    void loadingContentIsNoEdit()
    {
        QSignalSpy edited(m_view.get(), &QuillsteadTextView::contentEdited);
        MarkedText::type(m_view.get(), QStringLiteral("x"));
        QCOMPARE(edited.count(), 1);
        // loadDocumentContent runs the function that fills the view but treats it as loading:
        // contentEdited stays at the one from typing "x", and the stack is emptied. If the old
        // typing step were left, undo would be applied to a text it does not belong to.
        m_view->loadDocumentContent([&] { m_view->setPlainText(QStringLiteral("loaded")); });
        QCOMPARE(edited.count(), 1);
        QCOMPARE(stack()->count(), 0);
        m_view->undo();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("loaded"));
    }

    // --- Attributes, highlight and fonts ---

    void highlightFollowsTheSelectionRules()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«word» more"));
        QuillsteadTextView::applyHighlight(QColor(Qt::yellow), m_view.get());
        QCOMPARE(stack()->undoText(), QStringLiteral("Highlight"));
        const QColor highlight = formatAt(m_view.get(), 0).background().color();
        // An opaque yellow goes in and comes out with an opacity of at most 0.341, so the text
        // under it stays readable. This is an upper limit, not an exact value.
        QVERIFY(highlight.alphaF() <= 0.341f);

        // No colour means clear. The background property must be gone altogether, not merely set
        // to a transparent brush, and the step has a name of its own.
        QuillsteadTextView::applyHighlight(std::nullopt, m_view.get());
        QCOMPARE(stack()->undoText(), QStringLiteral("Clear Highlight"));
        QVERIFY(!formatAt(m_view.get(), 0).hasProperty(QTextFormat::BackgroundBrush));

        // With only a caret the highlight goes to what is typed next.
        QTextCursor caret = m_view->textCursor();
        caret.movePosition(QTextCursor::End);
        m_view->setTextCursor(caret);
        QuillsteadTextView::applyHighlight(QColor(Qt::yellow), m_view.get());
        MarkedText::type(m_view.get(), QStringLiteral("!"));
        // "word more" fills positions 0 to 8, so the "!" typed at the end is at 9. It is
        // highlighted while the "e" before it at 8 is not: setting a highlight at a caret must not
        // colour text that is already there.
        QVERIFY(formatAt(m_view.get(), 9).hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(!formatAt(m_view.get(), 8).hasProperty(QTextFormat::BackgroundBrush));
    }

    void fontPanelConvertsEachRun()
    {
        MarkedText::set(m_view.get(), QStringLiteral("ab"));
        // A cursor made on the document starts at 0, so moving it to 1 with the anchor kept
        // selects the "a". The view then has two runs, "a" in the serif family and "b" in the
        // view's own font.
        QTextCursor cursor(m_view->document());
        cursor.setPosition(1, QTextCursor::KeepAnchor);
        QTextCharFormat serif;
        serif.setFontFamilies({QStringLiteral("Serif Family")});
        cursor.mergeCharFormat(serif);
        m_view->selectAll();
        stack()->clear();

        // The conversion's fields are optional, and those left unset keep each run's own value.
        // Both runs therefore get 30 points, while "a" keeps its family and "b" does not take it
        // over from the first run.
        FontConversion bigger;
        bigger.pointSize = 30;
        m_view->changeFont(bigger);
        QCOMPARE(formatAt(m_view.get(), 0).fontFamilies().toStringList(), QStringList{QStringLiteral("Serif Family")});
        QCOMPARE(formatAt(m_view.get(), 0).fontPointSize(), 30.0);
        QCOMPARE(formatAt(m_view.get(), 1).fontPointSize(), 30.0);
        QVERIFY(formatAt(m_view.get(), 1).fontFamilies().toStringList() != QStringList{QStringLiteral("Serif Family")});
        // A view with no note stores the editor defaults.
        QCOMPARE(UserDefaults::standard().doubleValue(QStringLiteral("settings.editor.fontSize")), std::optional(30.0));

        // A caret only changes the typing font, without an undo step.
        m_view->setEditorNoteID(QUuid::createUuid());
        UserDefaults::standard().removeObject(QStringLiteral("settings.editor.fontSize"));
        QTextCursor end = m_view->textCursor();
        end.movePosition(QTextCursor::End);
        m_view->setTextCursor(end);
        // The number of steps is taken before the change and not assumed to be zero, since the 30
        // point change above has been made on the same stack.
        const int steps = stack()->count();
        bigger.pointSize = 12;
        m_view->changeFont(bigger);
        QCOMPARE(stack()->count(), steps);
        // The 12 points are kept for what is typed next; the "b" before the caret still has 30.
        QCOMPARE(m_view->typingAttributes().fontPointSize(), 12.0);
        QCOMPARE(formatAt(m_view.get(), 1).fontPointSize(), 30.0);
        QVERIFY(!UserDefaults::standard().contains(QStringLiteral("settings.editor.fontSize")));
    }

    void panelsBeepOutsideRichText()
    {
        m_view->setEditorMode(QStringLiteral("Markdown"));
        // With "x" selected both panels would have something to change, so the two beeps, one for
        // each call, come from the mode and not from a missing selection.
        MarkedText::set(m_view.get(), QStringLiteral("«x»"));
        m_view->changeColor(Qt::red);
        m_view->changeFont(FontConversion{std::nullopt, 40.0, std::nullopt, std::nullopt});
        QCOMPARE(m_interaction->beeps, 2);
        QCOMPARE(stack()->count(), 0);
    }

    // --- Typing ---

    void autoBracketing_data()
    {
        // Each row gives the mode, the note before, the keys and the note after. Comparing with
        // the marked form checks the caret along with the text, which tells "(|)" from "()|".
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::newRow("pair") << "Rich Text" << "|" << "(" << "(|)";
        // The first key makes "(|)"; the second finds the ")" already behind the caret and moves
        // past it, so there is no second ")".
        QTest::newRow("step over closing") << "Rich Text" << "|" << "()" << "()|";
        QTest::newRow("wrap selection") << "Rich Text" << "a «word» b" << "(" << "a (word)| b";
        // One quote stands before the caret, an odd number, so the typed quote closes it and comes
        // alone. In the next row two quotes stand before the caret, an even number, so the typed
        // one opens a new pair with the caret inside.
        QTest::newRow("odd quote count types one") << "Plain Text" << "say \"hi|" << "\"" << "say \"hi\"|";
        QTest::newRow("even quote count pairs") << "Rich Text" << "\"a\" |" << "\"" << "\"a\" \"|\"";
        QTest::newRow("quote steps over quote") << "Rich Text" << "\"a|\"" << "\"" << "\"a\"|";
        QTest::newRow("apostrophe pairs") << "Rich Text" << "|" << "'" << "'|'";
        QTest::newRow("markdown types alone") << "Markdown" << "|" << "(" << "(|";
        // The selection begins with the very character that is typed. The caret steps over it, and
        // the "x" that was selected stays instead of being replaced.
        QTest::newRow("closing over a selection start") << "Rich Text" << "«)x»" << ")" << ")|x";
        QTest::newRow("other text") << "Rich Text" << "|" << "ab" << "ab|";
    }
    void autoBracketing()
    {
        QFETCH(QString, mode);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        m_view->setEditorMode(mode);
        MarkedText::set(m_view.get(), before);
        MarkedText::type(m_view.get(), keys);
        QCOMPARE(MarkedText::get(m_view.get()), after);
    }

    void autoBracketingOffTypesAlone()
    {
        // The same key gives "(|)" in the "pair" row of the test above, so the switch alone makes
        // the difference.
        m_view->setAutoBracketingEnabled(false);
        MarkedText::type(m_view.get(), QStringLiteral("("));
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("(|"));
    }

    void wrappingKeepsTheWordsFormat()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«bold»"));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // textCursor returns a copy, but a format merged through the copy goes into the document
        // itself. It covers the four selected letters.
        m_view->textCursor().mergeCharFormat(bold);
        MarkedText::type(m_view.get(), QStringLiteral("["));
        QCOMPARE(m_view->toPlainText(), QStringLiteral("[bold]"));
        // Index 0 is now the bracket, so index 1 is the "b". Wrapping has to put brackets around
        // the word rather than replace it with new text, which would lose the bold.
        QCOMPARE(formatAt(m_view.get(), 1).fontWeight(), int(QFont::Bold));
    }

    // --- Focus mode ---

    void focusModeDimsWithoutTouchingTheDocument()
    {
        MarkedText::set(m_view.get(), QStringLiteral("First one.\nSecond| here.\nThird."));
        // The whole document as HTML, formats included. It is compared again with the mode on and
        // after it is off, so a colour written into the text would show.
        const QString before = m_view->document()->toHtml();
        int posts = 0;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(QuillsteadTextView::focusModeChangedNotification, &receiver,
                                                        [&](const Notification &) { ++posts; });
        m_view->toggleFocusMode();
        QCOMPARE(posts, 1);
        QCOMPARE(UserDefaults::standard().boolValue(QuillsteadTextView::focusModeEnabledKey), std::optional(true));
        // Extra selections are drawn over the text by the view and are no part of the document.
        // "First one." and its line break fill 0 to 10, so the first dimmed range ends at 11;
        // "Second here." and its break fill 11 to 23, so the second begins at 24.
        const QList<QTextEdit::ExtraSelection> dimmed = m_view->extraSelections();
        QCOMPARE(dimmed.size(), 2);
        QCOMPARE(dimmed.at(0).cursor.selectionEnd(), 11);
        QCOMPARE(dimmed.at(1).cursor.selectionStart(), 24);
        // Times ten and rounded, this accepts an opacity of about 0.25 to 0.35 without asking for
        // an exact stored value.
        QCOMPARE(qRound(dimmed.at(0).format.foreground().color().alphaF() * 10), 3);
        QCOMPARE(m_view->document()->toHtml(), before);

        m_view->setFocusSentence();
        QCOMPARE(UserDefaults::standard().stringValue(QuillsteadTextView::focusModeGranularityKey),
                 std::optional(QStringLiteral("sentence")));
        // The caret goes to 2, inside "First one.", which ends at 10. By sentence everything from
        // 10 on is one dimmed range, and there is none before because the caret is in the first
        // sentence.
        QTextCursor cursor = m_view->textCursor();
        cursor.setPosition(2);
        m_view->setTextCursor(cursor);
        QCOMPARE(m_view->extraSelections().size(), 1);
        QCOMPARE(m_view->extraSelections().at(0).cursor.selectionStart(), 10);

        renderToPng(m_view.get(), QStringLiteral("focus-mode"));
        m_view->toggleFocusMode();
        QVERIFY(m_view->extraSelections().isEmpty());
        QCOMPARE(m_view->document()->toHtml(), before);
    }

    void selectedTextKeepsItsColour()
    {
        // Large letters have strokes some pixels wide, so the picture holds pixels in the full
        // text colour and not just smoothed edges mixed with the background.
        m_view->setFont(QFont(m_view->font().family(), 28));
        MarkedText::set(m_view.get(), QStringLiteral("«red text»"));
        QTextCharFormat red;
        red.setForeground(QColor(220, 0, 0));
        m_view->textCursor().mergeCharFormat(red);
        // The selection should be drawn as in an active view, the case in which a style may
        // otherwise replace the text's colour with its own.
        m_view->setFocus();
        const QImage image = m_view->viewport()->grab().toImage();
        renderToPng(m_view.get(), QStringLiteral("selection-keeps-colour"));
        bool sawRed = false;
        for (int y = 0; y < 60 && !sawRed; ++y) {
            for (int x = 0; x < 200 && !sawRed; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Looks for one clearly red pixel near the top left corner. The text's 220, 0, 0
                // passes, while white selected text at 255, 255, 255 fails on green and blue.
                sawRed = pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90;
            }
        }
        QVERIFY(sawRed);
    }

    // --- Paste ---

    void smartPasteTakesTheNoteFontAndColour()
    {
        auto *mime = new QMimeData;
        // The span brings a family, size, colour, background and letter spacing that should all be
        // dropped. The bold, italic, underline and link are inside it, so removing the span's
        // style must not remove them.
        mime->setHtml(QStringLiteral("<p><span style=\"font-family:Courier; font-size:40pt; color:#00ff00; "
                                     "background:#ffff00; letter-spacing:4px\"><b>Bold</b> <i>it</i> "
                                     "<u>under</u> <a href=\"https://example.com\">link</a></span></p>"));
        mime->setText(QStringLiteral("Bold it under link"));
        putOnClipboard(mime);
        // The font is set before the paste, since the pasted text takes the one the note has at
        // that moment.
        m_view->setFont(QFont(QStringLiteral("Note Family"), 15));
        m_view->paste();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("Bold it under link"));
        QCOMPARE(stack()->undoText(), QStringLiteral("Paste"));
        const QTextCharFormat bold = formatAt(m_view.get(), 0);
        QCOMPARE(bold.fontWeight(), int(QFont::Bold));
        QCOMPARE(bold.fontPointSize(), 15.0);
        QCOMPARE(bold.fontFamilies().toStringList(), QStringList{QStringLiteral("Note Family")});
        QVERIFY(!bold.hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(!bold.hasProperty(QTextFormat::FontLetterSpacing));
        // Typing has no colour of its own, so neither has the pasted text.
        QVERIFY(!bold.hasProperty(QTextFormat::ForegroundBrush));
        // In "Bold it under link" the words begin at 0, 5, 8 and 14, which is where the bold,
        // italic, underlined and linked characters are read.
        QVERIFY(formatAt(m_view.get(), 5).fontItalic());
        QVERIFY(formatAt(m_view.get(), 8).fontUnderline());
        QCOMPARE(formatAt(m_view.get(), 14).anchorHref(), QStringLiteral("https://example.com"));
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("Bold it under link|"));
    }

    void rtfWinsOverHtml()
    {
        // One clipboard entry offers the same content in three formats, each with its own words,
        // so the text that arrives shows which one was read.
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1\\ansi {\\b from rtf}}"));
        mime->setHtml(QStringLiteral("<b>from html</b>"));
        mime->setText(QStringLiteral("from text"));
        putOnClipboard(mime);
        m_view->paste();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("from rtf"));
        QCOMPARE(formatAt(m_view.get(), 0).fontWeight(), int(QFont::Bold));
    }

    void pasteWithoutSmartPasteKeepsFormatting()
    {
        // The colour that smart paste removes in smartPasteTakesTheNoteFontAndColour has to come
        // through here. The step has the same name either way.
        m_view->setSmartPasteEnabled(false);
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<span style=\"color:#00ff00\">green</span>"));
        putOnClipboard(mime);
        m_view->paste();
        QCOMPARE(formatAt(m_view.get(), 0).foreground().color(), QColor(0, 255, 0));
        QCOMPARE(stack()->undoText(), QStringLiteral("Paste"));
    }

    void plainModePastesPlainText()
    {
        m_view->setEditorMode(QStringLiteral("Plain Text"));
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>rich</b>"));
        mime->setText(QStringLiteral("rich"));
        putOnClipboard(mime);
        m_view->paste();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("rich"));
        QVERIFY(formatAt(m_view.get(), 0).fontWeight() != int(QFont::Bold));
    }

    void aLongPastedParagraphIsBrokenWithinThePaste_data()
    {
        // Five characters times 50,000 makes 250,000 in one paragraph. The string has no line
        // break, so all breaks found afterwards were put in by the paste.
        const QString words = QStringLiteral("word ").repeated(50000);
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("rtf");
        // An empty array stands for no RTF on the clipboard.
        QTest::newRow("plain text note") << QStringLiteral("Plain Text") << QByteArray();
        QTest::newRow("rich text note, text only") << QStringLiteral("Rich Text") << QByteArray();
        QTest::newRow("rich text note, RTF") << QStringLiteral("Rich Text")
                                             << "{\\rtf1\\ansi {\\b " + words.toLatin1() + "}}";
    }

    // 250,000 characters pasted into a paragraph join it; the result is shown
    // in paragraphs short enough to lay out at once, every character kept in
    // order, and one undo takes the whole paste back.
    void aLongPastedParagraphIsBrokenWithinThePaste()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, rtf);
        const QString words = QStringLiteral("word ").repeated(50000);
        m_view->setEditorMode(mode);
        MarkedText::set(m_view.get(), QStringLiteral("ab|cd"));
        // Setting the text may leave steps of its own; cleared, the count of one below belongs to
        // the paste, however many parts it went in by.
        stack()->clear();
        auto *mime = new QMimeData;
        mime->setText(words);
        if (!rtf.isEmpty())
            mime->setData(QStringLiteral("text/rtf"), rtf);
        putOnClipboard(mime);
        m_view->paste();
        const QTextDocument *document = m_view->document();
        // Long RTF is read beside the main thread, and goes in a part per turn.
        QTRY_VERIFY(document->toPlainText().remove(QLatin1Char('\n')) == QStringLiteral("ab") + words + QStringLiteral("cd"));
        QVERIFY(document->blockCount() >= 3);
        // length counts the paragraph separator too, hence the - 1 before it is held against the
        // limit.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            QVERIFY(block.length() - 1 <= ParagraphLength::maximumCharacters);
        // characterCount includes the final separator, so the end of the text is at characterCount
        // - 1. The caret belongs before "cd", two characters earlier, which gives - 3. Written
        // this way it holds however many breaks were added.
        QCOMPARE(m_view->textCursor().position(), document->characterCount() - 3);
        // "ab" takes positions 0 and 1, so 10 is well inside the pasted text. Its bold shows that
        // the RTF was used and not the plain text beside it.
        if (!rtf.isEmpty())
            QCOMPARE(formatAt(m_view.get(), 10).fontWeight(), int(QFont::Bold));
        QCOMPARE(stack()->count(), 1);
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("ab|cd"));
    }

    // Prose wraps by words. Hex digits with no place to break pasted into it
    // make the note wrap at any character, its text kept as it came, copied
    // and undone as such; a note put in anew without such a stretch, or the
    // text deleted, wraps by words again.
    void aStretchWithNoPlaceToBreakWrapsTheNoteAnywhere()
    {
        // 1,040 characters with spaces, followed later by 1,280 hex digits with none. Just the
        // digits should change the wrap mode.
        const QString prose = QStringLiteral("Words that wrap by words. ").repeated(40);
        const QString digits = QStringLiteral("0123456789abcdef").repeated(80);
        m_view->setEditorMode(QStringLiteral("Plain Text"));
        m_view->setPlainText(prose);
        QCOMPARE(m_view->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_view->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(digits);
        m_view->paste();
        QCOMPARE(m_view->wordWrapMode(), QTextOption::WrapAnywhere);
        // The digits follow directly on the prose, with no break added to make them fit: wrapping
        // changes the drawing and not the text.
        QCOMPARE(m_view->toPlainText(), prose + digits);
        // The layout catches up with the paste in later turns, so the line count is polled. More
        // than one line shows that the stretch wraps, and the widths checked next show that no
        // line runs past the viewport.
        QTRY_VERIFY(m_view->document()->lastBlock().layout()->lineCount() > 1);
        for (int i = 0; i < m_view->document()->lastBlock().layout()->lineCount(); ++i)
            QVERIFY(m_view->document()->lastBlock().layout()->lineAt(i).naturalTextWidth() <= m_view->viewport()->width());
        m_view->selectAll();
        m_view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), prose + digits);

        // The text returns to the prose here, but the wrap mode is not checked until the prose is
        // set anew.
        m_view->undo();
        QCOMPARE(m_view->toPlainText(), prose);
        m_view->setPlainText(prose);
        QCOMPARE(m_view->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_view->setPlainText(digits);
        QCOMPARE(m_view->wordWrapMode(), QTextOption::WrapAnywhere);
        m_view->selectAll();
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
        QCOMPARE(m_view->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    void aLargeWebPageIsPastedWhileTheWindowAnswers_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("tableCells");
        // The row measured against, run before; none for a control.
        QTest::addColumn<QString>("control");
        QString places = QStringLiteral("<p>");
        // 3,000 named anchors, each followed by its number in the text, so the last one can be
        // found by "place 2999".
        for (int i = 0; i < 3000; ++i)
            places += QStringLiteral("<a name=\"p%1\"></a>place %1 ").arg(i);
        places += QStringLiteral("</p>");
        // Writes row and column into each cell, such as r12c1 for row 12, column 1. The test looks
        // these up to check that the cells' text keeps its order even where the table is turned
        // into text.
        const auto table = [](int rows, int columns) {
            QString html = QStringLiteral("<table>");
            for (int r = 0; r < rows; ++r) {
                html += QStringLiteral("<tr>");
                for (int c = 0; c < columns; ++c)
                    html += QStringLiteral("<td>r%1c%2</td>").arg(r).arg(c);
                html += QStringLiteral("</tr>");
            }
            return html + QStringLiteral("</table>");
        };
        QString paragraphs;
        for (int i = 0; i < 100'000; ++i)
            paragraphs += QStringLiteral("<p>Line %1</p>").arg(i);
        // The number of cells a paste may turn into tables. A table of 1,250 rows by 2 columns
        // reaches it exactly.
        const int all = TableEngine::maximumNewTableCells;
        // A note's largest table, which Qt lays out at once, whatever comes with it.
        const QString shortPage = QStringLiteral("a short page");
        // This name must match the tag of the row added just below, as it is the key under which
        // that row's time is stored.
        const QString largestTable = QStringLiteral("a table of 2,500 cells");
        QTest::newRow("a short page") << QStringLiteral("<p>Some <b>words</b></p>") + table(3, 2) << 6 << QString();
        QTest::newRow("a table of 2,500 cells") << table(1250, 2) << all << QString();
        QTest::newRow("100,000 paragraphs") << paragraphs << 0 << shortPage;
        QTest::newRow("20,000 table rows and 3,000 places") << places + table(20'000, 2) << all << largestTable;
        // The rows of the second table up to the bound, counted with the first's.
        QTest::newRow("20 tables of 2,400 cells") << table(100, 24).repeated(20) << 2400 + 5 * 24 << largestTable;
        QTest::newRow("a table of 50,000 rows") << table(50'000, 1) << all << largestTable;
    }

    // A web page of megabytes pasted into a rich note is read beside the
    // window and goes in a part per turn: the window answers about as it
    // does for a short page, or, with tables, for the largest table a note
    // takes, which Qt lays out at once (read and put in at once, such pages
    // held it for seconds); the note holds the tables up to the cells a
    // note's table holds, counted over all of them, the other rows as text,
    // every cell's text in order, and the first places up to the bound; the
    // paste is one undo step.
    void aLargeWebPageIsPastedWhileTheWindowAnswers()
    {
        QFETCH(QString, html);
        QFETCH(int, tableCells);
        QFETCH(QString, control);
        // Static, because the members are made anew for each row while these times must last. A
        // row with a control fails when run alone, as its control has stored no time then.
        static QHash<QString, qint64> controlTurns;
        // A last paragraph with known text serves as the end mark: once it stands at the end of
        // the document, all parts have gone in.
        html += QStringLiteral("<p>end</p>");
        m_view->setEditorMode(QStringLiteral("Rich Text"));
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        auto *mime = new QMimeData;
        mime->setHtml(html);
        putOnClipboard(mime);
        // Made before the paste, so that the time the call itself holds the window counts as well
        // as the later turns.
        const TurnGaps gaps(0);
        m_view->paste();
        const QTextDocument *document = m_view->document();
        // Waits for the end mark, for that paragraph to have been laid out, and for more than two
        // turns, without which there would be hardly a gap to measure.
        QTRY_VERIFY_WITH_TIMEOUT(document->lastBlock().text() == QStringLiteral("end")
                                     && document->lastBlock().layout()->lineCount() > 0 && gaps.turns() > 2,
                                 120000);
        qInfo("longest turn of the event loop %lld ms", gaps.longest());
        if (control.isEmpty()) {
            controlTurns.insert(QString::fromLatin1(QTest::currentDataTag()), gaps.longest());
        } else {
            QVERIFY(controlTurns.contains(control));
            // Room for a loaded machine: the fault was seconds.
            const qint64 bound = 1000 + 3 * controlTurns.value(control);
            QVERIFY2(gaps.longest() <= bound, qPrintable(QStringLiteral("%1 ms, %2's %3 ms")
                                                             .arg(gaps.longest())
                                                             .arg(control)
                                                             .arg(controlTurns.value(control))));
        }

        QList<QTextTable *> tables;
        QStringList names;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Each cell has a paragraph of its own, so one table is met many times and is added
            // once. Outside a table currentTable gives null and the block is passed over.
            if (QTextTable *table = QTextCursor(block).currentTable(); table && !tables.contains(table))
                tables.append(table);
            for (auto it = block.begin(); !it.atEnd(); ++it)
                names += it.fragment().charFormat().anchorNames();
        }
        int cells = 0;
        for (const QTextTable *table : std::as_const(tables))
            cells += table->rows() * table->columns();
        QCOMPARE(cells, tableCells);
        const QString text = document->toPlainText();
        // Each search starts where the last one ended, so finding every sample means they stand in
        // order. One that is missing gives -1, which ends the loop and fails the check after it.
        qsizetype at = 0;
        if (html.contains(QStringLiteral("place 2999"))) {
            // The names beyond the bound are left out, though the text after them is still there,
            // as "place 2999" shows.
            QCOMPARE(names.size(), HtmlStructureGuard::maximumAnchors);
            at = text.indexOf(QStringLiteral("place 2999"));
        }
        // Tries every 97th row and stops at the first number the page does not have. A table of
        // 100 rows is sampled at 0 and 97, one of 20,000 rows some two hundred times.
        for (int r = 0; r < 20'000 && at >= 0 && html.contains(QStringLiteral("r%1c0").arg(r)); r += 97)
            at = text.indexOf(QStringLiteral("r%1c0").arg(r), at);
        QVERIFY(at >= 0);
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(stack()->undoText(), QStringLiteral("Paste"));
        // One undo empties the note although the paste went in by parts, and one redo restores the
        // same text in full.
        m_view->undo();
        QCOMPARE(document->toPlainText(), QString());
        m_view->redo();
        QVERIFY(document->toPlainText() == text);
    }

    void aLargePasteIsLaidOutWhileTheEventLoopTurns_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("then");
        // Seven rows for each of the two modes. An empty second column means that nothing is done
        // after the paste.
        for (const QString &mode : {QStringLiteral("Plain Text"), QStringLiteral("Rich Text")}) {
            QTest::addRow("%s, pasted", qPrintable(mode)) << mode << QString();
            QTest::addRow("%s, window deactivated and back", qPrintable(mode)) << mode << QStringLiteral("refocus");
            QTest::addRow("%s, undone and redone", qPrintable(mode)) << mode << QStringLiteral("undo redo");
            QTest::addRow("%s, typed into at once", qPrintable(mode)) << mode << QStringLiteral("type");
            QTest::addRow("%s, input method text at once", qPrintable(mode)) << mode << QStringLiteral("input method");
            QTest::addRow("%s, a short paste at once", qPrintable(mode)) << mode << QStringLiteral("paste again");
            QTest::addRow("%s, caret to the start and end at once", qPrintable(mode)) << mode << QStringLiteral("start end");
        }
    }

    // Half a megabyte of short paragraphs pasted into the focused view of an
    // active window, then the window deactivated and activated again, the
    // paste undone and redone, a key, input method text or a short paste put
    // in at once, or the caret taken to the start and on to the end by the
    // keyboard: each returns before the paste's middle is laid out, no focus
    // change lays it out at once, the event loop turns while Qt lays the rest
    // out, every character is there, and the caret at the paste's end (or the
    // note's) is scrolled into view once it is laid out, where typing goes.
    void aLargePasteIsLaidOutWhileTheEventLoopTurns()
    {
        QFETCH(QString, mode);
        QFETCH(QString, then);
        // 54 characters times 10,000 makes 540,000. The last one is a line break, so the "cd" that
        // followed the caret ends up in a paragraph of its own.
        const QString pasted = QStringLiteral("Ordinary words that wrap once or twice in the column.\n").repeated(10000);
        m_view->setEditorMode(mode);
        MarkedText::set(m_view.get(), QStringLiteral("ab|cd"));
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        m_view->setFocus();
        QTRY_VERIFY(m_view->hasFocus());
        putOnClipboard(new QMimeData);
        QGuiApplication::clipboard()->setText(pasted);
        const QTextDocument *document = m_view->document();
        // The 2 is the length of the "ab" before the paste. A paragraph that has not been laid out
        // has no lines. The line count is read straight from the block, since asking the document
        // layout for a rectangle would force the very layout this is meant to watch.
        const auto laidOut = [&](qsizetype at) { return document->findBlock(int(2 + at)).layout()->lineCount() > 0; };
        const auto middleLaidOut = [&] { return laidOut(pasted.size() / 2); };
        const auto endLaidOut = [&] { return laidOut(pasted.size()); };
        // Whether the paste's middle was laid out as each focus change reached
        // the view, and once it was handled.
        QList<std::pair<bool, bool>> focusChanges;
        // Notes the state before the view handles the focus event; the second value stays false
        // until focusChanged fills it in. EventWatch runs ahead of the view, and QApplication
        // emits focusChanged after the focus events were delivered.
        EventWatch focus(m_view.get(), {QEvent::FocusIn, QEvent::FocusOut},
                         [&] { focusChanges.append({middleLaidOut(), false}); });
        // The lambda refers to locals of this test. Tying the connection to an object that dies
        // with them keeps a later focus change from calling into variables that are gone.
        QObject focusScope;
        connect(qApp, &QApplication::focusChanged, &focusScope, [&] {
            if (!focusChanges.isEmpty())
                focusChanges.last().second = middleLaidOut();
        });
        int turnsBeforeLaidOut = 0;
        QTimer turns;
        turns.setInterval(0);
        // A timer with interval 0 fires about once per turn of the event loop, so this counts the
        // turns that came while the end still had no lines. It is started after the actions, to
        // measure the rest of the layout alone.
        connect(&turns, &QTimer::timeout, this, [&] { turnsBeforeLaidOut += endLaidOut() ? 0 : 1; });

        m_view->paste();
        // The call has returned with the middle still not laid out. If the paste laid out the
        // whole text at once, this would fail.
        QVERIFY(!middleLaidOut());
        if (then == QStringLiteral("refocus")) {
            QWidget other;
            other.show();
            other.activateWindow();
            // Waiting for the other window runs the event loop, so the layout may move on during
            // it. That is why this case is judged per focus event further down and not with one
            // check here.
            QVERIFY(QTest::qWaitForWindowActive(&other));
            m_view->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
            QTRY_VERIFY(m_view->hasFocus());
            // At least one focus out and one focus in, or the check on the focus changes would
            // have too little to look at.
            QVERIFY(focusChanges.size() >= 2);
        }
        if (then == QStringLiteral("undo redo")) {
            m_view->undo();
            QCOMPARE(m_view->toPlainText(), QStringLiteral("abcd"));
            m_view->redo();
            QVERIFY(!middleLaidOut());
        }
        // These three ways each put in one "y", so the later checks on text, caret and steps can
        // treat them alike.
        const bool typing = then == QStringLiteral("type") || then == QStringLiteral("input method")
            || then == QStringLiteral("paste again");
        const QString typed = typing ? QStringLiteral("y") : QString();
        if (then == QStringLiteral("type"))
            QTest::keyClicks(m_view.get(), typed);
        if (then == QStringLiteral("paste again")) {
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
        }
        if (then == QStringLiteral("input method")) {
            // Input methods first show text that is not final and then commit it. The first event
            // must leave nothing behind in the note; the "y" counted below comes from the second.
            QInputMethodEvent composed(QStringLiteral("y"), {});
            QCoreApplication::sendEvent(m_view.get(), &composed);
            QInputMethodEvent committed;
            committed.setCommitString(typed);
            QCoreApplication::sendEvent(m_view.get(), &committed);
        }
        if (then == QStringLiteral("start end")) {
            // Going to the start and back to the end needs a caret position in a part that has no
            // lines yet, and must not lay out everything before it to get there.
            QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ControlModifier);
        }
        if (typing || then == QStringLiteral("start end"))
            QVERIFY(!middleLaidOut());
        turns.start();
        QTRY_VERIFY_WITH_TIMEOUT(endLaidOut(), 60000);
        QVERIFY(turnsBeforeLaidOut > 0);
        // Fails for a focus change that found the middle not laid out and left it laid out. If it
        // was already done before, the change is not to blame.
        for (const auto &[before, after] : std::as_const(focusChanges))
            QVERIFY(before || !after);
        QCOMPARE(m_view->toPlainText(), QStringLiteral("ab") + pasted + typed + QStringLiteral("cd"));
        // Where the caret ends: after the paste and what was typed, or after "cd".
        const QString after = then == QStringLiteral("start end") ? QStringLiteral("cd") : QString();
        // For a plain paste the caret is at 2 + 540,000. A typed "y" adds 1, and Ctrl+End adds 2
        // for the "cd" it passes.
        QCOMPARE(m_view->textCursor().position(), 2 + pasted.size() + typed.size() + after.size());
        QTRY_VERIFY(m_view->viewport()->rect().contains(m_view->cursorRect()));
        // The paste is one step, and a "y" put in afterwards is a second, even when it came by
        // another paste. With the index equal to the count, nothing is left undone after undo and
        // redo.
        const int steps = typed.isEmpty() ? 1 : 2;
        QCOMPARE(stack()->count(), steps);
        QCOMPARE(stack()->index(), steps);
        // The view has the keyboard and shows its caret.
        QTRY_VERIFY(m_view->isCaretShown());
        QTest::keyClick(m_view.get(), Qt::Key_Z);
        // With "y" typed the note ends in "yzcd". After Ctrl+End the caret stood behind "cd", so
        // it ends in "cdz", and mid leaves nothing to follow.
        QVERIFY(m_view->toPlainText().endsWith(QStringLiteral("column.\n") + typed + after + QStringLiteral("z")
                                               + QStringLiteral("cd").mid(after.size())));
    }

    void tooMuchOnTheClipboard_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        // RTF, else HTML.
        QTest::addColumn<QByteArray>("rich");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("refusal");
        // Short lines, so no paragraph is broken up on the way in.
        const auto lines = [](qsizetype length) {
            // Whole lines of ten characters, then "y" for the rest, so the length is exact: 25
            // gives two lines and five "y". An exact length is needed to stand right at a cap or
            // one character over it.
            QString text = QString(QStringLiteral("xxxxxxxxx\n")).repeated(length / 10);
            return text + QString(length - text.size(), QLatin1Char('y'));
        };
        const auto refusal = [](int megabytes) {
            return QStringLiteral("The clipboard holds more than %1 MB of text, more than a note takes at once. "
                                  "Nothing was pasted.")
                .arg(megabytes);
        };
        const QString rich = QStringLiteral("Rich Text");
        const QString plain = QStringLiteral("Plain Text");
        // A text exactly at the cap is still pasted, while one more character is refused. The
        // longer one is used again for the plain note, which has a higher cap and takes it.
        const QString atRichCap = lines(PastedTextCap::richNoteCharacters);
        const QString overRichCap = lines(PastedTextCap::richNoteCharacters + 1);
        QTest::newRow("rich note, over 4 MB: refused") << rich << overRichCap << QByteArray() << QString() << refusal(4);
        QTest::newRow("rich note, 4 MB: pasted") << rich << atRichCap << QByteArray() << atRichCap << QString();
        QTest::newRow("plain note, over 4 MB: pasted") << plain << overRichCap << QByteArray() << overRichCap << QString();
        QTest::newRow("plain note, over 8 MB: refused")
            << plain << lines(PastedTextCap::plainNoteCharacters + 1) << QByteArray() << QString() << refusal(8);
        // The letters alone fill the cap, so the header and the braces around them take the RTF
        // over it. The long HTML below goes over its own cap through its paragraph tags in the
        // same way.
        const QByteArray longRtf = "{\\rtf1 " + QByteArray(PasteboardRichText::maxRtfBytes, 'r') + "}";
        // RTF that gives no document is told, with what was pasted instead.
        const QString plainPasted = QStringLiteral(" Its plain text was pasted, without formatting or pictures.");
        const QString tooLarge =
            QStringLiteral("The clipboard holds rich text of more than 4 MB, more than a note takes at once.");
        QTest::newRow("RTF over its cap: its plain text")
            << rich << QStringLiteral("plain words") << longRtf << QStringLiteral("plain words") << tooLarge + plainPasted;
        // Short enough for the size cap, but 600 groups deep, so it is the nesting that stops it
        // being read.
        const QByteArray deepRtf = "{\\rtf1 " + QByteArray(600, '{') + 'x' + QByteArray(600, '}') + '}';
        QTest::newRow("RTF nested too deeply: its plain text")
            << rich << QStringLiteral("plain words") << deepRtf << QStringLiteral("plain words")
            << QStringLiteral("The clipboard holds RTF that Quillstead can't read.") + plainPasted;
        QTest::newRow("RTF alone over its cap: refused")
            << rich << QString() << longRtf << QString() << tooLarge + QStringLiteral(" Nothing was pasted.");
        QTest::newRow("RTF alone nested too deeply: refused")
            << rich << QString() << deepRtf << QString()
            << QStringLiteral("The clipboard holds RTF that Quillstead can't read. Nothing was pasted.");
        const QByteArray longHtml = "<p>" + QByteArray(HtmlStructureGuard::maximumLength, 'h') + "</p>";
        QTest::newRow("HTML over its cap: its plain text")
            << rich << QStringLiteral("plain words") << longHtml << QStringLiteral("plain words") << tooLarge + plainPasted;
        // Its plain text read beside the window too, and put in a part per turn as one step.
        const QString longPlain = lines(256 * 1024);
        QTest::newRow("HTML over its cap: its long plain text")
            << rich << longPlain << longHtml << longPlain << tooLarge + plainPasted;
        QTest::newRow("HTML alone over its cap: refused")
            << rich << QString() << longHtml << QString() << tooLarge + QStringLiteral(" Nothing was pasted.");
    }

    // Pasted with the key into the focused view of the active window: more
    // text than the note takes at once (less for a rich note, whose first save
    // encodes it all) is refused with the beep and a message, the note as it
    // was; RTF too long or too deep to read, or HTML too long, comes in as
    // its plain text, said so once, and without any is refused likewise.
    void tooMuchOnTheClipboard()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QByteArray, rich);
        QFETCH(QString, pasted);
        QFETCH(QString, refusal);
        m_view->setEditorMode(mode);
        MarkedText::set(m_view.get(), QStringLiteral("ab|cd"));
        stack()->clear();
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        m_view->setFocus();
        QTRY_VERIFY(m_view->hasFocus());
        auto *mime = new QMimeData;
        if (!text.isEmpty())
            mime->setText(text);
        // The rows hold RTF and HTML in one column and are told apart by how they begin. An empty
        // value leaves the clipboard with just the plain text, or nothing rich at all.
        if (rich.startsWith("{\\rtf"))
            mime->setData(QStringLiteral("text/rtf"), rich);
        else if (!rich.isEmpty())
            mime->setHtml(QString::fromLatin1(rich));
        putOnClipboard(mime);
        QTest::keyClick(m_view.get(), Qt::Key_V, Qt::ControlModifier);
        // Long RTF is read beside the main thread; what it gives is told once read.
        const bool told = !refusal.isEmpty();
        // The text is compared right after this without waiting. A message must therefore not come
        // before the text it speaks of is in, and in rows without one the text has to be there as
        // soon as the key is handled.
        QTRY_COMPARE(m_interaction->alerts.size(), told ? 1 : 0);
        // Compared as a whole, so a failure does not print megabytes.
        QVERIFY(MarkedText::get(m_view.get()) == QStringLiteral("ab") + pasted + QStringLiteral("|cd"));
        // One beep goes with the message, also when the plain text was pasted in place of the rich
        // text.
        QCOMPARE(m_interaction->beeps, told ? 1 : 0);
        if (told) {
            QCOMPARE(m_interaction->alerts.first().title,
                     pasted.isEmpty() ? QStringLiteral("Unable to Paste") : QStringLiteral("Pasted as Plain Text"));
            QCOMPARE(m_interaction->alerts.first().message, refusal);
        }
        // A refused paste leaves no step behind, and a long one that went in by parts leaves a
        // single step.
        QCOMPARE(stack()->count(), pasted.isEmpty() ? 0 : 1);
    }

    void pastedImageBecomesAnAttachment()
    {
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), pngBytes(1000, 500));
        putOnClipboard(mime);
        MarkedText::set(m_view.get(), QStringLiteral("ab|cd"));
        stack()->clear();
        m_view->paste();
        // The picture arrives in a later turn, so its place, just after "ab", is polled.
        QTRY_VERIFY(imageAt(m_view.get(), 2));
        const auto image = imageAt(m_view.get(), 2);
        // 1,000 by 500 is shown at 440 by 220: the width is brought down and the proportions are
        // kept.
        QCOMPARE(image->renderedSize(), QSizeF(440, 220));
        QCOMPARE(m_view->toPlainText(), QStringLiteral("ab\uFFFC\ncd"));
        // The picture ends its paragraph and "cd" moves to the next, with the picture left
        // selected. The single undo has to take back the picture and the break together.
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("ab«\uFFFC»\ncd"));
        QCOMPARE(stack()->undoText(), QStringLiteral("Insert Image"));
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("ab|cd"));
    }

    // Return starts a new paragraph even on an empty one with a format of its
    // own, which keeps that format.
    void returnOnAnEmptyFormattedParagraphStartsANewOne()
    {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        m_view->textCursor().setBlockFormat(centred);
        m_view->setFocus();
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(m_view->document()->blockCount(), 2);
        QCOMPARE(m_view->textCursor().blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(stack()->undoText(), QStringLiteral("Typing"));
    }

    // A clipboard without any format has nothing to paste, in any mode.
    void emptyClipboardPastesNothing()
    {
        MarkedText::set(m_view.get(), QStringLiteral("ab|cd"));
        stack()->clear();
        for (const bool smart : {true, false}) {
            for (const QString &mode : {QStringLiteral("Rich Text"), QStringLiteral("Plain Text")}) {
                // Made anew in each round, because the clipboard owns the one from before and
                // deletes it on replacement.
                putOnClipboard(new QMimeData);
                m_view->setSmartPasteEnabled(smart);
                m_view->setEditorMode(mode);
                m_view->paste();
                QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("ab|cd"));
            }
        }
        QCOMPARE(stack()->count(), 0);
    }

    void imagePasteInPlainModeBeepsAndInsertsNothing()
    {
        m_view->setEditorMode(QStringLiteral("Plain Text"));
        auto *mime = new QMimeData;
        // The clipboard holds a picture and no text, so a plain note has nothing it could take in
        // its place.
        mime->setData(QStringLiteral("image/png"), pngBytes(20, 20));
        putOnClipboard(mime);
        m_view->paste();
        QCOMPARE(m_view->toPlainText(), QString());
        QCOMPARE(m_interaction->beeps, 1);
    }

    void pastedHtmlNeverReadsFiles()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("secret.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A real picture is written, so that a view that did read the file would succeed and show
        // it. It is 8 by 8 and the inline one 5 by 4, so the size tells which of them landed.
        file.write(pngBytes(8, 8));
        file.close();
        const QString inlinePng = QString::fromLatin1(pngBytes(5, 4).toBase64());
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<p>a<img src=\"%1\">b<img src=\"data:image/png;base64,%2\">c</p>")
                          .arg(QUrl::fromLocalFile(path).toString(), inlinePng));
        mime->setText(QStringLiteral("abc"));
        putOnClipboard(mime);
        m_view->paste();
        // The file picture is dropped unread; the inline one becomes an attachment.
        QTRY_COMPARE(m_view->toPlainText(), QStringLiteral("ab\uFFFCc"));
        const auto image = imageAt(m_view.get(), 2);
        QVERIFY(image);
        QCOMPARE(image->originalSize(), QSizeF(5, 4));
        // The editor's own resources refuse files too.
        const QVariant resource = m_view->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(path));
        // A loaded resource could come back as an image or as a pixmap, so both have to be empty.
        QVERIFY(qvariant_cast<QImage>(resource).isNull() && qvariant_cast<QPixmap>(resource).isNull());
    }

    // A page holding ten pictures a note does not take (an MNG whose reader
    // states no size before decoding 9,999 x 9,999, labelled PNG) pastes as
    // its text alone: the pictures are never decoded, and the user is told
    // once, whether the paste cleans the text or not.
    void pastedPicturesANoteDoesNotTakeAreLeftOutUnread_data()
    {
        QTest::addColumn<bool>("smartPaste");
        QTest::newRow("smart paste") << true;
        QTest::newRow("platform paste") << false;
    }
    void pastedPicturesANoteDoesNotTakeAreLeftOutUnread()
    {
        QFETCH(bool, smartPaste);
        const QString mng = QString::fromLatin1(hostilePicture("mng-declares-9999-square.mng").toBase64());
        QString html;
        QString text;
        for (int i = 0; i < 10; ++i) {
            html += QStringLiteral("<p>line %1<img src=\"data:image/png;base64,%2\"></p>").arg(i).arg(mng);
            text += QStringLiteral("line %1\n").arg(i);
        }
        auto *mime = new QMimeData;
        mime->setHtml(html);
        mime->setText(text);
        putOnClipboard(mime);
        m_view->setSmartPasteEnabled(smartPaste);
        // The counter is shared by all decoding in the process, so the test compares it with its
        // value from before the paste and not with zero.
        const int decodes = ImageDecoding::decodeCount();
        m_view->paste();
        // Trimmed on both sides, since one form may end in a line break that the other lacks. The
        // waiting covers the time in which the pictures are judged.
        QTRY_COMPARE(m_view->toPlainText().trimmed(), text.trimmed());
        QCOMPARE(ImageDecoding::decodeCount(), decodes);
        QCOMPARE(stack()->undoText(), QStringLiteral("Paste"));
        QCOMPARE(m_interaction->alerts.size(), 1);
        QCOMPARE(m_interaction->alerts.first().title, PictureIntake::alertTitle);
        QVERIFY(m_interaction->alerts.first().message.startsWith(QStringLiteral("10 pictures in a format")));
    }

    // Ten pictures whose files hide their cost (a GIF whose screen is 11,000
    // pixels square behind its 1 x 1 frame; a 7,000 x 7,000 JPEG of 1,000
    // scans), in HTML or as RTF pictures, paste as their text alone: none is
    // decoded, the window answers throughout, memory stays where it was, and
    // the user is told once.
    void picturesThatHideTheirCostPasteAsTheirTextAlone_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("rtf");
        QTest::addColumn<QString>("told");
        const QByteArray gif = hostilePicture("gif-screen-11000-square-frame-1x1.gif");
        const QByteArray jpeg = hostilePicture("jpeg-7000-square-1000-scans.jpg");
        const QString larger = QStringLiteral("10 pictures larger than a note takes");
        const QString costly = QStringLiteral("10 pictures that would take too long to show");
        QTest::newRow("gif in html") << gif << false << larger;
        QTest::newRow("jpeg in html") << jpeg << false << costly;
        QTest::newRow("gif as rtf pngblip") << gif << true << larger;
        QTest::newRow("jpeg as rtf jpegblip") << jpeg << true << costly;
    }
    void picturesThatHideTheirCostPasteAsTheirTextAlone()
    {
        QFETCH(QByteArray, picture);
        QFETCH(bool, rtf);
        QFETCH(QString, told);
        // An empty file would make the test pass for the wrong reason, with no picture for the
        // view to refuse.
        QVERIFY(!picture.isEmpty());
        QString text;
        QString html;
        QByteArray rtfText = "{\\rtf1\\ansi ";
        // RTF needs a keyword for the kind of picture. The GIF goes in as a PNG, so its label does
        // not match its bytes, just as the HTML form labels both kinds as PNG.
        const QByteArray blip = picture.startsWith("GIF") ? "\\pngblip" : "\\jpegblip";
        for (int i = 0; i < 10; ++i) {
            text += QStringLiteral("line %1\n").arg(i);
            html += QStringLiteral("<p>line %1<img src=\"data:image/png;base64,%2\"></p>")
                        .arg(i)
                        .arg(QString::fromLatin1(picture.toBase64()));
            // RTF carries the picture's bytes as hex digits, with a small size stated beside them.
            // The real size has to come from the bytes.
            rtfText += "line " + QByteArray::number(i) + "{\\pict" + blip + "\\picw100\\pich100 " + picture.toHex()
                + "}\\par\n";
        }
        rtfText += "}";
        auto *mime = new QMimeData;
        if (rtf)
            mime->setData(QStringLiteral("text/rtf"), rtfText);
        else
            mime->setHtml(html);
        mime->setText(text);
        putOnClipboard(mime);

        const int decodes = ImageDecoding::decodeCount();
        const PeakMemory memory;
        const TurnGaps gaps(0);
        // Called from the event loop and not directly, so that the paste itself is one of the
        // turns whose length is measured.
        QTimer::singleShot(0, m_view.get(), [this] { m_view->paste(); });
        QTRY_COMPARE(m_view->toPlainText().trimmed(), text.trimmed());
        // A paste of ten pictures decoded as their files state held the
        // window for seconds and took hundreds of megabytes for each.
        QVERIFY2(gaps.longest() < 2000, qPrintable(QString::number(gaps.longest())));
        QVERIFY2(memory.risenMiB() < 100, qPrintable(QString::number(memory.risenMiB())));
        QCOMPARE(ImageDecoding::decodeCount(), decodes);
        QCOMPARE(m_interaction->alerts.size(), 1);
        QCOMPARE(m_interaction->alerts.first().title, PictureIntake::alertTitle);
        QVERIFY2(m_interaction->alerts.first().message.startsWith(told), qPrintable(m_interaction->alerts.first().message));
    }

    // A picture alone on the clipboard is judged by its bytes, not by the
    // type it came as: a photo keeps its own bytes; one too large, or of a
    // format a note does not take, is refused undecoded with a beep and one alert.
    void pastedPictureIsJudgedByItsBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        // An empty refusal marks the row that must succeed: a JPEG under a PNG label.
        QTest::newRow("photo labelled png") << TestImages::encoded(QSize(30, 20), Qt::darkCyan, "JPG") << QString();
        QTest::newRow("9999 x 9999 png") << hostilePicture("png-9999-square.png") << QStringLiteral("1 picture larger");
        QTest::newRow("mng labelled png") << hostilePicture("mng-declares-9999-square.mng")
                                          << QStringLiteral("1 picture in a format");
    }
    void pastedPictureIsJudgedByItsBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), bytes);
        putOnClipboard(mime);
        const int decodes = ImageDecoding::decodeCount();
        m_view->paste();
        if (refusal.isEmpty()) {
            QTRY_VERIFY(imageAt(m_view.get(), 0));
            const auto image = imageAt(m_view.get(), 0);
            // The very bytes from the clipboard are kept. Encoding the photo again would change
            // them and fail here.
            QCOMPARE(image->imageData(), bytes);
            QVERIFY(m_interaction->alerts.isEmpty());
            return;
        }
        QTRY_COMPARE(m_interaction->alerts.size(), 1);
        // The refusal comes without a decode, so the picture was judged by what its bytes state.
        QCOMPARE(ImageDecoding::decodeCount(), decodes);
        QCOMPARE(m_view->toPlainText(), QString());
        QCOMPARE(m_interaction->beeps, 1);
        QVERIFY(m_interaction->alerts.first().message.startsWith(refusal));
    }

    // A large picture alone on the clipboard is read and made PNG beside the
    // main thread: the paste returns at once, and the picture lands where the
    // caret was, after what was typed before that place meanwhile and before
    // what was typed at it, the caret staying in the typing; a note shown
    // meanwhile takes nothing and the user is told so, and large bytes that
    // are no picture are told once they are read.
    void largePastedPictureIsReadBesideTheMainThread_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("otherNoteShown");
        QTest::addColumn<bool>("inserted");
        const QByteArray tiff = TestImages::encoded(QSize(800, 500), Qt::darkCyan, "TIFF");
        QTest::newRow("tiff") << tiff << false << true;
        QTest::newRow("tiff, another note shown meanwhile") << tiff << true << false;
        // Begins with the eight signature bytes of a PNG, followed by two megabytes that are no
        // picture. The bytes are large enough to be read in the background, and the failure is
        // known after that.
        QTest::newRow("no picture") << QByteArray("\x89PNG\r\n\x1a\n").append(QByteArray(2 * 1024 * 1024, 'x')) << false
                                    << false;
    }
    void largePastedPictureIsReadBesideTheMainThread()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, otherNoteShown);
        QFETCH(bool, inserted);
        m_view->setEditorNoteID(QUuid::createUuid());
        MarkedText::set(m_view.get(), QStringLiteral("one «»two"));
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/tiff"), bytes);
        putOnClipboard(mime);
        m_view->paste();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("one two"));
        // The caret is at 4, the place remembered for the picture. "and " is typed there and must
        // end up behind the picture, so the note reads "one and two" for now.
        QTest::keyClicks(m_view.get(), QStringLiteral("and "));
        // A cursor of its own inserts at the start without using the view's caret. The five
        // characters of "Zero " move the remembered place from 4 to 9, where the picture is looked
        // for below.
        QTextCursor before(m_view->document());
        before.insertText(QStringLiteral("Zero "));
        if (otherNoteShown)
            m_view->setEditorNoteID(QUuid::createUuid());
        if (!inserted) {
            // Read, and what was read delivered.
            QTRY_COMPARE(DetachedWork::running(), 0);
            QCoreApplication::processEvents();
            QCOMPARE(m_view->toPlainText(), QStringLiteral("Zero one and two"));
            QCOMPARE(m_interaction->alerts.size(), 1);
            QCOMPARE(m_interaction->beeps, 1);
            QCOMPARE(m_interaction->alerts.first().title,
                     otherNoteShown ? QStringLiteral("Picture Not Added") : PictureIntake::alertTitle);
            return;
        }
        QTRY_VERIFY(imageAt(m_view.get(), 9));
        // The picture has its own paragraph at position 9, and the caret is still behind "and ".
        // An insertion that moved the caret would put the user's next key in the wrong place.
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("Zero one \uFFFC\nand |two"));
        const auto image = imageAt(m_view.get(), 9);
        // The clipboard held a TIFF; the note stores PNG bytes with the size unchanged.
        QCOMPARE(ImageDecoding::format(image->imageData()), ImageDecoding::Format::Png);
        QCOMPARE(image->originalSize(), QSizeF(800, 500));
        QCOMPARE(stack()->undoText(), QStringLiteral("Insert Image"));
        QVERIFY(m_interaction->alerts.isEmpty());
    }

    // While a picture is read, the note marks where it will land with a bar
    // in the selection colour; the mark goes once the picture is in.
    void aPictureBeingReadIsMarkedWhereItWillLand()
    {
        MarkedText::set(m_view.get(), QStringLiteral("one |two"));
        // Beside the caret's own line, which is drawn over the mark.
        const QPoint at(m_view->cursorRect().left() + 1, m_view->cursorRect().center().y());
        const QColor mark = m_view->palette().color(QPalette::Highlight);
        // Draws the viewport anew at each call and compares one pixel for the exact colour, so the
        // check does not depend on when the window last painted.
        const auto marked = [&] { return m_view->viewport()->grab().toImage().pixelColor(at) == mark; };
        QVERIFY(!marked());
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), pngBytes(50, 40));
        putOnClipboard(mime);
        m_view->paste();
        if (!qEnvironmentVariableIsEmpty("QUILLSTEAD_TEST_SHOTS"))
            m_view->viewport()->grab().save(qEnvironmentVariable("QUILLSTEAD_TEST_SHOTS") + u"/pending-mark.png"_qs);
        // No event has been handled since the paste apart from the drawing, so the result cannot
        // have been delivered yet and the mark must still be there.
        QVERIFY(marked());
        QTRY_VERIFY(imageAt(m_view.get(), 4));
        QVERIFY(!marked());
    }

    void copiedSelectionCarriesRtf()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«copy me»"));
        m_view->copy();
        // The clipboard still owns this data, so it is read here and not kept or deleted.
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime->hasFormat(QStringLiteral("text/rtf")));
        QVERIFY(mime->data(QStringLiteral("text/rtf")).contains("copy me"));
    }

    void copiedPicturesComeBackWithThePaste()
    {
        m_view->insertImageAttachment(pngBytes(40, 30));
        m_view->selectAll();
        m_view->copy();
        // Pasting into a second view shows that the clipboard itself carries the picture, as the
        // first view's document is not at hand there. The picture arrives with the line break that
        // was inserted with it.
        QuillsteadTextView other;
        other.paste();
        QCOMPARE(other.toPlainText(), QStringLiteral("\uFFFC\n"));
        const auto image = imageAt(&other, 0);
        QVERIFY(image);
        QCOMPARE(image->originalSize(), QSizeF(40, 30));
    }

    // --- Attachments ---

    void chartInsertionStampsTheChartOnly()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«abc»"));
        m_view->insertChartAttachment(QXChartBlock());
        // The selected "abc" is not replaced. The chart goes before it in a paragraph of its own
        // and is selected in its place.
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("«\uFFFC»\nabc"));
        QCOMPARE(stack()->undoText(), QStringLiteral("Insert Chart"));
        QVERIFY(formatAt(m_view.get(), 0).hasProperty(TextFormatProperties::ChartBlockData));
        // Index 1 is the line break after the chart. Had it the chart's data too, that data would
        // spread beyond the one character that stands for the chart.
        QVERIFY(!formatAt(m_view.get(), 1).hasProperty(TextFormatProperties::ChartBlockData));
        const auto chart = std::dynamic_pointer_cast<QXChartAttachment>(TextAttachment::fromFormat(formatAt(m_view.get(), 0)));
        QVERIFY(chart);
    }

    void droppedImageFileInsertsAtTheDropPoint()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dropped.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(300, 100));
        file.close();
        // A FIFO named like a picture is passed over, never opened to block the window.
        const QString pipe = folder.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        MarkedText::set(m_view.get(), QStringLiteral("|one two"));

        QMimeData mime;
        // The pipe comes first and a remote address last, with TIFF data that is no picture beside
        // them. Just the one real file may come in, so the view has to go on past an entry it
        // cannot use.
        mime.setUrls({QUrl::fromLocalFile(pipe), QUrl::fromLocalFile(path),
                      QUrl(QStringLiteral("https://example.com/remote.png"))});
        mime.setData(QStringLiteral("image/tiff"), QByteArray("not an image"));
        const QPoint point = m_view->cursorRect(QTextCursor(m_view->document()->begin())).center() + QPoint(1, 0);
        // A scroll area receives drags on its viewport, so both events go there, the enter event
        // first as in a real drag. They refer to the data on the stack, which must live until the
        // drop has been handled.
        QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &drop);
        QTRY_COMPARE(m_view->toPlainText(), QStringLiteral("\uFFFC\none two"));
        QCOMPARE(imageAt(m_view.get(), 0)->renderedSize(), QSizeF(300, 100));
    }

    void dropIntoMarkdownBeeps()
    {
        m_view->setEditorMode(QStringLiteral("Markdown"));
        QMimeData mime;
        mime.setData(QStringLiteral("image/png"), pngBytes(10, 10));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &enter);
        // The drop is sent whether or not the enter event was accepted. One beep may come from the
        // two together.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &drop);
        QCOMPARE(m_view->toPlainText(), QString());
        QCOMPARE(m_interaction->beeps, 1);
    }

    // --- Reports ---

    void snapshotsFollowTheSelection()
    {
        const QUuid note = QUuid::createUuid();
        m_view->setEditorNoteID(note);
        QList<Notification> posts;
        QObject receiver;
        NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &receiver,
                                                        [&](const Notification &n) { posts.append(n); });
        MarkedText::type(m_view.get(), QStringLiteral("ab"));
        QVERIFY(!posts.isEmpty());
        // A copy, since the list is emptied further down.
        const Notification last = posts.last();
        QCOMPARE(last.sender.data(), m_view.get());
        QCOMPARE(last.userInfo.value(EditorSelectionSnapshotNotifications::targetNoteIDKey).toUuid(), note);
        QVERIFY(last.userInfo.value(EditorSelectionSnapshotNotifications::snapshotKey).canConvert<EditorSelectionSnapshot>());

        // A named edit reports once, after it ends.
        posts.clear();
        m_view->selectAll();
        // Selecting the text posts notifications of its own, so the list is emptied again to leave
        // just those of the colour change.
        posts.clear();
        m_view->changeColor(Qt::green);
        QCOMPARE(posts.size(), 1);
    }

    // --- Layout ---

    // The document is laid out for a device standing in for the viewport; the
    // text must fall exactly where it would when laid out for the viewport.
    void layoutMatchesTheViewportsOwn()
    {
        // Builds text in which small differences in measuring would show: a larger font, margins,
        // a paragraph that wraps, a list and a table with text in its last cell.
        QTextCursor cursor(m_view->document());
        QTextCharFormat large;
        large.setFontPointSize(22);
        QTextBlockFormat spaced;
        spaced.setTopMargin(12);
        spaced.setBottomMargin(6);
        spaced.setLeftMargin(18);
        cursor.insertText(QStringLiteral("A heading in 22 points"), large);
        cursor.insertBlock(spaced);
        cursor.insertText(QStringLiteral("A paragraph with margins that runs long enough to wrap onto a second "
                                         "line and a third in a view six hundred points wide, or so it is hoped."));
        cursor.insertList(QTextListFormat::ListDisc);
        cursor.insertText(QStringLiteral("a list item"));
        cursor.insertBlock();
        cursor.insertTable(2, 2)->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));

        QAbstractTextDocumentLayout *layout = m_view->document()->documentLayout();
        QVERIFY(layout->paintDevice());
        QCOMPARE(layout->paintDevice()->logicalDpiY(), m_view->viewport()->logicalDpiY());
        QCOMPARE(layout->paintDevice()->devicePixelRatioF(), m_view->viewport()->devicePixelRatioF());
        const QList<QRectF> laidOut = blockRects(m_view->document());

        layout->setPaintDevice(m_view->viewport());
        // Marks the whole text as changed, so that it is laid out again for the viewport. Without
        // it the second measurement would read the positions kept from the first and agree with
        // itself.
        m_view->document()->markContentsDirty(0, m_view->document()->characterCount());
        QCOMPARE(blockRects(m_view->document()), laidOut);
    }

    // A magnified view repaints what the text asks for, clipped to the
    // viewport: the text control asks for "everything" with a rectangle far
    // past int once magnified, and a hostile object can be larger still.
    void magnifiedRepaintsStayOnTheViewport_data()
    {
        QTest::addColumn<QRectF>("documentRect");
        QTest::addColumn<QRect>("expected"); // null: the whole viewport
        // At zoom 2 the word's 10, 10, 5, 5 becomes 20, 20, 10, 10, and a pixel is added on each
        // side, which gives 19, 19, 12, 12.
        QTest::newRow("a word") << QRectF(10, 10, 5, 5) << QRect(19, 19, 12, 12);
        QTest::newRow("everything") << QRectF(0, 0, 1e9, 1e9) << QRect();
        // Doubled, these edges are far beyond what an int holds, so they have to be clipped to the
        // viewport before they become a QRect.
        QTest::newRow("larger than everything") << QRectF(-1e12, -1e12, 2e12, 2e12) << QRect();
        // A width and height of -1 make a rectangle that is empty but not null, which is how this
        // row says "nothing" where QRect() says "the whole viewport".
        QTest::newRow("far below") << QRectF(0, 1e12, 10, 10) << QRect(0, 0, -1, -1);
    }
    void magnifiedRepaintsStayOnTheViewport()
    {
        QFETCH(QRectF, documentRect);
        QFETCH(QRect, expected);
        QTextEdit edit;
        edit.resize(300, 200);
        TextViewMagnification magnification(&edit, nullptr);
        magnification.setZoom(2);
        const QRect update = magnification.updateRect(documentRect);
        // Null is asked first, because a null rectangle is empty too and would otherwise be taken
        // for the row that expects nothing.
        if (expected.isNull())
            QCOMPARE(update, edit.viewport()->rect());
        else if (expected.isEmpty())
            QVERIFY(update.isEmpty());
        else
            QCOMPARE(update, expected);

        // The app's path: a change of the whole text repaints the whole view.
        m_view->setVisualZoom(2);
        // Lets the repaints caused by the zoom itself pass before the recorder is installed, since
        // they would cover the viewport and hide a missing one.
        QTest::qWait(0);
        PaintRecorder recorder(m_view->viewport());
        // Emits the signal with which the layout asks for a repaint, so the rectangle takes the
        // same way as one from a real change. For the rows that do not expect the whole view, what
        // matters is that this goes through.
        emit m_view->document()->documentLayout()->update(documentRect);
        if (expected.isNull())
            QTRY_VERIFY(recorder.painted.contains(m_view->viewport()->rect()));
    }
};

// The class uses Q_OBJECT in a source file and not in a header, so its moc file has to be included
// here, after the class is complete.
QUILLSTEAD_TEST_MAIN(QuillsteadTextViewTest)
#include "tst_QuillsteadTextView.moc"
