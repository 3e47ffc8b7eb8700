#include "FirstRowInView.h"

#include <QListView>
#include <QScrollBar>

#include <utility>

FirstRowInView::FirstRowInView(QListView *list) : QObject(list), m_list(list)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &FirstRowInView::hold);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FirstRowInView::hold);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &FirstRowInView::hold);
}

void FirstRowInView::hold()
{
    // Held since the rows last changed: they are not laid out again yet.
    if (m_row.isValid())
        return;
    const QModelIndex first = m_list->indexAt(QPoint(0, 0));
    if (!first.isValid())
        return;
    m_row = first;
    m_top = m_list->visualRect(first).top();
}

void FirstRowInView::keep()
{
    if (!m_row.isValid())
        return;
    // Let go first: finding the row's place may lay the list out, which comes back here.
    const QPersistentModelIndex row = std::exchange(m_row, QPersistentModelIndex());
    const QRect rect = m_list->visualRect(row);
    // A list laid out in batches may not have come to the row yet.
    if (!rect.isValid()) {
        m_row = row;
        return;
    }
    if (const int moved = rect.top() - m_top)
        m_list->verticalScrollBar()->setValue(m_list->verticalScrollBar()->value() + moved);
}
