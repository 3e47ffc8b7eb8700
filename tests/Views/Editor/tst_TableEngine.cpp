/*
 * Checks the table functions of TableEngine on real Qt text documents: building and inserting
 * tables, finding them by position, editing them, and how the result behaves under typing, saving,
 * drawing and screen readers. The editing tests put a small table in the view made by init, run an
 * engine call with the caret inside that table, and compare the document with the plain string
 * lists that outline and cellDump give. An engine edit replaces the QTextTable object, so a table
 * pointer taken before the edit must be fetched again with firstTable. Undo checks count steps on
 * the view's stack, so the setup has to leave that stack empty before the edit under test.
 */
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Models/Tables/TableEngine.h"
#include "Models/Tables/TableGrid.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Models/Tables/TableGridForm.h"
#include "Views/Editor/Tables/TableEditing.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUndoStack>

using namespace TableEngine;

namespace {

// Fills the tests set themselves. cellDump names them by exact colour match, after it has tried
// the style's header background.
const QColor red(200, 40, 40);
const QColor blue(40, 40, 200);

// Blocks outside tables by their text, each table once as "[rows×cols]".
QStringList outline(const QTextFrame *frame)
{
    // The frame iterator stays on one level: a table comes up as one entry and its cell paragraphs
    // are not listed. An empty paragraph still gives an entry, "", so a stray paragraph break
    // changes the list.
    QStringList lines;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const auto *table = qobject_cast<const QTextTable *>(it.currentFrame()))
            lines.append(QStringLiteral("[%1×%2]").arg(table->rows()).arg(table->columns()));
        else if (it.currentFrame())
            lines.append(QStringLiteral("[frame]"));
        else
            lines.append(it.currentBlock().text());
    }
    return lines;
}

// Starts at the root frame, whose direct children are the note's paragraphs and its outermost
// tables.
QStringList outline(const QTextDocument *document)
{
    return outline(document->rootFrame());
}

// Looks at the direct children of the root frame, so a table nested in a cell is not found this
// way. Gives null when the note holds no table, which some tests use to show that a table is gone.
QTextTable *firstTable(const QTextDocument *document)
{
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}

// Each cell as "text/fill/font": fill "hdr", "red", "blue" or "-", font "B" for
// the header font and "r" for the cell font, read from the cell's paragraph.
QList<QStringList> cellDump(const QTextTable *table, const TableStyle &style)
{
    QList<QStringList> rows;
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int col = 0; col < table->columns(); ++col) {
            const QTextTableCell cell = table->cellAt(row, col);
            // An empty optional equals none of the colours below, so a cell without a fill falls
            // through to "-". A colour that is neither the header's, red nor blue is dumped as its
            // hex name and so shows up in a failed comparison.
            const std::optional<QColor> fill = cellBackground(table, row, col);
            QString fillName = QStringLiteral("-");
            if (fill == style.headerBackground)
                fillName = QStringLiteral("hdr");
            else if (fill == red)
                fillName = QStringLiteral("red");
            else if (fill == blue)
                fillName = QStringLiteral("blue");
            else if (fill)
                fillName = fill->name(QColor::HexArgb);
            // The paragraph's format is read, not that of the text, because an empty cell has no
            // text to carry a font. A "?" means the font is neither of the style's two.
            const QTextCharFormat format = cell.firstCursorPosition().block().charFormat();
            QString font = format.font() == style.headerFont ? QStringLiteral("B")
                           : format.font() == style.cellFont ? QStringLiteral("r")
                                                             : QStringLiteral("?");
            // Table text takes no colour of its own.
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                font += QStringLiteral("!");
            cells.append(cellText(cell) + QLatin1Char('/') + fillName + QLatin1Char('/') + font);
        }
        rows.append(cells);
    }
    return rows;
}

void setCellText(QTextTable *table, int row, int col, const QString &text, const QTextCharFormat &format = {})
{
    // Selects from the cell's first to its last position, so the inserted text replaces the whole
    // content and the cell itself stays. A newline in the text starts a new paragraph in the cell.
    QTextCursor cursor = table->cellAt(row, col).firstCursorPosition();
    cursor.setPosition(table->cellAt(row, col).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    cursor.insertText(text, format);
}

void setCellFill(QTextTable *table, int row, int col, const QColor &fill)
{
    // Starts from the cell's present format so that borders and padding stay and the fill alone
    // changes. It goes straight to Qt instead of through setCellBackground, so the table object is
    // kept and a fixture does not depend on the function under test.
    QTextTableCell cell = table->cellAt(row, col);
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    format.setBackground(fill);
    cell.setFormat(format);
}

// A small encoded picture for the attachment test, which cares about the attachment's identity and
// not about what the picture shows.
QByteArray pngBytes()
{
    return TestImages::encoded(QSize(24, 16), Qt::darkCyan);
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for the
// test of the same name. init and cleanup run around each test function and around each of its
// data rows, so no row sees the document or history of another.
class tst_TableEngine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void makeTableShapes_data();
    void makeTableShapes();
    void insertTablePlacesTableAndCaret_data();
    void insertTablePlacesTableAndCaret();
    void insertTableRefusesNegativeCounts();
    void lookupsReadTheDocumentAfresh();
    void lookupsOnMergedAndNestedTables();
    void editOperations_data();
    void editOperations();
    void editsThatDoNotFitChangeNothing_data();
    void editsThatDoNotFitChangeNothing();
    void rebuildKeepsWholeCellTextAndDropsItsFormatting();
    void rebuildAddsNoParagraphAndKeepsTheTextAround();
    void rebuildFlattensMergedAndNestedCells();
    void rebuildKeepsPicturesInCells();
    void deleteTableLeavesPlainParagraph();
    void typingInAnEmptyCellTakesItsFontNotItsFill();
    void tabStepsThroughCellsAndAddsARowAtTheEnd();
    void survivesSaveAndReopenThroughThePayload();
    void rendersFilledEditedTable();
    void tablesReachTheAccessibilityTree();

private:
    // The document owns the returned table. The pointer is good until the first engine edit or
    // undo that replaces the table; after that use firstTable.
    QTextTable *insertFixture(int rows, int cols);

    // Owns the document and the undo stack that the tests read, so resetting it drops both
    // together.
    std::unique_ptr<QuillsteadTextView> m_view;
    // Used both to build tables and to name fonts and fills in cellDump, so the two must be the
    // same style or the dumps turn into "?" and hex names.
    TableStyle m_style;
};

void tst_TableEngine::init()
{
    // A new view for each run means an empty document and an empty history. It gets a fixed size
    // and is shown because later tests send it key events, ask where text is drawn and render it.
    m_view = std::make_unique<QuillsteadTextView>();
    m_view->resize(640, 480);
    m_view->show();
    m_style = TableStyle::standard();
}

void tst_TableEngine::cleanup()
{
    m_view.reset();
}

// "before" + a rows × cols table + "after", the caret in cell (1, 0), the
// history cleared.
QTextTable *tst_TableEngine::insertFixture(int rows, int cols)
{
    // The content is built inside the load callback, so it counts as loaded and not as edited: the
    // tests that call this and then expect zero undo steps rely on it.
    m_view->loadDocumentContent([&] {
        m_view->setPlainText(QStringLiteral("before"));
        QTextCursor cursor(m_view->document());
        cursor.movePosition(QTextCursor::End);
        // makeTable leaves the cursor in the second paragraph after the table, so "after" lands
        // there and an empty paragraph stays between. A 2 × 2 fixture therefore has the outline
        // "before", "[2×2]", "", "after".
        makeTable(rows, cols, cursor, m_style);
        cursor.insertText(QStringLiteral("after"));
    });
    QTextTable *table = firstTable(m_view->document());
    // A table of one row has no row 1: min(1, 1 - 1) gives 0, and the caret goes to the first
    // header cell instead.
    m_view->setTextCursor(table->cellAt(std::min(1, rows - 1), 0).firstCursorPosition());
    return table;
}

void tst_TableEngine::makeTableShapes_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QStringList>("outline");

    // In an empty document a table leaves one paragraph above it and two below, hence four
    // entries.
    QTest::newRow("2 × 3") << 2 << 3 << QStringList{"", "[2×3]", "", ""};
    QTest::newRow("1 × 4, only headers") << 1 << 4 << QStringList{"", "[1×4]", "", ""};
    QTest::newRow("3 × 1") << 3 << 1 << QStringList{"", "[3×1]", "", ""};
    // With a count of zero no table is made but the two paragraph breaks still are: one empty
    // paragraph becomes three.
    QTest::newRow("no rows: two paragraph breaks") << 0 << 3 << QStringList{"", "", ""};
    QTest::newRow("no columns: two paragraph breaks") << 2 << 0 << QStringList{"", "", ""};
}

void tst_TableEngine::makeTableShapes()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QStringList, outline);

    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable *table = makeTable(rows, cols, cursor, m_style);
    // The fetched column hides the function of the same name, hence the leading colons.
    QCOMPARE(::outline(&document), outline);
    // characterCount includes the final paragraph separator, so the last place a cursor can stand
    // is one less. The cursor must end there, ready for text after the table.
    QCOMPARE(cursor.position(), document.characterCount() - 1);
    if (rows == 0 || cols == 0) {
        QVERIFY(!table);
        return;
    }
    QVERIFY(table);
    QCOMPARE(dimensions(table), (Dimensions{rows, cols}));

    const QTextTableFormat format = table->format();
    QCOMPARE(format.width(), QTextLength(QTextLength::PercentageLength, 100));
    // Columns share the width equally: four columns get 25 percent each, three get 100.0 / 3. The
    // division is in floating point, so the shares are not cut to whole percents.
    QCOMPARE(format.columnWidthConstraints(),
             QList<QTextLength>(cols, QTextLength(QTextLength::PercentageLength, 100.0 / cols)));
    QCOMPARE(format.headerRowCount(), 1);

    QList<QStringList> expected;
    // Row 0 holds numbered titles counted from 1, in header fill and font; the other rows are
    // empty and unfilled. For 2 × 3 this gives "Header 1/hdr/B" to "Header 3/hdr/B" and then three
    // times "/-/r".
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int col = 0; col < cols; ++col)
            cells.append(row == 0 ? QStringLiteral("Header %1/hdr/B").arg(col + 1) : QStringLiteral("/-/r"));
        expected.append(cells);
    }
    QCOMPARE(cellDump(table, m_style), expected);

    // The last cell stands for the rest. In the 1 × 4 row it is a header cell, so borders and
    // padding are checked on both kinds of cell.
    const QTextTableCellFormat cell = table->cellAt(rows - 1, cols - 1).format().toTableCellFormat();
    for (double edge : {cell.topBorder(), cell.bottomBorder(), cell.leftBorder(), cell.rightBorder()})
        QCOMPARE(edge, m_style.borderWidth);
    for (double edge : {cell.topPadding(), cell.bottomPadding(), cell.leftPadding(), cell.rightPadding()})
        QCOMPARE(edge, m_style.cellPadding);
    QCOMPARE(cell.leftBorderBrush().color(), m_style.borderColor);

    // The paragraph after the table is plain, in the cell font.
    const QTextBlock trailing = document.findBlock(table->lastPosition() + 1);
    // Equality with a default format rules out any property at all, such as an alignment or a
    // margin carried over from the table.
    QCOMPARE(trailing.blockFormat(), QTextBlockFormat());
    QCOMPARE(trailing.charFormat().font(), m_style.cellFont);
}

void tst_TableEngine::insertTablePlacesTableAndCaret_data()
{
    // Positions count characters with one for each paragraph break: "alpha beta" takes 0 to 9, its
    // break is 10, and "gamma" runs from 11 to the end at 16.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("outline");
    QTest::addColumn<QString>("textAtCaret");

    // The note is "alpha beta" / "gamma" (right-aligned).
    QTest::newRow("caret mid-paragraph") << 6 << 6 << QStringList{"alpha ", "[3×3]", "", "beta", "gamma"}
                                         << QStringLiteral("beta");
    // 6 to 10 selects "beta". It goes, and the empty rest of its paragraph stays below the table
    // as the caret's place.
    QTest::newRow("selection replaced") << 6 << 10 << QStringList{"alpha ", "[3×3]", "", "", "gamma"}
                                        << QString();
    // At a paragraph start the part before the caret is empty, and it stays as an empty paragraph
    // above the table.
    QTest::newRow("caret at a paragraph start") << 11 << 11 << QStringList{"alpha beta", "", "[3×3]", "", "gamma"}
                                                << QStringLiteral("gamma");
    // Nothing follows the caret here, so the paragraph after the gap is empty too and becomes the
    // last one of the note.
    QTest::newRow("caret at the end") << 16 << 16 << QStringList{"alpha beta", "gamma", "[3×3]", "", ""}
                                      << QString();
}

void tst_TableEngine::insertTablePlacesTableAndCaret()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QStringList, outline);
    QFETCH(QString, textAtCaret);

    m_view->loadDocumentContent([&] {
        m_view->setPlainText(QStringLiteral("alpha beta\ngamma"));
        // Right alignment marks the last paragraph. The check on it below shows that the text
        // after the insertion keeps its own paragraph format and does not take the plain one of
        // the table's surroundings.
        QTextCursor second(m_view->document()->lastBlock());
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        second.setBlockFormat(right);
    });
    const QString before = m_view->document()->toHtml();
    // textCursor gives a copy, so the selection takes effect in the view with setTextCursor. The
    // anchor is set first and the position moved with KeepAnchor, which keeps the direction for
    // the undo check.
    QTextCursor selection = m_view->textCursor();
    selection.setPosition(anchor);
    selection.setPosition(position, QTextCursor::KeepAnchor);
    m_view->setTextCursor(selection);
    QSignalSpy edited(m_view.get(), &QuillsteadTextView::contentEdited);

    insertTable(3, 3, m_view.get(), m_style);

    QCOMPARE(::outline(m_view->document()), outline);
    const QTextCursor caret = m_view->textCursor();
    QVERIFY(!caret.hasSelection());
    QVERIFY(caret.atBlockStart());
    QCOMPARE(caret.block().text(), textAtCaret);
    QCOMPARE(caret.block().previous().text(), QString()); // the empty paragraph after the table
    // The caret must stand outside the table; otherwise the next typed text or table command would
    // go to a cell.
    QVERIFY(!TableEngine::table(m_view->document(), caret.position()));
    QCOMPARE(m_view->document()->lastBlock().blockFormat().alignment(), Qt::AlignRight);
    // Removing the selection, adding the table and moving the caret must reach listeners as one
    // change and the history as one step, so a single undo takes back the whole insertion.
    QCOMPARE(edited.count(), 1);
    QCOMPARE(m_view->undoStack()->count(), 1);
    QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Insert Table"));

    m_view->undo();
    // Undo is compared as HTML, which covers formats as well as text. The selection must come back
    // too, with anchor and position not swapped.
    QCOMPARE(m_view->document()->toHtml(), before);
    QCOMPARE(m_view->textCursor().anchor(), anchor);
    QCOMPARE(m_view->textCursor().position(), position);
}

void tst_TableEngine::insertTableRefusesNegativeCounts()
{
    // Unlike a zero, a negative count must have no effect at all: no paragraph breaks and no undo
    // step.
    m_view->setPlainText(QStringLiteral("text"));
    insertTable(-1, 3, m_view.get(), m_style);
    insertTable(3, -2, m_view.get(), m_style);
    QCOMPARE(::outline(m_view->document()), QStringList{"text"});
    QCOMPARE(m_view->undoStack()->count(), 0);
}

void tst_TableEngine::lookupsReadTheDocumentAfresh()
{
    // Two adjacent tables with equal settings, a cell of several paragraphs
    // and runs, and a plain (non-table) frame.
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable *first = makeTable(2, 2, cursor, m_style);
    // Steps back to the empty paragraph right below the first table. The second table goes in
    // there, so a single paragraph parts the two.
    cursor.movePosition(QTextCursor::PreviousBlock);
    QTextTable *second = makeTable(2, 2, cursor, m_style);
    QTextFrame *box = cursor.insertFrame(QTextFrameFormat());
    cursor.insertText(QStringLiteral("boxed"));
    QCOMPARE(outline(&document), (QStringList{"", "[2×2]", "", "[2×2]", "", "", "[frame]", "", ""}));
    // With equal formats the two tables can't be told apart by their settings, so the lookups
    // below have to go by position.
    QCOMPARE(first->format(), second->format());

    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The cell now holds four paragraphs: "", " one two", "three" and "". The text read back drops
    // the empty ones at both ends but keeps the leading space, and the change to bold inside a
    // line leaves no mark.
    setCellText(first, 1, 1, QStringLiteral("\n one "));
    QTextCursor cell = first->cellAt(1, 1).lastCursorPosition();
    cell.insertText(QStringLiteral("two"), bold);
    cell.insertBlock();
    cell.insertText(QStringLiteral("three\n"));
    QCOMPARE(cellText(first->cellAt(1, 1)), QStringLiteral(" one two\nthree"));

    // lastPosition is still inside the table: it is where a caret stands at the end of the last
    // cell. One further is the paragraph below, which belongs to no table.
    const int firstEnd = first->lastPosition();
    QCOMPARE(TableEngine::table(&document, first->firstPosition()), first);
    QCOMPARE(TableEngine::table(&document, firstEnd), first); // the last cell's end
    QCOMPARE(TableEngine::table(&document, firstEnd + 1), nullptr);
    QCOMPARE(TableEngine::table(&document, second->firstPosition()), second);
    QCOMPARE(TableEngine::table(&document, box->firstPosition()), nullptr);
    // Positions outside any table, even a negative one, give null and need no check by the caller.
    QCOMPARE(TableEngine::table(&document, -1), nullptr);
    QCOMPARE(TableEngine::table(&document, document.characterCount() - 1), nullptr);

    // The end of a cell still belongs to that cell, not to the next one.
    const QTextTableCell found = tableBlock(&document, first->cellAt(1, 1).lastPosition());
    QCOMPARE(found.row(), 1);
    QCOMPARE(found.column(), 1);
    QVERIFY(!tableBlock(&document, box->firstPosition()).isValid());

    // Ranges come row by row, left to right: index 3 is row 3 / 2 = 1, column 3 % 2 = 1. Positions
    // must rise strictly, and no range may reach past the end of the table.
    const QList<CellRange> ranges = cellRanges(first);
    QCOMPARE(ranges.size(), 4);
    for (int i = 0; i < ranges.size(); ++i) {
        QCOMPARE(ranges[i].row, i / 2);
        QCOMPARE(ranges[i].col, i % 2);
        QVERIFY(ranges[i].position + ranges[i].length <= firstEnd);
        QVERIFY(i == 0 || ranges[i].position > ranges[i - 1].position);
    }
    QVERIFY(cellRanges(second).first().position > firstEnd);

    QCOMPARE(cellBackground(first, 0, 1), std::optional<QColor>(m_style.headerBackground));
    QCOMPARE(cellBackground(first, 1, 0), std::nullopt);
    // Row 2 lies past the end of this 2 × 2 table; the answer is the same as for a cell without a
    // fill.
    QCOMPARE(cellBackground(first, 2, 0), std::nullopt);

    // Nothing is cached: an edit shows at once.
    second->appendRows(1);
    // The row was added through Qt and not through the engine, yet the size is right on the next
    // call. A null table gives the default dimensions.
    QCOMPARE(dimensions(second), (Dimensions{3, 2}));
    QCOMPARE(dimensions(nullptr), Dimensions{});
}

void tst_TableEngine::lookupsOnMergedAndNestedTables()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable *outer = makeTable(2, 3, cursor, m_style);
    // Joins the first two header cells, so the grid still has three columns but row 0 has two
    // cells.
    outer->mergeCells(0, 0, 1, 2);
    setCellText(outer, 0, 0, QStringLiteral("merged"));
    setCellText(outer, 1, 1, QStringLiteral("x"));
    // The nested table goes in after "x", and the cursor then stands in its first cell, where "nn"
    // is put. The second nested cell stays empty.
    QTextCursor inner = outer->cellAt(1, 1).lastCursorPosition();
    QTextTable *nested = inner.insertTable(1, 2);
    inner.insertText(QStringLiteral("nn"));
    QTextCursor afterNested(&document);
    // One past the nested table's last position is the paragraph after it, still inside the outer
    // cell. "y" goes there, so the cell has text on both sides of the inner table.
    afterNested.setPosition(nested->lastPosition() + 1);
    afterNested.insertText(QStringLiteral("y"));

    // A position the merged cell covers gives the merged cell.
    const QTextTableCell merged = tableBlock(&document, outer->cellAt(0, 1).firstPosition());
    QCOMPARE(merged.row(), 0);
    QCOMPARE(merged.column(), 0);
    QCOMPARE(merged.columnSpan(), 2);
    QCOMPARE(cellBackground(outer, 0, 1), std::optional<QColor>(m_style.headerBackground));

    // The innermost table wins. The column check tells the two apart: the nested cell is in column
    // 0, the outer cell around it in column 1.
    QCOMPARE(TableEngine::table(&document, nested->firstPosition()), nested);
    QCOMPARE(tableBlock(&document, nested->firstPosition()).column(), 0);
    // Nested cells are read as lines of their own: "x", "nn", an empty line for the second nested
    // cell, then "y". Empty lines in the middle are kept, unlike those at the ends.
    QCOMPARE(cellText(outer->cellAt(1, 1)), QStringLiteral("x\nnn\n\ny"));

    // The merged cell is listed once, at its top left place, so (0, 1) is missing and there are
    // five ranges for a 2 × 3 grid.
    QList<QPair<int, int>> places;
    for (const CellRange &range : cellRanges(outer))
        places.append({range.row, range.col});
    QCOMPARE(places, (QList<QPair<int, int>>{{0, 0}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));

    // The grid has an entry for each place: the text of a merged cell stays at the top left, and
    // the place it covers reads as blank instead of repeating the text.
    const TableGrid grid = readGrid(outer);
    QCOMPARE(grid.columns, 3);
    QCOMPARE(grid.cells[0][0].text, QStringLiteral("merged"));
    QCOMPARE(grid.cells[0][1], TableGridCell::blank());
    QCOMPARE(grid.cells[1][1].text, QStringLiteral("x\nnn\n\ny"));
}

void tst_TableEngine::editOperations_data()
{
    // The index is a row or a column as the operation needs. Fonts follow the place, so row 0 gets
    // the header font after an edit whatever was there before, while a fill set on a cell moves
    // with it.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<QStringList>>("cells");

    // The fixture: H1 H2 / a b(red) / c d, the caret in "a".
    const QStringList header{"H1/hdr/B", "H2/hdr/B"};
    const QStringList rowA{"a/-/r", "b/red/r"};
    const QStringList rowC{"c/-/r", "d/-/r"};
    const QStringList blankRow{"/-/r", "/-/r"};

    QTest::newRow("row above the header") << "insertRowBefore" << 0
                                          << QList<QStringList>{{"/hdr/B", "/hdr/B"}, {"H1/hdr/r", "H2/hdr/r"}, rowA, rowC};
    // Index 1 is the row of "a", so the new row becomes row 2. New body rows are empty, unfilled
    // and in the cell font.
    QTest::newRow("row below a") << "insertRowAfter" << 1 << QList<QStringList>{header, rowA, blankRow, rowC};
    QTest::newRow("row below the last") << "insertRowAfter" << 2 << QList<QStringList>{header, rowA, rowC, blankRow};
    // Before 1 and after 1 differ by one place: the new column becomes column 1 here and column 2
    // in the next case. Its top cell gets header fill and font but no title.
    QTest::newRow("column left of 1") << "insertColumnBefore" << 1
                                      << QList<QStringList>{{"H1/hdr/B", "/hdr/B", "H2/hdr/B"},
                                                            {"a/-/r", "/-/r", "b/red/r"},
                                                            {"c/-/r", "/-/r", "d/-/r"}};
    QTest::newRow("column right of 1") << "insertColumnAfter" << 1
                                       << QList<QStringList>{{"H1/hdr/B", "H2/hdr/B", "/hdr/B"},
                                                             {"a/-/r", "b/red/r", "/-/r"},
                                                             {"c/-/r", "d/-/r", "/-/r"}};
    // The row of "a" moves up and becomes the header: "a" had no fill and takes the header's, "b"
    // keeps its red, and both get the header font.
    QTest::newRow("remove the header row") << "removeRow" << 0
                                           << QList<QStringList>{{"a/hdr/B", "b/red/B"}, rowC};
    QTest::newRow("remove the last row") << "removeRow" << 2 << QList<QStringList>{header, rowA};
    QTest::newRow("remove column 0") << "removeColumn" << 0
                                     << QList<QStringList>{{"H2/hdr/B"}, {"b/red/r"}, {"d/-/r"}};
    // Index 2 is the row; runOperation fixes the column at 1, so the cell filled is "d".
    QTest::newRow("fill a body cell") << "fillCellBlue" << 2
                                      << QList<QStringList>{header, rowA, {"c/-/r", "d/blue/r"}};
    QTest::newRow("clear a body cell") << "clearCell" << 1 << QList<QStringList>{header, {"a/-/r", "b/-/r"}, rowC};
    // Clearing a header cell gives it the header fill again and not an empty one, so the cells
    // look as before. The test still expects a rebuilt table and one undo step.
    QTest::newRow("clear a header cell") << "clearCell" << 0 << QList<QStringList>{header, rowA, rowC};
    // A fill replaces the header background but leaves the header font, which depends on the row
    // alone.
    QTest::newRow("fill the header row") << "fillRowBlue" << 0
                                         << QList<QStringList>{{"H1/blue/B", "H2/blue/B"}, rowA, rowC};
    QTest::newRow("clear a body row") << "clearRow" << 1 << QList<QStringList>{header, {"a/-/r", "b/-/r"}, rowC};
}

// Runs a named operation on the fixture's view; the fill operations take
// `index` as the row and column 1.
static void runOperation(const QString &operation, int index, QTextEdit *view, const TableStyle &style)
{
    // An empty optional as the colour clears the fill. QFAIL at the end returns from this helper
    // and not from the calling test, which goes on after the failure is recorded.
    if (operation == QLatin1String("insertRowBefore"))
        insertRowBefore(index, view, style);
    else if (operation == QLatin1String("insertRowAfter"))
        insertRowAfter(index, view, style);
    else if (operation == QLatin1String("insertColumnBefore"))
        insertColumnBefore(index, view, style);
    else if (operation == QLatin1String("insertColumnAfter"))
        insertColumnAfter(index, view, style);
    else if (operation == QLatin1String("removeRow"))
        removeRow(index, view, style);
    else if (operation == QLatin1String("removeColumn"))
        removeColumn(index, view, style);
    else if (operation == QLatin1String("fillCellBlue"))
        setCellBackground(blue, index, 1, view);
    else if (operation == QLatin1String("clearCell"))
        setCellBackground(std::nullopt, index, 1, view);
    else if (operation == QLatin1String("fillRowBlue"))
        setRowBackground(blue, index, view);
    else if (operation == QLatin1String("clearRow"))
        setRowBackground(std::nullopt, index, view);
    else if (operation == QLatin1String("deleteTable"))
        deleteTable(view);
    else
        QFAIL("unknown operation");
}

void tst_TableEngine::editOperations()
{
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(QList<QStringList>, cells);

    QTextTable *table = insertFixture(3, 2);
    setCellText(table, 0, 0, QStringLiteral("H1"));
    setCellText(table, 0, 1, QStringLiteral("H2"));
    setCellText(table, 1, 0, QStringLiteral("a"));
    setCellText(table, 1, 1, QStringLiteral("b"));
    setCellFill(table, 1, 1, red);
    setCellText(table, 2, 0, QStringLiteral("c"));
    setCellText(table, 2, 1, QStringLiteral("d"));
    // The caret starts at the end of "a", away from the first cell, so the position check after
    // the operation shows a real move.
    m_view->setTextCursor(table->cellAt(1, 0).lastCursorPosition());
    // Empties the history after the direct cell edits, so the one step counted below belongs to
    // the operation.
    m_view->undoStack()->clear();
    const QString before = m_view->document()->toHtml();
    const QStringList around = outline(m_view->document());
    // QPointer turns null when the table object is destroyed, which lets the test see the
    // replacement without touching freed memory.
    const QPointer<QTextTable> old = table;
    QSignalSpy edited(m_view.get(), &QuillsteadTextView::contentEdited);

    runOperation(operation, index, m_view.get(), m_style);

    QTextTable *rebuilt = firstTable(m_view->document());
    QVERIFY(rebuilt);
    QVERIFY(!old); // a rebuild makes a new table object
    QCOMPARE(cellDump(rebuilt, m_style), cells);
    // The number of entries is compared and not their text, since the entry "[3×2]" itself changes
    // when a row or column is added or removed.
    QCOMPARE(outline(m_view->document()).size(), around.size());
    // The caret ends in the first cell of the new table, whichever cell it was in. It is thus
    // still in a table, and another edit can follow at once.
    QCOMPARE(m_view->textCursor().position(), rebuilt->cellAt(0, 0).firstPosition());
    QCOMPARE(m_view->undoStack()->count(), 1);
    QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Edit Table"));
    QCOMPARE(edited.count(), 1);

    m_view->undo();
    QCOMPARE(m_view->document()->toHtml(), before);
    // Undo and redo swap table objects as well, so the table is looked up again before it is
    // dumped.
    m_view->redo();
    QCOMPARE(cellDump(firstTable(m_view->document()), m_style), cells);
}

void tst_TableEngine::editsThatDoNotFitChangeNothing_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("caretInTable");

    // A table keeps at least one row and one column; to get rid of the last one the caller uses
    // deleteTable.
    QTest::newRow("remove the only row") << 1 << 3 << "removeRow" << 0 << true;
    QTest::newRow("remove the only column") << 3 << 1 << "removeColumn" << 0 << true;
    // Two rows have the indexes 0 and 1, so 2 names no row, not even for an insertion after it.
    QTest::newRow("row past the end") << 2 << 2 << "insertRowAfter" << 2 << true;
    QTest::newRow("negative column") << 2 << 2 << "insertColumnBefore" << -1 << true;
    QTest::newRow("remove a row past the end") << 3 << 2 << "removeRow" << 3 << true;
    QTest::newRow("fill a row past the end") << 2 << 2 << "fillRowBlue" << 5 << true;
    // The row exists, but the fill goes to column 1 and this table has just column 0.
    QTest::newRow("fill a cell past the end") << 2 << 1 << "fillCellBlue" << 0 << true;
    // The operations find their table by the caret. With the caret in the text below they have
    // nothing to work on, though the note does contain a table.
    QTest::newRow("no table at the caret") << 2 << 2 << "insertRowBefore" << 0 << false;
    QTest::newRow("delete without a table") << 2 << 2 << "deleteTable" << 0 << false;
}

void tst_TableEngine::editsThatDoNotFitChangeNothing()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(bool, caretInTable);

    // The fixture leaves an empty history, so a refused edit must keep the count at zero. An
    // unchanged document with an undo step would still fail.
    insertFixture(rows, cols);
    if (!caretInTable)
        m_view->moveCursor(QTextCursor::End);
    const QString before = m_view->document()->toHtml();
    runOperation(operation, index, m_view.get(), m_style);
    QCOMPARE(m_view->document()->toHtml(), before);
    QCOMPARE(m_view->undoStack()->count(), 0);
}

void tst_TableEngine::rebuildKeepsWholeCellTextAndDropsItsFormatting()
{
    QTextTable *table = insertFixture(2, 2);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(red);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    // Builds a cell with mixed runs, a text colour and a centred second paragraph: formatting on
    // both levels that a rebuild must drop.
    setCellText(table, 1, 0, QStringLiteral("one "), bold);
    QTextCursor cell = table->cellAt(1, 0).lastCursorPosition();
    cell.insertText(QStringLiteral("two"), italic);
    QTextBlockFormat centered;
    centered.setAlignment(Qt::AlignCenter);
    cell.insertBlock(centered);
    cell.insertText(QStringLiteral("three"), bold);
    // Any cell of the table will do for the caret; the operation gets its place from the index and
    // not from the caret's cell.
    m_view->setTextCursor(table->cellAt(0, 0).firstCursorPosition());

    // The new column goes to the right of the last one, so cell (1, 0) keeps its place while the
    // whole table is rebuilt around it.
    insertColumnAfter(1, m_view.get(), m_style);

    QTextTable *rebuilt = firstTable(m_view->document());
    const QTextTableCell kept = rebuilt->cellAt(1, 0);
    QCOMPARE(cellText(kept), QStringLiteral("one two\nthree"));
    // Goes through the paragraphs of the kept cell, here "one two" and "three", and stops at the
    // first that begins past the cell's end.
    for (QTextBlock block = m_view->document()->findBlock(kept.firstPosition()); block.position() <= kept.lastPosition();
         block = block.next()) {
        QCOMPARE(block.blockFormat().alignment(), QTextBlockFormat().alignment());
        // Checks each run, because a paragraph can have the right format while a piece of its text
        // still carries the old bold or colour.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QCOMPARE(format.font(), m_style.cellFont);
            QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
        }
    }
}

void tst_TableEngine::rebuildAddsNoParagraphAndKeepsTheTextAround()
{
    insertFixture(2, 2);
    QTextCursor after(m_view->document()->lastBlock());
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // Right alignment on the paragraph below the gap shows whether a rebuild touches the format of
    // the text around the table.
    after.setBlockFormat(right);
    m_view->undoStack()->clear();
    const QStringList around = outline(m_view->document());
    QCOMPARE(around, (QStringList{"before", "[2×2]", "", "after"}));

    // Each round adds row 1 and removes it again, so the table is back at 2 × 2. Six rebuilds in a
    // row would pile up any extra paragraph that one rebuild left behind. The caret needs no
    // reset, since it ends in the table after each edit.
    for (int edit = 0; edit < 3; ++edit) {
        insertRowAfter(0, m_view.get(), m_style);
        removeRow(1, m_view.get(), m_style);
    }
    QCOMPARE(outline(m_view->document()), around);
    QCOMPARE(m_view->document()->lastBlock().blockFormat().alignment(), Qt::AlignRight);
    QCOMPARE(m_view->document()->firstBlock().text(), QStringLiteral("before"));
    // Each edit is a step of its own; neighbouring table edits are not joined as typed characters
    // are.
    QCOMPARE(m_view->undoStack()->count(), 6);
}

void tst_TableEngine::rebuildFlattensMergedAndNestedCells()
{
    QTextTable *table = insertFixture(2, 3);
    table->mergeCells(0, 0, 1, 2);
    setCellText(table, 0, 0, QStringLiteral("merged"));
    // The fill is put on the merged cell. After the rebuild it stays with the top left cell alone,
    // and the place that was covered gets the plain header fill.
    setCellFill(table, 0, 0, red);
    setCellText(table, 1, 1, QStringLiteral("x"));
    QTextCursor inner = table->cellAt(1, 1).lastCursorPosition();
    // The nested table follows "x", with an empty paragraph after it inside the cell. That last
    // paragraph is trimmed from the flattened text, which ends with "n2".
    QTextTable *nested = inner.insertTable(1, 2);
    setCellText(nested, 0, 0, QStringLiteral("n1"));
    setCellText(nested, 0, 1, QStringLiteral("n2"));
    m_view->setTextCursor(table->cellAt(1, 0).firstCursorPosition());

    insertRowAfter(1, m_view.get(), m_style);

    QTextTable *rebuilt = firstTable(m_view->document());
    // The rebuilt table has one row more and is a plain grid: no nested frames and no spans, so
    // its cells match the dump place by place.
    QCOMPARE(dimensions(rebuilt), (Dimensions{3, 3}));
    QVERIFY(rebuilt->childFrames().isEmpty());
    QCOMPARE(rebuilt->cellAt(0, 1).columnSpan(), 1);
    QCOMPARE(cellDump(rebuilt, m_style),
             (QList<QStringList>{{"merged/red/B", "/hdr/B", "Header 3/hdr/B"},
                                 {"/-/r", "x\nn1\nn2/-/r", "/-/r"},
                                 {"/-/r", "/-/r", "/-/r"}}));
    const QString text = m_view->document()->toPlainText();
    QVERIFY(!text.contains(QChar(0xFDD0)) && !text.contains(QChar(0xFDD1)));
}

void tst_TableEngine::rebuildKeepsPicturesInCells()
{
    QTextTable *table = insertFixture(2, 2);
    const auto picture = std::make_shared<QuillNoteImageAttachment>(pngBytes());
    setCellText(table, 1, 1, QStringLiteral("see "));
    QTextCursor cell = table->cellAt(1, 1).lastCursorPosition();
    // A picture in a text document is one object replacement character whose format holds the
    // attachment. Copying the character without its format would lose the picture.
    cell.insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(picture));
    cell.insertText(QStringLiteral(" here"));

    // A new fill rebuilds the table too, so the picture has to survive being written into a new
    // cell.
    setCellBackground(blue, 1, 1, m_view.get());

    const QTextTableCell kept = firstTable(m_view->document())->cellAt(1, 1);
    QCOMPARE(cellText(kept), QStringLiteral("see \uFFFC here"));
    QTextCursor object(m_view->document());
    // "see " takes four characters, so the picture is the one from 4 to 5. charFormat reads the
    // character before the cursor's position, which is why the cursor must end behind the picture.
    // The same attachment object has to come back, not an equal copy.
    object.setPosition(kept.firstPosition() + 4);
    object.setPosition(kept.firstPosition() + 5, QTextCursor::KeepAnchor);
    QCOMPARE(TextAttachment::fromFormat(object.charFormat()), picture);
    // Offset 6 is the "h" of " here". It must be ordinary text: the picture's object format may
    // not spread to what follows it.
    object.setPosition(kept.firstPosition() + 6);
    object.setPosition(kept.firstPosition() + 7, QTextCursor::KeepAnchor);
    QCOMPARE(object.charFormat().objectType(), int(QTextFormat::NoObject));
}

void tst_TableEngine::deleteTableLeavesPlainParagraph()
{
    insertFixture(3, 2);
    QTextCursor first(m_view->document()->firstBlock());
    // Centring the paragraph above gives it a format that the new paragraph could wrongly take
    // over. The new one must be plain and the old one still centred.
    QTextBlockFormat centered;
    centered.setAlignment(Qt::AlignCenter);
    first.setBlockFormat(centered);
    m_view->undoStack()->clear();
    const QString before = m_view->document()->toHtml();
    QSignalSpy edited(m_view.get(), &QuillsteadTextView::contentEdited);

    deleteTable(m_view.get());

    // The table's entry becomes one empty paragraph; the gap that was already below it stays,
    // hence two empty entries.
    QCOMPARE(outline(m_view->document()), (QStringList{"before", "", "", "after"}));
    const QTextCursor caret = m_view->textCursor();
    // Block 1 is the new paragraph right after "before", where the table stood.
    QCOMPARE(caret.blockNumber(), 1);
    QCOMPARE(caret.block().blockFormat(), QTextBlockFormat());
    QVERIFY(!TableEngine::table(m_view->document(), caret.position()));
    QCOMPARE(m_view->document()->firstBlock().blockFormat().alignment(), Qt::AlignCenter);
    QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Delete Table"));
    QCOMPARE(edited.count(), 1);

    // Typing there makes plain text, not a one-cell table.
    QTest::keyClicks(m_view.get(), QStringLiteral("typed"));
    QVERIFY(!firstTable(m_view->document()));
    QCOMPARE(outline(m_view->document()), (QStringList{"before", "typed", "", "after"}));

    // Two steps: the five typed letters count as one, the deletion as the other.
    m_view->undo();
    m_view->undo();
    QCOMPARE(m_view->document()->toHtml(), before);
}

void tst_TableEngine::typingInAnEmptyCellTakesItsFontNotItsFill()
{
    QTextTable *table = insertFixture(2, 2);
    // Empties the "Header 2" title, so both cells tried below start without text and typing has no
    // neighbouring character to take a format from.
    setCellText(table, 0, 1, QString());
    setCellText(table, 1, 1, QString());
    // One header cell and one body cell. Typing changes the table in place, so the same pointer
    // serves both rounds.
    for (int row : {0, 1}) {
        m_view->setTextCursor(table->cellAt(row, 1).firstCursorPosition());
        QTest::keyClicks(m_view.get(), QStringLiteral("typed"));
        QTextCursor typed = table->cellAt(row, 1).firstCursorPosition();
        typed.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QCOMPARE(typed.selectedText(), QStringLiteral("typed"));
        const QTextCharFormat format = typed.charFormat();
        // Fill and padding belong to the cell's format. On the typed text they would be a second
        // copy, which would stay behind the letters when the cell's fill is changed.
        QVERIFY(!format.hasProperty(QTextFormat::BackgroundBrush));
        QVERIFY(!format.hasProperty(QTextFormat::TableCellTopPadding));
        QCOMPARE(format.font(), row == 0 ? m_style.headerFont : m_style.cellFont);
        QVERIFY(!format.hasProperty(QTextFormat::ForegroundBrush));
    }
    QCOMPARE(cellBackground(table, 0, 1), std::optional<QColor>(m_style.headerBackground));
}

// Tab and Shift+Tab move between cells as in a word processor, selecting
// the cell's text; Tab in the last cell adds a row. No tab is typed.
void tst_TableEngine::tabStepsThroughCellsAndAddsARowAtTheEnd()
{
    QTextTable *table = insertFixture(2, 2);
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    // Fills row by row: index 2 goes to row 2 / 2 = 1, column 2 % 2 = 0, so the reading order is
    // a, b, c, d.
    for (int index = 0; index < 4; ++index)
        setCellText(table, index / 2, index % 2, texts.at(index));
    m_view->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    const auto selected = [this] { return m_view->textCursor().selectedText(); };

    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(selected(), QStringLiteral("b"));
    // From the last column the step goes on to the first cell of the next row.
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(selected(), QStringLiteral("c"));
    // Qt reports Shift+Tab as Key_Backtab, so the test has to send that key and not Key_Tab with a
    // modifier.
    QTest::keyClick(m_view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(selected(), QStringLiteral("b"));
    QTest::keyClick(m_view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    // One step back from "b" reaches "a"; this further one has no cell to go to and must leave "a"
    // selected.
    QTest::keyClick(m_view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(selected(), QStringLiteral("a"));

    m_view->setTextCursor(firstTable(m_view->document())->cellAt(1, 1).firstCursorPosition());
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    // Adding the row rebuilt the table, so the old pointer is no longer good and the new table is
    // fetched before it is read.
    table = firstTable(m_view->document());
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->cellAt(m_view->textCursor()).row(), 2);
    QCOMPARE(table->cellAt(m_view->textCursor()).column(), 0);
    QTest::keyClicks(m_view.get(), QStringLiteral("e"));
    QCOMPARE(cellText(table->cellAt(2, 0)), QStringLiteral("e"));
    QVERIFY(!m_view->toPlainText().contains(QLatin1Char('\t')));
}

void tst_TableEngine::survivesSaveAndReopenThroughThePayload()
{
    QWidget window;
    std::optional<QByteArray> saved;
    RichTextViewRepresentable::Inputs inputs;
    // The editor is tied to a note by this id; the reopened one below gets another, so it is set
    // up as a separate note.
    inputs.noteID = QUuid::createUuid();
    inputs.plainFallback = QStringLiteral("Groceries");
    // Encodes the content as soon as it is reported and keeps the latest payload, so after the
    // last edit it stands for the finished table.
    inputs.onContentChange = [&saved](const QUuid &, const std::shared_ptr<DeferredRichContent> &content) {
        saved = content->encoded().payload;
    };
    // The window is the parent and deletes both editors when the test ends.
    auto *editor = new RichTextViewRepresentable(inputs, &window);
    QuillsteadTextView *view = editor->textView();
    view->moveCursor(QTextCursor::End);
    insertTable(3, 2, view, TableStyle::standard());
    QTextTable *table = firstTable(view->document());
    view->setTextCursor(table->cellAt(1, 0).firstCursorPosition());
    QTest::keyClicks(view, QStringLiteral("milk"));
    setCellBackground(red, 1, 1, view);
    setRowBackground(blue, 0, view);
    // Pushes the other rows down by one: the blue header row becomes row 1, and the row with
    // "milk" and the red cell moves from 1 to 2.
    insertRowBefore(0, view, TableStyle::standard());
    const QList<QStringList> edited = cellDump(firstTable(view->document()), m_style);
    QVERIFY(saved);

    inputs.noteID = QUuid::createUuid();
    // The plain fallback still says just "Groceries", so a table in the reopened note can come
    // from the payload alone.
    inputs.richContentPayload = saved;
    auto *reopened = new RichTextViewRepresentable(inputs, &window);
    const QTextDocument *document = reopened->textView()->document();
    QCOMPARE(outline(document), (QStringList{"Groceries", "[4×2]", "", ""}));
    QCOMPARE(cellDump(firstTable(document), m_style), edited);
    QCOMPARE(edited[2], (QStringList{"milk/-/r", "/red/r"}));
    // This is the red cell, at row 2 after the insertion. The dump covers text, fill and font;
    // border and padding are checked here on top.
    const QTextTableCellFormat cell =
        TableGridForm::storedFormat(firstTable(document)->cellAt(2, 1).format()).toCharFormat().toTableCellFormat();
    QCOMPARE(cell.rightBorder(), m_style.borderWidth);
    QCOMPARE(cell.leftPadding(), m_style.cellPadding);
}

void tst_TableEngine::rendersFilledEditedTable()
{
    // A named font and size, set before the table is made, so the picture does not follow the
    // default font of the system.
    m_view->setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QTextTable *table = insertFixture(3, 3);
    setCellText(table, 1, 0, QStringLiteral("Apples"));
    setCellText(table, 1, 1, QStringLiteral("12"));
    setCellText(table, 2, 0, QStringLiteral("Pears"));
    setCellText(table, 2, 1, QStringLiteral("7"));
    // Index 2 is the last column, so the table becomes 3 × 4; the row added further down makes it
    // 4 × 4. The caret stays in the table between the calls, which lets them follow each other
    // directly.
    insertColumnAfter(2, m_view.get(), m_style);
    setCellBackground(QColor(255, 220, 120), 1, 1, m_view.get());
    setRowBackground(QColor(200, 230, 255), 2, m_view.get());
    insertRowAfter(2, m_view.get(), m_style);
    QCOMPARE(dimensions(firstTable(m_view->document())), (Dimensions{4, 4}));
    // The test asks for the written file and does not compare its pixels.
    const QString path = renderToPng(m_view.get(), QStringLiteral("table-edited"));
    QVERIFY(QFile::exists(path));
}

// The moc output is included because the class with Q_OBJECT is declared in this source file. The
// member function below can follow it, since its declaration is in the class.
QUILLSTEAD_TEST_MAIN(tst_TableEngine)
#include "tst_TableEngine.moc"

// Screen readers get each table as a table: rows, columns and cells with their
// text, found below the note text; a cell's SetFocus puts the caret in it.
void tst_TableEngine::tablesReachTheAccessibilityTree()
{
    // Six letters in reading order: index 5 is "f", at row 5 / 3 = 1, column 5 % 3 = 2.
    QTextTable *table = insertFixture(2, 3);
    for (int index = 0; index < 6; ++index)
        setCellText(table, index / 3, index % 3, QString(QChar(u'a' + index)));
    // Looks two levels down: the children of the text view, then their children, for the first
    // with the table role. It is called again after each change of the document, because an
    // interface found earlier may belong to a table that is gone.
    const auto findTable = [this]() -> QAccessibleInterface * {
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(m_view.get());
        for (int i = 0; i < text->childCount(); ++i) {
            QAccessibleInterface *part = text->child(i);
            for (int j = 0; part && j < part->childCount(); ++j) {
                if (part->child(j)->role() == QAccessible::Table)
                    return part->child(j);
            }
        }
        return nullptr;
    };
    QAccessibleInterface *found = findTable();
    QVERIFY(found);
    QAccessibleTableInterface *grid = found->tableInterface();
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(found->childCount(), 6);
    QAccessibleInterface *cell = grid->cellAt(1, 2);
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("f"));
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 1);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 2);
    QCOMPARE(cell->parent(), found);
    // Cells are numbered row by row: 1 × 3 + 2 = 5.
    QCOMPARE(found->indexOfChild(cell), 5);
    // The table is the last child of its parent, after whatever stands for the note's text.
    QCOMPARE(found->parent()->indexOfChild(found), found->parent()->childCount() - 1);
    // Where the cell's text is drawn.
    QTextCursor inCell = table->cellAt(1, 2).firstCursorPosition();
    // cursorRect is in viewport coordinates while accessible rectangles are on the screen, so the
    // point is mapped before the two are compared. The lookup by point must lead back to the same
    // cell.
    const QPoint caret = m_view->viewport()->mapToGlobal(m_view->cursorRect(inCell).center());
    QVERIFY(cell->rect().contains(caret));
    QCOMPARE(found->childAt(caret.x(), caret.y()), cell);
    // Only the text view reports the focus, never its page.
    m_view->activateWindow();
    // Focus is reported for an active window, so the test waits for that before it asks for the
    // state.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_view->setFocus();
    QVERIFY(QAccessible::queryAccessibleInterface(m_view.get())->state().focused);
    QVERIFY(!found->parent()->state().focused);

    // The action is called on the cell's interface, yet its effect is checked on the view's caret,
    // as a cell is no widget that could take the focus.
    grid->cellAt(0, 1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(firstTable(m_view->document())->cellAt(m_view->textCursor()).column(), 1);
    QCOMPARE(firstTable(m_view->document())->cellAt(m_view->textCursor()).row(), 0);

    // A row typed past the end is read at once; a deleted table leaves the tree.
    m_view->setTextCursor(firstTable(m_view->document())->cellAt(1, 2).firstCursorPosition());
    // Tab in the last cell adds a row and replaces the table, so the tree must show the new object
    // with three rows and the old text.
    QTest::keyClick(m_view.get(), Qt::Key_Tab);
    QCOMPARE(findTable()->tableInterface()->rowCount(), 3);
    QCOMPARE(findTable()->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("a"));
    // Replaces the whole document, table included, through a cursor and not through deleteTable,
    // so the tree has to follow the document itself.
    QTextCursor whole(m_view->document());
    whole.select(QTextCursor::Document);
    whole.insertText(QStringLiteral("plain"));
    QVERIFY(!findTable());
}
