/*
 * Measures and draws the picture of one toolbar item. size() gives the box for an item and a mode,
 * and paint() centres that same box in the caller's rectangle, so a caller that reserves room by
 * size() gets the picture exactly there. Gaps and dividers have fixed boxes and plain drawings,
 * and other items get a glass capsule with a symbol or their label.
 */
#include "ToolbarItemIcon.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/GlassPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace ToolbarItemIcon {

namespace {

QColor faded(QColor colour, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.55 ends at
    // 0.275.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QFont labelFont()
{
    return SemanticFont::font(SemanticFont::Role::caption, QFont::DemiBold);
}

} // namespace

QPixmap symbolPixmap(const QString &symbol, int side, const QColor &colour, qreal devicePixelRatio)
{
    return SystemSymbolIcons::tintedPixmap(symbol, QSize(side, side), devicePixelRatio, colour);
}

QSizeF size(const MainToolbarItemDefinition &definition, MainToolbarDisplayMode mode, bool isPreview)
{
    // Gaps and dividers return before the mode is looked at, so they keep their size in text-only
    // mode too.
    switch (definition.id) {
    case MainToolbarItemID::divider: return {2, 32};
    case MainToolbarItemID::fixedSpace: return {68, 28};
    case MainToolbarItemID::flexibleSpace: return {44, 28};
    default: break;
    }
    if (mode == MainToolbarDisplayMode::textOnly) {
        const QFontMetricsF metrics(labelFont());
        // Measured in the font that paint() uses, with 10 points to spare on either side of the
        // label and 7 above and below.
        return {metrics.horizontalAdvance(definition.label) + 20, metrics.height() + 14};
    }
    Q_UNUSED(isPreview);
    // Gives 34 by 42 for the icon alone and 54 by 42 with text. The label's length doesn't count,
    // since the tiles draw the name below the capsule.
    const double horizontal = mode == MainToolbarDisplayMode::iconAndText ? 20 : 0;
    return {34 + horizontal, 30 + 12};
}

void paint(QPainter &painter, const QRectF &rect, const MainToolbarItemDefinition &definition,
           MainToolbarDisplayMode mode, bool isPreview, const QPalette &palette)
{
    // The tiles go on drawing with this painter, so the pen, brush and font set here are undone at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    QRectF box(QPointF(), size(definition, mode, isPreview));
    box.moveCenter(rect.center());
    switch (definition.id) {
    case MainToolbarItemID::divider:
        painter.fillRect(box, faded(secondary, 0.55));
        break;
    case MainToolbarItemID::fixedSpace:
    case MainToolbarItemID::flexibleSpace:
        painter.setPen(QPen(faded(secondary, 0.65), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5-point pen, which keeps the outline inside the box.
        painter.drawRect(box.adjusted(0.75, 0.75, -0.75, -0.75));
        if (definition.id == MainToolbarItemID::flexibleSpace) {
            const QPixmap arrows = symbolPixmap(QStringLiteral("arrow.left.and.right"), 14, secondary,
                                                painter.device()->devicePixelRatioF());
            if (!arrows.isNull())
                painter.drawPixmap(QPointF(box.center().x() - 7, box.center().y() - 7), arrows);
        }
        break;
    default: {
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        GlassPainter::paint(painter, capsule, palette, 0.6);
        if (mode == MainToolbarDisplayMode::textOnly) {
            painter.setFont(labelFont());
            painter.setPen(palette.color(QPalette::Text));
            painter.drawText(box, Qt::AlignCenter, definition.label);
        } else {
            // Only the symbol shrinks in a preview; size() gives the same capsule either way.
            const int side = isPreview ? 19 : 21;
            const QPixmap symbol = symbolPixmap(definition.systemImage, side, palette.color(QPalette::Text),
                                                painter.device()->devicePixelRatioF());
            if (!symbol.isNull())
                painter.drawPixmap(QPointF(box.center().x() - side / 2.0, box.center().y() - side / 2.0), symbol);
        }
        break;
    }
    }
    painter.restore();
}

} // namespace ToolbarItemIcon
