/*
 * Turns the rows an OutlineListModel holds into pixels and row heights. Measuring and painting
 * both begin by fetching the row behind an index, and a row that can't be found is neither sized
 * nor drawn. Heights are kept per list font and use the same fonts as the painting, so the two
 * must change together. Headings and messages are a single line of text, while folder and note
 * rows are laid out from both edges: the icon from the left, the optional parts from the right,
 * and the text in what remains.
 */
#include "OutlineRowDelegate.h"

#include "Views/Binder/Rows/BinderIconPainter.h"
#include "OutlineIconView.h"
#include "OutlineListModel.h"

#include "Platform/SemanticFont.h"
#include "Utilities/Painting/ColorExtensions.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

using Kind = OutlineRow::Kind;

namespace {

constexpr int verticalPadding = 7;
constexpr int lineSpacing = 2;
constexpr int minimumItemHeight = 30;
constexpr int pinSize = 9;

// The row to paint, or with `forLayout` only as far as its height goes.
const OutlineRow *rowAt(const QModelIndex &index, bool forLayout = false)
{
    // The cast gives null for a model of another class, a proxy included, so the delegate must sit
    // directly on an OutlineListModel.
    const auto *model = qobject_cast<const OutlineListModel *>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return nullptr;
    return forLayout ? &model->rowForLayout(index.row()) : &model->row(index.row());
}

// Shared by rowHeights() and paint(), so a heading is measured in the font it is drawn with.
QFont headingFont()
{
    return SemanticFont::font(SemanticFont::Role::subheadline, QFont::DemiBold);
}

// Draws a symbol `side` pixels square, right-aligned at `right`; returns its left edge.
int paintSymbolAtRight(QPainter *painter, int right, int centerY, const QString &symbol, int side, const QColor &color)
{
    // The box ends just before `right`: with right 300 and side 9 it covers 291 to 299, and 291 is
    // returned for the next part to start from.
    const QRect box(right - side, centerY - side / 2, side, side);
    BinderIconPainter::paintSymbol(painter, box, symbol, color);
    return box.left();
}

} // namespace

QColor OutlineRowDelegate::secondaryColor(const QPalette &palette)
{
    return ColorExtensions::withAlphaScaled(palette.color(QPalette::Text), 0.55);
}

QColor OutlineRowDelegate::tertiaryColor(const QPalette &palette)
{
    return ColorExtensions::withAlphaScaled(palette.color(QPalette::Text), 0.30);
}

// The frame's width is fixed, so titles at one depth line up whatever the icon. At depth 2 it
// starts 24 + 2 * 18 = 60 pixels into the item.
QRect OutlineRowDelegate::iconFrame(const QRect &itemRect, const OutlineRow &row)
{
    const int left = itemRect.left() + sideInset + row.depth * indentPerLevel;
    const int side = OutlineIconView::boxSide(rowIconSize);
    return QRect(left, itemRect.center().y() - side / 2, rowIconFrameWidth, side);
}

const OutlineRowDelegate::RowHeights &OutlineRowDelegate::rowHeights(const QFontMetrics &itemMetrics) const
{
    // The other fonts follow the application's, as the list's does, so all
    // are measured again only when the list's font changes.
    if (m_itemMetrics && *m_itemMetrics == itemMetrics)
        return m_rowHeights;
    // The result is a reference to the member, so a later call with another font overwrites what
    // an earlier caller still refers to.
    m_itemMetrics = itemMetrics;
    const int line = itemMetrics.height();
    const int captionLine = QFontMetrics(SemanticFont::font(SemanticFont::Role::caption)).height();
    // paint() keeps 5 of these 18 pixels below the text, which leaves 13 above to set the section
    // apart.
    m_rowHeights.heading = QFontMetrics(headingFont()).height() + 18;
    m_rowHeights.message = QFontMetrics(SemanticFont::font(SemanticFont::Role::callout)).height() + 12;
    // The minimum counts only for small fonts: a 15 pixel line gives 29, raised to 30, and a 17
    // pixel line gives 31.
    m_rowHeights.item = qMax(minimumItemHeight, line + 2 * verticalPadding);
    m_rowHeights.itemWithDetail = qMax(minimumItemHeight, line + lineSpacing + captionLine + 2 * verticalPadding);
    return m_rowHeights;
}

QSize OutlineRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const OutlineRow *row = rowAt(index, true);
    if (!row)
        return {};
    return QSize(option.rect.width(), rowHeights(option.fontMetrics).of(*row));
}

void OutlineRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const OutlineRow *row = rowAt(index);
    if (!row)
        return;
    // Fonts, pens and hints set for this row must not reach the next one; paintItem() relies on
    // this pair too and restores nothing itself.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRect content = option.rect.adjusted(sideInset, 0, -sideInset, 0);
    switch (row->kind) {
    case Kind::sectionHeader:
        painter->setFont(headingFont());
        painter->setPen(secondaryColor(option.palette));
        painter->drawText(content.adjusted(0, 0, 0, -5), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, row->title);
        break;
    case Kind::message:
        painter->setFont(SemanticFont::font(SemanticFont::Role::callout));
        painter->setPen(secondaryColor(option.palette));
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row->title);
        break;
    case Kind::folder:
    case Kind::note:
        paintItem(painter, option, *row);
        break;
    }
    painter->restore();
}

void OutlineRowDelegate::paintItem(QPainter *painter, const QStyleOptionViewItem &option, const OutlineRow &row) const
{
    const QPalette &palette = option.palette;
    const QRect item = option.rect;
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place in the list; rows have no selection of their own.
        QPainterPath path;
        // Reaches 8 pixels beyond the content on either side, and is filled first so that the icon
        // and text lie over it.
        path.addRoundedRect(QRectF(item.adjusted(sideInset - 8, 1, -(sideInset - 8), -1)), 8, 8);
        painter->fillPath(path, ColorExtensions::withAlphaScaled(palette.color(QPalette::Highlight), 0.14));
    }
    const int centerY = item.center().y();
    const QRect frame = iconFrame(item, row);
    OutlineIconView::paint(painter, frame, row.iconName, row.fallbackSymbol, rowIconSize, palette);

    // The right edge still free. Each part present moves it left by its own width and a gap, and
    // an absent part takes no room. In an item 400 wide at x 0 it starts at 375; a 9 pixel chevron
    // moves it to 356.
    int right = item.right() - sideInset;
    const QColor secondary = secondaryColor(palette);
    if (row.hasChevron) {
        const int side = QFontMetrics(SemanticFont::font(SemanticFont::Role::caption2)).height() * 3 / 4;
        right = paintSymbolAtRight(painter, right, centerY, QStringLiteral("chevron.right"), side, tertiaryColor(palette))
                - partSpacing;
    }
    if (row.badgeCount > 0) {
        const QFont font = SemanticFont::font(SemanticFont::Role::caption2, QFont::DemiBold);
        const QFontMetrics metrics(font);
        const QString text = QLocale().toString(row.badgeCount);
        const int width = metrics.horizontalAdvance(text) + 2 * 6;
        const int height = metrics.height() + 2 * 2;
        const QRect capsule(right - width, centerY - height / 2, width, height);
        QPainterPath path;
        // A radius of half the height makes the ends round.
        path.addRoundedRect(QRectF(capsule), height / 2.0, height / 2.0);
        painter->fillPath(path, ColorExtensions::withAlphaScaled(palette.color(QPalette::Text), 0.06));
        painter->setFont(font);
        painter->setPen(secondary);
        painter->drawText(capsule, Qt::AlignCenter, text);
        right = capsule.left() - partSpacing;
    }
    if (row.isPinned)
        right = paintSymbolAtRight(painter, right, centerY, QStringLiteral("pin.fill"), pinSize, secondary)
                - partSpacing;

    // QRect::right() is the last pixel inside the frame, hence the 1.
    const int left = frame.right() + 1 + partSpacing;
    // Deep indentation in a narrow list can leave less than nothing for the text.
    const int width = qMax(0, right - left);
    const QFontMetrics titleMetrics = option.fontMetrics;
    const QFont caption = SemanticFont::font(SemanticFont::Role::caption);
    const QFontMetrics captionMetrics(caption);
    int textHeight = titleMetrics.height();
    // A pending detail counts here as it does in the row's height, so the title already stands in
    // its upper place and doesn't jump when the text arrives.
    if (row.hasDetailLine())
        textHeight += lineSpacing + captionMetrics.height();
    const int top = centerY - textHeight / 2;
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      titleMetrics.elidedText(row.title, Qt::ElideRight, width));
    if (!row.detail.isEmpty()) {
        painter->setFont(caption);
        painter->setPen(secondary);
        painter->drawText(QRect(left, top + titleMetrics.height() + lineSpacing, width, captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          captionMetrics.elidedText(row.detail, Qt::ElideRight, width));
    }
}
