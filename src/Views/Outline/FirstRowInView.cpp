#include "FirstRowInView.h"

#include <QListView>
#include <QScrollBar>

#include <utility>

FirstRowInView::FirstRowInView(QListView *list, FindAgain findAgain, Held held)
    : QObject(list), m_list(list), m_findAgain(std::move(findAgain)), m_held(held)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &FirstRowInView::hold);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FirstRowInView::hold);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &FirstRowInView::hold);
    if (m_findAgain) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &FirstRowInView::holdThroughReset);
        connect(model, &QAbstractItemModel::modelReset, this, &FirstRowInView::findAgainAfterReset);
    }
}

void FirstRowInView::hold()
{
    // Held since the rows last changed: they are not laid out again yet.
    if (m_row.isValid())
        return;
    QModelIndex row = m_list->indexAt(QPoint(0, 0));
    if (const QModelIndex current = m_list->currentIndex();
        m_held == Held::CurrentRowInView && current.isValid() && m_list->viewport()->rect().intersects(m_list->visualRect(current)))
        row = current;
    if (!row.isValid())
        return;
    m_row = row;
    m_top = m_list->visualRect(row).top();
}

void FirstRowInView::holdThroughReset()
{
    hold();
    m_scrollBeforeReset = m_list->verticalScrollBar()->value();
    // The reset invalidates every index: the row is found again by what it
    // shows. The selected row may be what the reset takes away (its note
    // moved to the Trash): the first row in view is then kept instead.
    m_rowsAfterReset.clear();
    if (m_row.isValid())
        m_rowsAfterReset.push_back({m_findAgain(m_row), m_top});
    if (const QModelIndex first = m_list->indexAt(QPoint(0, 0)); first.isValid() && first != m_row)
        m_rowsAfterReset.push_back({m_findAgain(first), m_list->visualRect(first).top()});
}

void FirstRowInView::findAgainAfterReset()
{
    m_row = QModelIndex();
    for (const FoundAgain &held : std::exchange(m_rowsAfterReset, {})) {
        if (const QModelIndex row = held.find(); row.isValid()) {
            m_row = row;
            m_top = held.top;
            break;
        }
    }
    // The list may have laid out its rows in the reset already (a slot before
    // this one asked where a row is): no layout may follow to keep the row.
    if (m_row.isValid()) {
        keep();
        return;
    }
    // A folder gone above would shift a kept scroll value onto other rows,
    // so it is kept only when the row is gone; once the rows are laid out.
    QMetaObject::invokeMethod(
        this, [this, scroll = m_scrollBeforeReset] { m_list->verticalScrollBar()->setValue(scroll); },
        Qt::QueuedConnection);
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
