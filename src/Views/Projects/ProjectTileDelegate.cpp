/*
 * Paints one tile of the projects grid and tells the view how much room it needs. sizeHint and
 * paint stack the same parts from the top down, padding, icon box, spacing and caption, using the
 * same constants and caption font, so a change to the stacking in one has to be made in the other.
 * What to draw is read from the index's roles at each call, and nothing is kept between calls. The
 * painter's state is saved first and restored last, since the fills, pens and font set here would
 * otherwise carry over into the next tile.
 */
#include "ProjectTileDelegate.h"

#include "ProjectTileIcon.h"
#include "ProjectTileModel.h"

#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/FocusRing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The tiles' faint fills and outlines, white over light and dark cards alike.
QColor wash(double alpha)
{
    return withAlpha(QColor(Qt::white), alpha);
}

// The caption: centred, at most two lines, the second cut off with an ellipsis.
void paintCaption(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    // A single word wider than the caption is broken inside, so a long title without spaces still
    // stays within the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line ends, so it has to be set before textLength() is read.
        line.setLineWidth(rect.width());
        // The second line takes all the text from its start on, not just what the layout placed
        // there: elidedText can only add the ellipsis if it sees the overflow.
        const QString rest = text.mid(line.textStart());
        lines.append(i == 1 ? metrics.elidedText(rest.simplified(), Qt::ElideRight, rect.width())
                            : text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    painter.setFont(font);
    painter.setPen(color);
    double y = rect.top();
    for (const QString &line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.height();
    }
}

} // namespace

QFont ProjectTileDelegate::captionFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

int ProjectTileDelegate::captionHeight(const QFont &base)
{
    // Rounded up so that the second line keeps its last fraction: a line height of 15.6 makes
    // 31.2, and so 32.
    return static_cast<int>(std::ceil(QFontMetricsF(captionFont(base)).height() * 2));
}

QSize ProjectTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // With a caption 32 high the tile is 6 + 108 + 12 + 32 + 6 = 164 high.
    return {tileWidth, outerPadding + iconBoxHeight + stackSpacing + captionHeight(option.font) + outerPadding};
}

void ProjectTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Centres the tile in a cell of another width: in one 160 wide, 10 come off either side.
    const QRectF tile = QRectF(option.rect).adjusted((option.rect.width() - tileWidth) / 2.0, 0,
                                                     -(option.rect.width() - tileWidth) / 2.0, 0);
    const QRectF box(tile.center().x() - iconBoxWidth / 2.0, tile.top() + outerPadding, iconBoxWidth, iconBoxHeight);
    const QRectF caption(tile.center().x() - captionWidth / 2.0, box.bottom() + stackSpacing, captionWidth,
                         captionHeight(option.font));
    const QColor foreground = option.palette.color(QPalette::WindowText);
    const QColor accent = option.palette.color(QPalette::Highlight);
    QPainterPath outline;
    outline.addRoundedRect(box, cornerRadius, cornerRadius);

    if (index.data(ProjectTileModel::IsNewProjectTileRole).toBool()) {
        painter->fillPath(outline, wash(0.1));
        QPen dashed(wash(0.22), 1.5);
        // Dash lengths count in pen widths, so dividing by the width of 1.5 gives dashes of 8 and
        // gaps of 6.
        dashed.setDashPattern({8 / 1.5, 6 / 1.5});
        painter->setPen(dashed);
        // Drawn inside the edge.
        painter->drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), cornerRadius - 0.75, cornerRadius - 0.75);
        const QPixmap pixmap = SystemSymbolIcons::tintedThemePixmap(
            QStringLiteral("plus"), QSize(30, 30), painter->device() ? painter->device()->devicePixelRatioF() : 1.0,
            foreground);
        QRectF target(0, 0, 30, 30);
        target.moveCenter(box.center());
        painter->drawPixmap(target, pixmap, pixmap.rect());
    } else {
        const bool highlighted = index.data(ProjectTileModel::HighlightedRole).toBool();
        painter->fillPath(outline, highlighted ? withAlpha(accent, 0.16) : wash(0.08));
        const QVariant icon = index.data(ProjectTileModel::IconNameRole);
        ProjectTileIcon::paint(*painter, box, icon.isValid() ? std::optional<QString>(icon.toString()) : std::nullopt,
                               foreground);
        painter->setPen(QPen(highlighted ? withAlpha(accent, 0.65) : wash(0.12), 1.2));
        // drawPath fills as well as strokes, and a brush left set would cover the icon just drawn.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
    }
    // The radius grows with the gap, 18 + 4 = 22, which keeps the ring's corners concentric with
    // the box's.
    if (option.state & QStyle::State_HasFocus)
        FocusRing::paint(*painter, box.adjusted(-focusGap, -focusGap, focusGap, focusGap), cornerRadius + focusGap,
                         FocusRing::color(option.palette));
    paintCaption(*painter, caption, index.data(Qt::DisplayRole).toString(), captionFont(option.font), foreground);
    painter->restore();
}
