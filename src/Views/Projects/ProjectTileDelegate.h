#pragma once

#include <QStyledItemDelegate>

// Draws the two kinds of project tile, 140 points wide: a 124 × 108 icon box
// with rounded corners of 18, then a caption of at most two lines. The new-
// project tile has a dashed outline around a plus; a project tile shows its
// icon and display title, in the accent colour while highlighted. The
// current tile of a focused grid is ringed.
class ProjectTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int tileWidth = 140;
    static constexpr int iconBoxWidth = 124;
    static constexpr int iconBoxHeight = 108;
    static constexpr int captionWidth = 128;
    static constexpr int outerPadding = 6;
    static constexpr int stackSpacing = 12;
    static constexpr double cornerRadius = 18;
    // Between the icon box and the focus ring of the current tile.
    static constexpr double focusGap = 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont captionFont(const QFont &base);
    // Two lines of the caption font.
    static int captionHeight(const QFont &base);
};
