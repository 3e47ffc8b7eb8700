/*
 * Checks the two bounds that SafeHtmlDocument puts on HTML it loads: how many table cells stay in
 * tables, and how many anchor names are kept. The data rows generate HTML with numbered cells or
 * names at and past each bound, the tests load it through setBoundedHtml, and helpers walk the
 * resulting frames and text fragments to see what was kept. In both cases the text itself must
 * survive. Sizes are computed from the limits in the code, so the rows follow when a limit
 * changes.
 */
#include "support/TestEnvironment.h"

#include "Models/Tables/TableEngine.h"
#include "Utilities/RichText/HtmlStructureGuard.h"
#include "Utilities/RichText/SafeHtmlDocument.h"

#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

namespace {

// The rows below divide this by 2 and by 20, and their expected counts come out exact as long as
// it is a multiple of 20.
constexpr int cellLimit = TableEngine::maximumNewTableCells;
constexpr int anchorLimit = HtmlStructureGuard::maximumAnchors;

// A table of `rows` × `columns` whose cells read r<row>c<column>, and the
// same text as the note should hold it, cells and rows apart.
QString table(int rows, int columns, const QString &inner = {})
{
    QString html = QStringLiteral("<table>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        // Only the first cell takes `inner`, after its own label, so a nested table sits inside
        // r0c0.
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td>r%1c%2%3</td>").arg(r).arg(c).arg(r == 0 && c == 0 ? inner : QString());
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// Lists a table before those nested in it, the order in which keptRows is written. The pointers
// belong to the document and are good only while it lives.
QList<QTextTable *> tables(QTextFrame *frame)
{
    QList<QTextTable *> found;
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            found.append(table);
        found += tables(child);
    }
    return found;
}

QStringList anchorNames(const QTextDocument &document)
{
    // A name is listed once for each fragment that carries it, so a name spread over two fragments
    // would also upset the count in the anchor test.
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            names += it.fragment().charFormat().anchorNames();
    }
    return names;
}

// Every cell's text, in order.
bool holdsCellsInOrder(const QString &text, int rows, int columns)
{
    qsizetype at = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Each search starts where the last label was found, so a label that stands too early
            // does not count, while other text in between, such as a nested table, is passed over.
            at = text.indexOf(QStringLiteral("r%1c%2").arg(r).arg(c), at);
            if (at < 0)
                return false;
        }
    }
    return true;
}

} // namespace

class HtmlStructureGuardTest : public QObject {
    Q_OBJECT
private slots:
    void aTableKeepsTheCellsANoteTableHolds_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        // One entry for each table left in the document, giving its rows. A table that was turned
        // wholly into text has no entry.
        QTest::addColumn<QList<int>>("keptRows");
        const int half = cellLimit / 2;
        QTest::newRow("at the limit") << table(half, 2) << half << 2 << QList<int>{half};
        // The 40 extra rows hold 80 cells past the limit, which must come out as text below the
        // table.
        QTest::newRow("rows past it") << table(half + 40, 2) << half + 40 << 2 << QList<int>{half};
        // A single row is wider than the limit, and the table still keeps that one row.
        QTest::newRow("a row that never ends") << table(1, 2 * cellLimit + 7) << 1 << 2 * cellLimit + 7 << QList<int>{1};
        // The outer table's first cell, then the inner table's rows.
        QTest::newRow("past it inside a kept table")
            << table(2, 2, table(cellLimit + 3, 1)) << 2 << 2 << QList<int>{1, cellLimit - 1};
        // The first table has half × 2 cells and uses up the whole limit, so the second becomes
        // text and only one entry is expected.
        QTest::newRow("two tables, counted together") << table(half, 2) + table(half, 2) << half << 2 << QList<int>{half};
        QTest::newRow("many tables under it together")
            << table(10, 2).repeated(cellLimit / 20 + 3) << 10 << 2 << QList<int>(cellLimit / 20, 10);
    }

    // Tables keep their rows up to the cells a note's table holds, counted
    // over all of them; the rest follows as text, each cell's text kept and
    // in order.
    void aTableKeepsTheCellsANoteTableHolds()
    {
        QFETCH(QString, html);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QList<int>, keptRows);
        SafeHtmlDocument document;
        QVERIFY(document.setBoundedHtml(QStringLiteral("<p>before</p>") + html + QStringLiteral("<p>after</p>")));
        QList<int> shownRows;
        for (const QTextTable *shown : tables(document.rootFrame()))
            shownRows.append(shown->rows());
        // Compares the number of tables as well as the rows of each.
        QCOMPARE(shownRows, keptRows);
        const QString text = document.toPlainText();
        QVERIFY(holdsCellsInOrder(text, rows, columns));
        // The paragraphs on both sides show that the overflow text stays in its place, between
        // what came before the table and what came after.
        QVERIFY(text.startsWith(QStringLiteral("before")));
        QVERIFY(text.endsWith(QStringLiteral("after")));
    }

    void anchorsPastTheBoundAreLeftOut_data()
    {
        QTest::addColumn<QString>("past");
        QTest::newRow("link names") << QStringLiteral("<a name=\"late\">x</a>");
        QTest::newRow("ids, unquoted") << QStringLiteral("<p id=late>x</p>");
        QTest::newRow("a link's name beside its target") << QStringLiteral("<a href=\"#n1\" NAME='late'>x</a>");
        // &#100; is the letter d, so the attribute reads as id once the entity is decoded.
        QTest::newRow("a name spelt with an entity") << QStringLiteral("<span i&#100;=late>x</span>");
        QTest::newRow("a quoted name") << QStringLiteral("<span 'q' id=late>x</span>");
        // The > stands inside the quotes, ahead of the id, so the two could be separated by a
        // reader that ends the tag there.
        QTest::newRow("a quote that runs past the tag") << QStringLiteral("<span 'q>' id=late>x</span>");
    }

    // Past the bound an element keeps its text and its other attributes, and
    // names nothing, however its names are written.
    void anchorsPastTheBoundAreLeftOut()
    {
        QFETCH(QString, past);
        QString html;
        // Fills the bound exactly, with n0 up to the limit less one, so each name in `past` comes
        // too late. The word after each anchor gives the name a fragment to sit on.
        for (int i = 0; i < anchorLimit; ++i)
            html += QStringLiteral("<a name=\"n%1\"></a>w%1 ").arg(i);
        SafeHtmlDocument document;
        QVERIFY(document.setBoundedHtml(html + past.repeated(20) + QStringLiteral(" end")));
        const QStringList names = anchorNames(document);
        QCOMPARE(names.size(), anchorLimit);
        QCOMPARE(names.first(), QStringLiteral("n0"));
        // With the count and the first name, this shows that the earliest names were kept and no
        // "late" slipped in.
        QCOMPARE(names.last(), QStringLiteral("n%1").arg(anchorLimit - 1));
        const QString text = document.toPlainText();
        // Each `past` has one x in its text and nothing else here has any, so 20 copies must give
        // 20.
        QCOMPARE(text.count(QLatin1Char('x')), 20);
        QVERIFY(text.endsWith(QStringLiteral("end")));
        // Kept as text Qt's hash tells apart, so copies of them cost no more than plain text.
        QCOMPARE(document.begin().begin().fragment().charFormat().property(QTextFormat::AnchorName).userType(),
                 QMetaType::QString);
        // On its own the same markup is under the bound and must come back unchanged, character
        // for character.
        const std::optional<QString> few = HtmlStructureGuard::bounded(past);
        QCOMPARE(few, std::optional<QString>(past));
    }
};

QUILLSTEAD_TEST_MAIN(HtmlStructureGuardTest)
#include "tst_HtmlStructureGuard.moc"
