/*
 * Writes a document out as text by walking its frame tree recursively. describe() steps through
 * the blocks and child frames of one level and hands each child frame to describeFrame(), which
 * calls describe() again for what lies inside the frame or each table cell. Both pass the formats
 * they meet through describeFormat(), so two documents that differ only in formatting still give
 * different strings.
 */
#include "DocumentDescription.h"

#include "Models/Records/TextAttachment.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include <QDebug>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace DocumentDescription {

namespace {

QString describeFrame(QTextFrame *frame)
{
    // A table is a kind of frame, so the cast tells them apart; a plain frame has no cells and is
    // described by its contents alone.
    QTextTable *table = qobject_cast<QTextTable *>(frame);
    if (!table)
        return "Frame(" + describeFormat(frame->format()) + ")[" + describe(frame->begin()) + "]";
    QString text = QStringLiteral("Table %1x%2 (%3)").arg(table->rows()).arg(table->columns()).arg(describeFormat(table->format()));
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Inside a merged cell, cellAt() gives the same cell for each position it covers. Only
            // its top-left position matches, so a 2x2 cell at 0,0 is written once and skipped at
            // 0,1, 1,0 and 1,1.
            if (cell.row() == r && cell.column() == c)
                text += QStringLiteral("\n  cell %1,%2 span %3x%4 %5 [%6]").arg(r).arg(c).arg(cell.rowSpan())
                            .arg(cell.columnSpan()).arg(describeFormat(cell.format())).arg(describe(cell.begin()));
        }
    return text;
}

} // namespace

QString describeFormat(const QTextFormat &format)
{
    QString text;
    QDebug debug(&text);
    debug.nospace() << format.type();
    // A QMap iterates in key order, so equal property sets print alike whatever order they were
    // set in.
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        // The object index is only the document's internal number for a list or frame, and may
        // differ between documents with equal content.
        if (it.key() == QTextFormat::ObjectIndex)
            continue;
        debug << ' ' << Qt::hex << it.key() << Qt::dec << '=';
        if (it.key() == TextFormatProperties::Attachment) {
            const TextAttachmentPtr attachment = TextAttachment::fromFormat(format);
            QVariantMap coder = attachment ? attachment->encode() : QVariantMap();
            coder.remove("renderedImageData"); // rendered afresh on reading
            debug << coder;
        } else
            debug << it.value();
    }
    return text;
}

QString describe(QTextFrame::iterator it)
{
    QStringList lines;
    for (; !it.atEnd(); ++it) {
        if (it.currentFrame()) {
            lines << describeFrame(it.currentFrame());
            continue;
        }
        const QTextBlock block = it.currentBlock();
        QString line = "Block " + describeFormat(block.blockFormat()) + " / " + describeFormat(block.charFormat());
        if (QTextList *list = block.textList())
            line += " list " + describeFormat(list->format()) + QStringLiteral(" item %1").arg(list->itemNumber(block));
        for (auto f = block.begin(); !f.atEnd(); ++f)
            line += "\n    '" + f.fragment().text() + "' " + describeFormat(f.fragment().charFormat());
        lines << line;
    }
    return lines.join(u'\n');
}

QString describe(const QTextDocument &document) { return describe(document.rootFrame()->begin()); }

} // namespace DocumentDescription
