/*
 * Draws and measures the binder's rows from the row data in the list model. paint and sizeHint
 * both look the row up first, then take everything else from it. The geometry is a chain: the
 * background comes from the item's rectangle, the chevron and icon from the background, the title
 * from the icon. A change to one link therefore moves what follows it, in the painting and for
 * callers that lay something over a row. The delegate keeps no state of its own, so a repaint
 * shows whatever the model holds then.
 */
#include "BinderRowDelegate.h"

#include "Views/Binder/BinderAppearance.h"
#include "BinderIconPainter.h"
#include "BinderListModel.h"
#include "BinderRowIconView.h"

#include "Platform/SemanticFont.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/FocusRing.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

using Kind = BinderListRow::Kind;

namespace {

// sideMargin lies outside the rounded background and contentPadding inside it, so unindented
// content starts 6 + 8 = 14 from the item's left edge.
constexpr int sideMargin = 6;
constexpr int contentPadding = 8;
constexpr int partSpacing = 8;
constexpr int chevronWidth = 10;
constexpr int chevronIconSpacing = 6;
constexpr qreal rowCornerRadius = 10;
constexpr qreal tagCornerRadius = 8;

// Null for an index of another model class, a proxy included, and for a row outside the model. The
// pointer leads into the model's own rows, so use it at once and do not keep it over a model
// change.
const BinderListRow *rowAt(const QModelIndex &index)
{
    const auto *model = qobject_cast<const BinderListModel *>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return nullptr;
    return &model->row(index.row());
}

void fillRounded(QPainter *painter, const QRectF &rect, qreal radius, const QColor &color)
{
    if (color.alpha() == 0)
        return;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, color);
}

// A count in a capsule, right-aligned at `right`; returns the capsule's left edge.
int paintBadge(QPainter *painter, int right, int centerY, const QString &text, const QColor &textColor,
               const QColor &fill, int horizontalPadding)
{
    // The width follows the text: digits 14 wide with a padding of 6 make a capsule of 26, which
    // at a `right` of 200 returns 174 for the next part to stand against.
    const QFont font = SemanticFont::font(SemanticFont::Role::caption2, QFont::DemiBold);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text) + 2 * horizontalPadding;
    const int height = metrics.height() + 4;
    const QRect capsule(right - width, centerY - height / 2, width, height);
    // A radius of half the height turns the short sides into half circles; dividing by 2.0 keeps
    // the half that integer division would lose.
    fillRounded(painter, capsule, height / 2.0, fill);
    // The caller's font and pen come back afterwards, so a badge can be painted between other
    // parts in any order.
    painter->save();
    painter->setFont(font);
    painter->setPen(textColor);
    painter->drawText(capsule, Qt::AlignCenter, text);
    painter->restore();
    return capsule.left();
}

// Like paintBadge, returns its left edge so that the next part can go beside it. The odd side puts
// the middle pixel on centerY: 5 above, 5 below.
int paintPin(QPainter *painter, int right, int centerY, const QColor &color)
{
    constexpr int side = 11;
    const QRect rect(right - side, centerY - side / 2, side, side);
    BinderIconPainter::paintSymbol(painter, rect, QStringLiteral("pin.fill"), color);
    return rect.left();
}

} // namespace

int BinderRowDelegate::rowHeight(Kind kind)
{
    // There is no default case, so a compiler can warn when a new kind has no height here. The
    // return after the switch covers values outside the enum.
    switch (kind) {
    case Kind::projectRoot:
    case Kind::folder:
    case Kind::note:
        return outlineRowHeight;
    case Kind::filterHeader:
    case Kind::tagsHeader:
        return 30;
    case Kind::trashHeader:
        return 32;
    case Kind::tag:
        return 28;
    case Kind::trashedNote:
    case Kind::emptyTrash:
        return 30;
    case Kind::filterEmpty:
    case Kind::trashEmpty:
        return 26;
    }
    return outlineRowHeight;
}

QRect BinderRowDelegate::backgroundRect(const QRect &itemRect, Kind kind)
{
    // The inset comes off both top and bottom: a tag row of 28 keeps a background of 26, an
    // outline row of 40 one of 36.
    const int vertical = kind == Kind::tag ? 1 : 2;
    return itemRect.adjusted(sideMargin, vertical, -sideMargin, -vertical);
}

QRect BinderRowDelegate::chevronRect(const QRect &itemRect, const BinderListRow &row)
{
    const QRect background = backgroundRect(itemRect, row.kind);
    // Each level moves the chevron by indentPerLevel. With the item at x 0 and a total depth of 1,
    // it stands at 6 + 8 + 14 = 28 and ends at pixel 37.
    const int left = background.left() + contentPadding + (row.depth + row.depthOffset) * indentPerLevel;
    return QRect(left, background.center().y() - chevronWidth / 2, chevronWidth, chevronWidth);
}

QRect BinderRowDelegate::iconRect(const QRect &itemRect, const BinderListRow &row)
{
    // Folders and notes of one depth get their icons in one column. At depth 1 a folder's icon
    // starts after the chevron at 37 + 1 + 6 = 44, and a note's at 14 + 14 + 16 = 44. So
    // noteIconInset must stay equal to chevronWidth plus chevronIconSpacing. The other kinds are
    // not indented.
    const QRect background = backgroundRect(itemRect, row.kind);
    int left = background.left() + contentPadding;
    if (row.kind == Kind::folder)
        left = chevronRect(itemRect, row).right() + 1 + chevronIconSpacing;
    else if (row.kind == Kind::note)
        left += (row.depth + row.depthOffset) * indentPerLevel + noteIconInset;
    const int side = BinderRowIconView::side;
    return QRect(left, background.center().y() - side / 2, side, side);
}

QRect BinderRowDelegate::titleArea(const QRect &itemRect, const BinderListRow &row)
{
    const QRect background = backgroundRect(itemRect, row.kind);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. An icon at 44 ends at
    // pixel 59, and the title starts at 68.
    const int left = iconRect(itemRect, row).right() + 1 + partSpacing;
    // In a list too narrow for any title the width stops at 0 instead of going negative.
    return QRect(left, background.top(), qMax(0, background.right() - contentPadding - left), background.height());
}

QSize BinderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const BinderListRow *row = rowAt(index);
    // An index without a row still gets a height, the outline row's, so the view never receives an
    // invalid size from here.
    return QSize(option.rect.width(), row ? rowHeight(row->kind) : outlineRowHeight);
}

void BinderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class's painting is not called, so the view's own selection is not drawn; the
    // highlight comes from the row's isSelected and isActiveTag.
    const BinderListRow *row = rowAt(index);
    if (!row)
        return;
    // The view goes on using this painter for other rows. Each case has to leave the switch by
    // break, so that the restore below undoes its hints, pens, brushes and fonts.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    switch (row->kind) {
    case Kind::projectRoot:
    case Kind::folder:
    case Kind::note:
        paintOutlineRow(painter, option, *row);
        break;
    case Kind::tag:
        paintTagRow(painter, option, *row);
        break;
    case Kind::filterEmpty:
    case Kind::trashEmpty: {
        painter->setFont(SemanticFont::font(SemanticFont::Role::caption));
        painter->setPen(BinderAppearance::binderSecondaryTextColor(option.palette));
        const QRect textRect = option.rect.adjusted(sideMargin + contentPadding, 4, -sideMargin, -4);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row->title);
        break;
    }
    default:
        // Rows with buttons are widgets over this place.
        break;
    }
    // The keyboard's row, once the keyboard has moved in the window; a row
    // of widgets shows it through them, as the list holds the keyboard there.
    const QStyle::State keyboard = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    // Compared with the whole mask, because a plain & would also be true when just one of the two
    // flags is set.
    if ((option.state & keyboard) == keyboard)
        FocusRing::paint(*painter, QRectF(backgroundRect(option.rect, row->kind)), rowCornerRadius,
                         FocusRing::color(option.palette));
    painter->restore();
}

void BinderRowDelegate::paintOutlineRow(QPainter *painter, const QStyleOptionViewItem &option, const BinderListRow &row) const
{
    // Painted from the back to the front: highlight, chevron, icon, then the parts at the right
    // end from the edge inwards. The title comes last, as its room is what those parts leave.
    const QRect background = backgroundRect(option.rect, row.kind);
    const QColor accent = option.palette.color(QPalette::Highlight);
    const QColor primary = BinderAppearance::binderPrimaryTextColor(option.palette);
    const QColor secondary = BinderAppearance::binderSecondaryTextColor(option.palette);
    if (row.isSelected)
        fillRounded(painter, background, rowCornerRadius, ColorExtensions::withAlphaScaled(accent, row.kind == Kind::note ? 0.16 : 0.18));

    const int centerY = background.center().y();
    if (row.kind == Kind::folder && row.hasChevron)
        BinderAppearance::paintDisclosureChevron(*painter, QRectF(chevronRect(option.rect, row)).center(), row.isExpanded,
                                                  secondary);

    const QRect icon = iconRect(option.rect, row);
    const QColor label = option.palette.color(QPalette::Text);
    BinderRowIconView::paint(painter, icon, row.iconName, row.fallbackSymbol,
                             row.titleColor.isValid() ? row.titleColor : label, primary);

    // `right` is the limit for the next part and moves left with each one. In a 300 wide item it
    // starts at 293 - 8 = 285; a badge of 26 takes it to 251, and a pin of 11 to 232. Parts that
    // are not shown take no room.
    int right = background.right() - contentPadding;
    if (row.kind == Kind::folder && row.noteCount > 0) {
        right = paintBadge(painter, right, centerY, QLocale().toString(row.noteCount), secondary, ColorExtensions::withAlphaScaled(label, 0.06), 6)
                - partSpacing;
    }
    if (row.isPinned && row.kind != Kind::projectRoot)
        right = paintPin(painter, right, centerY, secondary) - partSpacing;

    QRect titleRect = titleArea(option.rect, row);
    // A right edge of left - 1 is a width of zero, so crowded rows never give the title a negative
    // width.
    titleRect.setRight(qMax(titleRect.left() - 1, right - 1));
    painter->setFont(option.font);
    painter->setPen(primary);
    const QString elided = option.fontMetrics.elidedText(row.title, Qt::ElideRight, titleRect.width());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}

void BinderRowDelegate::paintTagRow(QPainter *painter, const QStyleOptionViewItem &option, const BinderListRow &row) const
{
    // Unlike a folder's badge, the count is painted even when it is 0. The name takes the room
    // between the dot and the badge.
    const QRect background = backgroundRect(option.rect, row.kind);
    if (row.isActiveTag)
        fillRounded(painter, background, tagCornerRadius, ColorExtensions::withAlphaScaled(row.tagColor, 0.15));
    const int centerY = background.center().y();

    const QRectF dot(background.left() + contentPadding, centerY - 5, 10, 10);
    painter->setPen(Qt::NoPen);
    painter->setBrush(row.tagColor);
    painter->drawEllipse(dot);
    if (row.isActiveTag) {
        // With no brush, the second ellipse is just an outline: a half transparent white ring
        // along the dot's edge.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.5f), 1.5));
        painter->drawEllipse(dot);
    }

    const QColor primary = BinderAppearance::binderPrimaryTextColor(option.palette);
    const QColor secondary = BinderAppearance::binderSecondaryTextColor(option.palette);
    const QColor label = option.palette.color(QPalette::Text);
    const int badgeLeft = paintBadge(painter, background.right() - contentPadding, centerY, QLocale().toString(row.noteCount),
                                     secondary, ColorExtensions::withAlphaScaled(label, 0.06), 5);

    const QFont font = SemanticFont::font(SemanticFont::Role::subheadline);
    const QFontMetrics metrics(font);
    // QRectF::right() is left plus width, so no + 1 is needed here as it is with QRect: 14 + 10 +
    // 8 puts the name at 32.
    const int nameLeft = int(dot.right()) + partSpacing;
    const QRect nameRect(nameLeft, background.top(), qMax(0, badgeLeft - 4 - nameLeft), background.height());
    painter->setFont(font);
    painter->setPen(row.isActiveTag ? option.palette.color(QPalette::Highlight) : primary);
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(row.title, Qt::ElideRight, nameRect.width()));
}
