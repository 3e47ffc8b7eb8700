/*
 * Drives the title field that sits over a note's text, first alone and then inside an editor pane,
 * with simulated keys and direct inputs. The standalone cases build an EditorTitleLine on a
 * Draft's hooks, feed it inputs taken from a NoteRecord, and compare what the text view shows with
 * what AppState and the draft received. The pane cases let EditorPaneView own the line and wait
 * for it to follow the selected note. The last case checks geometry alone. Each test makes its own
 * BinderTestProject after init has reset the workspace.
 */
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Views/Binder/BinderTestProject.h"

#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Pane/EditorTitleLine.h"

#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QScrollBar>
#include <QTextCursor>

namespace {

// Plays the pane's draft for a line that stands alone. matches starts as true, so a line finds the
// draft already loaded unless a test sets it to false first.
struct Draft {
    QUuid noteID;
    QString title;
    int syncs = 0;
    bool matches = true;

    // The three lambdas capture this, so the Draft must stay where it is and outlive the line that
    // holds them. The tests declare the draft before the line, which destroys it after the line.
    EditorTitleLine::DraftHooks hooks()
    {
        return {[this] { return matches; },
                [this] {
                    // Counting and setting matches together means that one load is enough: the
                    // next question about the draft is answered with true, and syncs stays at 1.
                    ++syncs;
                    matches = true;
                },
                [this](const QUuid &id, const QString &newTitle) {
                    noteID = id;
                    title = newTitle;
                }};
    }
};

// The values are given by position and must keep the order of the fields in
// EditorTitleLine::Inputs. The first colour is the text colour that richTitleRoundTrips later
// finds in the palette.
EditorTitleLine::Inputs inputsFor(const NoteRecord &note, double zoom = 1.25)
{
    return {note.id, note.titleRTF, note.title, QColor(20, 20, 20), QColor(Qt::white), zoom};
}

QTextEdit *textOf(EditorTitleLine &line)
{
    return line.editor()->textView();
}

// Typing over a full selection replaces it with the first key. An empty text has no key to send,
// so it needs Delete; without that branch the old title would stay.
void replaceText(EditorTitleLine &line, const QString &text)
{
    QTextEdit *view = textOf(line);
    view->selectAll();
    if (text.isEmpty())
        QTest::keyClick(view, Qt::Key_Delete);
    else
        QTest::keyClicks(view, text);
}

} // namespace

class EditorTitleLineTest final : public QObject {
    Q_OBJECT
private slots:
    void init() { AppStateTest::resetWorkspace(); }

    void typingWritesTheTitleToTheNote()
    {
        BinderTestProject project;
        AppState &state = project.state();
        state.selectNote(project.beta.id);
        Draft draft;
        // Makes the line find the wrong draft loaded, so it has to run the sync hook before it
        // hands over the title. The count checked at the end proves that this happened once.
        draft.matches = false;
        EditorTitleLine line(&state, draft.hooks());
        line.update(inputsFor(project.beta));
        QCOMPARE(textOf(line)->toPlainText(), QStringLiteral("Beta"));

        // Keys go in at the caret, so it is moved to the end to give "Beta!" wherever the update
        // left it.
        textOf(line)->moveCursor(QTextCursor::End);
        QTest::keyClicks(textOf(line), QStringLiteral("!"));
        const NoteRecord *stored = AppStateTest::findNote(state, project.beta.id);
        QCOMPARE(stored->title, QStringLiteral("Beta!"));
        QCOMPARE(BinderRTF::plainString(stored->titleRTF), std::optional<QString>(QStringLiteral("Beta!")));
        QVERIFY(stored->updatedAt > project.beta.updatedAt);
        // Read with no wait after the key, so the title has to be on disk by the time the key
        // event returns.
        QCOMPARE(project.opened->noteOnDisk(project.beta.id)->title, QStringLiteral("Beta!"));
        // The draft was loaded for the selected note first, then given the title.
        QCOMPARE(draft.syncs, 1);
        QCOMPARE(draft.noteID, project.beta.id);
        QCOMPARE(draft.title, QStringLiteral("Beta!"));
    }

    void blankTitlesAreStoredAsUntitled_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hasRichTitle");
        // Deleting the whole title leaves no rich title at all, while a single space keeps its
        // rich text even though the plain title becomes "Untitled". The third row shows that
        // spaces around a word are stored untrimmed.
        QTest::newRow("deleted") << QString() << "Untitled" << false;
        QTest::newRow("one space") << " " << "Untitled" << true;
        QTest::newRow("spaces around a word kept") << "  word  " << "  word  " << true;
    }

    void blankTitlesAreStoredAsUntitled()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, hasRichTitle);
        BinderTestProject project;
        Draft draft;
        EditorTitleLine line(&project.state(), draft.hooks());
        line.update(inputsFor(project.gamma));
        replaceText(line, typed);
        const NoteRecord *note = AppStateTest::findNote(project.state(), project.gamma.id);
        QCOMPARE(note->title, stored);
        QCOMPARE(note->titleRTF.has_value(), hasRichTitle);
        // The draft is given the stored name and not the typed text: after a deletion it holds
        // "Untitled", not an empty string.
        QCOMPARE(draft.title, stored);
    }

    void richTitleRoundTrips()
    {
        BinderTestProject project;
        AppState &state = project.state();
        Draft draft;
        auto line = std::make_unique<EditorTitleLine>(&state, draft.hooks());
        line->update(inputsFor(project.alpha));
        replaceText(*line, QStringLiteral("Red title"));
        // Colour the first word as the colour panel would.
        QTextCursor cursor(textOf(*line)->document());
        // The first call sets both anchor and position to 0 and the second moves the position
        // alone, which selects the three letters of "Red".
        cursor.setPosition(0);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        textOf(*line)->setTextCursor(cursor);
        line->editor()->textView()->changeColor(QColor(200, 0, 0));

        // A copy, so the record can serve as input for the second line whatever happens to the
        // state's own list.
        const NoteRecord saved = *AppStateTest::findNote(state, project.alpha.id);
        QCOMPARE(saved.title, QStringLiteral("Red title"));
        QVERIFY(saved.titleRTF);
        std::unique_ptr<QTextDocument> read = RtfDocumentReader::read(*saved.titleRTF);
        QCOMPARE(read->toPlainText(), QStringLiteral("Red title"));

        // A fresh line shows the stored title with its colour, at the line's size.
        line = std::make_unique<EditorTitleLine>(&state, draft.hooks());
        line->update(inputsFor(saved));
        QCOMPARE(textOf(*line)->toPlainText(), QStringLiteral("Red title"));
        // A cursor without a selection reports the format of the character before it. Position 1
        // therefore reads the "R", and position 8 below reads the "l" of "title".
        QTextCursor first(textOf(*line)->document());
        first.setPosition(1);
        QCOMPARE(first.charFormat().foreground().color(), QColor(200, 0, 0));
        QTextCursor last(textOf(*line)->document());
        last.setPosition(8);
        // Text that was not coloured must come back without a brush of its own; only then does it
        // take the line's text colour from the palette.
        QVERIFY(!last.charFormat().hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(textOf(*line)->palette().color(QPalette::Text), QColor(20, 20, 20));
        QCOMPARE(first.charFormat().font().pointSizeF(), 13.0);
    }

    void reloadsForAnotherNoteOrATitleWrittenElsewhere()
    {
        BinderTestProject project;
        Draft draft;
        EditorTitleLine line(&project.state(), draft.hooks());
        line.update(inputsFor(project.alpha));
        textOf(line)->moveCursor(QTextCursor::End);
        QTest::keyClicks(textOf(line), QStringLiteral("bet"));
        // The same inputs again leave the typed text alone.
        line.update(inputsFor(project.alpha));
        // The inputs still say "alpha" while the view holds "alpha" plus "bet". Repeated inputs
        // must not undo typing that they do not know about.
        QCOMPARE(textOf(line)->toPlainText(), QStringLiteral("alphabet"));
        // A title written elsewhere (the Titles tab) shows at once.
        NoteRecord renamed = project.alpha;
        // Only the copy is renamed, and its id stays the same. The line has to notice the new
        // title by itself, not through a change of note.
        renamed.title = QStringLiteral("something else");
        line.update(inputsFor(renamed));
        QCOMPARE(textOf(line)->toPlainText(), QStringLiteral("something else"));
        line.update(inputsFor(project.gamma));
        QCOMPARE(textOf(line)->toPlainText(), QStringLiteral("Gamma"));
    }

    void thePaneShowsTheLineForTextNotes()
    {
        BinderTestProject project;
        AppState &state = project.state();
        state.selectNote(project.gamma.id);
        EditorPaneView pane(&state);
        pane.resize(1000, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        EditorTitleLine *line = pane.titleOnBlackCanvas();
        QVERIFY(line->isVisible());
        QCOMPARE(textOf(*line)->toPlainText(), QStringLiteral("Gamma"));

        textOf(*line)->moveCursor(QTextCursor::End);
        QTest::keyClicks(textOf(*line), QStringLiteral(" ray"));
        QCOMPARE(AppStateTest::findNote(state, project.gamma.id)->title, QStringLiteral("Gamma ray"));
        // The draft follows without being dirtied, and the typed text stays.
        QCOMPARE(pane.draftController()->currentTitle(), QStringLiteral("Gamma ray"));
        QVERIFY(!pane.draftController()->draft().isDirty);
        QCOMPARE(textOf(*line)->toPlainText(), QStringLiteral("Gamma ray"));

        state.selectNote(project.beta.id);
        // QTRY_COMPARE runs the event loop until the text matches, since the pane need not have
        // followed the selection when selectNote returns.
        QTRY_COMPARE(textOf(*line)->toPlainText(), QStringLiteral("Beta"));

        // Turns alpha into a note with an embedded file by replacing its record in the list. The
        // list is set before the note is selected, so the pane meets the new file type when it
        // looks the note up.
        NoteRecord pdf = *AppStateTest::findNote(state, project.alpha.id);
        pdf.embeddedFileType = QStringLiteral("com.adobe.pdf");
        pdf.embeddedFileAssetID = QStringLiteral("asset");
        QList<NoteRecord> notes = state.notes();
        std::replace_if(notes.begin(), notes.end(), [&](const NoteRecord &n) { return n.id == pdf.id; }, pdf);
        state.setNotes(notes);
        state.selectNote(pdf.id);
        QTRY_VERIFY(!line->isVisible());
    }

    // The title is drawn whole, descenders and all; a note without a title
    // shows a placeholder that reads.
    void titleFitsItsLineAndAnEmptyOneShowsAPlaceholder()
    {
        BinderTestProject project;
        AppState &state = project.state();
        state.updateNoteBinderTitle(project.gamma.id, QStringLiteral("Typography gjpqy"), std::nullopt);
        state.selectNote(project.gamma.id);
        EditorPaneView pane(&state);
        pane.resize(1000, 700);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        EditorTitleLine *line = pane.titleOnBlackCanvas();
        QTRY_COMPARE(textOf(*line)->toPlainText(), QStringLiteral("Typography gjpqy"));
        QTextEdit *text = textOf(*line);
        // A scroll range of 0 means that no part of the document lies outside the viewport. The
        // height check below gives both numbers if it fails.
        QCOMPARE(text->verticalScrollBar()->maximum(), 0);
        QVERIFY2(text->document()->size().height() <= text->viewport()->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(text->document()->size().height()).arg(text->viewport()->height())));
        QVERIFY(line->geometry().contains(line->editor()->geometry()));

        // No selectNote call follows, so the pane has to move to the created note by itself.
        state.createNote();
        QTRY_VERIFY(textOf(*line)->toPlainText().isEmpty());
        QCOMPARE(text->placeholderText(), QStringLiteral("Title"));
        const QImage shot = line->grab().toImage();
        const QRect field(line->editor()->geometry());
        renderToPng(line, QStringLiteral("editor-title-placeholder"));
        // The commonest colour in the field counts as its background, and ink is what stands out
        // from that. Asking for more than 20 such pixels keeps a few stray ones from passing as a
        // readable word.
        const QColor background = RenderChecks::dominantColor(shot, field);
        QVERIFY2(RenderChecks::inkPixels(shot, field, background, 4.5) > 20, "the placeholder does not read");
    }

    void lineSitsOverTheTextColumn()
    {
        BinderTestProject project;
        Draft draft;
        EditorTitleLine line(&project.state(), draft.hooks());
        line.resize(1000, 40);
        line.update(inputsFor(project.alpha, 1.0));
        // The height of 40 passed to resize does not last: the update sets the editor's height
        // plus the 2 pixels above it.
        QCOMPARE(line.height(), 2 + EditorTitleLine::editorHeight());
        QVERIFY(EditorTitleLine::editorHeight() >= 20);
        // At zoom 1.0 the 612 wide column is centred in 1000, so it starts at 194. The margin of
        // 77 on each side puts the editor at 271 with a width of 458.
        QCOMPARE(line.editor()->geometry(), QRect((1000 - 612) / 2 + 77, 2, 612 - 154, EditorTitleLine::editorHeight()));
        line.resize(1300, 40);
        line.show();
        // A zoom of 9.0 is held at 2.0, which gives 458 * 2 = 916. The column is then 1224 wide
        // and still fits into 1300.
        line.update(inputsFor(project.alpha, 9.0));
        QCOMPARE(line.editor()->width(), qRound((612 - 154) * 2.0));
        // A line narrower than the zoomed column narrows with it, margins and all.
        line.resize(800, 40);
        // The column of 1224 no longer fits, so it shrinks to 800 and its margins shrink in
        // proportion: the editor starts at about 100.7, rounded to 101, and is about 598.7 wide,
        // rounded to 599.
        QCOMPARE(line.editor()->geometry(), QRect(qRound(77 * 800 / 612.0), 2, qRound((612 - 154) * 800 / 612.0),
                                                  EditorTitleLine::editorHeight()));
    }
};

QUILLSTEAD_TEST_MAIN(EditorTitleLineTest)
#include "tst_EditorTitleLine.moc"
