#pragma once

#include "OutlineRow.h"

#include <QStyledItemDelegate>

#include <optional>

// Paints the rows of an outline page (headings, messages, folder and note
// rows) and gives each its height. Rows are inset from the list's edges and
// indented by their depth.
class OutlineRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int sideInset = 24;
    static constexpr int indentPerLevel = 18;
    static constexpr int partSpacing = 10;
    static constexpr int rowIconSize = 14;
    static constexpr int rowIconFrameWidth = 20;

    using QStyledItemDelegate::QStyledItemDelegate;

    // A row's height follows from its kind and whether it has a detail line.
    struct RowHeights {
        int heading = 0;
        int message = 0;
        int item = 0;
        int itemWithDetail = 0;

        int of(const OutlineRow &row) const
        {
            switch (row.kind) {
            case OutlineRow::Kind::sectionHeader:
                return heading;
            case OutlineRow::Kind::message:
                return message;
            case OutlineRow::Kind::folder:
            case OutlineRow::Kind::note:
                break;
            }
            return row.hasDetailLine() ? itemWithDetail : item;
        }
    };

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The heights for a list whose folder and note titles use `itemMetrics`.
    const RowHeights &rowHeights(const QFontMetrics &itemMetrics) const;

    // The label colour at the strengths of the secondary and tertiary styles.
    static QColor secondaryColor(const QPalette &palette);
    static QColor tertiaryColor(const QPalette &palette);
    // Where a folder or note row's icon frame stands inside the item.
    static QRect iconFrame(const QRect &itemRect, const OutlineRow &row);

private:
    void paintItem(QPainter *painter, const QStyleOptionViewItem &option, const OutlineRow &row) const;

    // The list's font and the heights measured with it.
    mutable std::optional<QFontMetrics> m_itemMetrics;
    mutable RowHeights m_rowHeights;
};
