#pragma once

#include "BinderListRow.h"

#include <QStyledItemDelegate>

// Paints the binder's outline rows (project root, folders, notes), its tag
// rows and its one-line notices, and gives every row its height. Rows with
// buttons are real widgets laid over their place (see BinderListView).
class BinderRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Folder and note rows are this tall: the drop zones (14, 20 and 34
    // points from a row's top) lie inside it.
    static constexpr int outlineRowHeight = 40;
    static constexpr int indentPerLevel = 14;
    static constexpr int noteIconInset = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static int rowHeight(BinderListRow::Kind kind);
    // The rounded shape that carries the highlight and takes the clicks.
    static QRect backgroundRect(const QRect &itemRect, BinderListRow::Kind kind);
    // Where a folder's chevron (or its empty placeholder) stands.
    static QRect chevronRect(const QRect &itemRect, const BinderListRow &row);
    static QRect iconRect(const QRect &itemRect, const BinderListRow &row);
    // All the room an outline row's title may take, from its icon to the row's end.
    static QRect titleArea(const QRect &itemRect, const BinderListRow &row);

private:
    void paintOutlineRow(QPainter *painter, const QStyleOptionViewItem &option, const BinderListRow &row) const;
    void paintTagRow(QPainter *painter, const QStyleOptionViewItem &option, const BinderListRow &row) const;
};
