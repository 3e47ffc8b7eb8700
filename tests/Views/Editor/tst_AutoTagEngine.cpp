/*
 * Types text key by key into a real editor bound to an AppState, then checks which tags the note
 * gained and how the typed words are styled. The setup puts the known tags on one note and edits
 * another, so a tag found on the edited note was added by the typing. Tests set their options on
 * the state, open an editor, send keys, and then read tags from the state and formats from the
 * document. The last test also pins the colour chosen for given names to fixed palette positions.
 */
#include "State/AppStateTestSupport.h"

#include "State/Workspace/AppState.h"
#include "Utilities/Painting/TagColorPalette.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextTable>
#include <QUndoStack>

using namespace AppStateTest;

class tst_AutoTagEngine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedNamesAddTheStoredTag_data();
    void typedNamesAddTheStoredTag();
    void capitalsKeepTheCaretAndUndoInOneStep();
    void enlargementIsNeverAppliedTwice();
    void exceptionsAndTableCellsAreLeftUnstyled();
    void automaticColoursAreTheSameAtEveryLaunch_data();
    void automaticColoursAreTheSameAtEveryLaunch();

private:
    QuillsteadTextView *editorWith(const QString &text);
    QStringList noteTags() const { return m_state->tagsForNote(m_noteID); }
    QTextCharFormat formatAt(int position) const;

    // Declared before the editor, which holds a raw pointer to it, so members are also destroyed
    // in the safe order: editor first, then state.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<RichTextViewRepresentable> m_editor;
    QUuid m_noteID;
};

// Qt Test runs this before each test function and each data row, so tags and settings from one row
// do not reach the next.
void tst_AutoTagEngine::init()
{
    resetWorkspace();
    const FolderRecord folder = AppStateTest::folder(QStringLiteral("Folder"));
    NoteRecord tagged = note(QStringLiteral("Library"), folder.id);
    // The names overlap on purpose: "Work" ends "Deep Work", "c++" holds regex characters, and "ß"
    // becomes two letters in capitals.
    tagged.tags = {QStringLiteral("Deep Work"), QStringLiteral("Work"), QStringLiteral("Straße"), QStringLiteral("c++"),
                   QStringLiteral("שלום")};
    const NoteRecord target = note(QStringLiteral("Target"), folder.id);
    m_noteID = target.id;
    const QuillProjectRecord project = makeProject(QStringLiteral("Tags"), NotebookSnapshot{{folder}, {tagged, target}, std::nullopt});
    m_state = std::make_unique<AppState>();
    m_state->openProject(project.id, false);
    m_state->setTagAliases({{QStringLiteral("deep work"), {QStringLiteral("dw")}}});
    m_state->setAutoTagEnabled(true);
    m_state->setAutoColorTagWords(true);
}

void tst_AutoTagEngine::cleanup()
{
    // The editor was given the bare address of the state, so it has to go first.
    m_editor.reset();
    m_state.reset();
}

// The returned view belongs to m_editor and is valid only until the next call or cleanup(). The
// caret is left at the end, so typed text follows the given text.
QuillsteadTextView *tst_AutoTagEngine::editorWith(const QString &text)
{
    RichTextViewRepresentable::Inputs in;
    in.noteID = m_noteID;
    in.plainFallback = text;
    in.fontName = QStringLiteral("DejaVu Sans");
    // The enlargement test counts from this size: 14 plus a delta of 2 gives 16.
    in.fontSize = 14;
    in.appState = m_state.get();
    in.onContentChange = [](const QUuid &, const std::shared_ptr<DeferredRichContent> &) {};
    m_editor = std::make_unique<RichTextViewRepresentable>(in);
    m_editor->resize(500, 300);
    m_editor->show();
    QuillsteadTextView *view = m_editor->textView();
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    return view;
}

namespace {

// Types each character (a surrogate pair as one key) the way a keyboard does.
void type(QWidget *view, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate at the very end has no partner and goes out as a single unit. "work"
        // plus an emoji is six units but five key presses.
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, units));
        // sendEvent delivers before it returns, so the event can live on the stack and callers can
        // check the result straight away.
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, units));
        QApplication::sendEvent(view, &release);
        i += units - 1;
    }
}

} // namespace

QTextCharFormat tst_AutoTagEngine::formatAt(int position) const
{
    QTextCursor cursor(m_editor->textView()->document());
    // charFormat() describes the character before the cursor, hence the step of one. The position
    // must be that of an existing character, or the cursor stays at the start and the wrong format
    // is read.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

void tst_AutoTagEngine::typedNamesAddTheStoredTag_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("tag");   // empty: none added
    QTest::addColumn<int>("start");     // where the coloured words start
    QTest::addColumn<int>("length");
    // Positions count from 0: "so " fills 0 to 2, so the nine characters of "deep work" run from 3
    // to 11.
    QTest::newRow("two words then space") << "so deep work " << "Deep Work" << 3 << 9;
    QTest::newRow("alias") << "dw," << "Deep Work" << 0 << 2;
    // "Work" also ends at this comma, yet only the longer tag may be added.
    QTest::newRow("longest name wins") << "deep work," << "Deep Work" << 0 << 9;
    QTest::newRow("one word") << "my work;" << "Work" << 3 << 4;
    QTest::newRow("regex characters") << "C++ " << "c++" << 0 << 3;
    QTest::newRow("right to left") << "שלום " << "שלום" << 0 << 4;
    QTest::newRow("no boundary yet") << "work" << "" << 0 << 0;
    QTest::newRow("part of a word") << "homework " << "" << 0 << 0;
    QTest::newRow("emoji typed last") << "work\U0001F600" << "" << 0 << 0;
}

void tst_AutoTagEngine::typedNamesAddTheStoredTag()
{
    QFETCH(QString, typed);
    QFETCH(QString, tag);
    QFETCH(int, start);
    QFETCH(int, length);
    QuillsteadTextView *view = editorWith(QString());
    type(view, typed);
    QCOMPARE(view->document()->toPlainText(), typed);
    if (tag.isEmpty()) {
        QVERIFY(noteTags().isEmpty());
        // Plain text may carry a foreground of its own, so only the tag's colour is ruled out.
        QVERIFY(!formatAt(0).hasProperty(QTextFormat::ForegroundBrush)
                || formatAt(0).foreground().color() != TagColorPalette::autoColor(QStringLiteral("Work")));
        return;
    }
    QCOMPARE(noteTags(), QStringList{tag});
    const QColor colour = TagColorPalette::autoColor(tag);
    // Checks both ends of the word and then its neighbours. For "so deep work ", 3 and 11 are
    // coloured while 2 and 12 are not.
    QCOMPARE(formatAt(start).foreground().color(), colour);
    QCOMPARE(formatAt(start + length - 1).foreground().color(), colour);
    if (start > 0)
        QVERIFY(formatAt(start - 1).foreground().color() != colour);
    QVERIFY(formatAt(start + length).foreground().color() != colour);
    // Typing goes on in the plain format.
    type(view, QStringLiteral("x"));
    QVERIFY(formatAt(int(typed.size())).foreground().color() != colour);
}

void tst_AutoTagEngine::capitalsKeepTheCaretAndUndoInOneStep()
{
    m_state->setAutoCapitalizeTagWords(true);
    QuillsteadTextView *view = editorWith(QStringLiteral("a "));
    type(view, QStringLiteral("straße "));
    QCOMPARE(view->document()->toPlainText(), QStringLiteral("a STRASSE "));
    // "a straße " has 9 characters and "a STRASSE " has 10, so the caret must move along with the
    // longer word.
    QCOMPARE(view->textCursor().position(), 10);
    // Position 8 is the last E, which only the longer spelling puts there; before the change it
    // was the space.
    QCOMPARE(formatAt(8).foreground().color(), TagColorPalette::autoColor(QStringLiteral("Straße")));
    QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Auto Tag"));
    // One undo takes back the styling alone: the typed word and its space stay, and the caret
    // returns to 9.
    view->undoStack()->undo();
    QCOMPARE(view->document()->toPlainText(), QStringLiteral("a straße "));
    QCOMPARE(view->textCursor().position(), 9);
    view->undoStack()->redo();
    QCOMPARE(view->document()->toPlainText(), QStringLiteral("a STRASSE "));
    // Typing after the styled words works on the positions it sees.
    type(view, QStringLiteral("x"));
    QCOMPARE(view->document()->toPlainText(), QStringLiteral("a STRASSE x"));
    view->undoStack()->undo();
    QCOMPARE(view->document()->toPlainText(), QStringLiteral("a STRASSE "));
    // The tag keeps its stored spelling, whatever the capitals in the text.
    QCOMPARE(noteTags(), QStringList{QStringLiteral("Straße")});
}

void tst_AutoTagEngine::enlargementIsNeverAppliedTwice()
{
    m_state->setAutoIncreaseTagFontSize(true);
    m_state->setAutoTagFontSizeDelta(2);
    m_state->setAutoBoldTagWords(true);
    QuillsteadTextView *view = editorWith(QStringLiteral("x"));
    type(view, QStringLiteral(" work "));
    QCOMPARE(formatAt(2).fontPointSize(), 16.0);
    QCOMPARE(formatAt(2).property(TextFormatProperties::AutoTagBaseFontSize).toDouble(), 14.0);
    QCOMPARE(formatAt(2).fontWeight(), int(QFont::Bold));
    // Typing a boundary right after the styled word styles it again, at the same size.
    QTextCursor after(view->document());
    // In "x work " the word fills 2 to 5, so 6 is right behind its last letter.
    after.setPosition(6);
    view->setTextCursor(after);
    type(view, QStringLiteral(","));
    // Enlarging the already enlarged word would give 18; the size must come from the recorded base
    // of 14.
    QCOMPARE(formatAt(2).fontPointSize(), 16.0);
    QCOMPARE(formatAt(0).fontPointSize(), 14.0);

    m_state->setAutoTagFontSizeDelta(-3);
    type(view, QStringLiteral("work "));
    // The comma moved the caret to 7, where the new word starts. A negative delta must not shrink
    // it to 11.
    QCOMPARE(formatAt(7).fontPointSize(), 14.0);
}

void tst_AutoTagEngine::exceptionsAndTableCellsAreLeftUnstyled()
{
    m_state->setAutoTagExceptions({QStringLiteral("WORK")});
    QuillsteadTextView *view = editorWith(QString());
    type(view, QStringLiteral("work "));
    // An exception stops the styling but not the tag, and it matches regardless of case.
    QCOMPARE(noteTags(), QStringList{QStringLiteral("Work")});
    QVERIFY(formatAt(0).foreground().color() != TagColorPalette::autoColor(QStringLiteral("Work")));

    QTextCursor cursor = view->textCursor();
    QTextTable *table = cursor.insertTable(1, 2);
    view->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    type(view, QStringLiteral("deep work "));
    // "deep work" is no exception, so it is the table cell that keeps both the tag and the colour
    // away.
    QCOMPARE(noteTags(), QStringList{QStringLiteral("Work")});
    QVERIFY(formatAt(table->cellAt(0, 0).firstPosition()).foreground().color()
            != TagColorPalette::autoColor(QStringLiteral("Deep Work")));
}

QUILLSTEAD_TEST_MAIN(tst_AutoTagEngine)
#include "tst_AutoTagEngine.moc"

void tst_AutoTagEngine::automaticColoursAreTheSameAtEveryLaunch_data()
{
    QTest::addColumn<QString>("name");
    // A position in TagColorPalette::colors(). The rows reach 9, so the palette needs at least ten
    // entries, and reordering it breaks them.
    QTest::addColumn<int>("index");
    // Fixed figures: a launch that picked others would recolour the user's tags.
    QTest::newRow("empty") << "" << 7;
    QTest::newRow("work") << "work" << 0;
    QTest::newRow("capitals share it") << "WoRK" << 0;
    QTest::newRow("idea") << "idea" << 2;
    QTest::newRow("research") << "Research" << 6;
    QTest::newRow("sharp s") << "Straße" << 8;
    QTest::newRow("todo") << "todo" << 9;
}

void tst_AutoTagEngine::automaticColoursAreTheSameAtEveryLaunch()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    const QColor expected = TagColorPalette::colors().at(index);
    QCOMPARE(TagColorPalette::autoColor(name), expected);
    if (name.compare(QStringLiteral("work"), Qt::CaseInsensitive) == 0) {
        // The colour a typed tag word takes in the note.
        type(editorWith(QString()), name + u' ');
        // Ties the palette function to what the editor shows; the added space is the boundary that
        // triggers the tagging.
        QCOMPARE(formatAt(0).foreground().color(), expected);
    }
}
