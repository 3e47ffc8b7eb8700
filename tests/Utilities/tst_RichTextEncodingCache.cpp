/*
 * Tests that the plain text, RTF and rich payload which RichTextEncodingCache keeps for a document
 * equal what the whole-document encoders make of it. Helpers fill a document with known paragraphs
 * and build edits as functions, which the data tables store and the tests later run in order on a
 * live document. Comparison happens after each single edit, after a 2600-paragraph document has
 * been readied part by part with edits in between, and after a document is deleted while being
 * readied. Results taken earlier must survive later edits. A last test checks that TextBlockKeys
 * renews keys for changed paragraphs and leaves the others alone.
 */
#include "support/ChartFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestImages.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/RichTextEncodingCache.h"
#include "Utilities/Text/TextBlockKeys.h"

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <functional>

namespace {

using Edit = std::function<void(QTextDocument &)>;
// Steps run in list order on one document, and their block numbers count paragraphs as the earlier
// steps left them. After a split of paragraph 10, for instance, typeAt(11, ...) goes into the new
// second half.
struct Edits {
    QList<Edit> steps;
};
// Edits made between parts of a readying: each after that many parts.
struct EditsBetweenParts {
    // Counts must not decrease, because the test stops at the first edit that is not yet due and a
    // smaller count behind it would have to wait. A count of 0 means before the first part. A
    // negative count asks for a whole encode beforehand, and does so only on the first entry.
    QList<std::pair<int, Edit>> steps;
};

QByteArray pngBytes(int width, int height)
{
    return TestImages::encoded(QSize(width, height), Qt::blue);
}

// Thirty paragraphs by default: headings, plain, bold, coloured italic and
// linked runs, a tab, and text outside ASCII.
void fill(QTextDocument &document, int paragraphs = 30)
{
    QTextCursor cursor(&document);
    // An empty format, passed explicitly: insertText without a format would carry on with that of
    // the text before the cursor, such as the heading's size and weight.
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setForeground(QColor(40, 90, 160));
    italic.setFontFamilies({QStringLiteral("Georgia")});
    QTextCharFormat heading;
    heading.setFontPointSize(22);
    heading.setFontWeight(QFont::Bold);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.com/a"));
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
        // An empty document already holds one block, so the first paragraph goes into it. Starting
        // from an empty document this gives exactly as many blocks as asked for, which the block
        // numbers in the rows rely on.
        if (paragraph > 0)
            cursor.insertBlock();
        if (paragraph % 10 == 0) {
            cursor.insertText(QStringLiteral("Chapter %1").arg(paragraph / 10 + 1), heading);
            continue;
        }
        cursor.insertText(QStringLiteral("the quiet harbour kept its boats close "), plain);
        cursor.insertText(QStringLiteral("marked words "), bold);
        cursor.insertText(QStringLiteral("while evening light settled\t"), italic);
        // Multiples of 10 have already been dealt with as headings, so with 30 paragraphs the
        // links are in 7, 14, 21 and 28, not in 0.
        if (paragraph % 7 == 0)
            cursor.insertText(QStringLiteral("a link"), link);
        // Braces and backslashes are RTF syntax, and the accented letter, dash and snowman lie
        // outside ASCII, so this paragraph covers text that RTF can't carry as it stands.
        if (paragraph == 4)
            cursor.insertText(QStringLiteral(" café – ☃ {braces} \\ back"), plain);
    }
}

// The block must exist. An offset past its end is pulled back: length() counts the block
// separator, so length() - 1 is the position after the last character. An offset of 300 thus
// becomes 80 in a paragraph of 80 characters.
QTextCursor at(QTextDocument &document, int block, int offset = 0)
{
    QTextCursor cursor(document.findBlockByNumber(block));
    cursor.setPosition(cursor.block().position() + std::min(offset, cursor.block().length() - 1));
    return cursor;
}

QTextCursor endOf(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

// Captures by value because the step runs long after the row that built it. The position is looked
// up only when the step runs, so typeAt(0, 0, "A") followed by typeAt(0, 0, "B") leaves "BA" at
// the start.
Edit typeAt(int block, int offset, const QString &text)
{
    return [=](QTextDocument &document) { at(document, block, offset).insertText(text); };
}

Edit typeAtEnd(const QString &text)
{
    return [=](QTextDocument &document) { endOf(document).insertText(text); };
}

// Both ends are looked up before the action changes anything. Character actions stop just before
// toOffset, while paragraph actions such as createList also take in the whole of toBlock, even at
// offset 0.
Edit select(int fromBlock, int fromOffset, int toBlock, int toOffset, const std::function<void(QTextCursor &)> &action)
{
    return [=](QTextDocument &document) {
        QTextCursor cursor = at(document, fromBlock, fromOffset);
        cursor.setPosition(at(document, toBlock, toOffset).position(), QTextCursor::KeepAnchor);
        action(cursor);
    };
}

} // namespace

// QTest hands column values over through Qt's meta-type system, so types used in addColumn and
// QFETCH have to be known to it. The declarations must stand outside any namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Edits)
Q_DECLARE_METATYPE(EditsBetweenParts)

class RichTextEncodingCacheTest : public QObject {
    Q_OBJECT

private slots:
    void matchesWholeEncodingAfterEachEdit_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<bool>("withLayout");
        QTest::addColumn<int>("paragraphs");

        QTest::newRow("typing at the end") << Edits{{typeAtEnd("x"), typeAtEnd("y"), typeAtEnd(" and more")}} << true << 30;
        QTest::newRow("typing at the start") << Edits{{typeAt(0, 0, "A"), typeAt(0, 0, "B")}} << true << 30;
        QTest::newRow("typing in the middle") << Edits{{typeAt(12, 10, "x"), typeAt(12, 11, "y"), typeAt(3, 5, "é")}}
                                              << true << 30;
        // Three paragraph breaks go with the text, leaving 27 paragraphs. The typing then lands
        // exactly on the seam, where the start of paragraph 3 meets the rest of what was 6.
        QTest::newRow("deleting across paragraphs")
            << Edits{{select(3, 10, 6, 20, [](QTextCursor &c) { c.removeSelectedText(); }), typeAt(3, 10, "z")}} << true << 30;
        // The paragraph count goes 30, 31 (split of 10), 30 (6 joined to 5 from its end), 29 (20
        // joined to 19 from its start), 30 (an empty paragraph put before the first). Both
        // directions of merging are covered, and each one shifts the numbers of the paragraphs
        // after it.
        QTest::newRow("splitting and merging paragraphs")
            << Edits{{[](QTextDocument &d) { at(d, 10, 15).insertBlock(); }, typeAt(11, 0, "new start "),
                      [](QTextDocument &d) {
                          QTextCursor c(d.findBlockByNumber(5));
                          c.movePosition(QTextCursor::EndOfBlock);
                          c.deleteChar();
                      },
                      [](QTextDocument &d) { at(d, 20, 0).deletePreviousChar(); },
                      [](QTextDocument &d) { at(d, 0, 0).insertBlock(); }}}
            << true << 30;
        QTest::newRow("a format on a range") << Edits{{select(2, 4, 8, 9, [](QTextCursor &c) {
            QTextCharFormat format;
            format.setFontUnderline(true);
            format.setFontStrikeOut(true);
            c.mergeCharFormat(format);
        }), typeAt(5, 3, "q")}} << true << 30;
        // RTF text refers to fonts and colours by their number in tables at the head of the file.
        // Naming a new one in paragraph 1, and dropping it again at the end, can change what
        // later, unedited paragraphs must write. Typing at the end between the changes has the
        // forms compared after an unrelated edit too.
        QTest::newRow("a new font, then colours, early on")
            << Edits{{select(1, 0, 1, 5, [](QTextCursor &c) {
                          QTextCharFormat format;
                          format.setFontFamilies({QStringLiteral("Courier New")});
                          c.mergeCharFormat(format);
                      }),
                      typeAtEnd("x"), select(1, 0, 1, 5, [](QTextCursor &c) {
                          QTextCharFormat format;
                          format.setForeground(QColor(200, 10, 10));
                          format.setBackground(QColor(250, 250, 0));
                          c.mergeCharFormat(format);
                      }),
                      typeAtEnd("x"),
                      select(1, 0, 1, 5, [](QTextCursor &c) { c.setCharFormat(QTextCharFormat()); }), typeAtEnd("y")}}
            << true << 30;
        // The format belongs to the paragraph itself and not to any of its characters, so a search
        // for fonts through the text runs alone would miss this family.
        QTest::newRow("a paragraph's own character format")
            << Edits{{[](QTextDocument &d) {
                          QTextCharFormat format;
                          format.setFontFamilies({QStringLiteral("Serif Pro")});
                          at(d, 7).setBlockCharFormat(format);
                      },
                      typeAtEnd("x")}}
            << true << 30;
        // Paragraphs 2 to 5 become a list, and the split of 3 makes it 2 to 6. Changing the style
        // touches no text but alters each item's marker. Removing paragraph 3, the second item,
        // moves 4 from third to second place, so items that were not edited get a new number.
        QTest::newRow("lists") << Edits{{select(2, 0, 5, 0, [](QTextCursor &c) { c.createList(QTextListFormat::ListDecimal); }),
                                         [](QTextDocument &d) { at(d, 3, 4).insertBlock(); }, typeAt(4, 0, "inserted item "),
                                         [](QTextDocument &d) {
                                             QTextList *list = d.findBlockByNumber(2).textList();
                                             QTextListFormat format = list->format();
                                             format.setStyle(QTextListFormat::ListUpperRoman);
                                             list->setFormat(format);
                                         },
                                         select(8, 0, 9, 0, [](QTextCursor &c) { c.createList(QTextListFormat::ListDisc); }),
                                         [](QTextDocument &d) {
                                             QTextBlock block = d.findBlockByNumber(3);
                                             block.textList()->remove(block);
                                         }}}
                               << true << 30;
        // Inserting at offset 3 splits paragraph 7: its first three characters stay in 7, the six
        // cells are blocks 8 to 13, and the rest follows as 14. That is why block 8 finds the
        // table. The later steps put text in one cell, two paragraphs in another, and then merge
        // the first two cells of the top row.
        QTest::newRow("a table and its cells")
            << Edits{{[](QTextDocument &d) {
                          QTextTableFormat format;
                          format.setBorder(1);
                          at(d, 7, 3).insertTable(2, 3, format);
                      },
                      [](QTextDocument &d) {
                          QTextTable *table = at(d, 8).currentTable();
                          table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cell text"));
                      },
                      [](QTextDocument &d) {
                          QTextTable *table = at(d, 8).currentTable();
                          QTextCursor cursor = table->cellAt(1, 2).firstCursorPosition();
                          cursor.insertText(QStringLiteral("second"));
                          cursor.insertBlock();
                          cursor.insertText(QStringLiteral("line"));
                      },
                      [](QTextDocument &d) { at(d, 8).currentTable()->mergeCells(0, 0, 1, 2); },
                      typeAtEnd("after")}}
            << true << 30;
        // An image is one object replacement character whose format carries the attachment. Typing
        // at offset 2 moves it from offset 6 to 7 within the same paragraph.
        QTest::newRow("an image") << Edits{{[](QTextDocument &d) {
            auto image = std::make_shared<QuillNoteImageAttachment>(pngBytes(16, 8), QSizeF(32, 16));
            at(d, 3, 6).insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        }, typeAt(3, 2, "w"), typeAtEnd("x")}} << true << 30;
        QTest::newRow("a chart") << Edits{{[](QTextDocument &d) {
            at(d, 5, 2).insertText(QString(QChar::ObjectReplacementCharacter), ChartFixtures::trendChartFormat());
        }, typeAtEnd("x")}} << true << 30;
        // The first undo brings back the deleted paragraphs, the second takes out "abc", and the
        // redo puts "abc" in again while the deletion stays undone.
        QTest::newRow("undo and redo") << Edits{{typeAt(6, 3, "abc"), select(9, 0, 12, 4, [](QTextCursor &c) { c.removeSelectedText(); }),
                                                 [](QTextDocument &d) { d.undo(); }, [](QTextDocument &d) { d.undo(); },
                                                 [](QTextDocument &d) { d.redo(); }, typeAtEnd("z")}}
                                       << true << 30;
        QTest::newRow("a large paste") << Edits{{[](QTextDocument &d) {
            QTextDocument source;
            fill(source);
            at(d, 14, 8).insertFragment(QTextDocumentFragment(&source));
        }, typeAtEnd("x")}} << true << 30;
        // The indent width is a setting of the whole document. Paragraph 4, indented by 2 steps,
        // goes from 2 x 40 (Qt's default) to 2 x 25 without any edit to its text or format.
        QTest::newRow("paragraph formats") << Edits{{[](QTextDocument &d) {
            QTextBlockFormat format;
            format.setAlignment(Qt::AlignCenter);
            format.setIndent(2);
            format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            at(d, 4).mergeBlockFormat(format);
        }, [](QTextDocument &d) { d.setIndentWidth(25); }, typeAtEnd("x")}} << true << 30;
        // Text whose format names no family takes the document's font, so this can affect nearly
        // all paragraphs at once though none of them is edited.
        QTest::newRow("the document's font") << Edits{{[](QTextDocument &d) {
            QFont font = d.defaultFont();
            font.setFamilies({QStringLiteral("Another Family")});
            d.setDefaultFont(font);
        }, typeAtEnd("x")}} << true << 30;
        // Both ways of replacing everything: setPlainText leaves two paragraphs, clear leaves a
        // single empty one, and typing must work on from each.
        QTest::newRow("replaced and emptied") << Edits{{[](QTextDocument &d) { d.setPlainText(QStringLiteral("one\ntwo")); },
                                                        typeAtEnd("x"), [](QTextDocument &d) { d.clear(); }, typeAtEnd("y")}}
                                              << true << 30;
        // Qt does not emit contentsChange again for an edit made inside a handler of that same
        // signal, so the text put into paragraph 2 gets no report of its own. The connection sits
        // in a shared pointer because the handler needs it before connect has returned it.
        QTest::newRow("an edit made while an edit is reported") << Edits{{[](QTextDocument &d) {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = QObject::connect(&d, &QTextDocument::contentsChange, &d, [&d, connection](int, int, int) {
                // Disconnecting first makes the handler run once, for the edit in paragraph 20,
                // and not again for the later steps.
                QObject::disconnect(*connection);
                at(d, 2, 1).insertText(QStringLiteral("unreported"));
            });
            typeAt(20, 1, "reported")(d);
        }, typeAtEnd("x")}} << true << 30;
        // With no layout, Qt does not emit contentsChange, so the forms have to come out right
        // without being told what changed.
        QTest::newRow("no layout") << Edits{{typeAtEnd("x"), typeAt(5, 5, "y"), [](QTextDocument &d) { at(d, 9, 2).insertBlock(); }}}
                                   << false << 30;

        // Paragraphs are kept in runs of 24: the rows below edit around
        // the edges at 24, 48, 72 and 96 of a 100-paragraph note.
        const auto font = [](const QString &family) {
            // The family is captured by value, as the returned action outlives this call.
            return [family](QTextCursor &c) {
                QTextCharFormat format;
                format.setFontFamilies({family});
                c.mergeCharFormat(format);
            };
        };
        const auto colour = [](const QColor &color) {
            return [color](QTextCursor &c) {
                QTextCharFormat format;
                format.setForeground(color);
                c.mergeCharFormat(format);
            };
        };
        // Paragraphs 24 and 47 are the first and last of the second run, 23 and 48 their
        // neighbours across the edges, and 99 the last of the note. Offset 300 stands for the end
        // of the paragraph.
        QTest::newRow("runs: a run's first and last paragraph")
            << Edits{{typeAt(24, 0, "a"), typeAt(47, 300, "b"), typeAt(23, 300, "c"), typeAt(48, 0, "d"), typeAt(99, 300, "e")}}
            << true << 100;
        // The count goes from 100 to 101 with the split, back to 100 with the merge, and to 96
        // when the text from 22 to 26 is removed. Each step moves paragraphs over the edges at 24
        // and 48.
        QTest::newRow("runs: split and merge across an edge")
            << Edits{{[](QTextDocument &d) { at(d, 23, 5).insertBlock(); }, typeAt(24, 0, "moved "),
                      [](QTextDocument &d) { at(d, 48, 0).deletePreviousChar(); }, typeAt(47, 2, "x"),
                      select(22, 3, 26, 4, [](QTextCursor &c) { c.removeSelectedText(); }), typeAt(30, 1, "y")}}
            << true << 100;
        // The list covers paragraphs 20 to 30, with the edge at 24 inside it. After the split it
        // covers 20 to 31, and removing 22 renumbers the items from 23 on, most of which lie in
        // the next run.
        QTest::newRow("runs: a list across an edge")
            << Edits{{select(20, 0, 30, 0, [](QTextCursor &c) { c.createList(QTextListFormat::ListDecimal); }),
                      typeAt(26, 3, "x"), [](QTextDocument &d) { at(d, 21, 4).insertBlock(); }, typeAt(60, 1, "y"),
                      [](QTextDocument &d) {
                          QTextBlock block = d.findBlockByNumber(22);
                          block.textList()->remove(block);
                      },
                      typeAt(80, 1, "z")}}
            << true << 100;
        QTest::newRow("runs: a table across an edge, then gone")
            << Edits{{[](QTextDocument &d) { at(d, 23, 3).insertTable(2, 2); }, typeAt(60, 1, "x"), [](QTextDocument &d) { d.undo(); },
                      typeAt(60, 2, "y"), typeAt(25, 1, "z")}}
            << true << 100;
        // The font is first named in paragraph 80 and the colour in 75; then paragraph 0 names
        // each of them too, which moves the first use to the front of the note. The final reset
        // strips paragraph 0, so the first uses fall back to 80 and 75.
        QTest::newRow("runs: a font and a colour first named in a later run")
            << Edits{{select(80, 0, 80, 5, font(QStringLiteral("Courier New"))), typeAt(50, 1, "x"),
                      select(0, 0, 0, 5, font(QStringLiteral("Courier New"))), typeAt(50, 2, "y"),
                      select(75, 0, 75, 4, colour(QColor(200, 10, 10))), typeAt(90, 1, "z"),
                      select(0, 0, 0, 4, colour(QColor(200, 10, 10))), typeAt(90, 2, "w"),
                      select(0, 0, 0, 5, [](QTextCursor &c) { c.setCharFormat(QTextCharFormat()); }), typeAt(50, 3, "v")}}
            << true << 100;
        // Removing from 5 to 95 takes out 90 paragraph breaks and leaves 10 paragraphs, fewer than
        // one run. The paste of 60 adds 59, since its ends join the halves of paragraph 4, giving
        // 69.
        QTest::newRow("runs: shrinking below one run and growing back")
            << Edits{{select(5, 0, 95, 0, [](QTextCursor &c) { c.removeSelectedText(); }), typeAt(3, 1, "x"),
                      [](QTextDocument &d) {
                          QTextDocument source;
                          fill(source, 60);
                          at(d, 4, 2).insertFragment(QTextDocumentFragment(&source));
                      },
                      typeAt(40, 1, "y"), typeAt(2, 1, "z")}}
            << true << 100;
        QTest::newRow("runs: an undo that restores a run")
            << Edits{{select(30, 0, 60, 0, [](QTextCursor &c) { c.removeSelectedText(); }), typeAt(70, 1, "x"),
                      [](QTextDocument &d) { d.undo(); }, [](QTextDocument &d) { d.undo(); }, typeAt(45, 1, "y"),
                      [](QTextDocument &d) { d.redo(); }, typeAt(10, 1, "z")}}
            << true << 100;
        // The second image goes into paragraph 5, ahead of the one in 70, so the image that was
        // first in the document becomes its second. Different sizes keep the two from being
        // mistaken for each other.
        QTest::newRow("runs: an image in a later run") << Edits{{[](QTextDocument &d) {
            auto image = std::make_shared<QuillNoteImageAttachment>(pngBytes(16, 8), QSizeF(32, 16));
            at(d, 70, 6).insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        }, typeAt(20, 2, "w"), [](QTextDocument &d) {
            auto image = std::make_shared<QuillNoteImageAttachment>(pngBytes(8, 8), QSizeF(8, 8));
            at(d, 5, 6).insertText(QString(QChar::ObjectReplacementCharacter), TextAttachment::objectFormat(image));
        }, typeAt(90, 1, "x")}} << true << 100;
    }

    // After every step the cache gives exactly what the whole-document
    // encoders give: plain text, RTF and rich payload, byte for byte.
    void matchesWholeEncodingAfterEachEdit()
    {
        QFETCH(Edits, edits);
        QFETCH(bool, withLayout);
        QFETCH(int, paragraphs);
        // Asking for the layout creates it. Qt emits contentsChange only for a document that has
        // one, so this choice decides whether edits are reported at all.
        QTextDocument document;
        if (withLayout)
            document.documentLayout();
        fill(document, paragraphs);
        RichTextEncodingCache *cache = RichTextEncodingCache::of(&document);
        QCOMPARE(RichTextEncodingCache::of(&document), cache);
        // What an earlier read gave stays as it was while it is held.
        QString heldText;
        std::optional<QByteArray> heldRtf;
        std::optional<QByteArray> heldPayload;
        QString heldTextCopy;
        QByteArray heldRtfCopy;
        QByteArray heldPayloadCopy;
        // The same for the pieces handed to another thread.
        RichTextPieces heldPieces;
        QString heldPiecesText;
        std::optional<QByteArray> heldPiecesRtf;
        std::optional<QByteArray> heldPiecesPayload;
        // The payload as a joining thread makes it (from the archive's pieces).
        const auto joinedPayload = [](const RichTextPieces &pieces) {
            QString text;
            std::optional<QByteArray> rtf;
            std::optional<QByteArray> payload;
            pieces.joinInto(text, rtf, payload);
            return payload;
        };
        // Step 0 compares before any edit, so a row with three edits is checked four times.
        for (qsizetype step = 0; step <= edits.steps.size(); ++step) {
            if (step > 0)
                edits.steps.at(step - 1)(document);
            const QByteArray where = "after step " + QByteArray::number(step);
            QCOMPARE(cache->plainText(), RichTextEncodingCache::plainText(document));
            QVERIFY2(cache->rtf() == QuillsteadRTF::data(document), where.constData());
            QVERIFY2(cache->payload() == AttachmentManager::archivePayload(document), where.constData());
            // A second read with no edit between gives the same again.
            QVERIFY2(cache->rtf() == QuillsteadRTF::data(document), where.constData());
            // Checked after the reads above, so anything they wrote into a shared buffer would
            // show here. At step 0 nothing is held yet: default pieces must join to empty text, no
            // RTF and no payload.
            QCOMPARE(heldText, heldTextCopy);
            QCOMPARE(heldRtf.value_or(QByteArray()), heldRtfCopy);
            QCOMPARE(heldPayload.value_or(QByteArray()), heldPayloadCopy);
            QCOMPARE(heldPieces.plainText.joined(), heldPiecesText);
            QVERIFY2(RichTextPieces::joined(heldPieces.rtf) == heldPiecesRtf, where.constData());
            QVERIFY2(joinedPayload(heldPieces) == heldPiecesPayload, where.constData());
            // Pieces made right after a whole read, and the reads after them,
            // give what the whole-document encoders give.
            heldPieces = cache->pieces();
            heldPiecesText = heldPieces.plainText.joined();
            heldPiecesRtf = RichTextPieces::joined(heldPieces.rtf);
            heldPiecesPayload = joinedPayload(heldPieces);
            QCOMPARE(heldPiecesText, RichTextEncodingCache::plainText(document));
            QVERIFY2(heldPiecesRtf == QuillsteadRTF::data(document), where.constData());
            QVERIFY2(heldPiecesPayload == AttachmentManager::archivePayload(document), where.constData());
            QVERIFY2(cache->payload() == heldPiecesPayload, where.constData());
            heldText = cache->plainText();
            heldRtf = cache->rtf();
            heldPayload = cache->payload();
            // Built from the raw characters to get buffers of their own. Plain assignment would
            // share the data implicitly, and a change made in place would then alter both sides
            // and go unnoticed.
            heldTextCopy = QString(heldText.constData(), heldText.size());
            heldRtfCopy = QByteArray(heldRtf.value_or(QByteArray()).constData(), heldRtf.value_or(QByteArray()).size());
            heldPayloadCopy = QByteArray(heldPayload->constData(), heldPayload->size());
        }
    }

    void readiedInPartsMatchesWholeEncoding_data()
    {
        QTest::addColumn<EditsBetweenParts>("edits");

        // A part is a run of paragraphs of one form: plain text, then the
        // archive, then RTF, about 110 parts each.
        QTest::newRow("no edit") << EditsBetweenParts{};
        // 2600 paragraphs make 109 runs of 24. After 50 parts about 1200 paragraphs have their
        // plain text, so 10 is readied and 2400 is not. Count 150 falls about 41 parts into the
        // archive and 260 about 42 into the RTF, and the same pair of edits is made there.
        QTest::newRow("typing where readied and where not yet")
            << EditsBetweenParts{{{50, typeAt(10, 3, "a")}, {60, typeAt(2400, 2, "b")}, {150, typeAt(5, 1, "c")},
                                  {160, typeAt(2500, 1, "d")}, {260, typeAt(7, 2, "e")}, {270, typeAt(2550, 1, "f")}}};
        QTest::newRow("paragraphs split and joined")
            << EditsBetweenParts{{{40, [](QTextDocument &d) { at(d, 30, 5).insertBlock(); }},
                                  {140, [](QTextDocument &d) { at(d, 1200, 0).deletePreviousChar(); }},
                                  {250, [](QTextDocument &d) { at(d, 2000, 4).insertBlock(); }}}};
        QTest::newRow("a font and a colour first named early on")
            << EditsBetweenParts{{{150, select(1, 0, 1, 5, [](QTextCursor &c) {
                                      QTextCharFormat format;
                                      format.setFontFamilies({QStringLiteral("Courier New")});
                                      c.mergeCharFormat(format);
                                  })},
                                  {260, select(2, 0, 2, 5, [](QTextCursor &c) {
                                      QTextCharFormat format;
                                      format.setForeground(QColor(200, 10, 10));
                                      format.setFontFamilies({QStringLiteral("Another Family")});
                                      c.mergeCharFormat(format);
                                  })}}};
        // The first list exists before any part is readied. By 180 the archive has passed
        // paragraph 1500, and by 240 the RTF has passed 104, so the new list and the split item
        // both fall in paragraphs already done.
        QTest::newRow("lists") << EditsBetweenParts{
            {{0, select(100, 0, 110, 0, [](QTextCursor &c) { c.createList(QTextListFormat::ListDecimal); })},
             {180, select(1500, 0, 1504, 0, [](QTextCursor &c) { c.createList(QTextListFormat::ListDisc); })},
             {240, [](QTextDocument &d) { at(d, 104, 2).insertBlock(); }}}};
        // The paste adds 2099 paragraphs, making 4699, while the archive has barely begun and the
        // plain text is complete for the old text only.
        QTest::newRow("a long paste") << EditsBetweenParts{{{120, [](QTextDocument &d) {
            QTextDocument source;
            fill(source, 2100);
            at(d, 900, 3).insertFragment(QTextDocumentFragment(&source));
        }}}};
        // The text shrinks to two paragraphs when the archive is already some 90 runs in, far
        // beyond the new end.
        QTest::newRow("replaced by a short text")
            << EditsBetweenParts{{{200, [](QTextDocument &d) { d.setPlainText(QStringLiteral("one\ntwo")); }}}};
        QTest::newRow("a table, read as a whole") << EditsBetweenParts{
            {{0, [](QTextDocument &d) { at(d, 7, 3).insertTable(2, 2); }}, {100, typeAt(300, 1, "x")}}};
        // Encoded whole once (edit -1) before: what was kept is written again
        // where the tables now number its fonts, colours and formats otherwise.
        QTest::newRow("a long paste naming a new font first, after a whole encode")
            << EditsBetweenParts{{{-1, [](QTextDocument &d) {
                                      QTextDocument source;
                                      fill(source, 2100);
                                      QTextCursor all(&source);
                                      // The merge covers the entire source, so the first pasted
                                      // character already names the new font and colour. Pasted at
                                      // the very start, they come before those the document used
                                      // until then.
                                      all.select(QTextCursor::Document);
                                      QTextCharFormat format;
                                      format.setFontFamilies({QStringLiteral("Courier New")});
                                      format.setForeground(QColor(10, 200, 10));
                                      all.mergeCharFormat(format);
                                      at(d, 0, 0).insertFragment(QTextDocumentFragment(&source));
                                  }},
                                  {130, typeAt(2500, 2, "x")}}};
    }

    // Readied a part at a time, edits made between parts included, a long
    // text's forms are then exactly what the whole-document encoders give,
    // and so after an edit once it is readied.
    void readiedInPartsMatchesWholeEncoding()
    {
        QFETCH(EditsBetweenParts, edits);
        QTextDocument document;
        document.documentLayout();
        fill(document, 2600);
        RichTextEncodingCache *cache = RichTextEncodingCache::of(&document);
        qsizetype next = 0;
        // The whole encode has to come before the edit, so that there are kept forms for the edit
        // to outdate. Moving next on stops editsDue from making the same edit again, as -1 is also
        // below a part count of 0.
        if (!edits.steps.isEmpty() && edits.steps.first().first < 0) {
            QVERIFY(cache->rtf());
            QVERIFY(cache->payload());
            QVERIFY(!cache->plainText().isEmpty());
            edits.steps.first().second(document);
            ++next;
        }
        int parts = 0;
        // Makes the edits whose count has been reached, in order. The index is shared by reference
        // with the rest of the test, so none is made twice.
        const auto editsDue = [&] {
            for (; next < edits.steps.size() && edits.steps.at(next).first <= parts; ++next)
                edits.steps.at(next).second(document);
        };
        editsDue();
        // An expired deadline readies one part a call.
        while (!cache->prepare(QDeadlineTimer(0))) {
            ++parts;
            // Stops a readying that never finishes. The longest rows have 4699 paragraphs, 196
            // runs, so about 588 parts over the three forms, well below this limit.
            QVERIFY(parts < 2000);
            editsDue();
        }
        // Readying may finish in fewer parts than an edit is waiting for. Such edits are made now,
        // so that each row's edits have all happened before the comparison.
        for (; next < edits.steps.size(); ++next)
            edits.steps.at(next).second(document);
        // One call with an expired deadline must be enough here, including after any edits made
        // just above.
        QVERIFY(cache->prepare(QDeadlineTimer(0)));
        // The second round edits paragraph 1300 and reads at once, without another prepare, so the
        // cache has to catch up by itself. Pieces are taken before the whole forms in both rounds.
        for (int step = 0; step < 2; ++step) {
            if (step > 0)
                typeAt(1300, 2, "after")(document);
            const RichTextPieces pieces = cache->pieces();
            QString text;
            std::optional<QByteArray> rtf;
            std::optional<QByteArray> payload;
            pieces.joinInto(text, rtf, payload);
            QCOMPARE(text, RichTextEncodingCache::plainText(document));
            QVERIFY(rtf == QuillsteadRTF::data(document));
            QVERIFY(payload == AttachmentManager::archivePayload(document));
            QCOMPARE(cache->plainText(), text);
            QVERIFY(cache->rtf() == rtf);
            QVERIFY(cache->payload() == payload);
        }
    }

    // A document given up while its forms are readied is deleted over later
    // turns; the pieces taken from it before still join to its forms.
    void aDocumentGivenUpGoesInParts()
    {
        auto document = std::make_unique<QTextDocument>();
        document->documentLayout();
        fill(*document, 2600);
        RichTextEncodingCache *cache = RichTextEncodingCache::of(document.get());
        // With an expired deadline one call readies a single run, so for 2600 paragraphs it must
        // report that work is left. The pieces are thus asked for while readying is unfinished.
        QVERIFY(!cache->prepare(QDeadlineTimer(0)));
        const RichTextPieces pieces = cache->pieces();
        // The expected forms are made before the next edit, since the pieces must keep the text as
        // it was when they were taken, without "after".
        const QString text = RichTextEncodingCache::plainText(*document);
        const std::optional<QByteArray> rtf = QuillsteadRTF::data(*document);
        const std::optional<QByteArray> payload = AttachmentManager::archivePayload(*document);
        typeAt(1300, 2, "after")(*document);
        RichTextEncodingCache::readyInParts(document.get());
        // Set up before the move, because document.get() gives null afterwards. It turns null by
        // itself when the document is destroyed.
        QPointer<QTextDocument> going(document.get());
        RichTextEncodingCache::deleteInParts(std::move(document));
        // The document must still exist right after the call. Its deletion needs the event loop,
        // which QTRY_VERIFY keeps running while it waits.
        QVERIFY(going);
        QTRY_VERIFY(going.isNull());
        QString joinedText;
        std::optional<QByteArray> joinedRtf;
        std::optional<QByteArray> joinedPayload;
        pieces.joinInto(joinedText, joinedRtf, joinedPayload);
        QCOMPARE(joinedText, text);
        QVERIFY(joinedRtf == rtf);
        QVERIFY(joinedPayload == payload);
    }

    void keysChangeOnlyForChangedParagraphs_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QList<int>>("renewed"); // block numbers after the edit
        QTest::addColumn<int>("blockDelta");

        QTest::newRow("typing") << typeAt(7, 3, "x") << QList<int>{7} << 0;
        QTest::newRow("typing at the end") << typeAtEnd("x") << QList<int>{29} << 0;
        // Wrapped in Edit because the column is matched by exact type, and a bare lambda has a
        // type of its own. Both halves of the split count as changed.
        QTest::newRow("a split") << Edit([](QTextDocument &d) { at(d, 7, 3).insertBlock(); }) << QList<int>{7, 8} << 1;
        QTest::newRow("a merge") << Edit([](QTextDocument &d) { at(d, 8, 0).deletePreviousChar(); }) << QList<int>{7} << -1;
        QTest::newRow("a format on two paragraphs") << select(4, 2, 5, 3, [](QTextCursor &c) {
            QTextCharFormat format;
            format.setFontItalic(true);
            c.mergeCharFormat(format);
        }) << QList<int>{4, 5} << 0;
    }

    // The rest keep their keys, so their encodings are reused.
    void keysChangeOnlyForChangedParagraphs()
    {
        QFETCH(Edit, edit);
        QFETCH(QList<int>, renewed);
        QFETCH(int, blockDelta);
        QTextDocument document;
        document.documentLayout();
        fill(document);
        TextBlockKeys *keys = TextBlockKeys::of(&document);
        const std::vector<quint64> before = keys->keys();
        edit(document);
        const std::vector<quint64> after = keys->keys();
        QCOMPARE(qsizetype(after.size()), qsizetype(before.size()) + blockDelta);
        for (int block = 0; block < int(after.size()); ++block) {
            const bool isRenewed = renewed.contains(block);
            // Paragraphs after the change have moved by blockDelta, so their old number is found
            // by taking it away: after the split new 9 was 8, after the merge new 8 was 9. This
            // needs the renewed list in ascending order, as last() is taken as the end of the
            // change.
            const std::size_t old = std::size_t(block > renewed.last() ? block - blockDelta : block);
            // A key counts as new when it is above the last paragraph's key from before the edit.
            // That holds as long as keys are given out in rising order and the last paragraph,
            // which fill adds last, has the highest.
            QVERIFY2(isRenewed == (after[std::size_t(block)] > before.back()), qPrintable(QString::number(block)));
            if (!isRenewed)
                QCOMPARE(after[std::size_t(block)], before[old]);
        }
    }
};

// A Q_OBJECT class declared in a .cpp needs its generated moc code included there too, under the
// name of the source file.
QUILLSTEAD_TEST_MAIN(RichTextEncodingCacheTest)
#include "tst_RichTextEncodingCache.moc"
