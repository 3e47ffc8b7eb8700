/*
 * Checks that tables shown in the editor in the drawn-grid form look and save like the stored note
 * they came from. A fixture note is built without a view, archived to a payload, and decoded twice
 * or more: by a real editor through open(), and as plain documents that serve as the expected
 * side. The tests then compare saved bytes, cell format properties, cursor rectangles or grabbed
 * pixels between the two sides, often after making the same edit on both. Where pixels or
 * positions are compared, one view is switched between its forms with restoreStoredForms() and
 * showDrawnGrids(), so the drawn state has to be recorded first.
 */
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Models/Tables/TableEngine.h"
#include "Models/Tables/TableGrid.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Formatting/CharacterFormatting.h"
#include "Utilities/Formatting/EditorFont.h"
#include "Utilities/RichText/Rtf/RtfWriter.h"
#include "Models/Tables/TableGridForm.h"
#include "Utilities/Formatting/TextFormatProperties.h"
#include "Views/Editor/Formatting/EditorFormattingCommands.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Tables/TableEditing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUndoStack>

using namespace TableEngine;

// Registered as a metatype so that a data row can carry it to QFETCH. The macro specialises a Qt
// template and has to stand at global scope, so the enum is declared ahead of the anonymous
// namespace.
enum class Fixture { AppTable, MergedAndNested, QtDefaultTable, ThickCollapsedBorders };
Q_DECLARE_METATYPE(Fixture)

namespace {

// Both open() and storedDocument() use this name and size. They have to agree, since the view's
// output is compared byte for byte with that of the decoded document.
const QString fontName = QStringLiteral("DejaVu Sans");
constexpr double fontSize = 13;

// Walks the frame tree depth first. A table is appended before the walk goes down into it, so an
// outer table comes before the ones nested in its cells and constFirst() gives an outermost table.
QList<QTextTable *> tablesOf(const QTextDocument *document)
{
    QList<QTextTable *> tables;
    // A std::function rather than an auto lambda, because the body calls itself by name. A
    // QTextTable is itself a QTextFrame, so descending into each child also finds tables inside
    // cells.
    std::function<void(QTextFrame *)> collect = [&](QTextFrame *frame) {
        for (QTextFrame *child : frame->childFrames()) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                tables.append(table);
            collect(child);
        }
    };
    collect(document->rootFrame());
    return tables;
}

// Needs at least two rows and two columns, because cell (1, 1) is written to. Row 0 is left as
// makeTable() made it. A 4 by 3 table ends up with (1, 2) and (3, 0) empty and (1, 1) filled; in a
// 2 by 2 table the cleared cells are (1, 1) and (1, 0), so its whole body row is empty.
QTextTable *appTable(QTextCursor &cursor, int rows, int cols, const TableStyle &style)
{
    QTextTable *table = makeTable(rows, cols, cursor, style);
    // Callers get the table the rebuild returns, not the one makeTable() gave.
    return rebuildTableWithModification(table, style, [&](TableGrid &grid) {
        for (int row = 1; row < rows; ++row) {
            for (int col = 0; col < cols; ++col)
                grid.cells[row][col].text = QStringLiteral("r%1 c%2").arg(row).arg(col);
        }
        // Two empty cells.
        grid.cells[1][cols - 1].text.clear();
        // emptyCellsSaveAsStored() relies on these two positions, (1, 2) and (3, 0) in the 4 by 3
        // fixture, being empty.
        grid.cells[rows - 1][0].text.clear();
        grid.cells[1][1].fill = QColor(250, 220, 120);
    });
}

// A note as the app stores it, written without any view.
std::unique_ptr<QTextDocument> note(Fixture fixture)
{
    auto document = std::make_unique<QTextDocument>();
    const TableStyle style = TableStyle::standard();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Before the table"));
    cursor.insertBlock();
    switch (fixture) {
    case Fixture::AppTable:
        appTable(cursor, 4, 3, style);
        break;
    case Fixture::MergedAndNested: {
        QTextTable *table = appTable(cursor, 4, 3, style);
        // The first merge joins rows 1 and 2 of column 0, the second joins columns 1 and 2 of row
        // 3. Cell (2, 2) stays unmerged, and the grid line test measures from it.
        table->mergeCells(1, 0, 2, 1);
        table->mergeCells(3, 1, 1, 2);
        // The nested table goes into a new paragraph below the text of the filled cell (1, 1), so
        // it sits on that cell's background.
        QTextCursor inner = table->cellAt(1, 1).lastCursorPosition();
        inner.insertBlock();
        appTable(inner, 2, 2, style);
        break;
    }
    case Fixture::QtDefaultTable: {
        QTextTableFormat format;
        format.setBorder(1);
        format.setCellPadding(4);
        QTextTable *table = cursor.insertTable(2, 2, format);
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("plain"));
        break;
    }
    case Fixture::ThickCollapsedBorders: {
        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setBorder(2);
        format.setBorderBrush(QColor(30, 90, 30));
        format.setCellPadding(3);
        QTextTable *table = cursor.insertTable(3, 3, format);
        // One cell departs from the table's own values: its top border is 3 wide against the
        // table's 2, and its left padding 9 against 3.
        QTextTableCellFormat cell;
        cell.setTopBorder(3);
        cell.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cell.setTopBorderBrush(QColor(200, 30, 30));
        cell.setLeftPadding(9);
        table->cellAt(1, 1).setFormat(cell);
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("thick"));
        break;
    }
    }
    // Inserting a table leaves the cursor inside its first cell, so without this move the closing
    // text could land in the table.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("After the table"));
    return document;
}

// The note decoded as the editor decodes it, held as stored.
std::unique_ptr<QTextDocument> storedDocument(const QByteArray &payload)
{
    // Returns null if the payload cannot be decoded. Nothing here puts the tables in the
    // drawn-grid form, so callers that want that form call showDrawnGrids() on the result
    // themselves.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(editorFont(fontName, fontSize));
    if (!AttachmentManager::attributedString(payload, *document, editorFont(fontName, fontSize)))
        return nullptr;
    return document;
}

// A format's properties but the index of its table, which depends on the
// document's history.
QMap<int, QVariant> propertiesOf(const QTextFormat &format)
{
    QMap<int, QVariant> properties = format.properties();
    properties.remove(QTextFormat::ObjectIndex);
    return properties;
}

QImage grabbed(QWidget *widget)
{
    // RGB32 has no alpha channel, so later comparisons see only the three colour channels.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts pixels whose largest single channel difference is above 24. Grey 200 against (210, 224,
// 190) differs by at most 24 and is not counted; with green at 225 it is. Only the area both
// images share is compared, so a difference in size has to be checked separately.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                > 24)
                ++count;
        }
    }
    return count;
}

} // namespace

class tst_TableGridForm : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each of its
    // data rows, so every row gets a fresh window.
    void init();
    void cleanup();
    void savedFormsAreTheStoredNotes_data();
    void savedFormsAreTheStoredNotes();
    void gridLinesArePaintedWhereQtDrewThem();
    void tableCommandsAndPastesKeepTheDrawnGrid();
    void tableCommandsWriteWhatTheStoredNoteWouldShow();
    void emptyCellsSaveAsStored();
    void textSitsWhereTheStoredTableHasItAtEveryWidth_data();
    void textSitsWhereTheStoredTableHasItAtEveryWidth();

private:
    // The returned editor is a child of m_window and must not be used after cleanup().
    RichTextViewRepresentable *open(const QByteArray &payload);

    std::unique_ptr<QWidget> m_window;
    // The last content the editor reported through onContentChange, or null while it has reported
    // nothing since init().
    std::shared_ptr<DeferredRichContent> m_reported;
};

void tst_TableGridForm::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 500);
    // Without this, a wait for m_reported could be satisfied by the report of an earlier test or
    // data row.
    m_reported.reset();
}

void tst_TableGridForm::cleanup()
{
    // Deletes the editor as well, since the window is its parent.
    m_window.reset();
}

RichTextViewRepresentable *tst_TableGridForm::open(const QByteArray &payload)
{
    RichTextViewRepresentable::Inputs inputs;
    inputs.noteID = QUuid::createUuid();
    inputs.richContentPayload = payload;
    inputs.fontName = fontName;
    inputs.fontSize = fontSize;
    // Keeps only the newest report; each one replaces the one before.
    inputs.onContentChange = [this](const QUuid &, const std::shared_ptr<DeferredRichContent> &content) {
        m_reported = content;
    };
    auto *editor = new RichTextViewRepresentable(inputs, m_window.get());
    editor->resize(700, 500);
    // The window and the editor are shown before focus is asked for, since a hidden widget cannot
    // hold it.
    m_window->show();
    editor->show();
    editor->textView()->setFocus();
    // Typing checks fail later if the focus never comes.
    (void)QTest::qWaitFor([editor] { return editor->textView()->hasFocus(); });
    return editor;
}

void tst_TableGridForm::savedFormsAreTheStoredNotes_data()
{
    // The second column is how many of the note's tables the view must show as drawn grids. The
    // nested fixture expects 2, the outer table and the inner one; 0 means that Qt's default table
    // must be left in its own form.
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<int>("drawnTables");
    QTest::newRow("app table") << Fixture::AppTable << 1;
    QTest::newRow("merged cells and a nested table") << Fixture::MergedAndNested << 2;
    QTest::newRow("Qt's default table") << Fixture::QtDefaultTable << 0;
    QTest::newRow("thick collapsed borders") << Fixture::ThickCollapsedBorders << 1;
}

// What the editor writes of a note it shows (archive, RTF, the clipboard's
// HTML and RTF) is byte for byte what the same note held as stored writes,
// also through the incremental encoding an edit's report uses.
void tst_TableGridForm::savedFormsAreTheStoredNotes()
{
    QFETCH(Fixture, fixture);
    QFETCH(int, drawnTables);
    const QByteArray payload = *AttachmentManager::archivePayload(*note(fixture));
    RichTextViewRepresentable *editor = open(payload);
    QuillsteadTextView *view = editor->textView();
    // Decoded from the same payload the editor was given, so a difference found below comes from
    // the view's handling and not from the input.
    const std::unique_ptr<QTextDocument> stored = storedDocument(payload);
    QVERIFY(stored);

    int drawn = 0;
    for (QTextTable *table : tablesOf(view->document()))
        drawn += TableGridForm::isDrawnGrid(table) ? 1 : 0;
    QCOMPARE(drawn, drawnTables);
    // The view builds its tables in the drawn-grid form as it reads the note:
    // the form the stored note is put in once built, cell for cell.
    const std::unique_ptr<QTextDocument> reference = storedDocument(payload);
    // A separate copy is converted, because the document in stored has to keep its stored form for
    // the saving checks further down.
    TableGridForm::showDrawnGrids(reference.get());
    const QList<QTextTable *> shownTables = tablesOf(view->document());
    const QList<QTextTable *> referenceTables = tablesOf(reference.get());
    QCOMPARE(shownTables.size(), referenceTables.size());
    for (qsizetype i = 0; i < shownTables.size(); ++i) {
        // The whole property maps are compared, table index included, because both documents were
        // only just decoded from one payload. After edits the indexes may part, and propertiesOf()
        // is used instead.
        QCOMPARE(shownTables[i]->format().properties(), referenceTables[i]->format().properties());
        // Goes by grid position, so a merged cell is compared once for every position it covers.
        for (int row = 0; row < shownTables[i]->rows(); ++row) {
            for (int column = 0; column < shownTables[i]->columns(); ++column)
                QCOMPARE(shownTables[i]->cellAt(row, column).format().properties(),
                         referenceTables[i]->cellAt(row, column).format().properties());
        }
    }
    // The view's document is in the drawn-grid form at this point, so equal bytes show that the
    // writers put the stored form back in what they save.
    QCOMPARE(*AttachmentManager::archivePayload(*view->document()), *AttachmentManager::archivePayload(*stored));
    QCOMPARE(RtfWriter::write(*view->document()), RtfWriter::write(*stored));

    view->selectAll();
    view->copy();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    // Builds the expected clipboard content from a selection of the whole stored document. The
    // HTML comes straight from the selection, but RtfWriter takes a document, so the selection is
    // first inserted into an empty one.
    QTextCursor all(stored.get());
    all.select(QTextCursor::Document);
    QTextDocument selected;
    QTextCursor(&selected).insertFragment(all.selection());
    QCOMPARE(copied->html(), all.selection().toHtml());
    QCOMPARE(copied->data(QStringLiteral("text/rtf")), RtfWriter::write(selected));

    // A real keystroke after the table, and the same character in the stored note.
    QTextCursor end = view->textCursor();
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    QTest::keyClick(view, Qt::Key_X);
    // The report may come after the key event has returned, so this runs the event loop until it
    // is there.
    QTRY_VERIFY(m_reported);
    // The stored note gets the character with a format read from the end of the view's own text,
    // so the two documents match in formatting as well as in text before their bytes are compared.
    QTextCursor typed(view->document());
    typed.movePosition(QTextCursor::End);
    typed.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    QTextCursor storedEnd(stored.get());
    storedEnd.movePosition(QTextCursor::End);
    storedEnd.insertText(QStringLiteral("x"), typed.charFormat());
    QCOMPARE(view->document()->toPlainText(), stored->toPlainText());
    // Compares the reported encoding first with a full encoding of the same document, then with
    // the stored note. A failure of the first check alone points at the report's encoding, not at
    // the table form.
    QCOMPARE(*m_reported->encoded().payload, *AttachmentManager::archivePayload(*view->document()));
    QCOMPARE(*m_reported->encoded().payload, *AttachmentManager::archivePayload(*stored));
    QCOMPARE(*m_reported->encoded().rtf, RtfWriter::write(*stored));
}

// The editor's grab with the grid painted over the drawn-grid table against
// the same view with the table given back its stored form, which Qt draws.
void tst_TableGridForm::gridLinesArePaintedWhereQtDrewThem()
{
    RichTextViewRepresentable *editor = open(*AttachmentManager::archivePayload(*note(Fixture::MergedAndNested)));
    QuillsteadTextView *view = editor->textView();
    // The outer table, since tablesOf() lists it before the nested one.
    QTextTable *table = tablesOf(view->document()).constFirst();
    QVERIFY(TableGridForm::isDrawnGrid(table));
    // Has to be grabbed before restoreStoredForms() changes this same document.
    const QImage drawn = grabbed(view->viewport());
    renderToPng(view->viewport(), QStringLiteral("table-drawn-grid"));

    // The line between the first two columns, halfway down the header row.
    const QRect cell = view->cursorRect(table->cellAt(2, 2).firstCursorPosition());
    const QColor border = TableStyle::standard().borderColor;
    // The background is measured as the commonest colour in a strip 40 pixels wide beginning at
    // the cell's text position.
    const QColor paper = RenderChecks::dominantColor(drawn, QRect(cell.left(), cell.top(), 40, cell.height()));
    const int lineY = cell.center().y();
    int lineX = -1;
    // Searches leftwards from just outside the text and stops at the first pixel that stands out
    // from the background. With the text at x = 300, it tries 298 down to 271; lineX stays -1 if
    // none does.
    for (int x = cell.left() - 2; x > cell.left() - 30 && lineX < 0; --x) {
        if (RenderChecks::contrast(drawn.pixelColor(x, lineY), paper) > 1.15)
            lineX = x;
    }
    QVERIFY2(lineX >= 0, "no grid line left of a body cell");
    // A lower contrast means a closer colour. The line only has to be closer to the border colour
    // than the background is, so a blended pixel still passes.
    QVERIFY(RenderChecks::contrast(drawn.pixelColor(lineX, lineY), border) < RenderChecks::contrast(paper, border));

    QVERIFY(TableGridForm::restoreStoredForms(view->document()));
    // The table is looked up again after the change of form instead of reusing the earlier
    // pointer.
    QVERIFY(!TableGridForm::isDrawnGrid(tablesOf(view->document()).constFirst()));
    const QImage stored = grabbed(view->viewport());
    renderToPng(view->viewport(), QStringLiteral("table-stored-borders"));
    // differingPixels() ignores whatever lies outside the shared area, so the sizes are compared
    // first.
    QCOMPARE(drawn.size(), stored.size());
    // Qt joins its lines' corners a pixel differently; nothing else differs.
    QVERIFY2(differingPixels(drawn, stored) < 60, qPrintable(QString::number(differingPixels(drawn, stored))));
}

// Insert Table, an "Edit Table" step, its undo and redo, and a paste of a
// collapsed table each leave the tables in the drawn-grid form.
void tst_TableGridForm::tableCommandsAndPastesKeepTheDrawnGrid()
{
    // Starts from a note whose only table is not a drawn grid, so the count begins at 0 and each
    // rise comes from a command or a paste.
    RichTextViewRepresentable *editor = open(*AttachmentManager::archivePayload(*note(Fixture::QtDefaultTable)));
    QuillsteadTextView *view = editor->textView();
    const TableStyle style = TableStyle::standard();
    // Counts afresh from the document on each call, so it holds no table pointers across commands,
    // undo or redo.
    const auto drawnCount = [view] {
        int drawn = 0;
        for (QTextTable *table : tablesOf(view->document()))
            drawn += TableGridForm::isDrawnGrid(table) ? 1 : 0;
        return drawn;
    };
    QTextCursor end = view->textCursor();
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    // The cursor is at the document's end, so the new table comes after the existing one and
    // constLast() finds it.
    insertTable(3, 2, view, style);
    QCOMPARE(drawnCount(), 1);
    QTextTable *inserted = tablesOf(view->document()).constLast();
    view->setTextCursor(inserted->cellAt(1, 0).firstCursorPosition());
    insertRowAfter(1, view, style);
    QCOMPARE(tablesOf(view->document()).constLast()->rows(), 4);
    QCOMPARE(drawnCount(), 1);
    view->undo();
    QCOMPARE(tablesOf(view->document()).constLast()->rows(), 3);
    QCOMPARE(drawnCount(), 1);
    view->redo();
    QCOMPARE(drawnCount(), 1);

    // Typing into an empty cell takes none of the form's own property.
    view->setTextCursor(tablesOf(view->document()).constLast()->cellAt(2, 1).firstCursorPosition());
    QTest::keyClicks(view, QStringLiteral("typed"));
    QTextCursor typed = view->textCursor();
    // Steps back into the word just typed, so charFormat() reads one of its characters.
    typed.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    QVERIFY(!typed.charFormat().hasProperty(TextFormatProperties::ReplacedByDrawnGrid));

    // A collapsed table pasted from another application.
    QGuiApplication::clipboard()->clear();
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<table border=\"1\" style=\"border-collapse:collapse\"><tr><td>a</td><td>b</td></tr>"
                                 "</table>"));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    view->setTextCursor(end);
    // The end cursor was placed before the table was inserted there. Moving to the present end of
    // the document keeps the paste out of that table's cells.
    view->moveCursor(QTextCursor::End);
    view->paste();
    // Three tables: Qt's default one, the inserted one and the pasted one. The first still does
    // not count as a drawn grid, which leaves 2.
    QCOMPARE(tablesOf(view->document()).size(), 3);
    QCOMPARE(drawnCount(), 2);
}

// The table commands write their table in the drawn-grid form at once: cell
// for cell what putting the same edit of the stored note into that form
// gives, and saved byte for byte as that edit of the stored note.
void tst_TableGridForm::tableCommandsWriteWhatTheStoredNoteWouldShow()
{
    const QByteArray payload = *AttachmentManager::archivePayload(*note(Fixture::AppTable));
    RichTextViewRepresentable *editor = open(payload);
    QuillsteadTextView *view = editor->textView();
    const TableStyle style = TableStyle::standard();
    const QColor rowFill(120, 200, 140);
    const QColor cellFill(200, 120, 140, 90);
    // The commands below are given a view and no table, so the cursor is put into the table they
    // are meant for.
    view->setTextCursor(tablesOf(view->document()).constFirst()->cellAt(1, 0).firstCursorPosition());
    // The fills come before the new row, so their row numbers refer to the table of four rows.
    // Inserting after row 1 then moves the filled row 3 to 4 and the filled cell from row 2 to row
    // 3.
    setRowBackground(rowFill, 3, view);
    setCellBackground(cellFill, 2, 0, view);
    insertRowAfter(1, view, style);

    const std::unique_ptr<QTextDocument> stored = storedDocument(payload);
    // The same edits in the same order, made in a single rebuild. insertRow(2) gives the new row
    // index 2, which matches insertRowAfter(1) in the view.
    rebuildTableWithModification(tablesOf(stored.get()).constFirst(), style, [&](TableGrid &grid) {
        grid.setRowFill(3, rowFill);
        grid.setCellFill(2, 0, cellFill);
        grid.insertRow(2);
    });
    QCOMPARE(*AttachmentManager::archivePayload(*view->document()), *AttachmentManager::archivePayload(*stored));

    // Decoded again from the edited note's saved bytes and then converted, which leaves stored
    // itself in its stored form.
    const std::unique_ptr<QTextDocument> reference = storedDocument(*AttachmentManager::archivePayload(*stored));
    TableGridForm::showDrawnGrids(reference.get());
    QTextTable *shown = tablesOf(view->document()).constFirst();
    QTextTable *expected = tablesOf(reference.get()).constFirst();
    QVERIFY(TableGridForm::isDrawnGrid(shown));
    QCOMPARE(shown->rows(), 5);
    // The two documents were edited along different paths, so the table index is left out of the
    // comparison.
    QCOMPARE(propertiesOf(shown->format()), propertiesOf(expected->format()));
    for (int row = 0; row < shown->rows(); ++row) {
        for (int column = 0; column < shown->columns(); ++column)
            QCOMPARE(propertiesOf(shown->cellAt(row, column).format()), propertiesOf(expected->cellAt(row, column).format()));
    }
}

// The drawn-grid form leaves font properties out of a cell's format; an
// empty cell formatted through the toolbar's command, or typed into, saves
// as the stored note does after the same edit.
void tst_TableGridForm::emptyCellsSaveAsStored()
{
    const QByteArray payload = *AttachmentManager::archivePayload(*note(Fixture::AppTable));
    RichTextViewRepresentable *editor = open(payload);
    QuillsteadTextView *view = editor->textView();
    const std::unique_ptr<QTextDocument> stored = storedDocument(payload);
    QTextTable *shown = tablesOf(view->document()).constFirst();
    QTextTable *storedTable = tablesOf(stored.get()).constFirst();
    QVERIFY(TableGridForm::isDrawnGrid(shown));
    // Makes sure the case under test exists: the empty cell (1, 2) must carry fewer properties in
    // the view than in the stored note. If they were equal, the checks below would prove little.
    QVERIFY(shown->cellAt(1, 2).format().properties().size() < storedTable->cellAt(1, 2).format().properties().size());
    // Captures by reference and encodes both documents on each call, so it can be repeated after
    // every edit.
    const auto sameSaved = [&] {
        return *AttachmentManager::archivePayload(*view->document()) == *AttachmentManager::archivePayload(*stored)
               && RtfWriter::write(*view->document()) == RtfWriter::write(*stored);
    };

    view->selectAll();
    // The positions are taken from the view and used on the stored document too, which works only
    // while both hold the same characters at the same positions.
    const int start = view->textCursor().selectionStart();
    const int end = view->textCursor().selectionEnd();
    EditorFormattingCommands::toggleUnderline(view);
    QVERIFY(CharacterFormatting::toggleUnderline(stored.get(), start, end));
    // The empty cell has no text to underline, so the change has to show in the format of the cell
    // itself.
    QVERIFY(shown->cellAt(1, 2).format().fontUnderline());
    QVERIFY(sameSaved());

    view->setTextCursor(shown->cellAt(3, 0).firstCursorPosition());
    QTest::keyClicks(view, QStringLiteral("typed"));
    QTextCursor storedCell = storedTable->cellAt(3, 0).firstCursorPosition();
    // Inserting text from code does not go through the view's key handling, so the format for
    // typing into an empty cell is asked for and passed explicitly.
    storedCell.insertText(QStringLiteral("typed"), *emptyCellTypingFormat(storedCell));
    QCOMPARE(shown->cellAt(3, 0).firstCursorPosition().block().text(), QStringLiteral("typed"));
    QVERIFY(sameSaved());
}

// Qt lays a table out a third time where its rounded column widths overrun
// the table's width; the drawn-grid form leaves that rounding room. Over ten
// consecutive widths (every rounding case of five columns), every cell's text
// and the paragraph after the table sit where the stored table has them, the
// grid is drawn where Qt draws the stored one, and a word too long for its
// column is still broken to fit.
void tst_TableGridForm::textSitsWhereTheStoredTableHasItAtEveryWidth_data()
{
    // Both counts are at least five because the test reads cell (0, 4), where the long word is.
    QTest::addColumn<int>("columns");
    QTest::newRow("five columns") << 5;
    QTest::newRow("eight columns") << 8;
}

void tst_TableGridForm::textSitsWhereTheStoredTableHasItAtEveryWidth()
{
    QFETCH(int, columns);
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Before the table"));
    cursor.insertBlock();
    const TableStyle style = TableStyle::standard();
    // Laid out as (row + column) modulo 5, so row 0 holds the five texts in order and the long
    // word is at (0, 4). Each later row starts one text further on, and with eight columns the
    // sequence begins again at column 5.
    const QStringList texts = {QStringLiteral("a"), QStringLiteral("two words"),
                               QStringLiteral("a cell with a sentence long enough to wrap over lines"),
                               QString(), QStringLiteral("Supercalifragilisticexpialidociousnessfulness")};
    QTextTable *table = makeTable(4, columns, cursor, style);
    rebuildTableWithModification(table, style, [&](TableGrid &grid) {
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < columns; ++column)
                grid.cells[row][column].text = texts.at((row + column) % texts.size());
        }
    });
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("After the table"));
    RichTextViewRepresentable *editor = open(*AttachmentManager::archivePayload(*document));
    QuillsteadTextView *view = editor->textView();
    QTextDocument *shown = view->document();
    QVERIFY(TableGridForm::isDrawnGrid(tablesOf(shown).constFirst()));

    // Records the cursor rectangle at both ends of every cell and at the document's end: 4 x 5 x 2
    // + 1 = 41 rectangles for five columns, 65 for eight. The last position in a cell moves if its
    // text wraps differently, even when the first does not. The table is looked up on each call
    // because the form changes between calls.
    const auto positions = [&] {
        QList<QRect> rects;
        QTextTable *current = tablesOf(shown).constFirst();
        for (int row = 0; row < current->rows(); ++row) {
            for (int column = 0; column < current->columns(); ++column) {
                rects << view->cursorRect(current->cellAt(row, column).firstCursorPosition())
                      << view->cursorRect(current->cellAt(row, column).lastCursorPosition());
            }
        }
        QTextCursor end(shown);
        end.movePosition(QTextCursor::End);
        rects << view->cursorRect(end);
        return rects;
    };
    // Widths 600 to 609 also run through every remainder of a division by eight, which covers the
    // row with eight columns.
    for (int width = 600; width < 610; ++width) {
        editor->resize(width, 500);
        // Waits until the document is laid out to the viewport's new width; rectangles read
        // earlier could belong to the previous one.
        QTRY_COMPARE(view->document()->textWidth(), qreal(view->viewport()->width()));
        // Positions and image are taken in the drawn-grid form first, because the next steps
        // change this document to its stored form and measure it again at the same width.
        const QList<QRect> drawn = positions();
        const QImage drawnImage = grabbed(view->viewport());
        if (width == 604 && columns == 5)
            renderToPng(view->viewport(), QStringLiteral("table-drawn-grid-rounding"));
        QVERIFY(TableGridForm::restoreStoredForms(shown));
        const QList<QRect> stored = positions();
        const QImage storedImage = grabbed(view->viewport());
        // Puts the drawn-grid form back, so that the next width again starts from it.
        TableGridForm::showDrawnGrids(shown);
        QVERIFY(TableGridForm::isDrawnGrid(tablesOf(shown).constFirst()));
        // Compared exactly, with no tolerance, unlike the pixels.
        QCOMPARE(drawn, stored);
        // Only the lines' corners may differ, as Qt joins them a pixel differently.
        QVERIFY2(differingPixels(drawnImage, storedImage) < 60,
                 qPrintable(QString::number(differingPixels(drawnImage, storedImage))));
        // The long word is broken: its cell's end lies inside the viewport.
        QTextTable *current = tablesOf(shown).constFirst();
        QVERIFY(view->cursorRect(current->cellAt(0, 4).lastCursorPosition()).right() < view->viewport()->width());
        // The word is broken by layout alone; the block still holds the unchanged text.
        QCOMPARE(current->cellAt(0, 4).firstCursorPosition().block().text(), texts.at(4));
    }
}

// The class with Q_OBJECT is declared in this source and not in a header, so the moc output has to
// be included here, after the declaration.
QUILLSTEAD_TEST_MAIN(tst_TableGridForm)
#include "tst_TableGridForm.moc"
