/*
 * Paints the floating pictures of one wrap mode, and the markers of the page breaks. A call for
 * pictures draws only the mode it is given, so the layers behind and in front of the text take
 * separate calls. Page breaks are found through the text object index and placed by the line that
 * holds them. Nothing is kept between calls, and painter settings changed here are restored after
 * each item.
 */
#include "NoteOverlayPainter.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Utilities/Images/ImageObjectHandler.h"
#include "Utilities/Text/TextObjectGeometry.h"
#include "Utilities/Text/TextObjectIndex.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

namespace NoteOverlayPainter {

namespace {

const QString pageBreakLabel = QStringLiteral("Page Break");

QFont pageBreakFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Set in pixels, so the label does not grow with the screen's dots per inch.
    font.setPixelSize(9);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

void drawFloatingAttachments(QPainter *painter, const QList<FloatingAttachmentLayout> &layouts,
                             QuillNoteImageWrapMode mode, const QRectF &exposed, int selectionStart)
{
    const qreal opacity = mode == QuillNoteImageWrapMode::behindText ? 0.82 : 1.0;
    for (const FloatingAttachmentLayout &layout : layouts) {
        if (layout.attachment->wrapMode() != mode || !layout.frame.intersects(exposed))
            continue;
        ImageObjectHandler::drawPicture(painter, *layout.attachment, layout.frame, opacity);
        // Saved and restored for each picture, so the next drawPicture() starts from the caller's
        // settings.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        const float alpha = layout.characterIndex == selectionStart ? 0.28f : 0.12f;
        painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, alpha), 1));
        painter->drawRoundedRect(layout.frame, 8, 8);
        painter->restore();
    }
}

void drawPageBreaks(QPainter *painter, const QTextDocument *document, const TextObjectIndex *index,
                    const QRectF &exposed, const QPalette &palette)
{
    // Measured at the first break: most notes have none, and this runs on every paint.
    std::optional<QFont> font;
    QSizeF labelSize;
    for (const TextObjectIndex::Entry &entry : index->entries()) {
        if (entry.kind != TextObjectIndex::Kind::pageBreak)
            continue;
        // Font and label size are set together, so every later break in this paint can rely on
        // both.
        if (!font) {
            font = pageBreakFont();
            const QFontMetricsF metrics(*font);
            labelSize = QSizeF(metrics.horizontalAdvance(pageBreakLabel), metrics.height());
        }
        const std::optional<QRectF> band = TextObjectGeometry::lineRect(document, entry.position);
        if (!band)
            continue;
        const double middle = band->center().y();
        const QRectF label(QPointF(band->center().x() - labelSize.width() / 2, middle - labelSize.height() / 2),
                           labelSize);
        // The label with 6 to spare on each side and 1 above and below: a 50 x 11 label gets a 62
        // x 13 pill.
        const QRectF pill = label.adjusted(-6, -1, 6, 1);
        // The pill is taller than the break's own line; a repaint of a line
        // beside it must draw it again.
        if (!band->united(pill).intersects(exposed))
            continue;
        painter->save();
        QPen dashed(palette.color(QPalette::Mid), 0.5);
        // Qt counts dashes in pen widths, hence the division: 4 / 0.5 is 8 widths of 0.5, a dash 4
        // long, and the gap comes to 3.
        dashed.setDashPattern({4 / 0.5, 3 / 0.5});
        painter->setPen(dashed);
        painter->drawLine(QPointF(band->left() + 20, middle), QPointF(band->right() - 20, middle));

        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // The background colour hides the dashed line behind the label, so the line has to be
        // drawn before the pill.
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRoundedRect(pill, 3, 3);
        painter->setFont(*font);
        QColor labelColor = palette.color(QPalette::PlaceholderText);
        // Multiplied rather than set, so a placeholder colour that is already translucent stays
        // so: 0.5 becomes 0.35.
        labelColor.setAlphaF(labelColor.alphaF() * 0.7f);
        painter->setPen(labelColor);
        painter->drawText(label, Qt::AlignCenter, pageBreakLabel);
        painter->restore();
    }
}

} // namespace NoteOverlayPainter
