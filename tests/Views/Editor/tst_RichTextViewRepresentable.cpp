/*
 * Tests the editor widget that shows one note, from loading its stored forms to reporting edits
 * back. A test fills an Inputs value, builds the widget in a shared window, then drives it through
 * update(), key events or posted format notifications and reads the text view, its document and
 * its layout. The callbacks set in inputs() append to two lists, which stand for what the editor
 * would hand over for saving. The window, the lists and the note ID are renewed before each test
 * row, so no row sees another's state.
 */
#include "support/ChartFixtures.h"
#include "support/DocumentDescription.h"
#include "support/RecordingUserInteraction.h"
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Editor/EditorMode.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Tables/TableEngine.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Formatting/EditorFont.h"
#include "Utilities/Formatting/MarkdownSyntaxHighlighter.h"
#include "Utilities/RichText/NoteEditorTypingAttributesCodec.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/RichNoteContentPayload.h"
#include "Utilities/Text/TextObjectIndex.h"
#include "Utilities/Formatting/TextRuns.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewCoordinator.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Models/Tables/TableGridForm.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QUndoStack>

namespace Key = EditorFormatNotifications::UserInfoKey;
using Inputs = RichTextViewRepresentable::Inputs;

// Qt Test runs the private slots as tests, with init() and cleanup() around each data row. A slot
// ending in _data is not a test: it fills the table for the slot of the same name, so the two must
// be renamed together.
class tst_RichTextViewRepresentable : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadOrderAndModes_data();
    void loadOrderAndModes();
    void plainFallbackTakesEditorFontAndTextColor();
    void themeLinkColourOfAnEarlierImportReadsAsNone();
    void richPayloadShowsAsDecodedWithTheEditorFontFilledIn_data();
    void richPayloadShowsAsDecodedWithTheEditorFontFilledIn();
    void longNoteFindsAndScrollsToItsLastParagraph();
    void plainModesFollowANewTextColourWithoutAnEdit_data();
    void plainModesFollowANewTextColourWithoutAnEdit();
    void sameNoteAndModeKeepsTextAndSelection();
    void modeOrNoteChangeReloads();
    void markdownModeAloneIsColoured();
    void recolouringALongMarkdownNoteKeepsItsPlace_data();
    void recolouringALongMarkdownNoteKeepsItsPlace();
    void storedTypingAttributesAreRestoredAndReportedOnlyWhenChanged();
    void editorFontMergeRespectsTolerance();
    void reportsNormalisedPlainTextAndRichForms();
    void emptyRichNoteReportsNoRichForms();
    void plainModeReportsNoRichForms();
    void unreadRichReportIsKeptAcrossReloadAndTeardown();
    void saveAndReloadKeepsEveryCommandAttribute();
    void layoutGeometry_data();
    void layoutGeometry();
    void fixedColumnKeepsTheScrollBarsRoom();
    void loadsLongTextAtAReadableWidth_data();
    void loadsLongTextAtAReadableWidth();
    void backgroundDrawnFromAlphaTwoHundredths();
    void teardownClearsOnlyItsOwnBridgeView();
    void rendersReadably();

private:
    // One call of onContentChange, with both rich forms already read out. They stay optional so
    // that a test can tell an absent form from one that is present but empty.
    struct Report {
        QUuid noteID;
        QString plain;
        std::optional<QByteArray> rtf;
        std::optional<QByteArray> payload;
    };
    // A null ID stands for m_noteID, so two calls without an argument in one test describe the
    // same note, and passing a fresh UUID describes another one.
    Inputs inputs(const QUuid &noteID = {});
    // The returned pointer is borrowed: the window is the parent and deletes the editor, unless a
    // test deletes it first.
    RichTextViewRepresentable *make(const Inputs &in);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    QList<Report> m_reports;
    // Holds one entry per typing format report. An entry may itself be empty, so tests check the
    // size of the list before they read the last entry.
    QList<std::optional<QByteArray>> m_typingReports;
    QUuid m_noteID;
};

namespace {

// The text is bold on purpose. It marks words that came from a stored rich form, and the typing
// attributes test relies on that weight when it expects the document's own format to be taken up.
std::unique_ptr<QTextDocument> textDocument(const QString &text)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(document.get()).insertText(text, bold);
    return document;
}

// The result is dereferenced without a check, so the text must be one that yields a payload; the
// callers here pass non-empty text.
QByteArray payloadOf(const QString &text)
{
    return *AttachmentManager::archivePayload(*textDocument(text));
}

QByteArray rtfOf(const QString &text)
{
    return *QuillsteadRTF::data(*textDocument(text));
}

QString textOf(const RichTextViewRepresentable *editor)
{
    return editor->textView()->document()->toPlainText();
}

} // namespace

Inputs tst_RichTextViewRepresentable::inputs(const QUuid &noteID)
{
    // The editor mode is left at its default. Tests that set only rtfData or a payload and then
    // see it shown depend on that default being a rich text mode.
    Inputs in;
    in.noteID = noteID.isNull() ? m_noteID : noteID;
    in.plainFallback = QStringLiteral("plain body");
    in.fontName = QStringLiteral("DejaVu Serif");
    in.fontSize = 15;
    in.textColor = QColor(40, 50, 60);
    // Calling encoded() here makes the content encode at once, on every report. A test that needs
    // the report left unread has to put its own callback in place of this one.
    in.onContentChange = [this](const QUuid &noteID, const std::shared_ptr<DeferredRichContent> &content) {
        // Outside rich text both rich forms read as absent.
        m_reports.append({noteID, content->plainText(), content->encoded().rtf, content->encoded().payload});
    };
    // The note ID is dropped, so these reports can't be told apart by note; a test with two
    // editors must count them with that in mind.
    in.onTypingAttributesChange = [this](const QUuid &, const std::optional<QByteArray> &data) {
        m_typingReports.append(data);
    };
    return in;
}

RichTextViewRepresentable *tst_RichTextViewRepresentable::make(const Inputs &in)
{
    // The window isn't shown yet, so show() only marks the editor to appear with its parent. Tests
    // that need real exposure, scroll bars or painting call m_window->show() themselves and wait
    // for it.
    auto *editor = new RichTextViewRepresentable(in, m_window.get());
    editor->resize(600, 400);
    editor->show();
    return editor;
}

void tst_RichTextViewRepresentable::init()
{
    // The defaults are reset before any widget exists, so an editor made in this row can't start
    // from settings that an earlier row left behind.
    TestEnvironment::instance().resetDefaults();
    m_interaction = std::make_unique<RecordingUserInteraction>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(600, 400);
    m_reports.clear();
    m_typingReports.clear();
    // A new ID for each row keeps anything looked up by note, such as the text bridge or a
    // notification's target, from matching an editor of an earlier row.
    m_noteID = QUuid::createUuid();
}

void tst_RichTextViewRepresentable::cleanup()
{
    // Deleting the window deletes the editors still parented to it. It goes before the interaction
    // recorder, so the recorder still exists while the editors are torn down.
    m_window.reset();
    m_interaction.reset();
}

void tst_RichTextViewRepresentable::loadOrderAndModes_data()
{
    // The payload and rtf columns hold keywords that the test turns into bytes. A blank cell
    // matches no keyword and leaves that form unset, which is a different case from "empty".
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("payload"); // "valid", "version 2", "empty", "garbage", ""
    QTest::addColumn<QString>("rtf");     // "valid", "empty", "garbage", ""
    QTest::addColumn<QString>("expected");

    const QString rich = EditorModes::richText;
    QTest::newRow("payload first") << rich << "valid" << "valid" << "from payload";
    // Each fallback row spoils only the form that would have won, so the expected text names the
    // next form in the order payload, RTF, plain text.
    QTest::newRow("other version falls to rtf") << rich << "version 2" << "valid" << "from rtf";
    QTest::newRow("garbage payload falls to rtf") << rich << "garbage" << "valid" << "from rtf";
    QTest::newRow("empty payload without rtf is plain") << rich << "empty" << "" << "plain body";
    QTest::newRow("unreadable rtf is plain") << rich << "" << "garbage" << "plain body";
    QTest::newRow("empty rtf is plain") << rich << "" << "empty" << "plain body";
    QTest::newRow("markdown ignores rich forms") << EditorModes::markdown << "valid" << "valid" << "plain body";
    QTest::newRow("plain text ignores rich forms") << EditorModes::plainText << "valid" << "valid" << "plain body";
    // A mode name the editor doesn't know must not show the rich forms, even though both are valid
    // here.
    QTest::newRow("unknown mode is plain") << QStringLiteral("Outline") << "valid" << "valid" << "plain body";
}

void tst_RichTextViewRepresentable::loadOrderAndModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, payload);
    QFETCH(QString, rtf);
    QFETCH(QString, expected);
    Inputs in = inputs();
    in.editorMode = mode;
    // The version 2 payload reuses the archive data of a good payload, so the version number alone
    // is what makes it unusable. The garbage one has the accepted version and the right JSON
    // shape, so there the archive data must be what is refused.
    if (payload == QLatin1String("valid"))
        in.richContentPayload = payloadOf(QStringLiteral("from payload"));
    else if (payload == QLatin1String("version 2"))
        in.richContentPayload = RichNoteContentPayload{2, RichNoteContentPayload::fromJson(payloadOf("x"))->archiveData}.toJson();
    else if (payload == QLatin1String("empty"))
        in.richContentPayload = AttachmentManager::archivePayload(QTextDocument());
    else if (payload == QLatin1String("garbage"))
        in.richContentPayload = QByteArrayLiteral("{\"version\":1,\"archiveData\":\"AAAA\"}");
    // The empty RTF is well formed but holds no text, and the row expects the plain body. RTF that
    // reads without error but brings no words therefore counts as no RTF.
    if (rtf == QLatin1String("valid"))
        in.rtfData = rtfOf(QStringLiteral("from rtf"));
    else if (rtf == QLatin1String("empty"))
        in.rtfData = QByteArrayLiteral("{\\rtf1\\ansi }");
    else if (rtf == QLatin1String("garbage"))
        in.rtfData = QByteArrayLiteral("not rtf at all");

    RichTextViewRepresentable *editor = make(in);
    QCOMPARE(textOf(editor), expected);
    // Loading reports nothing back and leaves no undo step.
    QVERIFY(m_reports.isEmpty());
    // Were loading to report a typing format, merely opening a note would look like a change to be
    // saved.
    QVERIFY(m_typingReports.isEmpty());
    QCOMPARE(editor->textView()->undoStack()->count(), 0);
    QCOMPARE(editor->coordinator()->loadedNoteID(), std::optional<QUuid>(m_noteID));
}

void tst_RichTextViewRepresentable::plainFallbackTakesEditorFontAndTextColor()
{
    Inputs in = inputs();
    in.plainFallback = QStringLiteral("line one\nline two");
    RichTextViewRepresentable *editor = make(in);
    QTextCursor probe(editor->textView()->document());
    // A cursor's charFormat() describes the character before it. The second line starts at 9,
    // after eight letters and the paragraph break, so position 12 reads the "n" of "line" and
    // proves that the format reached past the first paragraph.
    probe.setPosition(12);
    // No colour of its own: the view draws it in the text colour.
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(editor->textView()->palette().color(QPalette::Text), in.textColor);
    QCOMPARE(probe.charFormat().font().family(), editorFont(in.fontName, in.fontSize).family());
    QCOMPARE(probe.charFormat().fontPointSize(), 15.0);
    QCOMPARE(editor->textView()->document()->blockCount(), 2);
    // The typing format starts as the editor font, with no colour either.
    QVERIFY(!editor->textView()->typingAttributes().hasProperty(QTextFormat::ForegroundBrush));
}

// A note an earlier version imported from HTML under the dark theme holds
// its links in that theme's link colour: shown, the links have no colour of
// their own (the view draws them in the link colour of the moment), and
// what the editor copies carries none; the same colour on plain text, and
// another colour on a link, are the user's and stay.
void tst_RichTextViewRepresentable::themeLinkColourOfAnEarlierImportReadsAsNone()
{
    // Three runs separate the two conditions: "themed" is a link in the theme colour, "chosen" is
    // a link in another colour, and "cyan" has the theme colour without being a link. Only the
    // first may lose its colour.
    QTextDocument legacy;
    QTextCursor cursor(&legacy);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org"));
    link.setForeground(QColor(0x00, 0xD4, 0xFF));
    cursor.insertText(QStringLiteral("themed"), link);
    // The empty format ends the link here, so "themed" and "chosen" stay two runs.
    cursor.insertText(QStringLiteral(" "), QTextCharFormat());
    QTextCharFormat chosen = link;
    chosen.setForeground(QColor(0xAA, 0x22, 0x00));
    cursor.insertText(QStringLiteral("chosen"), chosen);
    QTextCharFormat cyanText;
    cyanText.setForeground(QColor(0x00, 0xD4, 0xFF));
    cursor.insertText(QStringLiteral(" cyan"), cyanText);
    Inputs in = inputs();
    in.editorMode = EditorModes::richText;
    in.rtfData = QuillsteadRTF::data(legacy);
    RichTextViewRepresentable *editor = make(in);
    QTextDocument *shown = editor->textView()->document();
    // Returns an invalid QColor when the run has no foreground of its own, which keeps "no colour"
    // apart from black. The const_cast is there because QTextCursor takes a non-const document;
    // the cursor only reads.
    const auto colourAt = [](const QTextDocument *document, int position) {
        QTextCursor probe(const_cast<QTextDocument *>(document));
        probe.setPosition(position);
        const QTextCharFormat format = probe.charFormat();
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    };
    QCOMPARE(shown->toPlainText(), QStringLiteral("themed chosen cyan"));
    // In "themed chosen cyan" position 3 reads the "e" of "themed", 10 the "o" of "chosen" and 16
    // the "y" of "cyan", each well inside its run.
    QCOMPARE(colourAt(shown, 3), QColor());
    QCOMPARE(colourAt(shown, 10), QColor(0xAA, 0x22, 0x00));
    QCOMPARE(colourAt(shown, 16), QColor(0x00, 0xD4, 0xFF));
    // The copy goes through the real clipboard and is read back from its RTF data, so the check
    // covers what another program would be given, not just the shown document.
    editor->textView()->selectAll();
    editor->textView()->copy();
    const std::unique_ptr<QTextDocument> copied =
        RtfDocumentReader::read(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")));
    QVERIFY(copied);
    QCOMPARE(colourAt(copied.get(), 3), QColor());
    QCOMPARE(colourAt(copied.get(), 10), QColor(0xAA, 0x22, 0x00));
    // Dropping the colour happens while the note loads and must not count as an edit, or opening
    // an old note would store it again.
    QVERIFY(m_reports.isEmpty());
}

// The view's document holds exactly the payload's text and structure; only
// text without a font of its own gains the editor font.
namespace {

QByteArray notePngBytes(int width, int height)
{
    return TestImages::encoded(QSize(width, height), QColor(30, 120, 200));
}

// Paragraphs with and without fonts of their own, a link, a list, a table with
// merged and empty cells, and empty paragraphs.
void fillRichNote(QTextCursor &cursor)
{
    // insertBlock() without an argument copies the current block format, so the heading's level
    // and alignment carry on into the next paragraph until a format is given explicitly.
    QTextBlockFormat heading;
    heading.setHeadingLevel(2);
    heading.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(heading);
    cursor.insertText(QStringLiteral("Heading without a font"));
    QTextCharFormat mono;
    mono.setFontFamilies({QStringLiteral("DejaVu Sans Mono")});
    mono.setFontPointSize(11);
    mono.setFontWeight(QFont::Bold);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("own font "), mono);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org"));
    cursor.insertText(QStringLiteral("a link"), link);
    cursor.insertBlock();
    cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("first item"));
    // The copied block format includes membership of the list, which is what makes this paragraph
    // the second item.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("second item"), mono);
    // A fresh block format leaves the list; a plain insertBlock() would put the table behind a
    // third item.
    cursor.insertBlock(QTextBlockFormat());
    QTextTable *table = cursor.insertTable(3, 3);
    // Merges the first two cells of the top row, so the 3 by 3 grid has eight cells, and only the
    // bottom right one gets text.
    table->mergeCells(0, 0, 1, 2);
    table->cellAt(2, 2).firstCursorPosition().insertText(QStringLiteral("last cell"));
    // insertTable() leaves the cursor in the first cell, so it has to move to the end of the
    // document before text can follow the table.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("after the table"));
    // Ends the note on an empty paragraph, which a decoder could easily drop without changing any
    // visible word.
    cursor.insertBlock();
}

// The notes the editor shows, each built as the editor would store it.
std::unique_ptr<QTextDocument> noteOfKind(const QString &kind)
{
    // A kind that matches no branch gives an empty document rather than a failure, so a new data
    // row needs a branch here with exactly the same name.
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    if (kind == "plain") {
        cursor.insertText(QStringLiteral("Plain words with no format at all"));
        // Two breaks in a row leave one empty paragraph between the two texts.
        cursor.insertBlock();
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("after an empty paragraph"));
    } else if (kind == "rich") {
        fillRichNote(cursor);
    } else if (kind == "app table") {
        cursor.insertText(QStringLiteral("Before"));
        TableEngine::makeTable(4, 3, cursor, TableEngine::TableStyle::standard());
        cursor.insertText(QStringLiteral("after"));
    } else if (kind == "images and a page break") {
        cursor.insertText(QStringLiteral("A picture "));
        auto image = std::make_shared<QuillNoteImageAttachment>(notePngBytes(40, 20));
        // An attachment is one object replacement character whose format carries the image. The
        // character without that format would be only a placeholder.
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        // The form feed is an ordinary character in the text, not a block break, so text before
        // and after it stays in the same paragraph.
        cursor.insertText(QStringLiteral(" then a break") + QChar(0x000C) + QStringLiteral("and another "));
        auto second = std::make_shared<QuillNoteImageAttachment>(notePngBytes(30, 30));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(second));
    } else if (kind == "chart") {
        cursor.insertText(QStringLiteral("A chart: "));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), ChartFixtures::trendChartFormat());
        cursor.insertText(QStringLiteral(" and words"));
    } else if (kind == "250 pages") {
        QTextCharFormat serif;
        serif.setFontFamilies({QStringLiteral("DejaVu Serif")});
        serif.setFontPointSize(13);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        const QString words = QStringLiteral("the quiet harbour kept its boats close while evening light settled ");
        // The break goes in before each paragraph but the first, so the note neither starts nor
        // ends with a stray block and has 1500 paragraphs in its outer flow.
        for (int i = 0; i < 1500; ++i) {
            if (i > 0)
                cursor.insertBlock();
            // Paragraphs 50, 150 and so on up to 1450 stay empty, which gives 15 blank ones. The
            // block has already been inserted at this point, so skipping the rest leaves it there
            // without text.
            if (i % 100 == 50)
                continue;
            // Every third paragraph, starting with the first, opens with text that has no font,
            // followed by bold text without a family or size and then by serif text. Runs that
            // need the editor font and runs that must be left alone thus meet inside one
            // paragraph.
            cursor.insertText(words, i % 3 ? serif : QTextCharFormat());
            cursor.insertText(QStringLiteral("bold words "), bold);
            cursor.insertText(words, serif);
            if (i == 750) {
                QTextTable *table = cursor.insertTable(4, 3);
                table->cellAt(1, 1).firstCursorPosition().insertText(words, serif);
                cursor.movePosition(QTextCursor::End);
            }
        }
    }
    return document;
}

// The note as the editor showed it before the payload's text took the editor
// font while being built: decoded as stored, then every run and every empty
// paragraph without a font of its own given the editor font.
std::unique_ptr<QTextDocument> shownAsBefore(const QByteArray &payload, const QFont &font)
{
    // Builds the expected result in two separate passes, decoding first and filling in fonts
    // second, so it doesn't depend on how the editor combines them.
    std::unique_ptr<QTextDocument> document = AttachmentManager::attributedString(payload);
    // characterCount() includes the final paragraph's own end mark, so one is taken off to stay
    // within the text.
    TextRuns::transform(document.get(), 0, document->characterCount() - 1, [&](const QTextCharFormat &format) {
        // Either property is enough for a run to count as having its own font. A run that sets
        // only a size of 11, say, is returned unchanged and gets no family from the editor.
        if (format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize))
            return format;
        // Working on a copy keeps the run's other properties. Bold text without a font stays bold
        // and gains only family and size.
        QTextCharFormat updated = format;
        updated.setFontFamilies(QStringList{font.family()});
        updated.setFontPointSize(font.pointSizeF());
        return updated;
    });
    return document;
}

// Object characters and page breaks, read character by character.
QList<int> objectPositions(const QTextDocument &document)
{
    // The positions come out in ascending order. The caller compares them with the index entries
    // as a list, so the order counts as well as the values.
    QList<int> positions;
    const QString text = document.toRawText();
    for (int i = 0; i < text.size(); ++i) {
        QTextCursor cursor(const_cast<QTextDocument *>(&document));
        // charFormat() looks at the character before the cursor, so reading the format of
        // character i takes a cursor at i + 1.
        cursor.setPosition(i + 1);
        // A form feed counts by itself, while an object character counts only if its format yields
        // an attachment. A bare placeholder character in the text is therefore not an object.
        if (text.at(i) == QChar(0x000C) || (text.at(i) == QChar::ObjectReplacementCharacter
                                            && TextAttachment::fromFormat(cursor.charFormat())))
            positions << i;
    }
    return positions;
}

} // namespace

void tst_RichTextViewRepresentable::richPayloadShowsAsDecodedWithTheEditorFontFilledIn_data()
{
    QTest::addColumn<QString>("kind");
    // The names serve both as row titles and as the kind passed to noteOfKind(), so they must
    // match its branches letter for letter.
    for (const char *kind : {"plain", "rich", "app table", "images and a page break", "chart", "250 pages"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void tst_RichTextViewRepresentable::richPayloadShowsAsDecodedWithTheEditorFontFilledIn()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QTextDocument> source = noteOfKind(kind);
    Inputs in = inputs();
    in.richContentPayload = AttachmentManager::archivePayload(*source);
    RichTextViewRepresentable *editor = make(in);
    const QTextDocument *shown = editor->textView()->document();
    // Decoded from the same payload bytes that the editor gets, so a difference between the two
    // documents comes from how the note was shown and not from how it was encoded.
    const std::unique_ptr<QTextDocument> before = shownAsBefore(*in.richContentPayload, editorFont(in.fontName, in.fontSize));

    // A long note comes in parts; once all are in it is the note.
    QTRY_VERIFY(!DocumentArrival::of(shown));
    // Raw text keeps object characters, table cell marks and paragraph separators, which
    // toPlainText() would turn into other characters, so a lost or extra mark shows up here.
    QCOMPARE(shown->toRawText(), source->toRawText());
    // The editor holds tables in their drawn-grid form; given back their
    // stored form they are what was saved.
    const std::unique_ptr<QTextDocument> stored(shown->clone());
    TableGridForm::restoreStoredForms(stored.get());
    const QString described = DocumentDescription::describe(*stored);
    // Line by line, so a failure names the paragraph.
    QCOMPARE(described.split(u'\n'), DocumentDescription::describe(*before).split(u'\n'));
    // The editor font did go on: the description names its size.
    QVERIFY(described.contains(QStringLiteral("double, 15)")));
    // What is saved again is what was saved before.
    QCOMPARE(DocumentDescription::describe(*AttachmentManager::attributedString(AttachmentManager::archivePayload(*shown))),
             DocumentDescription::describe(*AttachmentManager::attributedString(AttachmentManager::archivePayload(*before))));
    // Only the positions are compared. The entries are taken in the index's own order, which must
    // be the order in the document for the two lists to match.
    QList<int> indexed;
    for (const TextObjectIndex::Entry &entry : editor->textView()->objectIndex()->entries())
        indexed << entry.position;
    QCOMPARE(indexed, objectPositions(*before));

    // Loading is no undo step, and the document records none.
    QCOMPARE(editor->textView()->undoStack()->count(), 0);
    QVERIFY(!shown->isUndoAvailable());
    QVERIFY(shown->isUndoRedoEnabled());
    QVERIFY(!shown->isModified());
    // However many parts the note arrived in, the caret must still be at its start and not at the
    // end of the last part inserted.
    QCOMPARE(editor->textView()->textCursor().position(), 0);
}

// A long note is laid out lazily after it is shown; finding its last words
// still lays out and scrolls to them.
void tst_RichTextViewRepresentable::longNoteFindsAndScrollsToItsLastParagraph()
{
    QTextDocument source;
    QTextCursor cursor(&source);
    for (int i = 0; i < 600; ++i) {
        // The sentence is repeated three times so that each paragraph can wrap, and 600 of them
        // make the note far taller than the 400 pixel view.
        cursor.insertText(QStringLiteral("Paragraph %1 with a few words to wrap around the line. ").arg(i).repeated(3));
        cursor.insertBlock();
    }
    // The loop ends by inserting a block, so these words have the last paragraph to themselves,
    // with the block number blockCount() - 1.
    cursor.insertText(QStringLiteral("the closing words"));
    Inputs in = inputs();
    in.richContentPayload = AttachmentManager::archivePayload(source);
    RichTextViewRepresentable *editor = make(in);
    m_window->show();
    // The viewport has its real size only once the window is exposed, and the scroll position and
    // caret rectangle checked below depend on that size.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QuillsteadTextView *view = editor->textView();
    QTRY_VERIFY(!DocumentArrival::of(view->document()));
    // The note must still be at its top here, so that the scroll position above zero at the end
    // can only come from the search.
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    QVERIFY(view->find(QStringLiteral("the closing words")));
    QCOMPARE(view->textCursor().block().blockNumber(), view->document()->blockCount() - 1);
    QVERIFY(view->verticalScrollBar()->value() > 0);
    // A scroll position above zero would also hold for a scroll that stopped halfway; the centre
    // of the caret has to lie inside the visible area.
    QVERIFY(view->viewport()->rect().contains(view->cursorRect().center()));
}

void tst_RichTextViewRepresentable::plainModesFollowANewTextColourWithoutAnEdit_data()
{
    // Rich text is among the rows as well: with only a plain fallback stored, its text has no
    // colour of its own either and must follow the editor's text colour in the same way.
    QTest::addColumn<QString>("mode");
    QTest::newRow("plain text") << EditorModes::plainText;
    QTest::newRow("markdown") << EditorModes::markdown;
    QTest::newRow("rich text") << EditorModes::richText;
}

void tst_RichTextViewRepresentable::plainModesFollowANewTextColourWithoutAnEdit()
{
    // The text carries no colour of its own, so a new editor text colour (a
    // theme switch) shows at once without editing, reporting or saving.
    QFETCH(QString, mode);
    Inputs in = inputs();
    in.editorMode = mode;
    in.plainFallback = QStringLiteral("# Heading\nbody text");
    RichTextViewRepresentable *editor = make(in);
    QuillsteadTextView *view = editor->textView();
    // Clears the flag first, so that a modified document further down can only be the work of the
    // update.
    view->document()->setModified(false);

    // Only the colour differs from the first inputs. With the same note and mode the update takes
    // the path without a reload, which is the one under test.
    Inputs light = in;
    light.textColor = QColor(230, 237, 243);
    editor->update(light);
    QCOMPARE(view->palette().color(QPalette::Text), light.textColor);
    QTextCursor probe(view->document());
    probe.movePosition(QTextCursor::End);
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!view->typingAttributes().hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!view->document()->isModified());
    QCOMPARE(view->undoStack()->count(), 0);
    QVERIFY(m_reports.isEmpty());
    QVERIFY(m_typingReports.isEmpty());
    // Typed text takes no colour either.
    QTest::keyClicks(view, QStringLiteral("x"));
    QVERIFY(!view->textCursor().charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

void tst_RichTextViewRepresentable::sameNoteAndModeKeepsTextAndSelection()
{
    RichTextViewRepresentable *editor = make(inputs());
    QuillsteadTextView *view = editor->textView();
    // The caret starts at 0, so the typed words land in front and the text becomes "typed plain
    // body".
    QTest::keyClicks(view, QStringLiteral("typed "));
    QTextCursor selection = view->textCursor();
    selection.setPosition(2);
    // Positions 2 to 5 select "ped" of "typed". A reload would reset this selection along with the
    // text.
    selection.setPosition(5, QTextCursor::KeepAnchor);
    view->setTextCursor(selection);

    Inputs next = inputs();
    // The stored text may lag behind what has been typed. With the note and mode unchanged it must
    // be ignored, or an update for a new background would throw away the user's words.
    next.plainFallback = QStringLiteral("stale stored text");
    next.backgroundColor = QColor(Qt::darkBlue);
    next.bottomDocumentPadding = 120;
    editor->update(next);
    QCOMPARE(textOf(editor), QStringLiteral("typed plain body"));
    QCOMPARE(view->textCursor().selectionStart(), 2);
    QCOMPARE(view->textCursor().selectionEnd(), 5);
    // The undo history has to survive too: replacing the text with identical text would pass the
    // checks above and still lose the typed step.
    QVERIFY(view->undoStack()->count() > 0);
}

void tst_RichTextViewRepresentable::modeOrNoteChangeReloads()
{
    Inputs in = inputs();
    in.rtfData = rtfOf(QStringLiteral("rich words"));
    RichTextViewRepresentable *editor = make(in);
    QCOMPARE(textOf(editor), QStringLiteral("rich words"));
    // This key press is never passed back into the inputs, so the reload below shows the stored
    // plain body and drops it, and the undo stack is emptied with it.
    QTest::keyClicks(editor->textView(), QStringLiteral("x"));

    Inputs markdown = in;
    markdown.editorMode = EditorModes::markdown;
    editor->update(markdown);
    QCOMPARE(textOf(editor), QStringLiteral("plain body"));
    QCOMPARE(editor->coordinator()->appliedEditorMode(), std::optional<QString>(EditorModes::markdown));
    QCOMPARE(editor->textView()->undoStack()->count(), 0);

    const QUuid another = QUuid::createUuid();
    Inputs other = inputs(another);
    other.plainFallback = QStringLiteral("another note");
    editor->update(other);
    QCOMPARE(textOf(editor), QStringLiteral("another note"));
    // The view is reused for the second note, so the ID it carries and the bridge's lookup by note
    // must both move to the new note.
    QCOMPARE(editor->textView()->editorNoteID(), std::optional<QUuid>(another));
    QCOMPARE(EditorTextBridge::textView(another), editor->textView());
}

void tst_RichTextViewRepresentable::markdownModeAloneIsColoured()
{
    Inputs in = inputs();
    in.editorMode = EditorModes::markdown;
    in.plainFallback = QStringLiteral("# Title");
    RichTextViewRepresentable *editor = make(in);
    QTextDocument *document = editor->textView()->document();
    // A syntax highlighter puts its colours in the block's layout and not in the character
    // formats. That is why this looks at the layout, and why colouring can leave the document's
    // content alone.
    auto coloured = [document] { return !document->firstBlock().layout()->formats().isEmpty(); };
    QVERIFY(coloured());

    // Typing is one undo step and reports the text alone; the colours follow it.
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    editor->textView()->setTextCursor(end);
    // Cleared just before the key press, so that the count of one below belongs to that key press.
    m_reports.clear();
    QTest::keyClicks(editor->textView(), QStringLiteral("s"));
    // One step and one report for one key: colouring the changed line must add neither, or undo
    // would first appear to do nothing.
    QCOMPARE(editor->textView()->undoStack()->count(), 1);
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.last().plain, QStringLiteral("# Titles"));
    QVERIFY(coloured());

    Inputs plain = in;
    plain.editorMode = EditorModes::plainText;
    editor->update(plain);
    QVERIFY(!coloured());
    Inputs rich = in;
    rich.editorMode = EditorModes::richText;
    editor->update(rich);
    QVERIFY(!coloured());
    // Attached to text already shown, it colours it on the next turn of the event loop.
    editor->update(in);
    QTRY_VERIFY(coloured());
}

void tst_RichTextViewRepresentable::recolouringALongMarkdownNoteKeepsItsPlace_data()
{
    // "change" selects which input differs or how the highlighter comes to be attached.
    // "fromRichText" says which mode the note is first shown in, and only the mode switch starts
    // from rich text.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fromRichText");
    QTest::newRow("text colour (a theme switch)") << "colour" << false;
    QTest::newRow("larger font") << "font" << false;
    QTest::newRow("highlighter attached to the shown note") << "attach" << false;
    QTest::newRow("switched from rich text") << "mode" << true;
}

void tst_RichTextViewRepresentable::recolouringALongMarkdownNoteKeepsItsPlace()
{
    QFETCH(QString, change);
    QFETCH(bool, fromRichText);
    QStringList lines;
    // Each section adds 12 lines: a heading, a blank, six long paragraphs, three lines of a code
    // fence and a list item. The 60 sections make 720 lines, and the fences test colouring that
    // has to carry from one line to the next.
    for (int section = 0; section < 60; ++section) {
        lines << QStringLiteral("## Section %1").arg(section) << QString();
        for (int i = 0; i < 6; ++i)
            lines << QStringLiteral("Words with **bold %1**, *italic*, `code` and [a link](https://example.com/%1) "
                                    "running on long enough to wrap across the width of the view.").arg(i);
        lines << QStringLiteral("```") << QStringLiteral("code line") << QStringLiteral("```") << QStringLiteral("- item");
    }
    Inputs in = inputs();
    in.editorMode = fromRichText ? EditorModes::richText : EditorModes::markdown;
    in.plainFallback = lines.join(u'\n');
    RichTextViewRepresentable *editor = make(in);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QuillsteadTextView *view = editor->textView();
    QTextDocument *document = view->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    if (change == "attach") {
        // The same note shown uncoloured; the next inputs attach a new highlighter.
        delete editor->coordinator()->findChild<MarkdownSyntaxHighlighter *>();
        QVERIFY(document->firstBlock().layout()->formats().isEmpty());
        m_reports.clear();
    }
    // Asking for the size forces the whole note to be laid out. Without it the scroll bar's
    // maximum might cover only the part laid out so far, and three fifths of it would be too near
    // the top.
    layout->documentSize();

    // Read from somewhere past the middle, the top line partly scrolled off;
    // a selection lower down.
    QScrollBar *scroll = view->verticalScrollBar();
    scroll->setValue(scroll->maximum() * 3 / 5);
    const QTextBlock top = view->cursorForPosition(QPoint(0, 0)).block();
    // Scrolls to 7 pixels below the top edge of the block found, so the place to keep is an offset
    // within a line and not just a line number.
    scroll->setValue(qRound(layout->blockBoundingRect(top).top()) + 7);
    const int before = scroll->value();
    // findBlock() gives the paragraph 80 pixels down, and the cursor starts at its beginning. The
    // selection then runs three words forward and stays in view, clear of the top line.
    QTextCursor selection(document->findBlock(view->cursorForPosition(QPoint(0, 80)).position()));
    selection.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor, 3);
    view->setTextCursor(selection);

    Inputs next = in;
    next.editorMode = EditorModes::markdown;
    if (change == "colour")
        next.textColor = QColor(230, 237, 243);
    if (change == "font")
        next.fontSize = 19;
    if (change == "attach") {
        // The same inputs again attach a new highlighter; nothing reloads.
        editor->coordinator()->applyParent(next, false);
    } else {
        editor->update(next);
    }
    // A mode switch reloads the document, so the earlier block and selection no longer apply to
    // it. That row checks only the colours and that nothing was reported.
    if (change != "mode") {
        QCOMPARE(view->cursorForPosition(QPoint(0, 0)).block().blockNumber(), top.blockNumber());
        // The font row may change every line's height, so the scroll value itself can differ. What
        // has to hold is that the same paragraph is on top with the same 7 pixels scrolled off.
        QCOMPARE(scroll->value(), qRound(layout->blockBoundingRect(top).top()) + 7);
        // Colours alone move no line.
        if (change == "colour")
            QCOMPARE(scroll->value(), before);
        QCOMPARE(view->textCursor().anchor(), selection.anchor());
        QCOMPARE(view->textCursor().position(), selection.position());
    }
    // Still there once the rest is laid out.
    layout->documentSize();
    QCoreApplication::processEvents();
    if (change != "mode")
        QCOMPARE(view->cursorForPosition(QPoint(0, 0)).block().blockNumber(), top.blockNumber());

    // Every line coloured as a plain pass over the same text colours it.
    QTextDocument reference;
    // Colours a fresh document in one pass with the new font and colours. A line that the editor
    // skipped or left in the old colours then differs from its partner here.
    reference.setPlainText(document->toPlainText());
    MarkdownSyntaxHighlighter plain(&reference, editorFont(next.fontName, next.fontSize), next.textColor, next.backgroundColor);
    plain.rehighlight();
    QCOMPARE(reference.blockCount(), document->blockCount());
    // The two documents are walked in step. The equal block counts checked just above are what
    // keep b valid for as long as a is.
    for (QTextBlock a = document->firstBlock(), b = reference.firstBlock(); a.isValid(); a = a.next(), b = b.next())
        QVERIFY2(a.layout()->formats() == b.layout()->formats(), qPrintable(a.text()));
    QVERIFY(!document->firstBlock().layout()->formats().isEmpty());
    QVERIFY(!document->isModified());
    // Neither colouring nor the reload of a mode switch is an edit.
    QVERIFY(m_reports.isEmpty());
}

void tst_RichTextViewRepresentable::storedTypingAttributesAreRestoredAndReportedOnlyWhenChanged()
{
    // Italic and magenta appear nowhere in the stored text, which is bold, so finding them in the
    // typing format shows that it came from the stored attributes and not from the document.
    QTextCharFormat stored;
    stored.setFontItalic(true);
    stored.setForeground(QColor(Qt::magenta));
    Inputs in = inputs();
    in.rtfData = rtfOf(QStringLiteral("words"));
    in.editorTypingAttributesData = NoteEditorTypingAttributesCodec::archive(stored);
    RichTextViewRepresentable *editor = make(in);
    QuillsteadTextView *view = editor->textView();
    QVERIFY(view->typingAttributes().fontItalic());
    QCOMPARE(view->typingAttributes().foreground().color(), QColor(Qt::magenta));
    QVERIFY(m_typingReports.isEmpty());

    // The command is addressed by note ID. Nothing is selected, so it changes the typing format
    // and not the text, and that change is what gets reported.
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::bold, nullptr, {{Key::targetNoteID, m_noteID}});
    QCOMPARE(m_typingReports.size(), 1);
    const QTextFormat reported = *NoteEditorTypingAttributesCodec::unarchive(*m_typingReports.last());
    QCOMPARE(reported.toCharFormat().fontWeight(), QFont::Bold);
    // The same typing format again is not reported again.
    QTextCursor same = view->textCursor();
    // Setting the same cursor again gives the editor a chance to look at its typing format once
    // more; an unchanged format must not be sent twice.
    view->setTextCursor(same);
    QCOMPARE(m_typingReports.size(), 1);

    // Undecodable stored attributes fall back to the document's own.
    Inputs broken = inputs(QUuid::createUuid());
    broken.rtfData = rtfOf(QStringLiteral("words"));
    broken.editorTypingAttributesData = QByteArrayLiteral("garbage");
    RichTextViewRepresentable *second = make(broken);
    // rtfOf() writes bold text, so a bold typing format shows that the garbage was passed over in
    // favour of the format found in the document.
    QCOMPARE(second->textView()->typingAttributes().fontWeight(), QFont::Bold);
}

void tst_RichTextViewRepresentable::editorFontMergeRespectsTolerance()
{
    RichTextViewRepresentable *editor = make(inputs());
    QuillsteadTextView *view = editor->textView();
    Inputs nudged = inputs();
    // A difference of 0.005 points is within the tolerance, so the typing size stays at exactly
    // 15. The next step, to 16, is a real change and is taken over.
    nudged.fontSize = 15.005;
    editor->update(nudged);
    QCOMPARE(view->typingAttributes().fontPointSize(), 15.0);
    Inputs bigger = inputs();
    bigger.fontSize = 16;
    editor->update(bigger);
    QCOMPARE(view->typingAttributes().fontPointSize(), 16.0);

    // With a selection the typing format is the selection's, and stays.
    QTextCursor selection = view->textCursor();
    selection.setPosition(0);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    view->setTextCursor(selection);
    Inputs biggest = inputs();
    biggest.fontSize = 30;
    editor->update(biggest);
    QTextCursor probe(view->document());
    probe.setPosition(2);
    // The existing text keeps 15 points although the editor font is now 30: a new editor font
    // applies to what is typed next and does not rewrite words already there.
    QCOMPARE(probe.charFormat().fontPointSize(), 15.0);
}

void tst_RichTextViewRepresentable::reportsNormalisedPlainTextAndRichForms()
{
    QTextDocument document;
    // The plain form turns the object character into a space and the line separator into a
    // newline, and keeps the non-breaking space. The five characters therefore become "a", space,
    // newline, "b", non-breaking space and "c" with their number unchanged.
    QTextCursor(&document).insertText(QStringLiteral("a") + QChar(0xFFFC) + QChar(0x2028) + QStringLiteral("b\u00A0c"));
    QCOMPARE(DeferredRichContent::plainText(document), QStringLiteral("a \nb\u00A0c"));

    RichTextViewRepresentable *editor = make(inputs());
    QuillsteadTextView *view = editor->textView();
    view->moveCursor(QTextCursor::End);
    // Even empty image data puts an object into the text. It shows up in the plain report as the
    // space after "plain body".
    view->insertImageAttachment(QByteArray());
    QVERIFY(!m_reports.isEmpty());
    const Report report = m_reports.last();
    QVERIFY2(report.plain.startsWith(QStringLiteral("plain body ")), qPrintable(report.plain));
    QVERIFY(report.rtf.has_value());
    QVERIFY(report.payload.has_value());
    // The payload brings the picture back.
    std::unique_ptr<QTextDocument> restored = AttachmentManager::attributedString(report.payload);
    QVERIFY(restored);
    QVERIFY(restored->toRawText().contains(QChar(0xFFFC)));
}

void tst_RichTextViewRepresentable::emptyRichNoteReportsNoRichForms()
{
    Inputs in = inputs();
    in.plainFallback = QStringLiteral("x");
    RichTextViewRepresentable *editor = make(in);
    QuillsteadTextView *view = editor->textView();
    view->selectAll();
    QTest::keyClick(view, Qt::Key_Delete);
    // An emptied note reports an empty plain text and neither rich form, so "no text" is told by
    // the missing forms and not by an encoded empty document.
    QCOMPARE(m_reports.last().plain, QString());
    QVERIFY(!m_reports.last().rtf);
    QVERIFY(!m_reports.last().payload);
    QTest::keyClick(view, Qt::Key_Space);
    // A single space is enough to bring both rich forms back: what counts is whether there is any
    // text at all, not whether it is blank once trimmed.
    QCOMPARE(m_reports.last().plain, QStringLiteral(" "));
    QVERIFY(m_reports.last().rtf);
    QVERIFY(m_reports.last().payload);
}

void tst_RichTextViewRepresentable::plainModeReportsNoRichForms()
{
    Inputs in = inputs();
    in.editorMode = EditorModes::plainText;
    // RTF is stored on purpose. The reports must leave both forms out because of the mode, and not
    // because the note never had any.
    in.rtfData = rtfOf(QStringLiteral("stored rtf"));
    RichTextViewRepresentable *editor = make(in);
    QCOMPARE(textOf(editor), QStringLiteral("plain body"));
    QTest::keyClicks(editor->textView(), QStringLiteral("!"));
    QCOMPARE(m_reports.last().plain, QStringLiteral("!plain body"));
    QVERIFY(!m_reports.last().rtf);
    QVERIFY(!m_reports.last().payload);
}

// A rich report is encoded only when read; one read after the view was
// reloaded with another note, or after the editor went away, still holds the
// text as it was typed.
void tst_RichTextViewRepresentable::unreadRichReportIsKeptAcrossReloadAndTeardown()
{
    std::shared_ptr<DeferredRichContent> unread;
    Inputs in = inputs();
    // Keeps the content object without reading it, which replaces the callback from inputs() that
    // would have encoded it straight away.
    in.onContentChange = [&unread](const QUuid &, const std::shared_ptr<DeferredRichContent> &content) {
        unread = content;
    };
    RichTextViewRepresentable *editor = make(in);
    editor->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textView(), QStringLiteral(" typed"));
    QVERIFY(unread);
    // The next report overwrites "unread", so a second pointer keeps this one alive and apart from
    // it.
    std::shared_ptr<DeferredRichContent> beforeReload = unread;

    Inputs other = in;
    other.noteID = QUuid::createUuid();
    other.plainFallback = QStringLiteral("another note");
    editor->update(other);
    QCOMPARE(textOf(editor), QStringLiteral("another note"));
    // This is the first read, and it happens after the view has already moved to another note. The
    // text has to come from the moment of the report and not from the view's present document.
    const std::unique_ptr<QTextDocument> first = AttachmentManager::attributedString(beforeReload->encoded().payload);
    QVERIFY(first);
    QCOMPARE(first->toPlainText(), QStringLiteral("plain body typed"));
    QVERIFY(beforeReload->encoded().rtf.has_value());
    QCOMPARE(beforeReload->plainText(), QStringLiteral("plain body typed"));

    // After the reload the caret is back at 0, so the new character goes in front and gives
    // "!another note".
    QTest::keyClicks(editor->textView(), QStringLiteral("!"));
    std::shared_ptr<DeferredRichContent> beforeTeardown = unread;
    // Deleting the editor directly also takes it out of its parent's list of children, so the
    // window in cleanup() won't delete it a second time.
    delete editor;
    const std::unique_ptr<QTextDocument> second = AttachmentManager::attributedString(beforeTeardown->encoded().payload);
    QVERIFY(second);
    QCOMPARE(second->toPlainText(), QStringLiteral("!another note"));
    QCOMPARE(beforeTeardown->plainText(), QStringLiteral("!another note"));
}

void tst_RichTextViewRepresentable::saveAndReloadKeepsEveryCommandAttribute()
{
    Inputs in = inputs();
    in.plainFallback = QStringLiteral("Title line\nbody words here\nthird line");
    RichTextViewRepresentable *editor = make(in);
    editor->activateWindow();
    QuillsteadTextView *view = editor->textView();
    // The positions used below count through "Title line\nbody words here\nthird line": 0 to 5 is
    // "Title", 11 to 15 "body", 16 to 21 "words", 22 to 26 "here" and 27 to 32 "third". Changing
    // the text means working them all out again.
    const auto selectRange = [&](int from, int to) {
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    };
    // Adds the target note to every command, so that it is meant for this editor even when others
    // are open.
    const auto post = [&](const QString &name, QVariantMap info = {}) {
        info.insert(Key::targetNoteID, m_noteID);
        NotificationCenter::defaultCenter().post(name, nullptr, info);
    };
    // Selecting one word is enough for the role and the alignment, since they are paragraph
    // properties and take in the whole first line.
    selectRange(0, 5);
    post(EditorFormatNotifications::setParagraphRole, {{Key::paragraphRole, QStringLiteral("Heading 2")}});
    post(EditorFormatNotifications::alignCenter);
    selectRange(11, 15);
    post(EditorFormatNotifications::bold);
    post(EditorFormatNotifications::italic);
    post(EditorFormatNotifications::underline);
    selectRange(16, 21);
    post(EditorFormatNotifications::strikethrough);
    post(EditorFormatNotifications::setForegroundNSColor, {{Key::foregroundNSColor, QColor(10, 120, 200)}});
    post(EditorFormatNotifications::setHighlightNSColor, {{Key::highlightNSColor, QColor(Qt::yellow)}});
    post(EditorFormatNotifications::setFont, {{Key::fontName, QStringLiteral("DejaVu Sans Mono")}, {Key::fontSize, 19.0}});
    selectRange(22, 26);
    // Uses a different value for almost every number, so that two metrics swapped on the way
    // through storage can't cancel each other out.
    post(EditorFormatNotifications::setParagraphMetrics,
         {{Key::lineSpacing, 6.0}, {Key::paragraphSpacingBefore, 4.0}, {Key::paragraphSpacingAfter, 9.0},
          {Key::firstLineHeadIndent, 30.0}, {Key::headIndent, 12.0}, {Key::tailIndent, -20.0},
          {Key::defaultTabInterval, 40.0}, {Key::hyphenationFactor, 0.3}, {Key::keepsLinesTogether, true},
          {Key::keepWithNext, true}, {Key::widowControl, true}});
    post(EditorFormatNotifications::setParagraphBackgroundColor, {{Key::paragraphBackgroundColor, QColor(200, 255, 200)}});
    selectRange(27, 32);
    // Gives the answer in advance for the question the link command asks, so that no dialog has to
    // be operated.
    m_interaction->linkAnswer = QStringLiteral("https://example.org");
    // Unlike the format commands, this one names no target note, so the view is given the focus
    // before it is sent.
    view->setFocus();
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertEditLink);
    QVERIFY(!m_reports.isEmpty());

    // Each report carries the complete note, so the newest one holds the results of all the
    // commands together.
    const Report saved = m_reports.last();
    // A new ID makes the copy a separate note, so both editors can be open at once and be compared
    // block by block.
    Inputs reopened = inputs(QUuid::createUuid());
    reopened.richContentPayload = saved.payload;
    reopened.plainFallback = saved.plain;
    RichTextViewRepresentable *copy = make(reopened);
    QTextDocument *original = view->document();
    QTextDocument *restored = copy->textView()->document();
    QCOMPARE(restored->toPlainText(), original->toPlainText());
    // Walks both documents side by side. The loop ends with the original, and the equal plain text
    // checked before it rules out extra paragraphs in the copy.
    for (QTextBlock a = original->begin(), b = restored->begin(); a.isValid(); a = a.next(), b = b.next()) {
        QVERIFY(b.isValid());
        // Compared as maps: QTextFormat's own equality depends on the order properties were set in.
        QCOMPARE(b.blockFormat().properties(), a.blockFormat().properties());
        auto fa = a.begin();
        auto fb = b.begin();
        // Comparing fragment by fragment also catches runs that were split or joined differently,
        // because their texts no longer match at the same step.
        for (; !fa.atEnd(); ++fa, ++fb) {
            QVERIFY(!fb.atEnd());
            QCOMPARE(fb.fragment().text(), fa.fragment().text());
            QCOMPARE(fb.fragment().charFormat().properties(), fa.fragment().charFormat().properties());
        }
    }
    // The same attributes survive the RTF form, which is the fallback.
    Inputs fromRtf = inputs(QUuid::createUuid());
    fromRtf.rtfData = saved.rtf;
    RichTextViewRepresentable *rtfCopy = make(fromRtf);
    QTextCursor probe(rtfCopy->textView()->document());
    // Position 13 reads the "o" of "body", one of the letters made bold and italic above.
    probe.setPosition(13);
    QCOMPARE(probe.charFormat().fontWeight(), QFont::Bold);
    QVERIFY(probe.charFormat().fontItalic());
    QCOMPARE(rtfCopy->textView()->document()->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
}

void tst_RichTextViewRepresentable::layoutGeometry_data()
{
    QTest::addColumn<bool>("pageView");
    QTest::addColumn<std::optional<double>>("fixedH");
    QTest::addColumn<std::optional<double>>("fixedV");
    QTest::addColumn<QMargins>("expected");
    // The margins are given as left, top, right, bottom. With page view off, the 50 and 60 set by
    // the test are ignored and 28 applies on every side.
    QTest::newRow("default") << false << std::optional<double>() << std::optional<double>() << QMargins(28, 28, 28, 28);
    QTest::newRow("page view") << true << std::optional<double>() << std::optional<double>() << QMargins(50, 60, 50, 60);
    // Each direction is decided separately: the left and right sides take the given 12, while top
    // and bottom have no fixed value and fall back to the page's 60.
    QTest::newRow("fixed margin wins") << true << std::optional<double>(12) << std::optional<double>()
                                       << QMargins(12, 60, 12, 60);
    QTest::newRow("fixed both") << false << std::optional<double>(8) << std::optional<double>(4) << QMargins(8, 4, 8, 4);
}

void tst_RichTextViewRepresentable::loadsLongTextAtAReadableWidth_data()
{
    QTest::addColumn<bool>("parented");
    QTest::newRow("inside its owner") << true;
    QTest::newRow("not yet placed") << false;
}

// Without a fixed column the text wraps at the view's width. A long note laid
// out while the new view was still a few pixels wide took minutes to open.
void tst_RichTextViewRepresentable::loadsLongTextAtAReadableWidth()
{
    // The editors are created directly and not through make(), which would resize and show them
    // and so hide the width they had while loading.
    QFETCH(bool, parented);
    Inputs in = inputs();
    in.plainFallback = QStringLiteral("word ").repeated(200);
    // Without a parent nobody else deletes this editor, so the test owns it here.
    std::unique_ptr<RichTextViewRepresentable> unplaced;
    RichTextViewRepresentable *editor = nullptr;
    if (parented) {
        editor = new RichTextViewRepresentable(in, m_window.get());
    } else {
        unplaced = std::make_unique<RichTextViewRepresentable>(in);
        editor = unplaced.get();
    }
    // As loaded, before any show or resize: a handful of lines, not hundreds.
    const QTextLayout *firstParagraph = editor->textView()->document()->firstBlock().layout();
    // The paragraph has 1000 characters, so fewer than 40 lines means that more than 25 fit on a
    // line on average.
    QVERIFY2(firstParagraph->lineCount() < 40, qPrintable(QString::number(firstParagraph->lineCount())));
}

void tst_RichTextViewRepresentable::layoutGeometry()
{
    QFETCH(bool, pageView);
    QFETCH(std::optional<double>, fixedH);
    QFETCH(std::optional<double>, fixedV);
    QFETCH(QMargins, expected);
    Inputs in = inputs();
    in.pageViewEnabled = pageView;
    in.pageMarginH = 50;
    in.pageMarginV = 60;
    in.fixedLayoutHorizontalMargin = fixedH;
    in.fixedLayoutVerticalMargin = fixedV;
    RichTextViewRepresentable *editor = make(in);
    QCOMPARE(editor->textView()->textContainerInset(), expected);

    in.fixedLayoutWidth = 640;
    editor->update(in);
    QCOMPARE(editor->textView()->lineWrapMode(), QTextEdit::FixedPixelWidth);
    const int bar = editor->textView()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                             editor->textView()->verticalScrollBar());
    // The left side gives up its margin and the right side the wider of margin and scroll bar.
    // With a margin of 28 and a narrower bar that is 640 - 28 - 28 = 584; with a margin of 8 and a
    // bar of 14 it would be 640 - 8 - 14 = 618.
    QCOMPARE(editor->textView()->lineWrapColumnOrWidth(), 640 - expected.left() - std::max(expected.left(), bar));
    // In a column exactly that wide, the scroll bar of a long text leaves every line whole.
    in.plainFallback = QStringLiteral("word ").repeated(4000);
    // The new ID is what makes the update take the long text; under the old one the changed
    // fallback would be ignored.
    in.noteID = QUuid::createUuid();
    editor->update(in);
    editor->textView()->setGeometry(0, 0, 640, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY(editor->textView()->verticalScrollBar()->isVisible());
    QVERIFY2(editor->textView()->viewport()->width() >= editor->textView()->lineWrapColumnOrWidth(),
             qPrintable(QString::number(editor->textView()->viewport()->width())));
    // Taking the fixed width away must bring back wrapping at the view's own width, so the setting
    // can be undone on a living editor.
    in.fixedLayoutWidth.reset();
    editor->update(in);
    QCOMPARE(editor->textView()->lineWrapMode(), QTextEdit::WidgetWidth);
}

// In a fixed column the vertical scroll bar's place is kept while the bar is
// hidden: a note taller than the view brings the bar without narrowing the
// text's viewport, which would have Qt lay the whole note out again.
void tst_RichTextViewRepresentable::fixedColumnKeepsTheScrollBarsRoom()
{
    // Goes from a short note to a long one and back in the same editor, and compares the
    // viewport's width with the first one each time the bar has appeared or gone.
    Inputs in = inputs();
    in.fixedLayoutWidth = 560;
    in.backgroundColor = QColor(250, 244, 228);
    RichTextViewRepresentable *editor = make(in);
    QuillsteadTextView *view = editor->textView();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QScrollBar *bar = view->verticalScrollBar();
    QVERIFY(!bar->isVisible());
    const int width = view->viewport()->width();
    // Where the bar would be, the note's background shows.
    const int barWidth = bar->sizeHint().width();
    const QImage shown = view->grab().toImage();
    renderToPng(view, QStringLiteral("fixed-column-short-note"));
    // Looks only at the strip at the right edge, as wide as the bar would be, over the full height
    // of the view. The note's background should be the prevailing colour there even while the bar
    // is hidden.
    const QColor strip = RenderChecks::dominantColor(shown, QRect(view->width() - barWidth, 0, barWidth, view->height()));
    QVERIFY2(RenderChecks::contrast(strip, in.backgroundColor) < 1.05, qPrintable(strip.name()));

    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Accounts"));
    cursor.insertBlock();
    // Sixty rows make the note much taller than the view, and as a table they are the sort of
    // content that would be costly to lay out twice.
    TableEngine::makeTable(60, 3, cursor, TableEngine::TableStyle::standard());
    in.noteID = QUuid::createUuid();
    in.richContentPayload = *AttachmentManager::archivePayload(*document);
    editor->update(in);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(view->viewport()->width(), width);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTRY_VERIFY(bar->value() > 0);
    renderToPng(view, QStringLiteral("fixed-column-long-note"));

    in.noteID = QUuid::createUuid();
    // The payload must be cleared along with the change of note. A valid one is shown ahead of the
    // plain text, and the long table would stay.
    in.richContentPayload.reset();
    in.plainFallback = QStringLiteral("short");
    editor->update(in);
    QTRY_VERIFY(!bar->isVisible());
    QCOMPARE(view->viewport()->width(), width);
}

void tst_RichTextViewRepresentable::backgroundDrawnFromAlphaTwoHundredths()
{
    Inputs in = inputs();
    // The two steps lie on either side of the limit: an alpha of 0.01 counts as no background and
    // leaves the fill off, while 0.02 already turns it on.
    in.backgroundColor = QColor::fromRgbF(1, 1, 1, 0.01f);
    RichTextViewRepresentable *editor = make(in);
    QVERIFY(!editor->textView()->viewport()->autoFillBackground());
    in.backgroundColor = QColor::fromRgbF(1, 1, 1, 0.02f);
    editor->update(in);
    QVERIFY(editor->textView()->viewport()->autoFillBackground());
    QCOMPARE(editor->textView()->palette().color(QPalette::Base), in.backgroundColor);

    // The room below the text lets its end scroll up.
    in.plainFallback = QString(200, QLatin1Char('\n'));
    in.noteID = QUuid::createUuid();
    in.bottomDocumentPadding = 100;
    editor->update(in);
    // The room comes out 48 larger than the padding of 100 that was passed in.
    QCOMPARE(editor->textView()->bottomOverscroll(), 148);
}

void tst_RichTextViewRepresentable::teardownClearsOnlyItsOwnBridgeView()
{
    RichTextViewRepresentable *first = make(inputs());
    RichTextViewRepresentable *second = make(inputs(QUuid::createUuid()));
    // Makes the second view the current one, so deleting the first must leave the entry alone.
    // Only an editor whose own view is registered may clear it, or closing one pane would cut off
    // another.
    EditorTextBridge::setTextView(second->textView());
    delete first;
    QCOMPARE(EditorTextBridge::textView(), second->textView());
    delete second;
    QCOMPARE(EditorTextBridge::textView(), nullptr);
}

void tst_RichTextViewRepresentable::rendersReadably()
{
    Inputs in = inputs();
    in.plainFallback = QStringLiteral("A heading\nSome body text that wraps across the width of the editor, "
                                      "with enough words to show the insets on both sides.\nThird paragraph.");
    RichTextViewRepresentable *editor = make(in);
    QTextCursor cursor = editor->textView()->textCursor();
    cursor.setPosition(0);
    // Positions 0 to 9 cover "A heading", the whole first line, so the command below works on that
    // text alone.
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    editor->textView()->setTextCursor(cursor);
    editor->textView()->setFocus();
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::paragraphHeading, nullptr,
                                             {{Key::targetNoteID, m_noteID}});
    // Checks only that an image was produced. How readable it is can't be told from this line and
    // has to be judged by looking at the picture.
    QVERIFY(!renderToPng(editor, QStringLiteral("rich_text_view")).isEmpty());
}

// The test class is declared in a source file and not in a header, so the moc output has to be
// included below, after the class, for its slots and meta-object to be defined.
QUILLSTEAD_TEST_MAIN(tst_RichTextViewRepresentable)
#include "tst_RichTextViewRepresentable.moc"
